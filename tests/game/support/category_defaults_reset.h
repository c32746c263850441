// The category default stores of the objects' data fields live for the whole process, as on the console
// (from the first object of a category to the end of the program), and a saved value equal to its category's
// default leaves no own entry: a case that found another case's defaults would save shorter records. Every
// program that makes objects empties them, and clears the field-0 written flag, at the end of each case, so
// that a case starts with no defaults and the flag clear.
#pragma once

#include "../../support/case_reset.h"
#include "simulator/objects/objectdata.h"

namespace categorydefaults {

inline void ForgetCategoryDefaults()
{
    ObjectDataDefaults::Instance().Free();
    ObjectData::ClearField0Written();
}
inline const bool kCategoryDefaultsReset = casereset::AfterEachCase(&ForgetCategoryDefaults);

} // namespace categorydefaults
