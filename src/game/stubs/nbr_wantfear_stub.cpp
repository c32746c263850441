// Stand-in wants-and-fears service (see stubs/nbr_wantfear_stub.h).
#include "stubs/nbr_wantfear_stub.h"

#include "foundation/random.h"
#include "simulator/core/recon.h"
#include "stubs/e_stubtrace.h"

// Holds want and fear entries and the service that gives them their definitions. Entries reach the
// service through the global pointer to look up children, ask for acceptance, report fulfilment
// and find their definition again on loading. Each entry keeps a plain pointer into the
// definitions map: adding definitions leaves it valid, but it must not be used once its definition
// is erased or the service is deleted.
WantsAndFearsService* gWantsAndFearsService = nullptr;

WantsAndFearsService::WantsAndFearsService()
{
    EStubTrace("new WantsAndFearsService");
    if (!gWantsAndFearsService)
        gWantsAndFearsService = this;
}

WantsAndFearsService::~WantsAndFearsService()
{
    EStubTrace("delete WantsAndFearsService");
    // A service made while another was registered never took the pointer, so deleting it leaves
    // the first one reachable.
    if (gWantsAndFearsService == this)
        gWantsAndFearsService = nullptr;
}

void WantFear::Clear()
{
    *this = WantFear();
}

void WantFear::Set(u16 definitionId, u16 subject, const WantFearDefinition* node, u16 count)
{
    mDefinitionId = definitionId;
    mDefinition = node;
    // An untargeted or null definition stores subject 0, which Matches later takes as "any
    // subject".
    mSubject = node != nullptr && node->targeted ? subject : 0;
    mRemaining = count;
}

void WantFear::MarkShown()
{
    mRemaining = mDefinition != nullptr && mDefinition->countsOccurrences ? mDefinition->count : 0;
}

s32 WantFear::GetChildCount() const
{
    return mDefinition ? s32(mDefinition->children.size()) : 0;
}

const WantFearDefinition* WantFear::GetChild(s32 index) const
{
    // The child count is 0 without a definition, so this range test also guards the dereference
    // below.
    if (index < 0 || index >= GetChildCount() || gWantsAndFearsService == nullptr)
        return nullptr;
    return gWantsAndFearsService->FindDefinition(mDefinition->children[size_t(index)]);
}

bool WantFear::IsPlatinum() const { return mDefinition && mDefinition->kind == WantFearDefinition::kPlatinum; }
bool WantFear::IsFear() const { return mDefinition && mDefinition->kind == WantFearDefinition::kFear; }
bool WantFear::IsFinished() const { return mDefinition && mDefinition->finished; }
bool WantFear::IsGold() const { return mDefinition && mDefinition->gold; }

bool WantFear::Equals(const WantFear& other) const
{
    return mDefinitionId == other.mDefinitionId && mDefinition == other.mDefinition && GetSubject() == other.GetSubject();
}

bool WantFear::SameKind(const WantFear& other) const
{
    if (!mDefinition || !other.mDefinition)
        return false;
    return mDefinition->kindWord == other.mDefinition->kindWord && GetSubject() == other.GetSubject();
}

u16 WantFear::GetSubject() const
{
    if (!mDefinition)
        return mSubject;
    // With 5 stored here and 9 in the definition, a targeted definition answers 5 and an
    // untargeted one 9.
    return mDefinition->targeted ? mSubject : mDefinition->subject;
}

const u8* WantFear::GetScoreDescriptor() const
{
    return mDefinition ? mDefinition->descriptor : nullptr;
}

u32 WantFear::GetIconId() const
{
    return mDefinition ? mDefinition->iconId : 0;
}

u32 WantFear::GetDisplayKind() const
{
    // Gold is a flag apart from the kind, so it is tested last: a gold fear still shows as a fear,
    // and a gold platinum want as platinum.
    if (IsFear())
        return kDisplayFear;
    if (IsPlatinum())
        return kDisplayPlatinum;
    return IsGold() ? kDisplayGold : kDisplayOrdinary;
}

void WantFear::ExpandText(std::u16string& out) const
{
    out = mDefinition ? mDefinition->text : std::u16string();
}

