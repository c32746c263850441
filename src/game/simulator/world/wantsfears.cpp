// Neighbour wants and fears (see wantsfears.h).
#include "simulator/world/wantsfears.h"

#include "foundation/random.h"
#include "simulator/core/recon.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/registryselection.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "resource/e_resourcesets.h"
#include "ui/base/hudlink.h"
#include "ui/base/uidialogdata.h"

namespace {

constexpr s32 kWantSlots = 4;
constexpr s32 kMoodMotive = 3;
constexpr u32 kRequired = 0x80;
constexpr u32 kWeightMask = 0x7F;
constexpr u32 kReplaceBelowScore = 128;
constexpr u32 kSlotScoreCeiling = 10000;
// The order is bound to the descriptor flags: entry i answers to bit 2i (a high value counts) and
// bit 2i + 1 (a low value counts), so field 5 at i = 2 uses bits 4 and 5.
constexpr s32 kPersonalityFields[5] = {2, 3, 5, 6, 7};

// 0 at or below a, 1 at or above b, linear between; a reversed range is the mirror image.
f32 Ramp(f32 x, f32 a, f32 b)
{
    if (a > b)
        return 1.0f - Ramp(x, b, a);
    if (x <= a)
        return 0.0f;
    if (x >= b)
        return 1.0f;
    // Equal ends were settled by the two tests above, so b - a is not 0 here. x = 25 over 0..100
    // gives 0.25, and over the reversed range 100..0 it gives 0.75.
    return (x - a) / (b - a);
}

bool IsGoldWant(const WantFear& entry)
{
    return entry.IsGold() && !entry.IsFear();
}

// A want's first definition as a fresh entry (no target, the count its category gives); empty when the
// database has no such want.
WantFear FirstOfWant(u16 wantId)
{
    WantFear entry;
    const u8* want = gWantFearDatabase ? gWantFearDatabase->FindWant(wantId) : nullptr;
    const u8* definition = want ? gWantFearDatabase->GetDefinition(want, 0) : nullptr;
    if (definition) {
        entry.Init(wantId, 0, definition, 0);
        entry.InitCount();
    }
    return entry;
}

s32 HalfBegin(bool fear) { return fear ? WantsFears::kFirstFearPosition : 0; }
s32 HalfEnd(bool fear) { return fear ? WantsFears::kPoolSize : WantsFears::kFirstFearPosition; }
s32 SlotBegin(bool fear) { return fear ? WantsFears::kFirstFearSlot : 0; }
s32 SlotEnd(bool fear) { return fear ? WantsFears::kSlotCount : kWantSlots; }

// The player (0 or 1) whose selected person this is, or -1.
s32 SelectingPlayer(const WorldObjectImpl* person)
{
    if (!person)
        return -1;
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == person)
            return player;
    return -1;
}

} // namespace

u32 gWantsDisplaySuppressed = 0;

// Adds up the weighted terms and maps 0..127 of the sum onto the result range. A required term
// that contributes nothing ends the scoring with 0, but mood and relationship are tested only when
// their weight is not 0. With a matching aspiration of weight 64, a personality weight of 63 at t
// = 1 and a result range of 0..100, the sum is 127, the scaled value 100 and the answer 101.
u32 ScoreWantFear(const Neighbor& neighbor, const u8* d, u16 subject)
{
    if (!d)
        return 0;
    const u32 aspirationWeight = d[0] & kWeightMask;
    const u32 personalityWeight = d[1] & kWeightMask;
    const u32 relationshipWeight = d[2] & kWeightMask;
    const u32 moodWeight = d[3] & kWeightMask;
    const u32 flags = u32(d[4]) | u32(d[5]) << 8;
    const s8 relationLow = s8(d[6]), relationHigh = s8(d[7]);
    const s8 motiveLow = s8(d[8]), motiveHigh = s8(d[9]);
    const s8 resultLow = s8(d[10]), resultHigh = s8(d[11]);

    f32 s = 0.0f;
    s32 r = 0;
    s32 hasRelationship = 0;
    if (relationshipWeight != 0 && subject != 0)
        hasRelationship = neighbor.GetRelationshipTo(s32(subject), r);

    if (moodWeight != 0) {
        const f32 m = Ramp(neighbor.ReadMotive(kMoodMotive), motiveLow, motiveHigh);
        if (m <= 0.0f && (d[3] & kRequired))
            return 0;
        s += m * f32(moodWeight);
    }
    if (relationshipWeight != 0) {
        f32 q = hasRelationship ? Ramp(f32(r), relationLow, relationHigh) : 0.0f;
        // Past the upper end the term drops to nothing instead of staying at 1: over 20..60 a
        // relationship of 60 gives 1 and 61 gives 0.
        if (r > relationHigh)
            q = 0.0f;
        if (q <= 0.0f && (d[2] & kRequired))
            return 0;
        s += q * f32(relationshipWeight);
    }
    const s32 aspiration = neighbor.ReadPersonValue(Neighbor::kFieldAspiration);
    if (aspiration >= 0 && aspiration <= 4 && (flags & (1u << (10 + aspiration))))
        s += f32(aspirationWeight);
    else if (d[0] & kRequired)
        return 0;

    // The strongest flagged trait counts, not the sum: a field value of 300 offers 0.3 through its
    // high flag and 0.7 through its low flag.
    f32 t = 0.0f;
    for (s32 i = 0; i < 5; ++i) {
        const f32 p = f32(neighbor.ReadPersonValue(kPersonalityFields[i]));
        if ((flags & (1u << (2 * i))) && p / 1000.0f > t)
            t = p / 1000.0f;
        if ((flags & (1u << (2 * i + 1))) && (1000.0f - p) / 1000.0f > t)
            t = (1000.0f - p) / 1000.0f;
    }
    if (t == 0.0f && (d[1] & kRequired))
        return 0;

    const f32 scaled = (t * f32(personalityWeight) + s) / 127.0f * f32(resultHigh - resultLow) + f32(resultLow);
    const s32 result = 1 + s32(scaled);
    // A result range below 1 would wrap into a huge unsigned weight: such a candidate is not eligible.
    return result > 0 ? u32(result) : 0;
}

