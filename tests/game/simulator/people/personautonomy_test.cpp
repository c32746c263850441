// The person's autonomous choice (kFindBestAction) end to end: who may choose, which objects are visited,
// how their interactions are tested and scored, the draw with its guard, check and sitting tests, what a
// choice leaves behind, and the dump of the best scores.
//
// The chooser is a recording person whose trees answer from a table: its immediate runs (guards and checks
// of the draw, the dynamic objects' guards) and its tree context's runs (the availability tests) both go to
// `Trees`. Its curves read the motives linearly with slope 100 near 0 and its motives start at 0, so an
// interaction advertising a base b for hunger alone (and no distance discount) scores b / 90.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "../../support/append_capture.h"
#include "../../support/marker_hooks_double.h"
#include "math/e_random.h"
#include "foundation/random.h"
#include "person_fixture.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/people/autonomy.h"
#include "simulator/people/curve.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/scratchinteraction.h"
#include "simulator/people/simulationcore.h"
#include "simulator/people/ingamelink.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../../support/registry_selection_double.h"
#include "simulator/people/personkin.h"
#include "lot/arrayhooks.h"
#include "interactor_tools.h"
#include "stubs/unlk_interactors_stub.h"

using namespace persontest;

namespace personautonomy_test {

constexpr s32 kHunger = 7;
constexpr s32 kFun = 15;
constexpr s16 kChooserId = 1;
constexpr u32 kConsidered = 8;
constexpr u32 kDynamicType = 0xC867A344u;
constexpr u32 kSkipsGuard = 1u << Interaction::kFlagPassesCommonTest;
constexpr u32 kAdmitsVisitors = 1u << Interaction::kFlagAdmitsVisitors;
constexpr u32 kOwnProperty = 1u << Interaction::kFlagOwnProperty;

// One tree run, from either path.
struct TreeRun {
    s16 tree;
    s16 stackObject;
    s16 first;    // the first argument (0 without arguments)
    s16 second;
    bool viaContext;
};

// The answers of every tree by id (1 when not listed), and the runs.
struct Trees {
    std::map<s16, u32> results;
    std::vector<TreeRun> runs;
    std::function<void(s16 tree)> sideEffect;

    u32 Run(s16 tree, s16 stackObject, const s16* arguments, bool viaContext)
    {
        runs.push_back({tree, stackObject, arguments ? arguments[0] : s16(0), arguments ? arguments[1] : s16(0),
                        viaContext});
        if (sideEffect)
            sideEffect(tree);
        auto found = results.find(tree);
        return found == results.end() ? 1 : found->second;
    }
    std::vector<s16> Ids(bool viaContext) const
    {
        std::vector<s16> ids;
        for (const TreeRun& run : runs)
            if (run.viaContext == viaContext)
                ids.push_back(run.tree);
        return ids;
    }
};

class Chooser : public RecordingPerson {
public:
    Chooser(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module), RecordingPerson(type, module) {}
    bool RunTreeImmediate(TreeSource*, s16 stackObject, s16 treeId, s16* arguments) override
    {
        return trees->Run(treeId, stackObject, arguments, false) != 0;
    }
    Trees* trees = nullptr;
};

// An interaction table of editable entries, each offered at its own index.
class Table : public InteractionTableView {
public:
    // An entry advertising `hunger` for hunger alone, without a distance discount (attenuation code 1).
    InteractionRecord& Add(s16 id, s16 hunger, u32 flags = 0, s16 checkTree = 0)
    {
        entries.push_back(std::make_unique<Permanent<InteractionRecord>>());
        InteractionRecord& entry = *entries.back();
        entry.SetInteractionId(id);
        entry.GetMotiveRecord(kHunger)->SetLow(hunger);
        entry.SetAttenuationCode(1);
        entry.SetTestTree(checkTree);
        for (u32 bit = 0; bit < Interaction::kFlagBits; ++bit)
            if ((flags >> bit) & 1u)
                entry.SetFlag(bit, 1);
        return entry;
    }
    u32 CountInteractions() const override { return u32(entries.size()); }
    Interaction* GetInteraction(s32 index) override
    {
        return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].get() : nullptr;
    }
    Interaction* GetLinkedInteraction(s32 index) override { return GetInteraction(index); }
    Interaction* FindInteraction(s32 id) override
    {
        for (auto& entry : entries)
            if (entry->GetInteractionId() == s16(id))
                return entry.get();
        return nullptr;
    }
    s16 GetCommonTestTree() const override { return guard; }

