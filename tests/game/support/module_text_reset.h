// The text the object module keeps for the whole process (read with a house's module record and written back
// with the next save) lives in MainHeap, which each case gives memory of its own: it goes back to empty at the
// end of every case, while the case's heap still holds it, so that the next case neither saves an earlier
// case's text nor frees a representation from another heap.
#pragma once

#include "../../support/case_reset.h"
#include "foundation/refstring.h"
#include "simulator/world/objectmodule.h"

namespace moduletext {

inline void ForgetStoredText() { ObjectModuleImpl::StoredText() = RefWString(); }
inline const bool kStoredTextReset = casereset::AfterEachCase(&ForgetStoredText);

} // namespace moduletext
