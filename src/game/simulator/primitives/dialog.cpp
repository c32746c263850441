// The dialog object (see dialog.h).
#include "simulator/primitives/dialog.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objects/operandbytes.h"
#include "simulator/objects/worldobject.h"
#include "simulator/primitives/tokenexpansion.h"
#include "simulator/world/neighborhood.h"
#include "ui/base/hudlink.h"

// Builds a dialog from a tree node's operand bytes and shows it or hands it to the HUD. `Run`
// loads the text table, clears the record, fills in texts and icon, then either gives the HUD link
// a snapshot or calls `ShowDialog`, and clears the record again before it returns. The answer
// comes back separately, through the selection callback bound in the constructor: `OnAnswer`
// stores the index and sets this result to 1. Since one record serves every run, whatever a run
// sets and `Reset` doesn't restore stays until something overwrites it.
s16 gModalScreenResult = kModalScreenIdle;

namespace {

QuillDialogPrimitive* sInstance = nullptr;

constexpr u8 kSemiGlobalTexts = 0x80;
constexpr s32 kPlaceholderId = 1;
constexpr const char* kDialogIconTable = "DialogIconTable";
constexpr u32 kIconRowBytes = 8;

enum IconKind : u8 { kIconNeighbor = 2, kIconObject = 3, kIconTableRow = 4 };
enum DialogType : u8 { kModal = 0, kMessage = 1, kTimedMessage = 2, kOneChoice = 3, kTwoChoices = 4, kBubble = 5 };

// Null objects and empty texts are left alone, so callers can pass unused selections. The type
// that the tokens name is asked for but dropped.
void Expand(WorldObject* object, RefWString& text, StackFrame* frame, bool placeholders)
{
    if (!object || text.IsEmpty())
        return;
    ObjectType* named = nullptr;
    object->ExpandTokens(text, frame, nullptr, &named, placeholders);
}

// Takes null, as `Run` ends with it even when the load failed.
void DropTable(StringTable* table)
{
    if (table)
        static_cast<ObjectDataFace*>(table)->Release();
}

} // namespace

// Fails without touching `out` unless the table exists, has 8-byte records and holds the index. A
// row is the resource id in bytes 0 to 3, the width in 4 and 5 and the height in 6 and 7, so row 3
// starts at byte 24.
bool ReadDialogIconRow(const ERQuickData* data, u32 index, DialogIconRow* out)
{
    EQuickElement element;
    if (!data || !data->GetElement(data->FindElement(kDialogIconTable), &element) || !element.data ||
        element.recordSize != kIconRowBytes || index >= element.count)
        return false;
    const u8* row = element.data + u64(index) * kIconRowBytes;
    // The element's count alone doesn't prove that the row lies within the prepared data.
    if (!PreparedData::Of(data).Holds(row, kIconRowBytes))
        return false;
    *out = DialogIconRow{EBE::Read32(row), EBE::Read16(row + 4), EBE::Read16(row + 6)};
    return true;
}

QuillDialogPrimitive::QuillDialogPrimitive()
{
    // The first dialog built becomes the instance; later ones leave it in place, and only its own
    // destructor clears it.
    if (!sInstance)
        sInstance = this;
    // The screen's answer reaches `OnAnswer` through the record's own selection slot.
    selectionCallback.Bind(this, &UIDialogData::OnSelection);
}

QuillDialogPrimitive::~QuillDialogPrimitive()
{
    Reset();
    if (sInstance == this)
        sInstance = nullptr;
}

QuillDialogPrimitive* QuillDialogPrimitive::Instance() { return sInstance; }

void QuillDialogPrimitive::OnAnswer(s32 index)
{
    // -1 picks the last selection: index 2 of three, 1 of two. `Reset` leaves
    // `number_of_selections` alone, so the count still holds after `Run` has cleared the texts.
    mAnswer = index == -1 ? number_of_selections - 1 : index;
    gModalScreenResult = 1;
}

// `kEmptyTextId` gives an empty text even when there is a default. Otherwise a missing table, an
// id below 1 or an empty entry falls back to the UI string of `defaultKey`, or to nothing when
// that is null.
void QuillDialogPrimitive::SetText(const StringTable* table, RefWString& text, s32 id, const char* defaultKey)
{
    text = RefWString();
    if (id == kEmptyTextId)
        return;
    if (id >= 1 && table) {
        const char* entry = table->GetString(u32(id));
        if (entry && entry[0] != '\0') {
            text.AssignNarrow(entry);
            return;
        }
    }
    if (defaultKey)
        TextTokens::GetUIString(defaultKey, text);
}

void QuillDialogPrimitive::Reset()
{
    titleText = RefWString();
    bodyText = RefWString();
    for (RefWString& selection : selectionText)
        selection = RefWString();
    if (icon) {
        icon->Release();
        icon = nullptr;
    }
    // Undoes the time a timed message or bubble set, so that the next dialog doesn't inherit it.
    autoCloseMs = kDefaultCloseMs;
    iconId = 0;
    iconWidth = 0;
    iconHeight = 0;
}