WantsFears::WantsFears(Neighbor& owner) : mOwner(owner), mSlots{}, mWord(0), mBudget(kExpansionBudget), mNesting(0)
{
}

// Operations call each other, and nested ones draw on the budget of the outermost. Each Enter
// needs its Leave: with one missing, mNesting would not return to 0 and the budget would no longer
// be renewed.
void WantsFears::Enter()
{
    if (mNesting++ == 0)
        mBudget = kExpansionBudget;
}

bool WantsFears::SpendBudget()
{
    if (mBudget <= 0)
        return false;
    --mBudget;
    return true;
}

WantFear* WantsFears::GetSlot(s32 slot) const
{
    return slot >= 0 && slot < kSlotCount ? mSlots[slot] : nullptr;
}

s32 WantsFears::SlotOf(const WantFear* entry) const
{
    if (!entry)
        return -1;
    for (s32 slot = 0; slot < kSlotCount; ++slot)
        if (mSlots[slot] == entry)
            return slot;
    return -1;
}

s32 WantsFears::PositionOf(const WantFear* entry) const
{
    if (entry < mPool || entry >= mPool + kPoolSize)
        return -1;
    return s32(entry - mPool);
}

s32 WantsFears::FindEqual(const WantFear& entry) const
{
    for (s32 i = 0; i < kPoolSize; ++i)
        if (mPool[i].IsActive() && mPool[i].Equals(entry))
            return i;
    return -1;
}

u32 WantsFears::EntryScore(const WantFear& entry) const
{
    return ScoreWantFear(mOwner, entry.GetWeightRecord(), entry.GetTarget());
}

void WantsFears::ShowInSlot(s32 slot, s32 position)
{
    if (slot >= 0 && slot < kSlotCount)
        mSlots[slot] = position >= 0 && position < kPoolSize ? &mPool[position] : nullptr;
}

void WantsFears::Init()
{
    Enter();
    for (WantFear& entry : mPool)
        entry.Reset();
    for (WantFear*& slot : mSlots)
        slot = nullptr;
    mWord = 0;
    // Generation comes before the slots are filled, so that the refills have candidates to draw
    // from. Five wants are generated for four slots and, below, four fears for three.
    for (s32 i = 0; i <= 4; ++i)
        Generate(i);
    for (s32 i = kFirstFearPosition; i <= 16; ++i)
        Generate(i);
    for (s32 slot = 0; slot < kSlotCount; ++slot)
        RefillSlot(slot);
    RefreshHud();
    Leave();
}

void WantsFears::RefreshHud()
{
    for (s32 slot = 0; slot < kSlotCount; ++slot)
        Notify(slot, kNotifyAll);
}

bool WantsFears::VisibleSameKind(const WantFear& entry) const
{
    for (const WantFear* shown : mSlots)
        if (shown && shown->IsActive() && shown->SameSubject(entry))
            return true;
    return false;
}

