// A person's animation events: an animation ("ANIM") made through the animations set, its events fired
// through a person's animation controller forwards and backwards over windows of the whole length, from each
// marker's time and to the end (footsteps, sounds, values, rumble and camera names, attachment names); an
// effects attachment ("EATC") entered in its set and started and toggled off again on the controller's bones;
// and a rumble record read from the bytes that follow. Every text is read to its terminator, every entry
// inside the attachment, the record only when all eight bytes are there.
//
// Input: a byte n, then n bytes of attachment, then up to 8 bytes of rumble record (fewer when the input
// ends), then the animation.
#include <algorithm>
#include <array>
#include <vector>

#include "anim/e_ranim.h"
#include "animation/events/animevents.h"
#include "effects/e_reffectsattachment.h"
#include "effects/e_rparticle.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "kin/kinanimcontroller.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/soundcontroller.h"
#include "text/e_crc.h"

namespace {

constexpr u32 kAnimId = 0xA11;
constexpr const char* kAttachmentName = "fx";

void SetUp()
{
    gAnimationSet.Init("animations");
    gEffectsAttachmentSet.Init("effectsAttachments");
    gEmitterSet.Init("emitters");
    gEffectsEmitterSet.Init("effectsEmitters");
    ERAnim::InstallReader();
    REffectsAttachment::InstallReader();
    RParticle::InstallReader();
    AnimEvents::Install();
    gSoundController = new SoundController();
}

void Fire(KinAnimController& controller, const ERAnim& anim)
{
    const s32 length = s32(anim.duration > 0x7FFFFFFFu ? 0x7FFFFFFFu : anim.duration);
    for (bool backwards : {false, true}) {
        for (u32 fx : {0u, 1u}) {
            AnimEvents::DispatchEvents(controller, anim, 0, length, backwards, fx);
            AnimEvents::DispatchEvents(controller, anim, length / 2, -1, backwards, fx);
        }
        for (u32 i = 0; i < anim.markers.Count() && i < 16; ++i) {
            const s32 time = s32(anim.markers[i].time & 0x7FFFFFFFu);
            AnimEvents::DispatchEvents(controller, anim, time, 1, backwards, 0);
            AnimEvents::DispatchEvents(controller, anim, time, 0x7FFFFFFF, backwards, 0);
        }
    }
    for (u32 value = 0; controller.PopEventValue(&value);) {
    }
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const size_t attachmentBytes = std::min<size_t>(data[0], size - 1);
    const u8* at = data + 1;
    const fuzz::Bytes attachmentInput(at, at + attachmentBytes);
    at += attachmentBytes;
    const size_t rumbleBytes = std::min<size_t>(AnimEvents::kRumbleRecordBytes, size_t(data + size - at));
    AnimEvents::RumbleRecord record;
    if (AnimEvents::ReadRumbleRecord(at, u32(rumbleBytes), &record) != (rumbleBytes == AnimEvents::kRumbleRecordBytes))
        fuzz::Fail("a rumble record read when short, or not when whole");
    at += rumbleBytes;

    KinAnimController controller;
    REffectsAttachment* attachment =
        fuzz::Enter<REffectsAttachment>(gEffectsAttachmentSet, attachmentInput, EResourceNameToId(kAttachmentName));
    if (attachment) {
        AnimEvents::HandleAnimEvent(controller, AnimEvents::kEffects, kAttachmentName);
        AnimEvents::HandleAnimEvent(controller, AnimEvents::kEffects, kAttachmentName);
        if (controller.effects.Count() != 0)
            fuzz::Fail("an attachment toggled twice left effects behind");
    }
    AnimEvents::PlayRumble(controller, record);

    const fuzz::Bytes animation(at, data + size);
    if (ERAnim* anim = fuzz::Make<ERAnim>(gAnimationSet, animation, kAnimId)) {
        Fire(controller, *anim);
        anim->Release();
    }
    controller.effects.End();
    controller.fxEffects.End();
    if (attachment) {
        attachment->Release();
        gEffectsAttachmentSet.PurgeAll();
    }
}

void Seeds(const fuzz::Seeds& out)
{
    streamtest::BE entries;
    for (const auto& e : {std::array<u32, 3>{0, 5, 0xE1}, {0, 0, 0xE2}, {1, 7, 0xF1}, {0x80, 6, 0}})
        entries.u8v(u8(e[0])).u8v(u8(e[1])).u16v(0).u32v(e[2]);
    const fuzz::Bytes attachment = fuzz::Resource(ESignature("EATC"), 2, entries.bytes);

    streamtest::BE payload = fuzz::AnimationBeforeMarkers(60, 0, 0, 0);
    payload.u32v(9);
    payload.u32v(50).u32v(1).text("1");
    payload.u32v(120).u32v(1).text("scuff");
    payload.u32v(300).u32v(5).text("snd");
    payload.u32v(420).u32v(6).text("12");
    payload.u32v(800).u32v(6).text("99999999999999999999");
    payload.u32v(850).u32v(7).text("buzz");
    payload.u32v(900).u32v(10).text("fx");
    payload.u32v(950).u32v(14).text("soft");
    payload.u32v(0xFFFFFFF0u).u32v(9).text("");
    payload.u32v(0);                                                  // frame events
    const fuzz::Bytes anim = fuzz::Resource(ESignature("ANIM"), 18, payload.bytes);

    fuzz::Bytes input = {u8(attachment.size())};
    input.insert(input.end(), attachment.begin(), attachment.end());
    for (u8 b : {0, 3, 0, 128, 0x3F, 0, 0, 0})
        input.push_back(b);
    input.insert(input.end(), anim.begin(), anim.end());
    out.Add("walk-with-attachment", input);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
