// Stand-in for the wants-and-fears service of the people subsystem, as far as neighbour records use it: the
// definitions of the wants-and-fears tree, the `WantFear` entry with its operations, and the service that
// proposes candidates, accepts them for a neighbour, matches events and applies fulfilments.
//
// An entry is {definition id, subject, definition (null = inactive), remaining count}. A definition carries
// its kind (0 ordinary want, 1 platinum want, 128 fear), a kind word that "same kind" compares, the gold flag
// of its tree entry, the finished and targeted flags, a count of occurrences when its kind counts them, its
// own subject (used unless the definition is targeted), its follow-up definitions, the 12-byte score
// descriptor, an icon id and a text.
//
// Until the people subsystem comes, the definitions and the service's answers are what a test puts here:
// candidates are proposed in turn from `wantCandidates` / `fearCandidates` (none when the list is empty),
// an entry is accepted unless its id is in `rejected` or `rejectAll` is set, an event matches an entry when
// its kind is the definition's `eventKind` and the entry's subject is 0 or the event's subject, the weighted
// choice draws from the game's random numbers, and fulfilments and the events asked about are recorded. The game registry makes the
// service at game start and deletes it at shutdown; the world reaches it through `gWantsAndFearsService`,
// which the first service made takes until it goes. With none, nothing is proposed, accepted or matched.
// Making and deleting a service shows in the stand-in trace ("new WantsAndFearsService", "delete
// WantsAndFearsService"). Application thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

class Neighbor;
class Recon;

struct WantFearDefinition {
    enum Kind : u8 { kOrdinary = 0, kPlatinum = 1, kFear = 128 };

    u16              id = 0;
    u8               kind = kOrdinary;
    u16              kindWord = 0;
    bool             gold = false;
    bool             finished = false;
    bool             targeted = false;
    bool             countsOccurrences = false;
    u16              count = 0;
    u16              subject = 0;
    u8               descriptor[12] = {};
    u32              iconId = 0;
    u16              eventKind = 0;
    std::vector<u16> children;
    std::u16string   text;
};

// A want/fear event that trees report (kWantsAndFearsNotify): whether it takes a first and a second
// argument from the reporting tree.
struct WantFearEventDefinition {
    u16  id = 0;
    bool firstArgument = false;
    bool secondArgument = false;
};

class WantFear {
public:
    enum DisplayKind : u32 { kDisplayOrdinary = 0, kDisplayPlatinum = 1, kDisplayGold = 4, kDisplayFear = 128 };

    WantFear() = default;

    void    Clear();
    // The subject is kept only when the definition is targeted.
    void    Set(u16 definitionId, u16 subject, const WantFearDefinition* node, u16 count);
    void    MarkShown();                               // count := the definition's when it counts, else 0

    bool    IsActive() const { return mDefinition != nullptr; }
    u16     GetDefinitionId() const { return mDefinitionId; }
    const WantFearDefinition* GetDefinition() const { return mDefinition; }
    u16     GetRemaining() const { return mRemaining; }
    void    SetRemaining(u16 count) { mRemaining = count; }
    void    SetSubject(u16 subject) { mSubject = subject; }

    s32     GetChildCount() const;
    const WantFearDefinition* GetChild(s32 index) const;   // null outside, or for an unknown id
    bool    IsPlatinum() const;
    bool    IsFear() const;
    bool    IsFinished() const;
    bool    IsGold() const;
    bool    Equals(const WantFear& other) const;       // same id, definition and subject
    bool    SameKind(const WantFear& other) const;     // same kind word and subject
    u16     GetSubject() const;                        // own when targeted, else the definition's
    const u8* GetScoreDescriptor() const;              // 12 bytes; null when inactive
    u32     GetIconId() const;
    u32     GetDisplayKind() const;
    void    ExpandText(std::u16string& out) const;
    bool    Matches(u16 kind, u16 subject, u16 value) const;
    bool    IsAcceptedFor(Neighbor& neighbor) const;
    void    ApplyFulfilment(Neighbor& neighbor) const;
    void    Stream(Recon& recon, u32 version);         // id, subject, count; a load finds the definition

private:
    u16                       mDefinitionId = 0;
    u16                       mSubject = 0;
    const WantFearDefinition* mDefinition = nullptr;
    u16                       mRemaining = 0;
};

class WantsAndFearsService {
public:
    WantsAndFearsService();
    ~WantsAndFearsService();
    WantsAndFearsService(const WantsAndFearsService&) = delete;
    WantsAndFearsService& operator=(const WantsAndFearsService&) = delete;

    const WantFearDefinition* FindDefinition(u16 id) const;      // null for an unknown id
    const WantFearEventDefinition* FindEventDefinition(u16 id) const;   // null for an unknown id
    // A neighbour takes the want/fear tree of that id: false when there is no such tree.
    bool    ChangeTree(Neighbor& neighbor, s16 treeId);
    const WantFearDefinition* NewCandidate(Neighbor& neighbor, bool fear);
    s32     ChooseWeighted(const u32* weights, s32 count);       // -1 when every weight is 0
    bool    Accepts(const WantFear& entry, Neighbor& neighbor);
    void    ApplyFulfilment(const WantFear& entry, Neighbor& neighbor);

    // Stand-in only: the definitions, the answers, and what the service was asked.
    WantFearDefinition& Define(u16 id);                          // a new or existing definition
    WantFearEventDefinition& DefineEvent(u16 id);                // a new or existing event definition
    std::map<u16, WantFearDefinition> definitions;
    std::map<u16, WantFearEventDefinition> eventDefinitions;
    std::set<s16>    trees;                                      // the want/fear trees that exist
    ERing<std::pair<Neighbor*, s16>>       treeChanges;          // every tree a neighbour took, in order
    std::vector<u16> wantCandidates;
    std::vector<u16> fearCandidates;
    std::set<u16>    rejected;
    bool             rejectAll = false;
    u32              candidateCalls = 0;
    u32              acceptCalls = 0;
    ERing<std::pair<u16, Neighbor*>>       fulfilled;            // definition id and neighbour
    // Every event an active entry was matched against, with the entry, in order.
    struct MatchQuery {
        u16             kind;
        u16             subject;
        u16             value;
        const WantFear* entry;
    };
    ERing<MatchQuery> matchQueries;

private:
    size_t mNextWant = 0;
    size_t mNextFear = 0;
};

extern WantsAndFearsService* gWantsAndFearsService;
