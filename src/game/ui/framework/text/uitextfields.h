// The text fields of movies as the game lays them out: the record the host keeps for each field, the text a
// field's initial text names, and its layout (ui/framework/text/jottextmarkup.h).
//
// A field's initial text is resolved once, when the field is made: "qd:" + table + "::" + entry is a string
// table's text (the whole name, prefix included, looked up) with its tokens filled; "uidb:s:" + name a UI
// database text, copied as it is; "getloc:" + key the text the screen serving the key answers through the
// localizable list, copied as it is (no answer: empty); anything else the UTF-8 text itself with its tokens
// filled. An empty or missing initial text is laid out as " ". The laid-out number of lines, width and
// height (as fractions of the 640 × 448 stage) are written back to the field.
//
// 250 records are kept for live fields; a field beyond them gets a record of its own from the main heap,
// freed when the field goes (rather than sharing one spare record, which lost the previous field's text).
// Application thread only.
#pragma once

#include "base/e_types.h"

class JotTextMarkup;

// What a field hands over, and what comes back to it.
struct UITextFieldRequest {
    f32         bounds[4] = {};     // left, top, right, bottom in movie units
    u32         alignment = 0;      // 0 left, 1 right, others centred
    u32         colour = 0;         // 0x00RRGGBB
    f32         size = 12.0f;       // font height
    const char* text = nullptr;     // the initial text, or none
    u32         lines = 0;          // written back
    f32         width = 0.0f;       // written back, a fraction of the stage's width
    f32         height = 0.0f;      // written back, a fraction of the stage's height
};

struct UITextRecord {
    u32            inUse = 0;
    u32            colour = 0;
    f32            bounds[4] = {};
    u32            alignment = 0;
    f32            size = 0.0f;
    char*          source = nullptr;   // from JotViewer::Alloc
    JotTextMarkup* layout = nullptr;
    bool           ownRecord = false;  // from the main heap, beyond the 250
};

constexpr u32 kUITextRecords = 250;
constexpr f32 kUIStageWidth = 640.0f;
constexpr f32 kUIStageHeight = 448.0f;

UITextRecord* UICreateTextRender(UITextFieldRequest& field);
void          UIDestroyTextRender(UITextRecord* record);   // null ignored
u32           UITextRecordsInUse();                        // of the 250

// The text a field's initial text names, into `out` (capacity units, terminated; empty when nothing answers).
void UIResolveFieldText(const char* source, char16_t* out, u32 capacity);
