/*
 * Builds number and money texts in local buffers before copying them out as UTF-16, and forwards
 * calls by name to the movie host.
 */
#include "ui/framework/registries/uitexthelpers.h"

#include <cstdio>

#include "foundation/fixedstring.h"
#include "registry/consoletext.h"
#include "ui/framework/host/jotviewer.h"

void UIFormatNumber(s32 value, char16_t* out)
{
    if (!out)
        return;
    char text[kUINumberUnits];
    std::snprintf(text, sizeof text, "%d", value);
    u32 i = 0;
    // Widening each char is enough, since "%d" yields only digits and a minus sign.
    for (; text[i] != 0 && i + 1 < kUINumberUnits; ++i)
        out[i] = char16_t(text[i]);
    out[i] = 0;
}

void UIFormatMoney(s32 amount, char16_t* out, u32 capacity, u32 option)
{
    if (!out || capacity == 0)
        return;
    // The full text is formatted here first, so the caller's buffer may be smaller: capacity 4
    // receives three units and the terminator.
    char16_t     scratch[kUIMoneyUnits] = {};
    FixedWString text(scratch, kUIMoneyUnits);
    FormatMoney(amount, text, option);
    const char16_t* from = text.CStr();
    u32             i = 0;
    for (; from && s32(i) < text.Length() && i + 1 < capacity; ++i)
        out[i] = from[i];
    out[i] = 0;
}

void UICallRootFunction(const char* name, u32 count, const char* const* args)
{
    // The registry's UI host is the one host.
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunctionArray(name, nullptr, nullptr, count, args);
}
