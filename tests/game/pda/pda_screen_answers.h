// What a handheld screen answers its movie, read the way the tests compare it: a variable's 8-bit answer
// ("(null)" when not answered), a text's UTF-16 answer ("(null)" likewise; both freed as the movie frees them),
// and a UI database string ("" when unset).
#pragma once

#include <string>

#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uitarget.h"

namespace pdatest {

inline std::string Ask(UITarget& screen, const char* name)
{
    char* answer = screen.GetVariable(name);
    std::string text = answer ? answer : "(null)";
    JotViewer::Free(answer);
    return text;
}

inline std::u16string Text(UITarget& screen, const char* name)
{
    char16_t* answer = screen.GetLocalizable(name);
    std::u16string text = answer ? answer : u"(null)";
    JotViewer::Free(answer);
    return text;
}

inline std::u16string DatabaseText(const char* name)
{
    const char16_t* text = UIDB::GetString(name);
    return text ? std::u16string(text) : std::u16string();
}

} // namespace pdatest
