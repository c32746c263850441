// Stand-in camera director: its words and a list of the operations it ran (see stubs/lotp_cameradirector_stub.h).
#include "stubs/lotp_cameradirector_stub.h"

#include "camera/cameradirectoreffects.h"
#include "stubs/e_stubtrace.h"

// Keeps a camera director's state word, the arguments of its last operations and a log of their
// names, without blending a camera. Operations that go through Record change nothing while the
// lock word is 2; otherwise Record logs the name first and the operation then stores its
// arguments. The state word they leave behind decides whether DrawOverlay reports a running shot
// to the letterbox.
CameraDirector::CameraDirector(s32 player) : player(player) { EStubTrace("new CameraDirector"); }

CameraDirector::~CameraDirector() { EStubTrace("delete CameraDirector"); }

// Answers whether the caller may go on, so it has to be tested before any field is written.
bool CameraDirector::Record(const char* call)
{
    if (lock == kLocked)
        return false;
    calls.push_back(call);
    return true;
}

void CameraDirector::SetCamera(LotCamera* lotCamera, s32)
{
    // Setting the camera is not refused while locked: only the shot operations are.
    camera = lotCamera;
    calls.push_back("SetCamera");
}

void CameraDirector::SetTargets(const ModelFrameNode* frame, const EMatrix4* matrix)
{
    if (!Record("SetTargets"))
        return;
    shotFrame = frame;
    reference = matrix;
}

void CameraDirector::SetStillShot(const void*)
{
    if (Record("SetStillShot"))
        state = 3;
}

void CameraDirector::PoseFromAnimation(u32 id)
{
    if (!Record("PoseFromAnimation"))
        return;
    animation = id;
    state = 3;
}

void CameraDirector::MoveToStillShot(const void*, s32, f32 time)
{
    if (!Record("MoveToStillShot"))
        return;
    duration = time;
    state = 3;
}

void CameraDirector::MoveByAnimation(u32 id, u32 flag, u32*, f32 moveSpeed, f32 moveDuration)
{
    calls.push_back("MoveByAnimation");
    animation = id;
    flags[0] = flag;
    speed = moveSpeed;
    duration = moveDuration;
    state = 8;
}

void CameraDirector::SetPendingEvent(s32 event)
{
    if (Record("SetPendingEvent"))
        pendingEvent = event;
}

bool CameraDirector::PlayCameraAnimationFor(const u8* shot, u32 flagA, u32 flagB)
{
    calls.push_back("PlayCameraAnimationFor");
    // A refused start is still logged, but state, flags and the previous shot record stay as they
    // were.
    if (!playAnswer)
        return false;
    shotRecord = shot;
    flags[0] = flagA;
    flags[1] = flagB;
    state = 6;
    return true;
}

void CameraDirector::Stop()
{
    if (!Record("Stop"))
        return;
    pendingReset = 0;
    HideEndEffect(&effects);
}

void CameraDirector::DrawOverlay(ERenderDevice* device)
{
    ++overlayDraws;
    // Whether a shot runs is derived from the state word, not from `busy`: state 3 or 6 counts as
    // running, 0 and 8 do not.
    DrawLetterbox(device, state != 0 && state != 8, letterbox != 0);
}

void CameraDirector::ReturnToPlayer(u32 flag, f32 returnSpeed)
{
    if (!Record("ReturnToPlayer"))
        return;
    flags[0] = flag;
    speed = returnSpeed;
    pendingReset = 0;
    state = 0;
}