bool WantFear::Matches(u16 kind, u16 subject, u16 value) const
{
    // Recorded before the test, so events that do not match are listed too. The value is only
    // recorded and plays no part in the match.
    if (gWantsAndFearsService && mDefinition)
        gWantsAndFearsService->matchQueries.push_back({kind, subject, value, this});
    // Compares the stored subject, not GetSubject, so the definition's own subject does not narrow
    // the match.
    return mDefinition && mDefinition->eventKind == kind && (mSubject == 0 || mSubject == subject);
}

bool WantFear::IsAcceptedFor(Neighbor& neighbor) const
{
    return gWantsAndFearsService != nullptr && gWantsAndFearsService->Accepts(*this, neighbor);
}

void WantFear::ApplyFulfilment(Neighbor& neighbor) const
{
    if (gWantsAndFearsService)
        gWantsAndFearsService->ApplyFulfilment(*this, neighbor);
}

void WantFear::Stream(Recon& recon, u32)
{
    // The order and width of these three fields are the saved layout; saving and loading share
    // this path.
    recon.StreamShorts(&mDefinitionId, 1);
    recon.StreamShorts(&mSubject, 1);
    recon.StreamShorts(&mRemaining, 1);
    // The pointer is not streamed but found again from the id, so the service and its definitions
    // must exist before a load. Otherwise the entry comes back inactive, though it keeps its id.
    if (recon.GetMode() == Recon::kLoad)
        mDefinition = mDefinitionId != 0 && gWantsAndFearsService ? gWantsAndFearsService->FindDefinition(mDefinitionId)
                                                                  : nullptr;
}

const WantFearDefinition* WantsAndFearsService::FindDefinition(u16 id) const
{
    const auto found = definitions.find(id);
    return found == definitions.end() ? nullptr : &found->second;
}

const WantFearEventDefinition* WantsAndFearsService::FindEventDefinition(u16 id) const
{
    const auto found = eventDefinitions.find(id);
    return found == eventDefinitions.end() ? nullptr : &found->second;
}

bool WantsAndFearsService::ChangeTree(Neighbor& neighbor, s16 treeId)
{
    if (trees.count(treeId) == 0)
        return false;
    treeChanges.emplace_back(&neighbor, treeId);
    return true;
}

WantFearEventDefinition& WantsAndFearsService::DefineEvent(u16 id)
{
    WantFearEventDefinition& definition = eventDefinitions[id];
    definition.id = id;
    return definition;
}

const WantFearDefinition* WantsAndFearsService::NewCandidate(Neighbor&, bool fear)
{
    ++candidateCalls;
    std::vector<u16>& list = fear ? fearCandidates : wantCandidates;
    size_t& next = fear ? mNextFear : mNextWant;
    // Must come before the modulo below, which would divide by zero on an empty list.
    if (list.empty())
        return nullptr;
    // The counter runs on without wrapping to the list size: with 3 candidates and a counter of 4,
    // index 1 is proposed. The list may therefore change length between calls. An id without a
    // definition still uses up its turn and gives null.
    const u16 id = list[next % list.size()];
    ++next;
    return FindDefinition(id);
}

s32 WantsAndFearsService::ChooseWeighted(const u32* weights, s32 count)
{
    // Summed in 64 bits because several large 32-bit weights could overflow a 32-bit total.
    u64 total = 0;
    for (s32 i = 0; i < count; ++i)
        total += weights[i];
    if (total == 0)
        return -1;
    u64 draw = Random::Next() % total;
    // Walks the weights until the draw falls inside one. For weights 2, 0, 3 and a draw of 3, the
    // first leaves 1, the zero weight cannot be chosen, and 1 < 3 picks index 2.
    for (s32 i = 0; i < count; ++i) {
        if (draw < weights[i])
            return i;
        draw -= weights[i];
    }
    return -1;
}

bool WantsAndFearsService::Accepts(const WantFear& entry, Neighbor&)
{
    ++acceptCalls;
    return !rejectAll && rejected.count(entry.GetDefinitionId()) == 0;
}

void WantsAndFearsService::ApplyFulfilment(const WantFear& entry, Neighbor& neighbor)
{
    fulfilled.emplace_back(entry.GetDefinitionId(), &neighbor);
}

WantFearDefinition& WantsAndFearsService::Define(u16 id)
{
    // Creates the definition when the id is new; an existing one is returned with its other fields
    // unchanged.
    WantFearDefinition& definition = definitions[id];
    definition.id = id;
    return definition;
}
