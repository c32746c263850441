// The movies' localized texts (see ui/framework/dispatch/uiqdtarget.h).
#include "ui/framework/dispatch/uiqdtarget.h"

#include <cstring>

#include "registry/gameregistry.h"
#include "ui/base/uiutf.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/host/jotviewer.h"

namespace uiqdtarget {

// Answers "qd:" names with localized text from the game registry. Split takes the table and entry
// out of the name, and LookUp picks the registry call for that table. GetVariable then fills in
// the tokens and converts to UTF-8, while GetRawText hands out the text as it was found. Names
// below this length are refused before splitting: "qd:a::b" has 7 characters and just passes.
constexpr u32 kShortestName = 7;

struct QDName {
    char table[UIQDTarget::kFieldBytes] = {};
    char entry[UIQDTarget::kFieldBytes] = {};
};

// "qd:TABLE:MIDDLE:ENTRY[:rest]": the middle field is empty in every name the game uses and is not kept.
QDName Split(const char* name)
{
    QDName n;
    u32 colons = 0, tableLength = 0, entryLength = 0;
    // For "qd:HUDStrings::time" the table is read at count 1, the double colon raises the count to
    // 3, and "time" becomes the entry. A fourth colon ends the loop.
    for (const char* c = name; *c && colons < 4; ++c) {
        if (*c == ':') {
            ++colons;
            continue;
        }
        if (colons == 1 && tableLength + 1 < UIQDTarget::kFieldBytes)
            n.table[tableLength++] = *c;
        else if (colons == 3 && entryLength + 1 < UIQDTarget::kFieldBytes)
            n.entry[entryLength++] = *c;
    }
    return n;
}

// The entry of a served table; false for a table that is not served.
bool LookUp(const QDName& n, RefWString& out)
{
    if (std::strcmp(n.table, "HUDStrings") == 0)
        gTheGameRegistry.GetHUDString(out, n.entry);
    else if (std::strcmp(n.table, "NewUIStrings") == 0)
        gTheGameRegistry.GetUIString(out, n.entry);
    else if (std::strcmp(n.table, "PDAStrings") == 0)
        gTheGameRegistry.GetPDAString(out, n.entry);
    else if (std::strcmp(n.table, "HouseData") == 0)
        gTheGameRegistry.GetHouseDataString(out, n.entry);
    else
        return false;
    // True says that the table is served, not that the entry was found.
    return true;
}

} // namespace uiqdtarget

using namespace uiqdtarget;

UIQDTarget::UIQDTarget() : UITarget("UIQDTarget") { RegisterGet("qd:"); }

UIQDTarget::~UIQDTarget() { UnregisterAll(); }

char* UIQDTarget::GetVariable(const char* name)
{
    if (!name || std::strlen(name) < kShortestName)
        return nullptr;
    // Tokens are replaced in place and may lengthen the text, so the work is done in a full-size
    // scratch block rather than on the registry's string.
    char16_t* scratch = static_cast<char16_t*>(JotViewer::Alloc(kUITextUnits * sizeof(char16_t)));
    if (!scratch)
        return nullptr;
    scratch[0] = 0;
    RefWString text;
    if (LookUp(Split(name), text)) {
        // Cuts the text to leave one unit for the terminator.
        const u32 n = text.Length() < kUITextUnits - 1 ? text.Length() : kUITextUnits - 1;
        std::memcpy(scratch, text.CStr(), n * sizeof(char16_t));
        scratch[n] = 0;
    }
    UISubstituteTokensW(scratch, kUITextUnits);
    char* answer = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (answer)
        Utf16ToUtf8(scratch, answer, kAnswerBytes);
    // Freed here whether or not the answer could be allocated; the answer is a separate block.
    JotViewer::Free(scratch);
    return answer;
}

bool UIQDTarget::GetRawText(const char* name, RefWString& out)
{
    // Cleared first, so that the early returns leave no old text with the caller.
    out = RefWString();
    if (!name || std::strlen(name) < kShortestName)
        return false;
    if (!LookUp(Split(name), out))
        return false;
    // An entry that is found but empty also counts as a failure.
    return !out.IsEmpty();
}

u32 UIQDTarget::SubstituteTokens(char16_t* text, u32 capacity) { return UISubstituteTokensW(text, capacity); }
