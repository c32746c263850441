// Dialog answers (see ui/framework/dialogs/dialoganswers.h).
#include "ui/framework/dialogs/dialoganswers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/refstring.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/host/jotviewer.h"

namespace UIDialogAnswers {

namespace {
// Builds the texts that dialog targets hand to their movies, each in a fresh JotViewer::Alloc
// block that is null when the allocation fails. Number goes through Text, while Localizable works
// in a shared static buffer first.
constexpr u32 kScratchUnits = 4096;
}

// Drops one digit at most: "0G2D_exists" gives "G2D_exists". The result points into the given
// name.
const char* StripDigit(const char* name) { return (name[0] >= '0' && name[0] <= '9') ? name + 1 : name; }

char* Text(const char* text, u32 bytes)
{
    char* out = static_cast<char*>(JotViewer::Alloc(bytes));
    if (out)
        std::snprintf(out, bytes, "%s", text);
    return out;
}

char* Number(s32 value)
{
    // The longest value, "-2147483648", needs 12 bytes with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%i", value);
    return Text(number, sizeof number);
}

char16_t* Localizable(const RefWString* text)
{
    // A text longer than the scratch buffer is cut to it (the last unit keeps the terminator).
    static char16_t scratch[kScratchUnits];
    const u32 length = std::min(text ? text->Length() : 0u, kScratchUnits - 1);
    if (length)
        std::memcpy(scratch, text->CStr(), length * sizeof(char16_t));
    scratch[length] = 0;
    UIQDTarget::SubstituteTokens(scratch, kScratchUnits);
    // Substitution may change the length, so it is counted again before allocating.
    u32 substituted = 0;
    while (scratch[substituted])
        ++substituted;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc((substituted + 1) * sizeof(char16_t)));
    if (out)
        std::memcpy(out, scratch, (substituted + 1) * sizeof(char16_t));
    return out;
}

} // namespace UIDialogAnswers