    std::vector<std::unique_ptr<Permanent<InteractionRecord>>> entries;
    s16 guard = 0;
};

class ChooseNextActionTest : public PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        MarkerHooksDouble::Install();
        AutonomyTuning& tuning = AutonomyTuning::Get();
        savedTuning[0] = tuning.minScoreFamily;
        savedTuning[1] = tuning.minScoreVisitors;
        savedTuning[2] = tuning.minScoreSitting;
        tuning.minScoreFamily = 0.2f;
        tuning.minScoreVisitors = 0.05f;
        tuning.minScoreSitting = 0.2f;
        savedScaled = use_scaled_interaction_choices;
        use_scaled_interaction_choices = 1;
        interactor_tools::ResetTools();
        globals->SetGlobal(30, 1);
        globals->SetGlobal(39, 1);

        ObjectType* type = AddType({.typeId = kPersonType, .kind = 2});
        chooser = new Chooser(type, &module);
        ASSERT_EQ(module.AddObject(chooser, kChooserId, 1), kChooserId);
        chooser->Init();
        *chooser->GetPosition() = {40, 40};
        chooser->trees = &trees;
        chooser->treeContext = &context;
        context.contextObject = chooser;
        context.onRun = [this](const TreeContext::Run& run) {
            return trees.Run(run.tree, run.objectId, run.withParameters ? run.parameters : nullptr, true);
        };
        chooser->SetPersonData(36, 100);
        chooser->values[36] = 100;
        const char* texts[CurveSet::kCurveCount];
        for (const char*& text : texts)
            text = "(-1;-100) (1;100)";
        chooser->GetCurveSet()->LoadFromTexts(texts, CurveSet::kCurveCount);
        // Fun at -100 makes the draw take the best candidate (n = 1) and no advertisement here moves it.
        chooser->SetMotive(kFun, -100.0f);
    }
    void TearDown() override
    {
        AutonomyTuning& tuning = AutonomyTuning::Get();
        tuning.minScoreFamily = savedTuning[0];
        tuning.minScoreVisitors = savedTuning[1];
        tuning.minScoreSitting = savedTuning[2];
        use_scaled_interaction_choices = savedScaled;
        dump_person_interaction_scores = 0;
        dump_person_interaction_count = 10;
        SimulationCore::SetFreeWill(0);
        MarkerHooksDouble::Reset();
        interactor_tools::ResetTools();
        PersonTest::TearDown();
    }

    // An object under the id offering the table, at tile distance 0 from the chooser unless moved.
    RecordingObject* Offer(s16 id, Table& table, u32 typeId = 0x100)
    {
        RecordingObject* object = PlaceGeneric(id, typeId);
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        object->interactionTable = &table;
        *object->GetPosition() = {40, 40};
        module.SetIdFlags(id, kConsidered, 1);
        return object;
    }

    s64 Choose()
    {
        frame.SetStackObject(0);
        return chooser->ChooseNextAction(&frame);
    }
    s16 Found() { return chooser->GetObjectData(20); }

    Chooser*    chooser = nullptr;
    Trees       trees;
    TreeContext context;
    StackFrame  frame;
    f32         savedTuning[3] = {};
    u32         savedScaled = 1;
};

