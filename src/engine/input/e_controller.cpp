/*
 * Gathers button and axis samples into one picture per frame and answers input queries from it,
 * filtered by a stack of focus layers. Samples and injected buttons accumulate in mSampling;
 * Update copies that into mFrame and works out the repeats, so queries see new samples only after
 * Update. A query names a focus handle and loses the buttons claimed by layers above it. Actions
 * map an id to button masks and are tested on the same filtered words. Rumble is kept apart as a
 * strength and a remaining time per channel, gated by the ready flag and by mActive, which Update
 * clears when the controller is idle.
 */
#include "input/e_controller.h"

#include <cmath>
#include <initializer_list>
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

namespace {

u32 sNextIndex = 0;         // controllers are numbered in order of construction
u32 sLastHandle = 1;        // incremented before use: the first handle is 2, so 0 and 1 never are handles
f32 sActivityTime[4];       // per controller index: seconds at which a button was last held

constexpr u8  kRepeatDelay   = 10;      // frames before the first repeat
constexpr u8  kRepeatRate    = 3;       // frames between repeats
constexpr f32 kIdleSeconds   = 30.0f;   // without a held button the controller goes idle after this

// Scans down from bit 31, so 0x12 gives 4; an empty mask gives -1, which callers must test before
// shifting by it.
int HighestBit(u32 mask)
{
    int bit = 31;
    while (bit >= 0 && (mask & (1u << bit)) == 0) {
        --bit;
    }
    return bit;
}

// What an injected press and release share: the mask's highest button changes on its first edge (pressed or
// released), and the whole mask counts as held and up in the sample.
void MarkInjected(EControllerState& s, u32 mask, bool press)
{
    const int bit = HighestBit(mask);
    // An edge already recorded in this frame stays, as in UpdateButtons, so an injection cannot
    // overwrite what came first.
    if (bit >= 0 && !s.GetChanged(u32(bit))) {
        s.SetChanged(u32(bit), true);
        s.SetFirstEdge(u32(bit), press);
    }
    s.held |= mask;
    s.up |= mask;
}

// Guards the slot arithmetic stick * 2 + axis, which then stays within 0 to 3.
bool ValidAxis(int stick, int axis)
{
    return stick >= 0 && stick < 2 && axis >= 0 && axis < 2;
}

// The per-channel rumble operations by channel. A controller type overrides them to drive its motor, so the
// shared channel logic reaches them through these (virtual) member pointers.
constexpr u32 (EController::*kSetRumble[2])(f32) = { &EController::SetRumble0, &EController::SetRumble1 };
constexpr u32 (EController::*kStopRumble[2])()   = { &EController::StopRumble0, &EController::StopRumble1 };

} // namespace

// Only this constructor advances the counter; a controller built with an explicit index takes no
// number from it.
EController::EController() : EController(sNextIndex++) {}

EController::EController(u32 index)
    : mIndex(index),
      mFlags(0),
      mFocus(),
      mAxisSwap{ 0, 0 },
      mAxisScale{ 1, 1, 1, 1 },
      mActionMap(nullptr),
      mActionCount(0),
      mOverrideActive(0),
      mOverrideButtons(0),
      mRepeated(0),
      mRepeatDelay(kRepeatDelay),
      mRepeatRate(kRepeatRate),
      mRumbleStrength{ 0.0f, 0.0f },
      mRumbleTime{ 0.0f, 0.0f },
      mRumbleSaved{ 0.0f, 0.0f, 0.0f, 0.0f },
      mSampling(new EControllerState),
      mFrame(new EControllerState),
      mActive(1)
{
    // A top of -1 means that no layer is on the stack; 0 would mean one layer.
    mFocus.top = -1;
    for (u8& count : mRepeatCount) {
        count = mRepeatDelay;
    }
    mSampling->Reset(false);
    mFrame->Reset(false);
}

