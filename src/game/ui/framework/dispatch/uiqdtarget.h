// The movies' localized texts: names "qd:" + a string table + "::" + an entry (for instance
// "qd:NewUIStrings::ok", "qd:HUDStrings::time").
//
// Registered under "qd:" in list A (reads only). The table field is the text between the first and the
// second colon, the entry the text after the third colon up to a fourth; each field keeps at most 127
// characters. Four tables are served through the game registry: "HUDStrings", "NewUIStrings" (a missing
// entry reads the registry's deprecation text), "PDAStrings" and "HouseData" (a missing entry reads empty).
// A read answers the entry with its tokens filled (ui/framework/dispatch/uitokens.h) as UTF-8 in a block
// from `JotViewer::Alloc` that the caller frees: an empty text for a table that is not served, nothing for a
// name under 7 characters. Application thread only.
#pragma once

#include "foundation/refstring.h"
#include "ui/framework/targets/uitarget.h"

class UIQDTarget : public UITarget {
public:
    static constexpr u32 kFieldBytes = 128;     // 127 characters and the terminator
    static constexpr u32 kAnswerBytes = 8192;   // a UTF-8 answer, cut to fit

    UIQDTarget();
    ~UIQDTarget() override;

    char* GetVariable(const char* name) override;

    // The table's text for a "qd:" name without substitution; false (and `out` empty) for a short name, a
    // table that is not served or a lookup that yields nothing.
    static bool GetRawText(const char* name, RefWString& out);
    static u32  SubstituteTokens(char16_t* text, u32 capacity);   // UISubstituteTokensW
};