TEST_F(ChooseNextActionTest, TheBestCandidateIsChosenThroughTheDispatcher)
{
    // None of these interactions has a check tree: the draw has nothing to run for them and accepts them.
    Table table;
    table.Add(10, 45);
    table.Add(11, 90);
    table.Add(12, 27);
    Offer(2, table);
    chooser->SetObjectData(20, 77);
    const s16 operands[4] = {0, 0, 0, 0};
    frame.SetStackObject(0);
    EXPECT_EQ(chooser->Person::ExecutePrimitive(&frame, 3, operands), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 11);
    EXPECT_EQ(frame.GetStackObject(), 2);
    EXPECT_EQ(chooser->CountActions(true), 0) << "the queue is untouched";
}

TEST_F(ChooseNextActionTest, AdmissionRules)
{
    Table table;
    table.Add(10, 90);
    Offer(2, table);
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);

    struct Case {
        const char* name;
        std::function<void()> set;
        s64 result;
    };
    const Case cases[] = {
        {"off the lot", [this] { *chooser->GetPosition() = {-16, -16}; }, TreeRunner::kResultFalse},
        {"autonomy level 0", [this] { chooser->SetPersonData(36, 0); }, TreeRunner::kResultFalse},
        {"free will off, controllable",
         [this] {
             globals->SetGlobal(30, 0);
             LetPlayerMasksDecide();
         },
         TreeRunner::kResultFalse},
        {"free will off, not controllable", [this] { globals->SetGlobal(30, 0); },
         TreeRunner::kResultTrue},
        {"free will on, controllable", [] { LetPlayerMasksDecide(); }, TreeRunner::kResultTrue},
        {"lot override 0", [this] { globals->SetGlobal(39, 0); }, TreeRunner::kResultFalse},
        {"override -1 without the selection bit", [this] { globals->SetGlobal(39, -1); },
         TreeRunner::kResultTrue},
        {"override -1, selection bit, no marker",
         [this] {
             globals->SetGlobal(39, -1);
             chooser->SetGroupBits(2);
             SimulationCore::SetFreeWill(1);
         },
         TreeRunner::kResultFalse},
        {"override -1, selection bit, another person's marker, free will on",
         [this] {
             globals->SetGlobal(39, -1);
             chooser->SetGroupBits(2);
             MarkerHooksDouble::present[1] = true;
             MarkerHooksDouble::owner[1] = u32(s32(chooser->GetObjectId())) + 1;
             SimulationCore::SetFreeWill(1);
         },
         TreeRunner::kResultFalse},
        {"override -1, selection bit, marker, free will off",
         [this] {
             globals->SetGlobal(39, -1);
             chooser->SetGroupBits(2);
             MarkerHooksDouble::present[1] = true;
             MarkerHooksDouble::owner[1] = u32(s32(chooser->GetObjectId()));
         },
         TreeRunner::kResultFalse},
        {"override -1, selection bit, marker, free will on",
         [this] {
             globals->SetGlobal(39, -1);
             chooser->SetGroupBits(2);
             MarkerHooksDouble::present[1] = true;
             MarkerHooksDouble::owner[1] = u32(s32(chooser->GetObjectId()));
             SimulationCore::SetFreeWill(1);
         },
         TreeRunner::kResultTrue},
    };
    for (const Case& c : cases) {
        c.set();
        chooser->SetObjectData(20, 0);
        EXPECT_EQ(Choose(), c.result) << c.name;
        EXPECT_EQ(Found(), c.result == TreeRunner::kResultTrue ? 10 : 0) << c.name;
        // Back to a chooser that may choose.
        *chooser->GetPosition() = {40, 40};
        chooser->SetPersonData(36, 100);
        chooser->SetGroupBits(0);
        SimulationCore::SetFreeWill(0);
        globals->SetGlobal(30, 1);
        globals->SetGlobal(39, 1);
        gGameFlowFlags.scenarioA = 0;
        MarkerHooksDouble::present[1] = false;
        MarkerHooksDouble::owner[1] = 0;
    }
}