// The two state buffers belong to the controller from construction to destruction; Update copies
// between them and does not exchange the pointers.
EController::~EController()
{
    delete mSampling;
    delete mFrame;
}

u32 EController::GetFlags() const { return mFlags; }
u32 EController::IsReady() const { return (mFlags & kControllerReady) ? 1 : 0; }
u32 EController::HasRumble() const { return 0; }

f32 EController::CurrentSeconds()
{
    return gTimer->Elapsed(&EFrameClock::sClock);
}

f32 EController::FrameSeconds()
{
    return EFrameClock::sFrameTime;
}

f32 EController::GetActivityTime(u32 index)
{
    return index < E_ARRAY_COUNT(sActivityTime) ? sActivityTime[index] : 0.0f;
}

// An index of 4 or more is ignored here and reads back as 0 seconds from GetActivityTime.
void EController::SetActivityTime(u32 index, f32 seconds)
{
    if (index < E_ARRAY_COUNT(sActivityTime)) {
        sActivityTime[index] = seconds;
    }
}

// ---- Sampling ------------------------------------------------------------------------------------------

void EController::BeginSample(bool ready)
{
    mSampling->BeginFrame(ready);
}

// May run several times per frame. The fields now and before compare neighbouring samples, while
// held, up, pressed and released only gather bits. If a button is up and the samples 1 and 0
// follow in one frame, bit 0 ends up in all four words, so a tap shorter than a frame is not lost;
// its first edge is the press.
void EController::UpdateButtons(u32 word)
{
    EControllerState& s = *mSampling;
    s.before = s.now;
    s.now = word;
    const u32 wentDown = s.now & ~s.before;
    const u32 wentUp = s.before & ~s.now;
    // Only the first change of a button in a frame decides its edge.
    for (u32 bit = 0; bit < 32; ++bit) {
        if (s.GetChanged(bit)) {
            continue;
        }
        if (wentDown & (1u << bit)) {
            s.SetFirstEdge(bit, true);
            s.SetChanged(bit, true);
        } else if (wentUp & (1u << bit)) {
            s.SetFirstEdge(bit, false);
            s.SetChanged(bit, true);
        }
    }
    s.held |= s.now;
    s.up |= ~s.now;
    s.released |= wentUp;
    s.pressed |= wentDown;
}

// Works on raw slots, before any swap or scale. With a previous value and a current value of 0.0,
// the samples 0.9 and 0.2 leave 0.9 in the slot, with a delta of 0.9. On equal distance the
// earlier sample stays.
void EController::RecordAxis(int stick, int axis, f32 value)
{
    if (!ValidAxis(stick, axis)) {
        return;
    }
    EControllerState& s = *mSampling;
    const int slot = stick * 2 + axis;
    // Of all samples in a frame the one farthest from last frame's value wins, so a flick between two
    // samples still registers.
    if (std::fabs(value - s.axisPrev[slot]) > std::fabs(s.axis[slot] - s.axisPrev[slot])) {
        s.axis[slot] = value;
        s.axisDelta[slot] = value - s.axisPrev[slot];
    }
    // The product is zero or negative when the sign changed or when either value is exactly 0, so
    // touching the centre also counts as crossing it.
    if (s.axisPrev[slot] * value <= 0.0f) {
        s.axisCrossed[slot] = 1;
    }
}

void EController::ResetSampling()
{
    mSampling->Reset(IsReady() != 0);
}

// Setting the bit in now as well means that a following hardware sample without the button
// registers as its release.
void EController::InjectPress(u32 mask)
{
    EControllerState& s = *mSampling;
    MarkInjected(s, mask, true);
    s.pressed |= mask;
    s.now |= mask;
}

// MarkInjected puts the buttons into held too, since a release implies that they were down. With
// the bits gone from now, a following sample that still has them counts as a new press.
void EController::InjectRelease(u32 mask)
{
    EControllerState& s = *mSampling;
    MarkInjected(s, mask, false);
    s.released |= mask;
    s.now &= ~mask;
}