// Any failed lookup returns with the icon as it was, and a found one overwrites the pointer
// without releasing the old, so `Reset` must run first. `index` is a table row for
// `kIconTableRow`, but for the other two kinds it is the frame local that holds the id.
void QuillDialogPrimitive::SetIcon(u8 kind, u8 index, StackFrame* frame, WorldObject* object, bool placeholders)
{
    u16 width = kDefaultIconSize, height = kDefaultIconSize;
    EResource* found = nullptr;
    if (kind == kIconTableRow) {
        const TextTokenHooks& hooks = TextTokens::GetHooks();
        DialogIconRow row;
        if (!ReadDialogIconRow(hooks.dialogIconData ? hooks.dialogIconData() : nullptr, index, &row))
            return;
        // The dialog shows its icon from its first frame: the load is waited for.
        found = gShaderSet.GetAndWait(row.resourceId);
        width = row.width;
        height = row.height;
    } else if (kind == kIconNeighbor || kind == kIconObject) {
        if (!frame || index >= frame->GetLocalCount())
            return;
        // With placeholders the local's value is ignored, yet the index must still be within the
        // frame's locals.
        const s16 id = placeholders ? s16(kPlaceholderId) : frame->GetLocals()[index];
        ObjectType* type = nullptr;
        if (kind == kIconNeighbor) {
            type = gNeighborhood ? gNeighborhood->GetNeighborType(id) : nullptr;
        } else {
            WorldObject* named = object ? object->FindObjectById(id) : nullptr;
            type = named ? named->GetObjectType() : nullptr;
        }
        ERShader* thumbnail = nullptr;
        if (type && type->GetThumbnail(&thumbnail) && thumbnail)
            found = thumbnail;
    }
    if (!found)
        return;
    icon = found;
    iconWidth = s16(width);
    iconHeight = s16(height);
}

s64 QuillDialogPrimitive::Run(const s16 operands[4], StackFrame* frame, WorldObject* object, bool placeholders)
{
    // The top bit picks the semi-global file and bits 1 to 3 the icon kind: 0x88 means semi-global
    // texts and kind 4, a table row.
    const u8 textFlags = OperandByte(operands, 7);
    TreeSource* source = frame ? frame->GetTreeSource() : nullptr;
    const s32 fileId = !source ? -1 : (textFlags & kSemiGlobalTexts) ? source->GetSemiGlobalFileId()
                                                                  : source->GetPrivateFileId();
    const ResourceKey key{u32(fileId), kTextTable};
    StringTable* table = ObjectResourceFactory::Instance()->Create<StringTable>(key);
    if (table && !table->LoadKey(key)) {
        DropTable(table);
        table = nullptr;
    }

    Reset();
    SetText(table, titleText, OperandByte(operands, 2), nullptr);
    SetText(table, bodyText, OperandByte(operands, 6), nullptr);
    Expand(object, titleText, frame, placeholders);
    Expand(object, bodyText, frame, placeholders);
    SetIcon(u8((textFlags >> 1) & 7), OperandByte(operands, 1), frame, object, placeholders);

    // The high half of byte 5 is the type and the low half the answering player: 0x42 is a
    // two-choice dialog with selector 2.
    const u8 type = OperandByte(operands, 5) >> 4;
    s64 result = 1;
    switch (type) {
    case kMessage:
    case kTimedMessage:
    case kBubble:
        SetText(table, selectionText[0], OperandByte(operands, 3), nullptr);
        Expand(object, selectionText[0], frame, placeholders);
        // Counted after expansion, so a text that expands to nothing leaves no selection and
        // `continueType` becomes 1.
        number_of_selections = selectionText[0].IsEmpty() ? 0 : 1;
        preselection = 0;
        mode = 0;
        continueType = number_of_selections < 1 ? 1 : 0;
        firstFlag = 0;
        if (type == kTimedMessage)
            autoCloseMs = kMessageTimeMs;
        if (type == kBubble)
            autoCloseMs = kBubbleTimeMs;
        if (gHUDLink) {
            if (type == kBubble)
                gHUDLink->ShowTextBubble(DialogSnapshot::Of(*this));
            else
                gHUDLink->QueueMessage(DialogSnapshot::Of(*this));
        }
        break;
    case kModal:
    case kOneChoice:
    case kTwoChoices: {
        s32 count = type == kOneChoice ? 1 : 2;
        // Byte 4 is tested first: without a second selection, byte 0 is not looked at and the
        // count is 1.
        if (type == kModal)
            count = OperandByte(operands, 4) == kNoSelection ? 1 : OperandByte(operands, 0) == kNoSelection ? 2 : 3;
        number_of_selections = count;
        SetText(table, selectionText[0], OperandByte(operands, 3), count == 1 ? "ok" : "yes");
        if (count >= 2)
            SetText(table, selectionText[1], OperandByte(operands, 4), "no");
        if (count == 3)
            SetText(table, selectionText[2], OperandByte(operands, 0), "cancel");
        for (RefWString& selection : selectionText)
            Expand(object, selection, frame, placeholders);
        const u8 selector = OperandByte(operands, 5) & 0x0F;
        // Selectors other than 1 and 2 let either player answer.
        answeringPlayers = selector == 1 || selector == 2 ? selector : kEitherPlayer;
        preselection = 0;
        mode = 0;
        continueType = number_of_selections < 1 ? 1 : 0;
        firstFlag = 0;
        autoCloseEnabled = 1;
        ShowDialog();
        break;
    }
    default:
        // Types 6 to 15 land here: the body is replaced, the selections are emptied, and the
        // result is 0 instead of 1.
        bodyText = kRetiredBody;
        for (RefWString& selection : selectionText)
            selection = RefWString();
        number_of_selections = 0;
        continueType = 1;
        if (gHUDLink)
            gHUDLink->QueueMessage(DialogSnapshot::Of(*this));
        result = 0;
        break;
    }

    // Releases the icon, so the HUD's snapshot has to be taken before this point.
    Reset();
    DropTable(table);
    return result;
}