TEST_F(ChooseNextActionTest, BetweenLotsThePrimitiveYieldsAndPlayersToolsCanHoldThePersonBack)
{
    Table table;
    table.Add(10, 90);
    Offer(2, table);
    {
        // The in-game state as the people see it: its arrival-camera step.
        struct Link : InGameStateLink {
            u32 GetTransitionStep() const override { return step; }
            u32 step = 0;
        } game;
        game.step = 3;
        EXPECT_EQ(Choose(), TreeRunner::kResultYield);
        game.step = 0;
        EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    }
    EXPECT_EQ(InGameStateLink::Get(), nullptr);

    // The second player's ordinary tool on this person with its autonomy field 0 keeps it from choosing;
    // on another person, or with the field set, it does not.
    interactor_tools::DirectToolDouble* toolAt = interactor_tools::Activate<interactor_tools::DirectToolDouble>(1, kInteractorDirect);
    ASSERT_NE(toolAt, nullptr);
    interactor_tools::DirectToolDouble& tool = *toolAt;
    tool.autonomy = 0;
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    RegistrySelection::SetPlayerSelection(1, chooser);
    EXPECT_EQ(Choose(), TreeRunner::kResultFalse);
    tool.autonomy = 1;
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    interactor_tools::Deactivate(1);
}

TEST_F(ChooseNextActionTest, FamilyAndVisitorMinimumsAndAGainOfZero)
{
    Table table;
    table.Add(10, 0, kAdmitsVisitors);    // predicted happiness equals the current one: score exactly 0
    table.Add(11, 5, kAdmitsVisitors);    // 0.056: a visitor's, not a family member's
    table.Add(12, 17, kAdmitsVisitors);   // 0.189
    Offer(2, table);
    EXPECT_EQ(Choose(), TreeRunner::kResultFalse) << "nothing reaches 0.2";

    chooser->SetPersonData(Person::kFieldVisitor, 1);
    chooser->visitor = true;
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 12);

    // Only the interaction of score 0 is left: a visitor drops it too.
    table.entries.erase(table.entries.begin() + 1, table.entries.end());
    EXPECT_EQ(Choose(), TreeRunner::kResultFalse);
}

TEST_F(ChooseNextActionTest, ObjectsTheScanPassesOver)
{
    // Each object offers one interaction better than the plain object's; each is skipped for its own reason.
    Table plain, better;
    plain.Add(10, 27);
    better.Add(20, 90);
    Offer(2, plain);
    RecordingObject* inUse = Offer(3, better);
    inUse->SetObjectData(25, 1);
    Offer(4, better);
    module.SetIdFlags(4, kConsidered, 0);
    ASSERT_NE(AddType({.typeId = 0x500, .group = 1}), nullptr);
    Offer(5, better, 0x500);   // a group part whose word 8 is 0
    chooser->interactionTable = &better;
    module.SetIdFlags(kChooserId, kConsidered, 1);
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 10);
    EXPECT_EQ(frame.GetStackObject(), 2);

    // An in-use countdown of 0 lets the object back in.
    inUse->SetObjectData(25, 0);
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(frame.GetStackObject(), 3);

    // A group part whose word 8 is negative is visited.
    inUse->SetObjectData(25, 1);
    ASSERT_NE(AddType({.typeId = 0x501, .group = 1, .groupIndex = -1}), nullptr);
    Offer(6, better, 0x501);
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(frame.GetStackObject(), 6);
}

