// Stand-in face camera and portrait maker (see stubs/kin_doubles_stub.h).
#include "stubs/kin_doubles_stub.h"

#include "body/kinbody.h"

s32 KinFaceCamera::sAlive = 0;
KinImageMaker::Record KinImageMaker::sLast;
u32 KinImageMaker::sMade = 0;

KinFaceCamera::KinFaceCamera(void* owner) : mOwner(owner) { ++sAlive; }

KinFaceCamera::~KinFaceCamera() { --sAlive; }

void KinImageMaker::SetPart(u32 slot, EIStaticModel* part)
{
    if (slot < kSlots)
        parts[slot] = part;
}

void KinImageMaker::SetPartsFromBody(const KinBody* body)
{
    if (!body)
        return;
    for (u32 slot : kPortraitSlots)
        parts[slot] = body->GetPart(slot);
}

void KinImageMaker::Note()
{
    sLast.rigIndex = rigIndex;
    sLast.partCount = 0;
    sLast.partMask = 0;
    for (u32 slot = 0; slot < kSlots; ++slot)
        if (parts[slot]) {
            ++sLast.partCount;
            sLast.partMask |= 1u << slot;
        }
    ++sMade;
}

ERTexture* KinImageMaker::MakeImage()
{
    Note();
    ++sLast.images;
    return nullptr;
}

void KinImageMaker::MakeCapturePortraits()
{
    Note();
    ++sLast.captures;
}
