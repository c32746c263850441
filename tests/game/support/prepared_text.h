// The UTF-16 units of a text inside a prepared image, as a string the tests can compare with a literal.
// No test framework here, so that the fuzz build can use it.
#pragma once

#include <string>

#include "simulator/objectdata/prepareddata.h"

namespace objtest {

inline std::u16string Units(const PreparedWideText& text)
{
    std::u16string out;
    for (u32 i = 0; i < text.length; ++i)
        out.push_back(text.At(i));
    return out;
}

} // namespace objtest