TEST_F(ChooseNextActionTest, RoomsClosedToOthersKeepTheirObjectsFromAllButTheirOwnCharacters)
{
    InstallArrayAllocator();   // the room manager's tile arrays
    RoomManager rooms;
    gRoomManager = &rooms;
    Table table;
    table.Add(10, 90);
    RecordingObject* object = Offer(2, table);
    *object->GetPosition() = {5 * 16 + 8, 6 * 16 + 8};   // tile (6, 5)
    rooms.SetTileFlags(TileLocation(6, 5, 1), 0x40);
    EXPECT_EQ(Choose(), TreeRunner::kResultFalse);
    // On the edge ring the flag does not count.
    *object->GetPosition() = {8, 6 * 16 + 8};   // tile (6, 0)
    rooms.SetTileFlags(TileLocation(6, 0, 1), 0x40);
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    gRoomManager = nullptr;
}

TEST_F(ChooseNextActionTest, DistanceDiscountsByTheActionsAttenuation)
{
    // The nearer object's interaction scores 0.5 at distance 0; the farther one's gain of 1.0 is divided by
    // 1 + d x the attenuation, d about 10 tiles: 0.45 with 0.12, 0.55 with 0.08.
    Table near, far;
    near.Add(10, 45);
    InteractionRecord& discounted = far.Add(20, 90);
    discounted.SetAttenuationCode(0);
    discounted.SetAttenuationValue(0.12f);
    Offer(2, near);
    RecordingObject* distant = Offer(3, far);
    *distant->GetPosition() = {40, 40 + 160};   // ten tiles away
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 10);
    discounted.SetAttenuationValue(0.08f);          // 1 / 1.8 = 0.56
    EXPECT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 20);
}

TEST_F(ChooseNextActionTest, EqualScoresKeepDiscoveryOrderFromTheRandomStart)
{
    // Three objects with equal offers: the best (and only drawn, n = 1) is the first the scan meets, which
    // starts at the id the engine's C library generator picks and wraps.
    Table table;
    table.Add(10, 45);
    table.Add(11, 45);   // the table is read from its last entry: 11 comes before 10
    for (s16 id = 2; id <= 4; ++id)
        Offer(id, table);
    const s32 count = module.Count();
    ASSERT_EQ(count, 4);
    for (u32 seed : {1u, 2u, 3u, 7u, 11u}) {
        ECLibRandSeed(seed);
        const s16 firstId = s16(ECLibRand() % u32(count) + 1);
        const s16 expected = firstId == kChooserId ? s16(2) : firstId;
        ECLibRandSeed(seed);
        ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
        EXPECT_EQ(frame.GetStackObject(), expected) << seed;
        EXPECT_EQ(Found(), 11) << seed;
    }
}

TEST_F(ChooseNextActionTest, AForcedBestIsTakenWithoutADrawAndRejectedOnesAreNeverDrawnAgain)
{
    chooser->SetMotive(kFun, 0.0f);   // n = 5
    Table table;
    table.Add(10, 90, kOwnProperty);
    table.Add(11, 85);
    table.Add(12, 80);
    Offer(2, table);
    for (u32 seed : {1u, 5u, 9u}) {
        Random::SetSeed(seed);
        ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
        EXPECT_EQ(Found(), 10);
        EXPECT_EQ(Random::GetSeed(), seed) << "no draw for a forced best";
    }

    // Without the forced flag, checks that fail reject their candidates one by one; the last one standing
    // is chosen, and each check ran once.
    table.entries[0]->SetFlag(Interaction::kFlagOwnProperty, 0);
    for (auto& entry : table.entries)
        entry->SetTestTree(s16(4000 + entry->GetInteractionId()));
    trees.results = {{4010, 0}, {4012, 0}};
    for (u32 seed : {1u, 2u, 3u, 4u}) {
        Random::SetSeed(seed);
        trees.runs.clear();
        ASSERT_EQ(Choose(), TreeRunner::kResultTrue) << seed;
        EXPECT_EQ(Found(), 11) << seed;
        std::vector<s16> checks = trees.Ids(false);
        std::sort(checks.begin(), checks.end());
        EXPECT_TRUE(std::adjacent_find(checks.begin(), checks.end()) == checks.end()) << seed;
        for (const TreeRun& run : trees.runs) {
            EXPECT_EQ(run.first, 1);    // the check's arguments (1, joined, 0, 0)
            EXPECT_EQ(run.second, 0);
            EXPECT_EQ(run.stackObject, 2);
        }
    }
    // When the last one is rejected too, nothing is chosen and nothing is written.
    trees.results[4011] = 0;
    chooser->SetObjectData(20, 5);
    EXPECT_EQ(Choose(), TreeRunner::kResultFalse);
    EXPECT_EQ(Found(), 5);
    EXPECT_EQ(frame.GetStackObject(), 0);
}