// Expects the frame's samples to be in mSampling already, since it freezes them for the queries.
void EController::Update()
{
    mFrame->BeginFrame(IsReady() != 0);
    mFrame->CopyFrom(*mSampling);

    // A held button repeats in the frame it is pressed, after mRepeatDelay frames, then every mRepeatRate.
    mRepeated = mFrame->pressed;
    bool stamped = false;
    for (int bit = 0; bit < 32; ++bit) {
        const u32 mask = 1u << bit;
        // With the default delay of 10 and rate of 3, a button pressed in frame 0 and kept down
        // repeats in frames 10, 13, 16 and so on. A frame without the button, or with a new press,
        // goes to the else branch and restarts the full delay.
        if ((mFrame->held & mask) && !(mFrame->pressed & mask)) {
            // One time stamp per frame is enough, however many buttons are held.
            if (!stamped) {
                SetActivityTime(mIndex, CurrentSeconds());
                mActive = 1;
                stamped = true;
            }
            if (--mRepeatCount[bit] == 0) {
                mRepeated |= mask;
                mRepeatCount[bit] = mRepeatRate;
            }
        } else {
            mRepeatCount[bit] = mRepeatDelay;
        }
    }

    // Idle needs more than 30 seconds since the last stamp and no button held now. Stick movement
    // does not enter into it.
    if (mFrame->held == 0 && mActive && CurrentSeconds() - GetActivityTime(mIndex) > kIdleSeconds) {
        mActive = 0;
    }
}

// Both buffers are cleared: edges left in mSampling would come back with the next Update, and
// those in mFrame would still answer queries in this frame.
void EController::ClearEdges()
{
    mSampling->pressed = mSampling->released = 0;
    mFrame->pressed = mFrame->released = 0;
}

// The field now is left alone, so a button that is still down returns to held with the next sample
// but does not count as a new press.
void EController::ClearButtons()
{
    for (EControllerState* s : {mSampling, mFrame})
        s->held = s->pressed = s->released = 0;
}

// ---- Buttons -------------------------------------------------------------------------------------------

u32 EController::GetDown(u32 handle) const { return mFrame->held & ~GetClaimedAbove(handle); }
// A claimed button is masked out here just as in GetDown, so a covered layer sees it as neither
// down nor up.
u32 EController::GetUp(u32 handle) const { return mFrame->up & ~GetClaimedAbove(handle); }
u32 EController::GetPressed(u32 handle) const { return mFrame->pressed & ~GetClaimedAbove(handle); }
u32 EController::GetReleased(u32 handle) const { return mFrame->released & ~GetClaimedAbove(handle); }
u32 EController::GetRepeated(u32 handle) const { return mRepeated & ~GetClaimedAbove(handle); }

// Every required button must be in the mask; a required value of 0 therefore succeeds. A consuming
// test fails once consumed is set, so one hit shuts out later consuming tests, while plain tests
// ignore the flag.
bool EController::TestAll(u32 mask, bool consume, u32 required)
{
    if (consume && mFrame->consumed) {
        return false;
    }
    const bool hit = (mask & required) == required;
    if (hit && consume) {
        mFrame->consumed = 1;
    }
    return hit;
}

// One common button is enough, so a required value of 0 fails here, unlike in TestAll.
bool EController::TestAny(u32 mask, bool consume, u32 required)
{
    if (consume && mFrame->consumed) {
        return false;
    }
    const bool hit = (mask & required) != 0;
    if (hit && consume) {
        mFrame->consumed = 1;
    }
    return hit;
}

