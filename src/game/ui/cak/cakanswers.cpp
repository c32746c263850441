// The create-a-character targets' answers (see ui/cak/cakanswers.h).
#include "ui/cak/cakanswers.h"

#include <cstdio>
#include <cstring>

#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/host/jotviewer.h"

namespace CakAnswers {

const char* SkipDigit(const char* name)
{
    // Null becomes the empty text, so callers can compare the result without a test of their own.
    if (!name)
        return "";
    return name[0] >= '0' && name[0] <= '9' ? name + 1 : name;
}

char* Text(const char* text)
{
    // The block is the full 32 bytes whatever the length of the text; the result is null when the
    // allocation fails.
    char* out = static_cast<char*>(JotViewer::Alloc(kTextBytes));
    if (out)
        std::snprintf(out, kTextBytes, "%s", text ? text : "");
    return out;
}

char* Number(s32 value)
{
    // The longest value, "-2147483648", takes 11 characters and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    return Text(digits);
}

char16_t* Wide(const char16_t* text)
{
    char16_t work[kLocalizedUnits] = {};
    u32 n = 0;
    for (; text && text[n] && n + 1 < kLocalizedUnits; ++n)
        work[n] = text[n];
    UIQDTarget::SubstituteTokens(work, kLocalizedUnits);
    // The substitution may change the length, so it is measured again, and the allocation fits the
    // text as it now stands.
    u32 length = 0;
    while (length + 1 < kLocalizedUnits && work[length])
        ++length;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc(u32((length + 1) * sizeof(char16_t))));
    if (!out)
        return nullptr;
    std::memcpy(out, work, length * sizeof(char16_t));
    out[length] = 0;
    return out;
}

void UIText(const char* key, RefWString& out)
{
    if (gGameRegistry && key)
        gGameRegistry->GetUIString(out, key);
}

char16_t* Localized(const char* key)
{
    RefWString text;
    if (gGameRegistry && key)
        gGameRegistry->GetUIString(text, key);
    // A missing registry, a null key or an empty string all go through `Wide` as the empty text,
    // so the movie still gets an allocated answer.
    return Wide(text.Length() ? text.CStr() : u"");
}

} // namespace CakAnswers
