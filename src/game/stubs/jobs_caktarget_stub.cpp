// Stand-in for the create-a-character screen (see stubs/jobs_caktarget_stub.h).
#include "stubs/jobs_caktarget_stub.h"

u32 CAKTarget::sLive = 0;

CAKTarget::CAKTarget(s32 screenMode) : mode(screenMode) { ++sLive; }

CAKTarget::~CAKTarget() { --sLive; }