bool EController::IsDownAll(u32 required, u32 handle) { return TestAll(GetDown(handle), false, required); }
bool EController::IsDownAny(u32 required, u32 handle) { return TestAny(GetDown(handle), false, required); }
bool EController::IsUpAll(u32 required, u32 handle) { return TestAll(GetUp(handle), false, required); }
bool EController::IsUpAny(u32 required, u32 handle) { return TestAny(GetUp(handle), false, required); }
bool EController::IsPressedAll(u32 required, u32 handle) { return TestAll(GetPressed(handle), false, required); }
bool EController::IsPressedAny(u32 required, u32 handle) { return TestAny(GetPressed(handle), false, required); }
bool EController::IsReleasedAll(u32 required, u32 handle) { return TestAll(GetReleased(handle), false, required); }
bool EController::IsReleasedAny(u32 required, u32 handle) { return TestAny(GetReleased(handle), false, required); }
bool EController::IsRepeatedAll(u32 required, u32 handle) { return TestAll(GetRepeated(handle), false, required); }
bool EController::IsRepeatedAny(u32 required, u32 handle) { return TestAny(GetRepeated(handle), false, required); }

bool EController::HasInput() const
{
    // Looks past the focus claims. The up word is left out because it has bits set even when
    // nobody touches the controller.
    if ((GetDown(kNoFocus) | GetPressed(kNoFocus) | GetReleased(kNoFocus)) != 0) {
        return true;
    }
    for (int stick = 0; stick < 2; ++stick) {
        for (int axis = 0; axis < 2; ++axis) {
            if (GetStick(stick, axis, kNoFocus) != 0.0f) {
                return true;
            }
        }
    }
    return false;
}

// ---- Sticks --------------------------------------------------------------------------------------------

int EController::AxisSlot(int stick, int axis) const
{
    return stick * 2 + (mAxisSwap[stick] ? 1 - axis : axis);
}

f32 EController::GetStick(int stick, int axis, u32 handle) const
{
    if (!ValidAxis(stick, axis) || IsStickClaimed(stick, handle)) {
        return 0.0f;
    }
    const int slot = AxisSlot(stick, axis);
    // The scale is looked up by the slot after swapping, so it stays with the recorded axis and
    // not with the axis the caller asks for. A scale of -1 inverts it.
    return f32(mAxisScale[slot]) * mFrame->axis[slot];
}

f32 EController::GetPreviousStick(int stick, int axis, u32 handle) const
{
    if (!ValidAxis(stick, axis) || IsStickClaimed(stick, handle)) {
        return 0.0f;
    }
    const int slot = AxisSlot(stick, axis);
    return f32(mAxisScale[slot]) * mFrame->axisPrev[slot];
}

// One claimed bit of the stick's group blocks both of its axes.
bool EController::IsStickClaimed(int stick, u32 handle) const
{
    const u32 group = stick == 0 ? kButtonStick0Group : kButtonStick1Group;
    return (GetClaimedAbove(handle) & group) != 0;
}

// The axes are compared one by one, not as a combined distance, and a change equal to the
// threshold counts. A claimed stick reads 0 in both frames, so it does not move for a positive
// threshold.
bool EController::StickMoved(int stick, u32 handle, f32 threshold) const
{
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(GetStick(stick, axis, handle) - GetPreviousStick(stick, axis, handle)) >= threshold) {
            return true;
        }
    }
    return false;
}

void EController::SetAxisSwap(int stick, u32 swap)
{
    if (stick >= 0 && stick < 2) {
        mAxisSwap[stick] = swap;
    }
}

void EController::SetAxisScale(int stick, int axis, s32 scale)
{
    if (ValidAxis(stick, axis)) {
        mAxisScale[stick * 2 + axis] = scale;
    }
}

// ---- Focus ---------------------------------------------------------------------------------------------

s32 EController::FindLayer(u32 handle) const
{
    // Handle 0 is what a cleared layer and a failed PushFocus carry, so it must not match
    // anything.
    if (handle == 0) {
        return -1;
    }
    for (s32 i = mFocus.top; i >= 0; --i) {
        if (mFocus.layers[i].handle == handle) {
            return i;
        }
    }
    return -1;
}

