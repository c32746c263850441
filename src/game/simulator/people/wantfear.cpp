// One want or fear of a person (see wantfear.h): identity, kind, icons, matching, validity, reward,
// follow-ups and persistence. The texts are in wantfeartext.cpp.
#include "simulator/people/wantfear.h"

#include <algorithm>

#include "simulator/core/recon.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/person.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/wantsfears.h"
#include "simulator/world/registryselection.h"

using namespace WantFearFields;

namespace {

// Models one want or fear as a want id, a pointer to a definition record, a target and a count,
// and answers questions about it from that record and its category. Init or Stream fills the
// fields; without a definition the queries fall back to zero, false or a default. Validity and
// satisfaction can be decided by trees, which run on a single shared object with the neighbor
// passed as an argument. Matches tests an event, Reward pays out the points, and MakeFollowUp
// builds a successor from the same want.
constexpr u8  kFlagPinned = 0x01;
constexpr u16 kWantFlagGold = 0x0001;
constexpr u8  kCountedMode = 2;
constexpr u32 kFirstCountVersion = 96;
constexpr s32 kPlayerMaskField = 75;
// The order matters: GetBackgroundIconId picks by position, ordinary, platinum, gold, then fear.
constexpr u32 kBackgroundIcons[] = {0xA0D97DCF, 0x087B35FB, 0x4364EFB7, 0x8CA1C6A6};

WantFearHooks gWantFearHooks;

enum Comparison : u8 {
    kCompareAlways = 0, kCompareLess = 1, kCompareLessOrEqual = 2, kCompareEqual = 3, kCompareGreaterOrEqual = 4,
    kCompareGreater = 5
};

bool Compare(u8 comparison, s32 value, s32 amount)
{
    switch (comparison) {
    case kCompareAlways: return true;
    case kCompareLess: return value < amount;
    case kCompareLessOrEqual: return value <= amount;
    case kCompareEqual: return value == amount;
    case kCompareGreaterOrEqual: return value >= amount;
    case kCompareGreater: return value > amount;
    // An unknown comparison code never matches.
    default: return false;
    }
}

WorldObjectImpl* WantFearObject()
{
    return gObjectModule ? gObjectModule->FindObjectByTypeId(WantFear::kWantFearObjectType) : nullptr;
}

} // namespace

void WantFear::SetHooks(const WantFearHooks& hooks) { gWantFearHooks = hooks; }

const WantFearHooks& WantFear::GetHooks() { return gWantFearHooks; }

void WantFear::Reset()
{
    *this = WantFear();
}

// The target is kept only if the definition carries kFlagOwnTarget; otherwise 0 is stored and
// GetTarget reads the definition's own. The count is stored as given, so a caller that wants the
// definition's starting count calls InitCount afterwards.
void WantFear::Init(u16 wantId, u16 target, const u8* definition, u16 count)
{
    mWantId = wantId;
    mDefinition = definition;
    mTarget = definition && (DefinitionFlags(definition) & kFlagOwnTarget) ? target : 0;
    mCount = count;
}

void WantFear::InitCount()
{
    const u8* category = GetCategory();
    // A non-null category implies a non-null mDefinition, so the amount can be read here.
    mCount = category && CategoryCountMode(category) == kCountedMode ? u16(DefinitionAmount(mDefinition)) : 0;
}

const u8* WantFear::GetCategory() const
{
    return mDefinition && gWantFearDatabase ? gWantFearDatabase->GetCategoryOf(mDefinition) : nullptr;
}

u16 WantFear::GetTarget() const
{
    if (!mDefinition)
        return 0;
    return (DefinitionFlags(mDefinition) & kFlagOwnTarget) ? mTarget : DefinitionTarget(mDefinition);
}

s32 WantFear::GetFollowUpCount() const
{
    // A negative stored count is treated as no follow-ups, which also makes MakeFollowUp refuse
    // every k.
    return mDefinition ? std::max<s32>(DefinitionFollowUpCount(mDefinition), 0) : 0;
}

const u8* WantFear::GetWeightRecord() const
{
    return mDefinition ? DefinitionWeightRecord(mDefinition) : nullptr;
}

bool WantFear::IsPinned() const { return mDefinition && (DefinitionFlags(mDefinition) & kFlagPinned); }

bool WantFear::IsFear() const
{
    const u8* category = GetCategory();
    return category && CategoryKind(category) == kKindFear;
}

