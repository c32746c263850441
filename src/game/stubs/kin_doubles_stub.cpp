// Stand-in face camera (see stubs/kin_doubles_stub.h).
#include "stubs/kin_doubles_stub.h"

s32 KinFaceCamera::sAlive = 0;

KinFaceCamera::KinFaceCamera(void* owner) : mOwner(owner) { ++sAlive; }

KinFaceCamera::~KinFaceCamera() { --sAlive; }