// A layer's own claims do not hide buttons from itself: the sum starts one layer higher. With
// claims 0x1, 0x2 and 0x4 from bottom to top, the middle layer loses 0x4 only, and an unknown
// handle loses 0x7.
u32 EController::GetClaimedAbove(u32 handle) const
{
    if (handle == kNoFocus) {
        return 0;
    }
    // An unknown handle sits below every layer.
    const s32 first = FindLayer(handle) + 1;
    u32 claimed = 0;
    for (s32 i = first; i <= mFocus.top; ++i) {
        claimed |= mFocus.layers[i].claimed;
    }
    return claimed;
}

void EController::ResetFrameForFocusChange()
{
    // The frame in which the stack changes reports no input, so a press that opened a screen is not seen
    // again by the screen it opened or by the one below it.
    mFrame->Reset(IsReady() != 0);
}

u32 EController::PushFocus(u32 claimed, const char* name, u32 priority)
{
    (void)name;
    ResetFrameForFocusChange();
    // A full stack returns 0, yet the frame has already been reset by then.
    if (mFocus.top >= kMaxFocusLayers - 1) {
        return 0;
    }
    const u32 handle = ++sLastHandle;
    // Above every layer of equal or lower priority, below every higher one.
    s32 position = 0;
    // With priorities 0, 5, 5, 9 a new layer of priority 5 goes to position 3 and the 9 moves to
    // 4. The stack thus stays sorted by priority, with the newest of equals on top.
    while (position <= mFocus.top && mFocus.layers[position].priority <= priority) {
        ++position;
    }
    // Copies from the top down, so that no layer is overwritten before it has moved.
    for (s32 i = mFocus.top; i >= position; --i) {
        mFocus.layers[i + 1] = mFocus.layers[i];
    }
    mFocus.layers[position] = EFocusLayer{ handle, priority, claimed };
    ++mFocus.top;
    return handle;
}

// Returns the old top index, which equals the number of layers left: popping one of three gives 2.
// An unknown handle gives -1, but the frame is reset in that case too.
s32 EController::PopFocus(u32 handle)
{
    ResetFrameForFocusChange();
    const s32 index = FindLayer(handle);
    if (index < 0) {
        return -1;
    }
    const s32 oldTop = mFocus.top;
    for (s32 i = index; i < oldTop; ++i) {
        mFocus.layers[i] = mFocus.layers[i + 1];
    }
    mFocus.layers[oldTop] = EFocusLayer{ 0, 0, 0 };
    --mFocus.top;
    return oldTop;
}

// Moves the layer up past equal or lower priorities only. With A and B at 5 below C at 9, raising
// A gives B, A, C and returns 1.
s32 EController::RaiseFocus(u32 handle)
{
    s32 index = FindLayer(handle);
    if (index < 0) {
        return -1;
    }
    const EFocusLayer layer = mFocus.layers[index];
    while (index < mFocus.top && mFocus.layers[index + 1].priority <= layer.priority) {
        mFocus.layers[index] = mFocus.layers[index + 1];
        ++index;
    }
    mFocus.layers[index] = layer;
    return index;
}

// Replaces the layer's whole claim, where AddClaim and RemoveClaim change single bits. An unknown
// handle is ignored by all three.
void EController::SetClaim(u32 handle, u32 mask)
{
    const s32 index = FindLayer(handle);
    if (index >= 0) {
        mFocus.layers[index].claimed = mask;
    }
}

void EController::AddClaim(u32 handle, u32 mask)
{
    const s32 index = FindLayer(handle);
    if (index >= 0) {
        mFocus.layers[index].claimed |= mask;
    }
}

void EController::RemoveClaim(u32 handle, u32 mask)
{
    const s32 index = FindLayer(handle);
    if (index >= 0) {
        mFocus.layers[index].claimed &= ~mask;
    }
}

void EController::ClaimAction(u32 handle, u32 actionId)
{
    AddClaim(handle, ActionMask(actionId));
}

void EController::ClaimActions(u32 handle, const u32* actionIds, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        ClaimAction(handle, actionIds[i]);
    }
}