// Draws by weight among the entries of one kind that are active, not pinned and not shown. An
// entry that proves invalid when drawn is cleared from the pool and the draw is repeated without
// it.
WantFear* WantsFears::PickFromPool(bool fear, bool goldOnly)
{
    u32 weights[kPoolSize] = {};
    for (s32 i = 0; i < kPoolSize; ++i) {
        const WantFear& entry = mPool[i];
        if (!entry.IsActive() || entry.IsPinned() || SlotOf(&entry) >= 0 || entry.IsFear() != fear)
            continue;
        if (goldOnly && !entry.IsGold())
            continue;
        // A gold want may share its subject with a visible entry, because RefillSlot afterwards
        // refills the ordinary slot it duplicates.
        if ((entry.IsFear() || !entry.IsGold()) && VisibleSameKind(entry))
            continue;
        // The extra 1 keeps a gold want that scores 0 in the draw.
        weights[i] = EntryScore(entry) + (IsGoldWant(entry) ? 1 : 0);
    }
    // Each rejection takes one weight out, so the draw ends.
    for (;;) {
        const s32 drawn = PickWeighted(weights, kPoolSize);
        if (drawn < 0 || drawn >= kPoolSize || weights[drawn] == 0)
            return nullptr;
        if (mPool[drawn].IsValidFor(mOwner, false))
            return &mPool[drawn];
        mPool[drawn].Reset();
        weights[drawn] = 0;
    }
}

// An empty position in the half is taken first. Otherwise the lowest score below 128 gives way,
// with shown entries and gold wants exempt. Of equal scores the first stays chosen, so 130, 90 and
// 90 at positions 0 to 2 give 1. When nothing can be given up the answer is -1.
s32 WantsFears::FindReplaceable(bool fear) const
{
    for (s32 i = HalfBegin(fear); i < HalfEnd(fear); ++i)
        if (!mPool[i].IsActive())
            return i;
    s32 lowest = -1;
    u32 lowestScore = kReplaceBelowScore;
    for (s32 i = HalfBegin(fear); i < HalfEnd(fear); ++i) {
        if (SlotOf(&mPool[i]) >= 0 || IsGoldWant(mPool[i]))
            continue;
        const u32 score = EntryScore(mPool[i]);
        if (score < lowestScore) {
            lowestScore = score;
            lowest = i;
        }
    }
    return lowest;
}

void WantsFears::Generate(s32 position)
{
    if (!gWantFearDatabase || !SpendBudget())
        return;
    const WantFear candidate = gWantFearDatabase->ChooseWantFear(mOwner, position >= kFirstFearPosition);
    if (!candidate.IsActive())
        return;
    mPool[position] = candidate;
    if (mPool[position].IsValidFor(mOwner, false))
        ExpandBranch(position);
}

void WantsFears::Expand(s32 position)
{
    if (!SpendBudget())
        return;
    // The follow-ups are made from a copy because the freed position is itself open to them. With
    // positions 0 to 2 taken, an entry expanded at 3 puts its first want back at 3, and Generate
    // below is then not needed.
    const WantFear copy = mPool[position];
    mPool[position].Reset();
    for (s32 c = 0; c < copy.GetFollowUpCount(); ++c) {
        const WantFear entry = copy.MakeFollowUp(c);
        if (!entry.IsActive() || FindEqual(entry) >= 0 || !entry.IsValidFor(mOwner, false))
            continue;
        const s32 at = FindReplaceable(entry.IsFear());
        if (at < 0)
            continue;
        mPool[at] = entry;
        ExpandBranch(at);
    }
    if (!mPool[position].IsActive())
        Generate(position);
}

// A new entry without follow-ups is itself the want or fear: only an entry with follow-ups is replaced by
// them (replacing a leaf would clear it and generate another one for ever).
void WantsFears::ExpandBranch(s32 position)
{
    if (mPool[position].GetFollowUpCount() > 0)
        Expand(position);
}

