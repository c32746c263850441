#include "ui/framework/registries/uitexthelpers.h"

#include <cstdio>

void UIFormatNumber(s32 value, char16_t* out)
{
    if (!out)
        return;
    char text[kUINumberUnits];
    std::snprintf(text, sizeof text, "%d", value);
    u32 i = 0;
    for (; text[i] != 0 && i + 1 < kUINumberUnits; ++i)
        out[i] = char16_t(text[i]);
    out[i] = 0;
}
