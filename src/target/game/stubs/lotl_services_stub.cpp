// Stand-in character, audio and UI services (see stubs/lotl_services_stub.h).
#include "stubs/lotl_services_stub.h"

#include <string>

#include "stubs/e_stubtrace.h"

// Each service call leaves a line in the stub trace in place of real work. The sound controller
// also appends three event numbers per call, so repeated pauses and resumes pile up in
// postedEvents in call order.
u32              EKin::sCachedBodies = 0;
SoundController* gSoundController = nullptr;

void EKin::FreeCachedBodies()
{
    sCachedBodies = 0;
    EStubTrace("EKin FreeCachedBodies");
}

void SoundController::PauseGame()
{
    postedEvents.insert(postedEvents.end(), {47, 21, 46});
    EStubTrace("SoundController PauseGame");
}

void SoundController::ResumeGame()
{
    postedEvents.insert(postedEvents.end(), {48, 22, 46});
    EStubTrace("SoundController ResumeGame");
}

void UIRequestFlowChange(const char* flow) { EStubTrace(std::string("UIRequestFlowChange ") + flow); }