void WantsFears::RefillSlot(s32 slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    Enter();
    // Emptied first, so that the entry shown until now counts as hidden and can be drawn again.
    mSlots[slot] = nullptr;
    const bool fear = slot >= kFirstFearSlot;
    WantFear* picked = nullptr;
    // Tries the pool, then replaces one entry and tries again, with at most 21 tries and 20
    // replacements. A want slot looks for gold before anything else in each round.
    for (s32 round = 0;; ++round) {
        if (!fear)
            picked = PickFromPool(false, true);
        if (!picked)
            picked = PickFromPool(fear, false);
        if (picked || round == kMaxRefillRounds)
            break;
        const s32 position = FindReplaceable(fear);
        if (position < 0)
            break;
        // Generate can return without storing anything, so the old entry is cleared here rather
        // than left to be overwritten.
        mPool[position].Reset();
        Generate(position);
    }
    if (picked) {
        mSlots[slot] = picked;
        picked->InitCount();
        // The gold want is already in its slot, so refilling an ordinary slot of the same subject
        // cannot bring up another ordinary entry of that subject.
        if (IsGoldWant(*picked))
            for (s32 other = 0; other < kSlotCount; ++other) {
                const WantFear* shown = mSlots[other];
                if (other != slot && shown && shown->IsActive() && !shown->IsGold() && shown->SameSubject(*picked))
                    RefillAndNotify(other);
            }
    }
    Leave();
}

void WantsFears::RefillAndNotify(s32 slot)
{
    if (slot == -1) {
        for (s32 each = 0; each < kSlotCount; ++each)
            RefillAndNotify(each);
        return;
    }
    RefillSlot(slot);
    Notify(slot, kNotifyRefilled);
}

void WantsFears::Notify(s32 slot, s32 kind)
{
    const WantFear* entry = GetSlot(slot);
    if (!entry || !gHUDLink)
        return;
    const s32 player = SelectingPlayer(mOwner.GetLivePerson());
    if (player < 0)
        return;
    gHUDLink->SetWantSlot(player, slot, entry->GetIconId(), entry->GetFrameIconId(), kind, &mOwner);
}

// A match takes one off the count, and the entry is fulfilled when the count reaches 0 or was 0
// already: a count of 3 goes to 2, then 1, and the third event fulfils it. A fulfilled entry is
// expanded whether shown or not, but the reward, the passing on and the refill are for shown ones.
s32 WantsFears::Satisfy(const WantFearEvent& event, u32 passOn)
{
    if (gGameFlowFlags.scenarioB)
        return 0;
    Enter();
    s32 result = 0;
    for (s32 i = 0; i < kPoolSize; ++i) {
        WantFear& entry = mPool[i];
        if (!entry.IsActive() || !entry.Matches(event))
            continue;
        if (entry.GetCount() != 0) {
            entry.SetCount(u16(entry.GetCount() - 1));
            if (entry.GetCount() != 0) {
                result = result > 1 ? result : 1;
                continue;
            }
        }
        // This comes before the copy and before Expand, so that the reward and the follow-ups both
        // work from the entry with its target set. The copy and the slot are taken early because
        // Expand clears the entry and may put another in its place.
        entry.SetOwnTarget(event.subject);
        result = result > 1 ? result : 1;
        const WantFear fulfilled = entry;
        const s32 slot = SlotOf(&entry);
        Expand(i);
        if (slot < 0)
            continue;
        mSlots[slot] = nullptr;
        result = 2;
        fulfilled.Reward(mOwner);
        if (passOn && fulfilled.IsPlatinum() && gNeighborhood)
            gNeighborhood->PassWantFearEvent(event, &mOwner);
        RefillSlot(slot);
        Notify(slot, kNotifyFulfilled);
        if (!fulfilled.IsFear())
            RefillAndNotify(kFirstFearSlot + s32(Random::Next() % 3));
    }
    Leave();
    return result;
}