TEST_F(ChooseNextActionTest, GuardsRunOncePerObjectAndInteractionsMaySkipThem)
{
    Table guarded;
    guarded.guard = 4100;
    guarded.Add(10, 90);
    guarded.Add(11, 80);
    guarded.Add(12, 30, kSkipsGuard);
    Offer(2, guarded);
    trees.results = {{4100, 0}};
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 12);
    EXPECT_EQ(trees.Ids(false), (std::vector<s16>{4100})) << "one guard run for both guarded candidates";
}

TEST_F(ChooseNextActionTest, AnotherPersonsInteractionCanBeJoined)
{
    // Person 3 sits on object 2 (interaction 15, which names 16 as the one that joins it). Interaction 16 is
    // hidden, so object 2 does not offer it itself; joining person 3 offers it, with object 2 as its target,
    // object 2's guard and a check told that it joins.
    constexpr u32 kOnSecondComponent = 1u << Interaction::kFlagOnSecondComponent;
    constexpr u32 kHidden = 1u << Interaction::kFlagHidden;
    Table seat, none;
    seat.guard = 4100;
    seat.Add(15, 0, kOnSecondComponent).SetFollowUpId(16);
    seat.Add(16, 90, kHidden, 4016);
    Offer(2, seat);
    RecordingPerson* sitter = PlacePerson(3);
    ASSERT_NE(sitter, nullptr);
    *sitter->GetPosition() = {40, 40};
    sitter->interactionTable = &none;
    sitter->kindValue = 2;
    Action sitting(sitter, module.GetObjectById(2), 15, 0);
    sitter->currentAction = &sitting;
    module.SetIdFlags(3, kConsidered, 1);

    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 16);
    EXPECT_EQ(frame.GetStackObject(), 2);
    ASSERT_EQ(trees.Ids(false), (std::vector<s16>{4100, 4016}));
    EXPECT_EQ(trees.runs[0].stackObject, 2);
    EXPECT_EQ(trees.runs[1].first, 1);
    EXPECT_EQ(trees.runs[1].second, 1) << "the check is told that the action joins";
}

TEST_F(ChooseNextActionTest, SittingRejectsScoresBelowItsMinimum)
{
    Table table;
    table.Add(10, 36);   // 0.4
    table.Add(11, 22);   // 0.244
    Offer(2, table);
    AutonomyTuning::Get().minScoreSitting = 0.3f;
    for (s16 posture : {0, 1, 2, 3}) {
        chooser->SetPersonData(Person::kFieldPosture, posture);
        table.entries[0]->GetMotiveRecord(kHunger)->SetLow(36);
        ASSERT_EQ(Choose(), TreeRunner::kResultTrue) << posture;
        EXPECT_EQ(Found(), 10) << posture;
        // With only the lower one left, a seated person takes nothing.
        table.entries[0]->GetMotiveRecord(kHunger)->SetLow(0);
        const bool seated = posture == 1 || posture == 2;
        EXPECT_EQ(Choose(), seated ? TreeRunner::kResultFalse : TreeRunner::kResultTrue) << posture;
    }
}

