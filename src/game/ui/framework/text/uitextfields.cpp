// The text fields of movies (see ui/framework/text/uitextfields.h).
#include "ui/framework/text/uitextfields.h"

#include <cstring>

#include "foundation/refstring.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/text/jottextmarkup.h"

namespace uitextfields {

// Keeps the records of live text fields in a fixed pool, where inUse marks a taken slot.
// UICreateTextRender takes the first free slot, resolves the field's source to UTF-16, lays it out
// and writes the measurements back; UIDestroyTextRender frees what the record owns and leaves the
// slot for reuse. Callers hold pointers into this array, so its records must stay where they are.
UITextRecord gRecords[kUITextRecords];

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void Copy(const char16_t* from, char16_t* out, u32 capacity)
{
    // The n + 1 test holds back one unit for the terminator: capacity 4 turns "abcdef" into "abc"
    // and a zero. Null copies as empty; capacity must be at least 1.
    u32 n = 0;
    for (; from && from[n] && n + 1 < capacity; ++n)
        out[n] = from[n];
    out[n] = 0;
}

char* CopySource(const char* text)
{
    // Null and empty both become one space, so two bytes are allocated for them.
    const char* from = text && text[0] ? text : " ";
    const u32 bytes = u32(std::strlen(from)) + 1;
    char* copy = static_cast<char*>(JotViewer::Alloc(bytes));
    if (copy)
        std::memcpy(copy, from, bytes);
    return copy;
}

// Pointers are nulled because UICreateTextRender does not clear layout itself when it reuses a
// slot.
void Release(UITextRecord& record)
{
    JotViewer::Free(record.source);
    record.source = nullptr;
    delete record.layout;
    record.layout = nullptr;
    record.inUse = 0;
}

} // namespace uitextfields

using namespace uitextfields;

void UIResolveFieldText(const char* source, char16_t* out, u32 capacity)
{
    if (!out || capacity == 0)
        return;
    out[0] = 0;
    if (!source)
        return;
    if (StartsWith(source, "qd:")) {
        RefWString text;
        if (UIQDTarget::GetRawText(source, text))
            Copy(text.CStr(), out, capacity);
        // Runs even when the lookup fails, on the empty text set at the start.
        UISubstituteTokensW(out, capacity);
    } else if (StartsWith(source, "uidb:s:")) {
        Copy(UIDB::GetString(source + 7), out, capacity);
    } else if (StartsWith(source, "getloc:")) {
        const char* key = source + 7;
        char16_t* answer = UIGetLocalizableHandlers()->DispatchLocalizable(key, key);
        // Copied before the answer is freed; a null answer leaves the text empty.
        Copy(answer, out, capacity);
        JotViewer::Free(answer);
    } else {
        Utf8ToUtf16(source, out, capacity);
        UISubstituteTokensW(out, capacity);
    }
}

UITextRecord* UICreateTextRender(UITextFieldRequest& field)
{
    UITextRecord* record = nullptr;
    for (UITextRecord& r : gRecords)
        if (!r.inUse) {
            record = &r;
            break;
        }
    if (!record) {
        record = new UITextRecord;
        if (!record)
            return nullptr;
        // Tells UIDestroyTextRender to delete the record itself; pool slots keep this false.
        record->ownRecord = true;
        ELog("UI: more than %u text fields; one more record from the main heap\n", kUITextRecords);
    }
    record->inUse = 1;
    std::memcpy(record->bounds, field.bounds, sizeof(record->bounds));
    record->alignment = field.alignment;
    record->colour = field.colour;
    record->size = field.size;
    record->source = CopySource(field.text);

    // Scratch space, deleted right after Parse, so the layout must not keep pointers into it.
    char16_t* work = new char16_t[kUITextUnits];
    if (work) {
        UIResolveFieldText(record->source ? record->source : " ", work, kUITextUnits);
        // 0xFF8000 becomes 1.0, 0.502, 0.0, with alpha fixed at 1.
        const f32 colour[4] = {f32((field.colour >> 16) & 0xFF) / 255.0f, f32((field.colour >> 8) & 0xFF) / 255.0f,
                               f32(field.colour & 0xFF) / 255.0f, 1.0f};
        record->layout = new JotTextMarkup;
        if (record->layout)
            record->layout->Parse(field.bounds[0], field.bounds[1], field.bounds[2], field.bounds[3], colour,
                                  s32(field.alignment), work, field.size);
        delete[] work;
    }
    // With no layout all three are zero; a width of 320 units is written back as 0.5.
    field.lines = record->layout ? record->layout->LineCount() : 0;
    field.width = record->layout ? record->layout->GetWidth() / kUIStageWidth : 0.0f;
    field.height = record->layout ? record->layout->GetHeight() / kUIStageHeight : 0.0f;
    return record;
}

void UIDestroyTextRender(UITextRecord* record)
{
    if (!record)
        return;
    // Must come before the delete: the record has no destructor to free its source and layout.
    Release(*record);
    if (record->ownRecord)
        delete record;
}

u32 UITextRecordsInUse()
{
    // Heap records lie outside the array, so the answer stops at 250 however many fields live.
    u32 n = 0;
    for (const UITextRecord& r : gRecords)
        n += r.inUse ? 1 : 0;
    return n;
}
