// The button-sequence detector's ring and its comparison with the registry's sequences.
#include "app/buttonsequence.h"

#include "input/e_controller.h"
#include "registry/gameregistry.h"

namespace {

// Keeps recent single-button presses in a ring and compares them with the registry's sequences on
// each qualifying press. The first OnPress samples the controller and timer and passes the values
// to the second, which does the matching. A press that does not qualify only sets the reset flag;
// the next qualifying one empties the ring before it is stored.
constexpr u32 kSequences = GameRegistry::kCheatSequences;
constexpr u32 kLength = GameRegistry::kCheatSequenceLength;
// The cheat table: the sequence-button mask, the sequences, then each sequence's required mask.
constexpr u32 kSequenceStart = 1;
// With the header's eleven sequences of six words this is 1 + 66 = 67, so the table's last word is
// 77.
constexpr u32 kRequiredStart = kSequenceStart + kSequences * kLength;
static_assert(kRequiredStart + kSequences == GameRegistry::kCheatTableWords);
static_assert(kLength == ButtonSequenceDetector::kRingSize);

// b & (b - 1) removes the lowest set bit: 0x0C leaves 0x08 and is refused.
bool SingleBit(u32 b) { return b != 0 && (b & (b - 1)) == 0; }

} // namespace

ButtonSequenceDetector& ButtonSequenceDetector::Get()
{
    static ButtonSequenceDetector detector;
    return detector;
}

void ButtonSequenceDetector::StartTimer()
{
    if (gTimer)
        gTimer->Reset(&mTimer);
}

void ButtonSequenceDetector::Clear()
{
    mRingPosition = 0;
    mReset = false;
    for (u16& slot : mRing)
        slot = 0;
}

bool ButtonSequenceDetector::OnPress(EController& controller)
{
    const u32 pressed = controller.GetPressed(kNoFocus);
    const f32 now = gTimer ? gTimer->Elapsed(&mTimer) * 1000.0f : 0.0f;
    if (!gGameRegistry)
        return false;
    return OnPress(pressed, now, *gGameRegistry);
}

bool ButtonSequenceDetector::OnPress(u32 pressed, f32 nowMs, GameRegistry& registry)
{
    const u16* table = registry.GetCheatTable();
    const u16  b = u16(pressed);
    if (!SingleBit(b) || (b & table[0]) == 0) {
        mReset = true;
        return false;
    }
    // Only qualifying presses move mLastPressMs, so the pause counts from the last stored press.
    if (nowMs >= mLastPressMs + kSequencePauseMs)
        mReset = true;
    mLastPressMs = nowMs;
    if (mReset)
        Clear();
    mRing[mRingPosition] = b;
    u16 all = 0;
    for (u16 slot : mRing)
        all = u16(all | slot);

    bool matched = false;
    for (u32 k = 0; k < kSequences; ++k) {
        const u16  required = table[kRequiredStart + k];
        const u16* sequence = table + kSequenceStart + k * kLength;
        // The mask test cheaply drops sequences with a button absent from the ring. A sequence
        // starting with 0 would otherwise match any filled slot, as its comparison ends at once.
        if ((required & all) != required || sequence[0] == 0)
            continue;
        // Every start slot after the newest press in ring order, up to it; a comparison may wrap past the
        // newest press into the oldest one.
        for (u32 step = 1; step < kRingSize; ++step) {
            const u32 start = (u32(mRingPosition) + step) % kRingSize;
            if (mRing[start] == 0)
                continue;
            bool same = true;
            for (u32 m = 0; m < kLength && sequence[m] != 0; ++m) {
                if (sequence[m] != mRing[(start + m) % kRingSize]) {
                    same = false;
                    break;
                }
            }
            if (same) {
                registry.ToggleCheat(k);
                matched = true;
            }
        }
    }
    // Emptying waits until here because the remaining sequences still need the ring.
    if (matched) {
        Clear();
        return true;
    }
    mRingPosition = (mRingPosition + 1) % s32(kRingSize);
    return false;
}
