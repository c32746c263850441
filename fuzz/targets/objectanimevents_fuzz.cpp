// Object animation events: an animation ("ANIM") read as the animations set makes it, then its markers
// walked by an object model as the event cursor passes them (sounds, marker numbers read from their texts,
// effect names): a window over the whole length, windows from each marker's time, an endless window and
// the windows of a wrap.
#include <vector>

#include "anim/e_ranim.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "objectmodels/objectmodel.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/soundcontroller.h"

namespace {

SoundController* sSound = nullptr;

void SetUp()
{
    gAnimationSet.Init("animations");
    ERAnim::InstallReader();
    sSound = new SoundController();
    gSoundController = sSound;
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    ERAnim* anim = fuzz::Make<ERAnim>(gAnimationSet, bytes, 5);
    if (!anim)
        return;   // no room for the object in the set's heap
    IKinsObjectModel* model = new IKinsObjectModel();
    const s32 length = s32(anim->duration > 0x7FFFFFFFu ? 0x7FFFFFFFu : anim->duration);
    model->FireEvents(*anim, 0, length);
    for (u32 i = 0; i < anim->markers.Count() && i < 16; ++i) {
        const s32 time = s32(anim->markers[i].time & 0x7FFFFFFFu);
        model->FireEvents(*anim, time, 1);
        model->FireEvents(*anim, time, 0x7FFFFFFF);
    }
    model->FireEvents(*anim, 0, -1);
    model->FireEvents(*anim, length / 2, -1);
    model->eventNumbers.clear();
    delete model;
    anim->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    streamtest::BE payload = fuzz::AnimationBeforeMarkers(30, 0xFB, 1, 3);
    payload.u32v(6);
    payload.u32v(100).u32v(5).text("door_creak");
    payload.u32v(120).u32v(6).text("7");
    payload.u32v(130).u32v(6).text("99999999999999999999");
    payload.u32v(140).u32v(6).text("-12x");
    payload.u32v(150).u32v(10).text("sparkle");
    payload.u32v(0xFFFFFFF0u).u32v(5).text("");
    payload.u32v(0);   // events
    out.Add("markers", fuzz::Resource(ESignature("ANIM"), 18, payload.bytes));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