bool WantFear::IsPlatinum() const
{
    const u8* category = GetCategory();
    return category && CategoryKind(category) == kKindPlatinum;
}

// Gold is a flag of the want, not a category kind, so a fear can be gold too. GetDisplayKind
// therefore tests fear and platinum first.
bool WantFear::IsGold() const
{
    const u8* want = mDefinition && gWantFearDatabase ? gWantFearDatabase->FindWant(mWantId) : nullptr;
    return want && (WantFlags(want) & kWantFlagGold);
}

u32 WantFear::GetDisplayKind() const
{
    if (IsFear())
        return kDisplayFear;
    if (IsPlatinum())
        return kDisplayPlatinum;
    return IsGold() ? kDisplayGold : kDisplayOrdinary;
}

bool WantFear::Equals(const WantFear& other) const
{
    // Definitions are compared by address, so both must point at the same record. The count plays
    // no part, and two empty wants are equal.
    return mWantId == other.mWantId && mDefinition == other.mDefinition && GetTarget() == other.GetTarget();
}

bool WantFear::SameSubject(const WantFear& other) const
{
    if (!mDefinition || !other.mDefinition)
        return false;
    // Looser than Equals: different wants with the same category and target share a subject, but
    // an empty want shares one with nothing.
    return DefinitionCategory(mDefinition) == DefinitionCategory(other.mDefinition) && GetTarget() == other.GetTarget();
}

u32 WantFear::GetIconId() const
{
    const u8* category = GetCategory();
    if (!category)
        return WantFearDatabase::kDefaultIcon;
    const s32 type = CategoryPlaceholder(category);
    const u16 target = GetTarget();
    // Only a placeholder other than none or person, with a target set, gets an icon of its own;
    // the rest use the category's icon. The database pointer needs no test because GetCategory
    // found a category through it.
    if (type != kPlaceholderNone && type != kPlaceholderPerson && target != 0) {
        const u32 icon = gWantFearDatabase->GetTargetIcon(type, target);
        return icon != 0 ? icon : WantFearDatabase::kDefaultIcon;
    }
    return CategoryIcon(category) != 0 ? CategoryIcon(category) : WantFearDatabase::kDefaultIcon;
}

u32 WantFear::GetBackgroundIconId() const
{
    switch (GetDisplayKind()) {
    case kDisplayOrdinary: return kBackgroundIcons[0];
    case kDisplayPlatinum: return kBackgroundIcons[1];
    case kDisplayGold: return kBackgroundIcons[2];
    case kDisplayFear: return kBackgroundIcons[3];
    default: return WantFearDatabase::kDefaultIcon;
    }
}

bool WantFear::Matches(const WantFearEvent& event) const
{
    if (!mDefinition || event.kind != DefinitionCategory(mDefinition))
        return false;
    const u16 target = GetTarget();
    // A target of 0 accepts an event about any subject.
    if (target != 0 && event.subject != target)
        return false;
    const s16 amount = DefinitionAmount(mDefinition);
    // An amount of 0 matches whatever the comparison code is. Otherwise the event's value stands
    // on the left: with code 4 and amount 3, a value of 5 matches and 2 does not.
    if (amount == 0)
        return true;
    return Compare(DefinitionComparison(mDefinition), s16(event.value), amount);
}

// The flag ran separates a tree that answered 0 from one that could not run for lack of an object.
// Callers must have checked mDefinition, since its amount is read here.
s16 WantFear::RunTree(Neighbor& neighbor, s16 tree, bool* ran) const
{
    *ran = false;
    WorldObjectImpl* object = WantFearObject();
    if (!object)
        return 0;
    s16 arguments[4] = {s16(neighbor.GetPersonId()), s16(IsGold() ? 1 : 0), s16(GetTarget()),
                        DefinitionAmount(mDefinition)};
    *ran = true;
    return object->RunTreeImmediate(object->GetTypeTreeSource(), 0, tree, arguments) ? 1 : 0;
}

bool WantFear::IsValidFor(Neighbor& neighbor, bool testWeight) const
{
    if (!mDefinition)
        return false;
    // A score of 0 rules the want out, even a gold one, because this test comes before the gold
    // shortcut.
    if (testWeight && ScoreWantFear(neighbor, GetWeightRecord(), GetTarget()) == 0)
        return false;
    // A gold want skips the validity tree, while a gold fear still has to pass it.
    if (IsGold() && !IsFear())
        return true;
    const u8* category = GetCategory();
    if (!category || CategoryValidityTree(category) == -1)
        return true;
    bool ran = false;
    const s16 answer = RunTree(neighbor, CategoryValidityTree(category), &ran);
    // When the tree could not run, the want counts as valid; IsAlreadyMet takes the opposite
    // default and answers false.
    return !ran || answer != 0;
}

