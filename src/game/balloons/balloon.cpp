// The icon balloon's simulation side (see balloon.h).
#include "balloons/balloon.h"

#include "threads/e_frameclock.h"

// May be null: the calls through it are guarded, so the simulation also runs with nothing
// presenting the balloons.
BalloonPresentation* gBalloonPresentation = nullptr;

namespace {

constexpr f32 kRiseStep = 0.01f;
constexpr s32 kGrowUpTicks = 7;
constexpr s32 kGrowEndTicks = 10;
constexpr s32 kFadeStartTicks = 20;
constexpr s32 kFadeEndTicks = 70;

} // namespace

Balloon::Balloon(WorldObjectImpl* owner) : owner(owner)
{
    Begin();
}

Balloon::Balloon(const SlotRecord& record, WorldObjectImpl* owner)
    : offset{record.offsetX, record.offsetY, record.offsetZ}, defaultHeight(record.offsetZ), owner(owner)
{
    // defaultHeight must be set by now, since Reset copies it into offset[2].
    Begin();
}

void Balloon::Begin()
{
    alternatePeriodMs = kDefaultPeriodMs;
    secondLayer = -1;
    thirdLayer = -1;
    Reset();
    if (gBalloonPresentation)
        gBalloonPresentation->OnBalloonCreated(*this);
}

void Balloon::WriteRecord(SlotRecord& record) const
{
    record.kind = SlotRecord::kKindBalloon;
    record.offsetX = offset[0];
    record.offsetY = offset[1];
    // Takes the default height and not offset[2], which rising or sinking may have moved.
    record.offsetZ = defaultHeight;
}

void Balloon::SetIcon(s32 id)
{
    icon = id;
    if (gBalloonPresentation)
        gBalloonPresentation->OnIconChanged(owner);
}

void Balloon::SetIconAnimation(s32, s32 iconId, s32 frames, bool reversed)
{
    icon = iconId;
    frameCount = frames;
    // Four frames reversed run 3, 2, 1, 0 and then 3 again.
    frame = reversed ? frames - 1 : 0;
    frameStep = reversed ? -1 : 1;
    if (gBalloonPresentation)
        gBalloonPresentation->OnIconChanged(owner);
    secondLayer = -1;
    thirdLayer = -1;
}

void Balloon::SetObjectIcon(ObjectType* type)
{
    objectType = type;
    icon = kObjectIcon;
    frame = 0;
    frameStep = 1;
    frameCount = 1;
    if (gBalloonPresentation)
        gBalloonPresentation->OnIconChanged(owner);
    secondLayer = -1;
    thirdLayer = -1;
}

void Balloon::SetAlternateIcon(s32 id, s32 periodMs)
{
    alternateIcon = id;
    alternatePeriodMs = periodMs;
    flags |= kAlternate;
}

void Balloon::SetDuration(s32 ticks)
{
    remaining = ticks;
    frameTicks = 0;
    // elapsed has two uses: for a timed balloon it holds the full duration, from which Tick
    // subtracts what remains; for an endless one it counts up from 0.
    elapsed = ticks == kForever ? 0 : ticks;
}

void Balloon::Reset()
{
    remaining = 0;
    icon = 0;
    alternateIcon = 0;
    flags = 0;
    offset[2] = defaultHeight;
    peakScale = 1.0f;
    scaleX = 1.0f;
    scaleY = 1.0f;
    alpha = 1.0f;
}

// Returns true just on a tick that steps the frame, and false on others, also when the balloon is
// off.
bool Balloon::Tick(bool)
{
    // The countdown comes first, so a duration of 30 gives t the values 1 to 29, and the 30th tick
    // switches the balloon off.
    if (remaining > 0)
        --remaining;
    if (remaining == 0) {   // just run out, or off already
        Reset();
        return false;
    }
    s32 t;
    if (remaining == kForever)
        t = elapsed++;
    else
        t = elapsed - remaining;

    if (flags & kAlternate) {
        alternateMs += s32(EFrameClock::sFrameTime * 1000.0f);
        if (alternateMs >= alternatePeriodMs) {
            // Swaps the two icons, so the next period brings the first one back. SetIcon also
            // tells the presentation.
            const s32 shown = alternateIcon;
            alternateIcon = icon;
            SetIcon(shown);
            alternateMs = 0;
        }
    }

    // A growing balloon keeps its height while t is at most 10 and moves from 11 on.
    if (!((flags & kGrow) && t <= kGrowEndTicks)) {
        if (flags & kRise)
            offset[2] += kRiseStep;
        else if (flags & kSink)
            offset[2] -= kRiseStep;
    }

    if (flags & kGrow) {
        f32 scale = 1.0f;
        // With a peak of 1.4, t = 7 gives 1.4, 8 about 1.27, 9 about 1.13, and 10 or more gives
        // 1.0.
        if (t <= kGrowUpTicks)
            scale = peakScale * f32(t) / f32(kGrowUpTicks);
        else if (t < kGrowEndTicks)
            scale = peakScale - (peakScale - 1.0f) * f32(t - kGrowUpTicks) / f32(kGrowEndTicks - kGrowUpTicks);
        scaleX = scale;
        scaleY = scale;
    }

    if ((flags & kFade) && t > kFadeStartTicks) {
        if (t < kFadeEndTicks) {
            // The divisor is the whole 70 ticks, so t = 21 gives 49/70 = 0.7 and t = 35 gives 0.5.
            alpha = f32(kFadeEndTicks - t) / f32(kFadeEndTicks);
        } else {
            alpha = 0.0f;
            fadeValue = 0;
            if (flags & kSwitchOffWhenFaded) {
                remaining = 0;
                Reset();
                return false;
            }
        }
    }

    if (++frameTicks < kTicksPerFrame)
        return false;
    frameTicks = 0;
    // A balloon without frames has nothing to step through.
    if (frameCount <= 0)
        return false;
    frame += frameStep;
    // In C++ the remainder of a negative number is not positive, so a backward step is lifted
    // first: -1 of 4 frames becomes 3.
    while (frame < 0)
        frame += frameCount;
    frame %= frameCount;
    return true;
}