s32 WantsFears::Push(u16 wantId)
{
    const WantFear pushed = FirstOfWant(wantId);
    if (!pushed.IsActive())
        return 0;
    Enter();
    s32 result = 0;
    // Runs once; the loop lets every early exit break out and still reach Leave.
    do {
        // A gold push first removes the gold wants in the pool and refills the empty slots, fear
        // slots included. The validity test follows, so the old gold wants are gone even when the
        // pushed one is rejected.
        if (pushed.IsGold()) {
            for (WantFear& entry : mPool)
                if (IsGoldWant(entry)) {
                    const s32 slot = SlotOf(&entry);
                    if (slot >= 0)
                        mSlots[slot] = nullptr;
                    entry.Reset();
                }
            for (s32 slot = 0; slot < kSlotCount; ++slot)
                if (!mSlots[slot])
                    RefillAndNotify(slot);
        }
        if (!pushed.IsValidFor(mOwner, false))
            break;
        const s32 found = FindEqual(pushed);
        WantFear* placed = found >= 0 ? &mPool[found] : nullptr;
        const bool isNew = placed == nullptr;
        if (isNew) {
            const s32 at = FindReplaceable(pushed.IsFear());
            if (at < 0)
                break;
            mPool[at] = pushed;
            if (mPool[at].IsValidFor(mOwner, false))
                ExpandBranch(at);
            // An ordinary new entry only joins the pool, where a later refill may pick it; a gold
            // one goes on to a slot.
            if (!pushed.IsGold()) {
                result = 1;
                break;
            }
        } else if (SlotOf(placed) >= 0) {
            result = 1;
            break;
        }
        const bool fear = pushed.IsFear();
        s32 chosen = -1;
        u32 lowest = kSlotScoreCeiling;
        // An empty slot ends the search; otherwise a gold want takes the first slot without gold,
        // and an ordinary entry the one with the lowest score. With 40, gold, 25 and 60 in slots 0
        // to 3, an ordinary want gets slot 2 and a gold one slot 0.
        for (s32 slot = SlotBegin(fear); slot < SlotEnd(fear); ++slot) {
            const WantFear* shown = mSlots[slot];
            if (!shown || !shown->IsActive()) {
                chosen = slot;
                break;
            }
            if (shown->IsGold())
                continue;
            if (IsGoldWant(pushed)) {
                chosen = slot;
                break;
            }
            const u32 score = EntryScore(*shown);
            if (score < lowest) {
                lowest = score;
                chosen = slot;
            }
        }
        if (chosen < 0)
            break;
        // placed is null for a new entry, which may already have been expanded into follow-ups, so
        // the slot is filled by a draw from the pool that tries gold first.
        if (isNew) {
            RefillAndNotify(chosen);
        } else {
            mSlots[chosen] = placed;
            placed->InitCount();
            Notify(chosen, kNotifyRefilled);
        }
        result = 1;
    } while (false);
    Leave();
    return result;
}

void WantsFears::ShowNotice(s32 slot)
{
    const WantFear* entry = GetSlot(slot);
    if (!entry || !gHUDLink || gWantsDisplaySuppressed || SelectingPlayer(mOwner.GetLivePerson()) < 0)
        return;
    const std::u16string text = entry->ExpandText(mOwner.GetLivePerson(), true);   // the short form, as the HUD shows it
    if (text.empty())
        return;
    // A message without input that closes itself, with the entry's icon picture (waited for: the message
    // shows it from its first frame; none when the disc has no such picture) and its kind's frame shader.
    DialogSnapshot message{};
    message.continueType = 1;
    message.autoCloseEnabled = 1;
    message.autoCloseMs = UIDialogData::kDefaultCloseMs;
    message.answeringPlayers = UIDialogData::kEitherPlayer;
    message.bodyText = text;
    message.iconId = entry->GetIconId();
    EResource* icon = entry->GetIconId() ? gShaderSet.GetAndWait(entry->GetIconId()) : nullptr;
    message.icon = icon;
    message.iconWidth = kNoticeIconSize;
    message.iconHeight = kNoticeIconSize;
    message.backgroundId = entry->GetBackgroundIconId();
    gHUDLink->QueueMessage(message);
    if (icon)
        icon->Release();   // given back once the HUD has its copy, as the dialog primitive gives its icon back
}

void WantsFears::Stream(Recon& recon, u32 version)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    // Version 94 has the pool and the slots but no word; up to 93 nothing is stored, so loading
    // generates a fresh set with Init.
    if (version > 94)
        recon.StreamWords(&mWord, 1);
    else if (loading)
        mWord = 0;
    if (version <= 93) {
        if (loading)
            Init();
        return;
    }
    for (WantFear& entry : mPool)
        entry.Stream(recon, version);
    for (s32 slot = 0; slot < kSlotCount; ++slot) {
        // Slots are stored as pool positions, since pointers mean nothing in a later run, and an
        // empty slot is written as -1. When loading, the value read replaces index.
        s32 index = PositionOf(mSlots[slot]);
        recon.StreamLongs(&index, 1);
        if (loading)
            mSlots[slot] = index >= 0 && index < kPoolSize ? &mPool[index] : nullptr;
    }
    // Refilling waits until all slots are read: done earlier, it could replace a pool entry that a
    // slot still to be read points to.
    if (loading)
        RefillLoadedSlots();
}

void WantsFears::RefillLoadedSlots()
{
    // One Enter around the loop makes all the refills share a single budget. A loaded slot can
    // also point to an inactive entry, which is treated like an empty slot.
    Enter();
    for (s32 slot = 0; slot < kSlotCount; ++slot)
        if (!mSlots[slot] || !mSlots[slot]->IsActive())
            RefillSlot(slot);
    Leave();
}
