// The director's letterbox, its frame effects and the camera animation events.
#include "camera/cameradirectoreffects.h"

#include <cmath>

#include "anim/e_pooledarray.h"
#include "graphics/e_effectgroup.h"
#include "graphics/e_renderdevice.h"
#include "text/e_crc.h"

namespace {

// One table serves every director. Its hooks start out null, so the code below tests each one
// before calling it.
CameraDirectorWorld sWorld;

constexpr s32 kSoundEvent = 5, kNumberEvent = 6, kBloomEvent = 13, kDepthOfFieldEvent = 15;
// Nine digits reach at most 999,999,999, which fits an s32, so the accumulation in
// ParseEventNumber cannot overflow; a tenth digit could.
constexpr u32 kMaxDigits = 9;

} // namespace

void SetCameraDirectorWorld(const CameraDirectorWorld& world) { sWorld = world; }
const CameraDirectorWorld& GetCameraDirectorWorld() { return sWorld; }

void ShowCloseUpEffect(EEffectGroup* group)
{
    if (!group)
        return;
    EMotionBlurEffect* blur = group->GetFirst();
    blur->fadeInTime = 0.0f;
    blur->target.colorOffset = 0.12f;
    blur->target.previousFrameBlendAmount = 0.5f;
    blur->target.downSampleLevel = 0;
    blur->SetVisible(true);
}

void FadeOutCloseUpEffect(EEffectGroup* group)
{
    if (!group)
        return;
    group->GetFirst()->fadeOutTime = 0.3f;
    group->GetFirst()->SetVisible(false);
}

void HideEndEffect(EEffectGroup* group)
{
    if (group && !group->GetThird()->IsOff())
        group->GetThird()->SetVisible(false);
}

void DrawLetterbox(ERenderDevice* device, bool busy, bool letterbox)
{
    // Leaves before any device state is touched.
    if (!device || !busy || !letterbox)
        return;
    device->SetTexture(nullptr, 0);
    device->SetTexture(nullptr, 1);
    // Flat screen-space drawing.
    device->SetStates(32);
    device->SetOpacity(1.0f);
    device->SetByteOptions(0, 0);
    device->SetFourWordOption(0, 2, 0, 0);
    const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const f32 uv0[2] = {0.0f, 1.0f}, uv1[2] = {1.0f, 0.0f};
    const f32 top0[2] = {0.0f, 0.0f}, top1[2] = {1.0f, 0.2f};
    const f32 bottom0[2] = {0.0f, 0.8f}, bottom1[2] = {1.0f, 1.0f};
    device->DrawRect(top0, top1, uv0, uv1, black, 0.0f);
    device->DrawRect(bottom0, bottom1, uv0, uv1, black, 0.0f);
}

// Reads an optional sign, then digits, and stops at the first other character: "-103x" gives -103,
// and a tenth digit is left unread.
bool ParseEventNumber(const char* text, s32* out)
{
    if (!text || !out)
        return false;
    u32 i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+')
        negative = text[i++] == '-';
    s32 value = 0;
    u32 digits = 0;
    while (text[i] >= '0' && text[i] <= '9' && digits < kMaxDigits) {
        value = value * 10 + (text[i++] - '0');
        ++digits;
    }
    // Empty text, a lone sign or a leading space ends here, with *out left as the caller had it.
    if (digits == 0)
        return false;
    *out = negative ? -value : value;
    return true;
}

void ApplyFrameEffectEvent(s32 player, EEffectGroup* group, s32 type, const char* name)
{
    if (type < kBloomEvent || type > kDepthOfFieldEvent || !sWorld.loadFrameEffect)
        return;
    if (group)
        sWorld.loadFrameEffect(group, type, name);
    EEffectGroup* partner = sWorld.partnerGroup ? sWorld.partnerGroup(player) : nullptr;
    // A partner group equal to the player's own is skipped so the record is not loaded into it
    // twice. A null own group does not stop the partner from getting the record.
    if (partner && partner != group)
        sWorld.loadFrameEffect(partner, type, name);
}

void DispatchCameraEvent(s32 player, EEffectGroup* group, const CameraEvent& event)
{
    if (event.type == kSoundEvent) {
        if (sWorld.queueSound)
            sWorld.queueSound(event.nameId);
    } else if (event.type == kNumberEvent) {
        s32 n = 0;
        if (!ParseEventNumber(event.text, &n))
            return;
        if (n >= 101 && n <= 103 && sWorld.clearRegistryWord)
            sWorld.clearRegistryWord();
        else if (n >= 104 && n <= 105 && sWorld.requestLoadingScreen)
            sWorld.requestLoadingScreen(1);
    } else if (event.type >= kBloomEvent && event.type <= kDepthOfFieldEvent) {
        ApplyFrameEffectEvent(player, group, event.type, event.text);
    }
}

bool CameraEventClock::Advance(f32 frameTime, f32 speed, double* from, double* to)
{
    // The fraction left from the last frame is added in, so short frames lose no time: at speed 1,
    // 16.7 ms gives 16 whole and keeps 0.7, and the next 16.7 ms makes 17.4, so 17.
    const f32 ms = frameTime * 1000.0f * speed + fraction;
    const f32 whole = std::floor(ms);
    fraction = ms - whole;
    if (whole == 0.0f)
        return false;
    *from = clock;
    *to = double(clock) + double(whole);
    clock += whole;
    return true;
}

u32 CameraEventClock::Step(f32 frameTime, f32 speed, const PooledArray* events, s32 player, EEffectGroup* group)
{
    double from = 0, to = 0;
    // Without events Advance is not reached, so the clock stands still.
    if (!events || !Advance(frameTime, speed, &from, &to))
        return 0;
    u32 fired = 0;
    for (u32 i = 0; i < events->Count(); ++i) {
        const EPooledRecord& record = (*events)[i];
        // The window is half-open and the next one starts at this `to`, so a marker on the
        // boundary fires once: with 0 to 16, time 16 waits for the next step. Every record is
        // tested, so the array need not be sorted by time.
        if (double(record.time) < from || double(record.time) >= to)
            continue;
        CameraEvent event;
        event.time = s32(record.time);
        event.type = s32(record.word);
        // A null name becomes empty text, so the hash and the parser get a valid pointer.
        const char* name = record.name.CStr();
        event.text = name ? name : "";
        event.nameId = ECrc32::OfString(event.text);
        DispatchCameraEvent(player, group, event);
        ++fired;
    }
    return fired;
}