bool WantFear::IsAlreadyMet(Neighbor& neighbor) const
{
    const u8* category = GetCategory();
    if (!category || CategorySatisfactionTree(category) == -1)
        return false;
    bool ran = false;
    const s16 answer = RunTree(neighbor, CategorySatisfactionTree(category), &ran);
    return ran && answer != 0;
}

void WantFear::Reward(Neighbor& neighbor) const
{
    if (!mDefinition)
        return;
    const s32 points = DefinitionPoints(mDefinition);
    // A tuning of 0 would make every reward infinite: the default of one point a meter point stands in.
    f32 perMeterPoint = MotiveTuning::Get().aspirationPointsPerMeterPoint;
    if (perMeterPoint == 0.0f)
        perMeterPoint = 1.0f;
    // For example, 1000 points at a tuning of 250 change the mood by 4.
    const f32 change = f32(points) / perMeterPoint;
    WorldObjectImpl* live = neighbor.GetLivePerson();
    Person* person = PersonFacetOf(live);
    // Without a live person only the neighbor's stored mood changes: no balloon is shown and no
    // money is paid.
    if (!person) {
        neighbor.SetMoodScaled(neighbor.GetMoodScaled() + change);
        return;
    }
    person->SetMoodScaled(person->GetMoodScaled() + change);
    person->ShowPointsBalloon(points);
    // Money is paid only for a person selected by either player or one whose person data 75 is
    // nonzero.
    const bool selected = RegistrySelection::GetPlayerSelection(0) == live ||
                          RegistrySelection::GetPlayerSelection(1) == live;
    if (!selected && person->GetPersonData(u32(kPlayerMaskField)) == 0)
        return;
    Family* household = gNeighborhood ? gNeighborhood->GetFamilyByNumber(1) : nullptr;
    // The sum is made in 64 bits so that it cannot overflow before the cap is applied.
    if (household)
        household->SetMoney(s32(std::min<s64>(s64(household->GetMoney()) + points, kFamilyMoneyCap)));
}

WantFear WantFear::MakeFollowUp(s32 k) const
{
    WantFear result;
    const u8* want = mDefinition && gWantFearDatabase ? gWantFearDatabase->FindWant(mWantId) : nullptr;
    if (!want || k < 0 || k >= GetFollowUpCount())
        return result;
    // k counts from the definition's first follow-up: with a first of 4, k = 1 reads entry 5.
    const s32 number = gWantFearDatabase->GetFollowUp(want, u32(DefinitionFirstFollowUp(mDefinition)) + u32(k));
    const u8* next = gWantFearDatabase->GetDefinition(want, number);
    if (!next)
        return result;
    u16 target = 0;
    // The follow-up inherits this want's target, or the definition's when none is stored.
    if (DefinitionFlags(next) & kFlagOwnTarget)
        target = mTarget != 0 ? mTarget : DefinitionTarget(mDefinition);
    result.Init(mWantId, target, next, 0);
    result.InitCount();
    return result;
}

// Saves and loads through the same calls, so their order is the stored layout. The definition
// pointer is stored as its index within the want.
void WantFear::Stream(Recon& recon, u32 version)
{
    recon.StreamShorts(&mWantId, 1);
    recon.StreamShorts(&mTarget, 1);
    if (version >= kFirstCountVersion)
        recon.StreamShorts(&mCount, 1);
    else if (recon.GetMode() == Recon::kLoad)
        mCount = 0;
    // Must follow the streaming of mWantId, since on load the id has only just been read.
    const u8* want = gWantFearDatabase ? gWantFearDatabase->FindWant(mWantId) : nullptr;
    // Stays -1 when saving without a want or definition.
    s16 number = -1;
    if (recon.GetMode() != Recon::kLoad && want && mDefinition)
        number = s16(gWantFearDatabase->IndexOfDefinition(want, mDefinition));
    recon.StreamShorts(&number, 1);
    if (recon.GetMode() != Recon::kLoad)
        return;
    mDefinition = want ? gWantFearDatabase->GetDefinition(want, number) : nullptr;
    // A definition that cannot be found again clears the id, target and count as well, so no
    // half-loaded want remains.
    if (!mDefinition)
        Reset();
}