// Claims are a plain mask without counts, so a button shared with another claimed action is given
// up as well.
void EController::ReleaseAction(u32 handle, u32 actionId)
{
    RemoveClaim(handle, ActionMask(actionId));
}

// ---- Actions -------------------------------------------------------------------------------------------

void EController::SetActionMap(EControllerAction* table, u32 count)
{
    // The table is not copied: it is sorted where it stands and read on each lookup. It has to
    // outlive its use here and keep its order by id, since the search relies on that.
    mActionMap = table;
    mActionCount = table ? count : 0;
    // Insertion sort: stable, in place and without allocation; the tables are short.
    for (u32 i = 1; i < mActionCount; ++i) {
        const EControllerAction entry = table[i];
        u32 j = i;
        while (j > 0 && table[j - 1].id > entry.id) {
            table[j] = table[j - 1];
            --j;
        }
        table[j] = entry;
    }
}

// Finds the first of several entries with the same id. For ids 3, 5, 5, 8 and a search for 5, high
// drops to 2 and then 1, low rises to 1, and the answer is 1. Id 0 means no action.
s32 EController::FirstActionIndex(u32 actionId) const
{
    if (actionId == 0 || mActionMap == nullptr) {
        return -1;
    }
    u32 low = 0, high = mActionCount;
    while (low < high) {
        const u32 mid = low + (high - low) / 2;
        if (mActionMap[mid].id < actionId) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return (low < mActionCount && mActionMap[low].id == actionId) ? s32(low) : -1;
}

// Joins the masks of the neighbouring entries that share the id, so claiming an action covers all
// its alternative bindings.
u32 EController::ActionMask(u32 actionId) const
{
    u32 mask = 0;
    const s32 first = FirstActionIndex(actionId);
    if (first >= 0) {
        for (u32 i = u32(first); i < mActionCount && mActionMap[i].id == actionId; ++i) {
            mask |= mActionMap[i].mask;
        }
    }
    return mask;
}

bool EController::TestAction(u32 actionId, u32 triggerMask, u32 holdMask, bool consume)
{
    if (consume && mFrame->consumed) {
        return false;
    }
    const s32 first = FirstActionIndex(actionId);
    if (first < 0) {
        return false;
    }
    for (u32 i = u32(first); i < mActionCount && mActionMap[i].id == actionId; ++i) {
        const u32 mask = mActionMap[i].mask;
        // An entry is a chord: at least one of its buttons must trigger, and the whole mask must
        // be in holdMask. For mask 0x3, pressing 0x1 while 0x2 is held succeeds, whichever came
        // first. Entries with one id are alternatives, and an entry with mask 0 never matches.
        if ((mask & triggerMask) != 0 && (mask & holdMask) == mask) {
            if (consume) {
                mFrame->consumed = 1;
            }
            return true;
        }
    }
    return false;
}

bool EController::IsActionHeld(u32 actionId, u32 handle)
{
    return TestAction(actionId, GetDown(handle), GetDown(handle), false);
}

bool EController::IsActionPressed(u32 actionId, u32 handle)
{
    return TestAction(actionId, GetPressed(handle), GetDown(handle), false);
}

bool EController::IsActionReleased(u32 actionId, u32 handle)
{
    // The hold test uses the up word, so each button of the chord must have been up at some point
    // in the frame, not just the one released.
    return TestAction(actionId, GetReleased(handle), GetUp(handle), false);
}

bool EController::IsActionUp(u32 actionId, u32 handle)
{
    return TestAction(actionId, GetUp(handle), GetUp(handle), false);
}

bool EController::IsActionRepeated(u32 actionId, u32 handle)
{
    return TestAction(actionId, GetRepeated(handle), GetDown(handle), false);
}

// ---- Rumble --------------------------------------------------------------------------------------------

// Both channels follow the same rules; only the channel index differs.
u32 EController::SetChannelStrength(int channel, f32 strength)
{
    if (!IsReady() || !mActive) {
        return 0;
    }
    mRumbleStrength[channel] = strength;
    return 1;
}

u32 EController::RumbleChannel(int channel, f32 strength, f32 seconds)
{
    if (!mActive) {
        return 0;
    }
    // The time is stored before the virtual call, so a result of 0 from the strength setter still
    // leaves the new time in place.
    mRumbleTime[channel] = seconds;
    return (this->*kSetRumble[channel])(strength);
}

u32 EController::StopChannel(int channel)
{
    if (!IsReady()) {
        return 0;
    }
    mRumbleStrength[channel] = 0.0f;
    mRumbleTime[channel] = 0.0f;
    return 1;
}

u32 EController::SetRumble0(f32 strength) { return SetChannelStrength(0, strength); }
u32 EController::Rumble0(f32 strength, f32 seconds) { return RumbleChannel(0, strength, seconds); }
u32 EController::SetRumble1(f32 strength) { return SetChannelStrength(1, strength); }
u32 EController::Rumble1(f32 strength, f32 seconds) { return RumbleChannel(1, strength, seconds); }

u32 EController::SetRumbleBoth(f32 strength0, f32 strength1)
{
    // A refusal by channel 0 ends the call before channel 1 is touched; RumbleBoth and StopRumble
    // work the same way.
    if (!SetRumble0(strength0)) {
        return 0;
    }
    return SetRumble1(strength1);
}

u32 EController::RumbleBoth(f32 strength0, f32 strength1, f32 seconds0, f32 seconds1)
{
    if (!Rumble0(strength0, seconds0)) {
        return 0;
    }
    return Rumble1(strength1, seconds1);
}

u32 EController::StopRumble0() { return StopChannel(0); }
u32 EController::StopRumble1() { return StopChannel(1); }

u32 EController::SetRumbleTime0(f32 seconds)
{
    mRumbleTime[0] = seconds;
    return 1;
}

u32 EController::SetRumbleTime1(f32 seconds)
{
    mRumbleTime[1] = seconds;
    return 1;
}

u32 EController::StopRumble()
{
    if (!StopRumble0()) {
        return 0;
    }
    return StopRumble1();
}

void EController::UpdateRumble()
{
    const f32 step = FrameSeconds();
    for (int channel = 0; channel < 2; ++channel) {
        // A time of 0 means no timer, so a strength set without a time lasts until it is stopped.
        // With 0.05 seconds left and steps of 0.02, the third update goes below zero and stops the
        // channel.
        if (mRumbleTime[channel] != 0.0f) {
            mRumbleTime[channel] -= step;
            if (mRumbleTime[channel] <= 0.0f) {
                // Cleared here because StopChannel leaves the time alone when the controller is
                // not ready.
                mRumbleTime[channel] = 0.0f;
                (this->*kStopRumble[channel])();
            }
        }
    }
}

u32 EController::IsRumbling0() const { return mRumbleStrength[0] > 0.0f ? 1 : 0; }
u32 EController::IsRumbling1() const { return mRumbleStrength[1] > 0.0f ? 1 : 0; }

// The strengths go into slots 0 and 1 and the remaining times into 2 and 3, the order in which
// ResumeRumble passes them on. They must be saved before StopRumble zeroes them; a second pause
// without a resume would save those zeros.
void EController::PauseRumble()
{
    mRumbleSaved[0] = mRumbleStrength[0];
    mRumbleSaved[1] = mRumbleStrength[1];
    mRumbleSaved[2] = mRumbleTime[0];
    mRumbleSaved[3] = mRumbleTime[1];
    StopRumble();
}

void EController::ResumeRumble()
{
    // Goes through the normal start path, so nothing resumes on an idle controller, and a timed
    // rumble continues with the time it had left.
    RumbleBoth(mRumbleSaved[0], mRumbleSaved[1], mRumbleSaved[2], mRumbleSaved[3]);
}
