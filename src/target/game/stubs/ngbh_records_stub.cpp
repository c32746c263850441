// The record of the neighbourhood's stand-ins (see stubs/ngbh_records_stub.h).
#include "stubs/ngbh_records_stub.h"

NgbhStubRecord gNgbhStubs;