TEST_F(ChooseNextActionTest, DynamicAdvertisementsAreWrittenByTheCheckTreeIntoTheScratchEntry)
{
    // The dynamic object's interaction 2 advertises hygiene 45 (0.5) of its own; its check tree adds a
    // hunger advertisement of 90 (1.0) to the scratch copy of the entry while the capture is on. Only both
    // together (1.5) beat the plain object's 1.33. The guard runs once during scoring.
    Table dynamic, plain;
    dynamic.guard = 4100;
    dynamic.Add(2, 0, 0, 4002).GetMotiveRecord(8)->SetLow(45);
    plain.Add(10, 120);
    Offer(2, dynamic, kDynamicType);
    Offer(3, plain);
    std::vector<u32> captureDuringCheck;
    trees.sideEffect = [&](s16 tree) {
        if (tree == 4002) {
            captureDuringCheck.push_back(DynamicAdvertCapture);
            ScratchInteraction.GetMotiveRecord(kHunger)->SetLow(90);
        }
    };
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 2);
    EXPECT_EQ(frame.GetStackObject(), 2);
    EXPECT_EQ(captureDuringCheck, (std::vector<u32>{1}));
    EXPECT_EQ(DynamicAdvertCapture, 0u);
    // The guard and the check ran during scoring and are not run again in the draw.
    EXPECT_EQ(trees.Ids(false), (std::vector<s16>{4100}));
    EXPECT_EQ(trees.Ids(true), (std::vector<s16>{4002}));

    // A failing guard drops the dynamic interaction before its check runs.
    trees.runs.clear();
    trees.results[4100] = 0;
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), 10);
    EXPECT_TRUE(trees.Ids(true).empty());
}

TEST_F(ChooseNextActionTest, TheGuardGivesTheEightTemporariesBack)
{
    Table table;
    table.Add(10, 90, 0, 4010);
    Offer(2, table);
    for (s32 i = 0; i < 8; ++i)
        chooser->SetDefaultArgument(i, s16(i + 1));
    trees.sideEffect = [&](s16) {
        for (s32 i = 0; i < 8; ++i)
            chooser->SetDefaultArgument(i, -50);
    };
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    ASSERT_EQ(trees.Ids(false), (std::vector<s16>{4010}));
    for (s32 i = 0; i < 8; ++i)
        EXPECT_EQ(chooser->GetDefaultArgument(i), i + 1) << i;
}

TEST_F(ChooseNextActionTest, TheDumpListsTheBestScoresWithoutChangingTheChoice)
{
    chooser->SetMotive(kFun, 0.0f);   // n = 5
    Table table;
    table.Add(10, 90);
    table.Add(11, 45);
    table.Add(12, 27);
    Offer(2, table);
    Random::SetSeed(42);
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    const s16 undumped = Found();
    const u32 seedAfter = Random::GetSeed();

    dumptest::AppendCapture::Attach(Autonomy::kScoreDumpPath);
    dump_person_interaction_scores = 1;
    dump_person_interaction_count = 2;
    Random::SetSeed(42);
    ASSERT_EQ(Choose(), TreeRunner::kResultTrue);
    EXPECT_EQ(Found(), undumped);
    EXPECT_EQ(Random::GetSeed(), seedAfter);
    const std::string& text = dumptest::AppendCapture::captured;
    EXPECT_NE(text.find("Person:1 "), std::string::npos) << text;
    EXPECT_NE(text.find("Choices:5"), std::string::npos) << text;
    EXPECT_NE(text.find("0: Object:2 Interaction:10 Score:1.0"), std::string::npos) << text;
    EXPECT_NE(text.find("1: Object:2 Interaction:11 Score:0.49"), std::string::npos) << text;
    EXPECT_EQ(text.find("Interaction:12"), std::string::npos) << "two entries only: " << text;

    EXPECT_EQ(Autonomy::ScoreDumpCount(255), 1000);
    EXPECT_EQ(Autonomy::ScoreDumpCount(-3), 0);
    EXPECT_EQ(Autonomy::ScoreDumpCount(7), 7);
}

} // namespace personautonomy_test
