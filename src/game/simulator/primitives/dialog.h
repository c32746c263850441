// The dialog object of the behaviour trees: the one `QuillDialogPrimitive` that the dialog primitive fills
// from a node's eight operand bytes, the tree's string table 301 and an icon, and hands to the user
// interface as a modal question (up to three selections), a queued message or a text bubble.
//
// Operand bytes (byte 0 = high byte of word 0, ..., byte 7 = low byte of word 3):
//   0 string id of selection 3 (default "cancel"; 254 = no third selection)   1 icon row or local index
//   2 string id of the title      3 string id of selection 1 (modal) or of the message text
//   4 string id of selection 2 (default "no"; 254 = no second selection)
//   5 high nibble the dialog type, low nibble the player of a modal dialog (1 or 2, else neither)
//   6 string id of the body       7 bit 7 texts from the semi-global file (else the private one) of the
//                                   frame's tree source; bits 1-3 icon kind; bits 4-6 the answer's temp
// String ids: below 1 the default (or nothing), 254 the empty text, any other the entry of table 301 of
// that file, falling back to the default when it is missing or empty. Defaults are UI strings ("ok",
// "yes", "no", "cancel") from the registry's text hook (tokenexpansion.h).
//
// Dialog types: 0, 3, 4 modal (0: one to three selections by bytes 4 and 0; 3: one; 4: two), shown through
// `UIDialogData::ShowDialog`; 1, 2 and 5 messages (2 timed 60000 ms) and bubbles (5, 10000 ms), given to
// the 2D HUD when it exists; 6 to 15 retired: a message whose body is "WARNING: DEPRECATED DIALOG", and
// `Run` answers 0. Titles, bodies and selections go through the object's token expansion.
//
// The dialog screen answers through the selection delegate, bound to `OnSelection`, which is `OnAnswer`:
// the selection index (-1 means the last selection; 3 is the screen's cancel or time-out) is kept
// and the program-wide modal-screen result word, idle at 4, becomes 1; the dialog primitive reads the
// answer and sets the word back to 4. The game registry makes the one instance at its start-up (`Instance`
// answers it, null before). Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/base/uidialogdata.h"

class ERQuickData;
class StackFrame;
class StringTable;
class WorldObject;

// A row of the quick-data element "DialogIconTable": 8 bytes {u32 resource id, u16 width, u16 height},
// big-endian. False when the data has no such element, its rows are not 8 bytes, the index is not below the
// row count or the row does not lie inside the image.
struct DialogIconRow {
    u32 resourceId;
    u16 width;
    u16 height;
};
bool ReadDialogIconRow(const ERQuickData* data, u32 index, DialogIconRow* out);

// The word modal screens write when they close (the dialog: 1 when an answer waits); idle at 4.
constexpr s16 kModalScreenIdle = 4;
extern s16 gModalScreenResult;

class QuillDialogPrimitive : public UIDialogData {
public:
    static constexpr const char* kClassName = "QuillDialogPrimitive";
    static constexpr u16 kTextTable = 301;
    static constexpr s32 kEmptyTextId = 254;
    static constexpr u8  kNoSelection = u8(kEmptyTextId);   // a selection's text byte: the selection is not there
    static constexpr s32 kMessageTimeMs = 60000;
    static constexpr s32 kBubbleTimeMs = 10000;
    static constexpr u16 kDefaultIconSize = 64;
    inline static constexpr const char16_t* kRetiredBody = u"WARNING: DEPRECATED DIALOG";

    QuillDialogPrimitive();                   // the program's instance when there is none yet
    ~QuillDialogPrimitive() override;
    static QuillDialogPrimitive* Instance();  // null while none exists

    // Builds the dialog of the operands and hands it over: 1, or 0 for a retired dialog type.
    s64  Run(const s16 operands[4], StackFrame* frame, WorldObject* object, bool placeholders);
    void OnSelection(s32 index) override { OnAnswer(index); }
    void OnAnswer(s32 index);
    s32  GetAnswer() const { return mAnswer; }
    // The text of string id `id` of the table (may be null), by the rule above; `defaultKey` null: no default.
    static void SetText(const StringTable* table, RefWString& text, s32 id, const char* defaultKey);
    // Empties the five texts, gives the icon back, automatic-close time -1, icon size and icon id 0.
    void Reset();

private:
    void SetIcon(u8 kind, u8 index, StackFrame* frame, WorldObject* object, bool placeholders);

    s32 mAnswer = 0;
};
