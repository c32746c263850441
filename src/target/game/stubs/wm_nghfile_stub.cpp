// Stand-in end of the neighbourhood file object (see stubs/wm_nghfile_stub.h).
#include "stubs/wm_nghfile_stub.h"

#include "stubs/wm_trace_stub.h"

void DeleteNeighborhoodFile() { WorldStandIns::Record("NghResFile delete"); }
