// The person's autonomous choice of its next interaction, kFindBestAction (see person.h; the scoring, the
// sort and the draw are autonomy.h's).
//
// A call first asks whether the person may choose now, then visits every object of the module from a random
// id onwards (the engine's C library generator, so that the simulation's own sequence is left alone), gathers
// the interactions each object offers the person, tests their availability, scores the available ones and
// keeps those at or above the minimum. The kept candidates are sorted and drawn from until one passes its
// guard, its check and the sitting minimum. The guard made for the call gives the person's temporaries back
// when the call ends, whichever trees ran.
#include "simulator/people/person.h"

#include <vector>

#include "foundation/random.h"
#include "simulator/action.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectstateguard.h"
#include "simulator/people/autonomy.h"
#include "simulator/people/curve.h"
#include "simulator/people/ingamelink.h"
#include "simulator/people/motivetuning.h"
#include "simulator/people/scratchinteraction.h"
#include "simulator/people/simulationcore.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/markerhooks.h"
#include "simulator/world/players.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/registryselection.h"
#include "simulator/people/personkin.h"
#include "interactors/directcontroltool.h"

namespace {

constexpr u32 kFieldAutonomyLevel = 36;        // person data: 0 never chooses
constexpr s32 kGlobalFreeWill = SimulationCore::kGlobalFreeWill;   // the effective free-will switch
constexpr s32 kGlobalFreeWillOverride = 39;    // the lot's override: 0 nobody chooses, -1 the player's option
constexpr s16 kFollowsPlayerOption = -1;
constexpr u32 kIdFlagConsidered = 8;           // the module's per-object flag of the objects autonomy visits
constexpr s32 kObjectFieldInUse = 25;          // above 0: the object is in use
constexpr s32 kWordGroupIndex = 8;             // of a multi-tile group, only parts whose word is negative count
constexpr u8  kRoomClosedToOthers = 0x40;      // room flag: only a player's own character goes in by itself

s16 Global(s32 n) { return gWorldGlobals ? gWorldGlobals->GetGlobal(n) : 0; }

// Whether the players, the lot and the free-will settings let the person choose on its own.
bool FreeWillAllows(Person& person)
{
    if (Global(kGlobalFreeWill) == 0 && person.IsControllable(kAnyPlayer))
        return false;
    const WorldObjectImpl* self = &person;
    for (s32 player = 0; player < kPlayers; ++player) {
        if (RegistrySelection::GetPlayerSelection(player) != self)
            continue;
        const DirectControlTool* tool = ActiveDirectControlTool(player);
        if (tool && tool->autonomy == 0)
            return false;
    }
    const s16 override = Global(kGlobalFreeWillOverride);
    if (override == 0)
        return false;
    if (override == kFollowsPlayerOption && person.TestSelectionBit()) {
        bool marked = false;
        for (s32 player = 0; player < kPlayers && !marked; ++player) {
            marked = InteractorUtil::GetPlayerMarker(u32(s32(person.GetObjectId())), player) != nullptr;
        }
        return marked && SimulationCore::GetFreeWill() != 0;
    }
    return true;
}

// Whether the scan passes over the object of that id.
bool IsSkipped(Person& person, ObjectModuleImpl& module, WorldObjectImpl* object, s16 id, bool own)
{
    if (!object || module.TestIdFlags(id, kIdFlagConsidered) == 0 || object == static_cast<WorldObjectImpl*>(&person))
        return true;
    if (object->GetObjectData(kObjectFieldInUse) > 0)
        return true;
    if (object->IsMultiTile() && object->GetDefinitionWord(kWordGroupIndex) >= 0)
        return true;
    if (!own && gRoomManager) {
        TileLocation tile;
        object->GetTileLocation(&tile);
        if (!gRoomManager->IsOnBorder(tile) && (gRoomManager->GetTileFlags(tile) & kRoomClosedToOthers) != 0)
            return true;
    }
    return false;
}

} // namespace

s64 Person::ChooseNextAction(StackFrame* frame)
{
    // ---- Admission ----
    if (!IsOnLot())
        return kResultFalse;
    if (const InGameStateLink* game = InGameStateLink::Get(); game && game->GetTransitionStep() != 0)
        return kResultYield;
    if (mPersonData[kFieldAutonomyLevel] == 0 || !FreeWillAllows(*this))
        return kResultFalse;
    ObjectModuleImpl* module = GetOwnerModule();
    if (!module || !mCurveSet)
        return kResultFalse;

    // ---- Set-up ----
    const f32 happiness = mCurveSet->Evaluate();
    const f32 minimum = Autonomy::MinimumScore(mPersonData[kFieldVisitor] != 0);
    ObjectStateGuard guard(this, static_cast<WorldObjectImpl*>(nullptr));
    std::vector<AutonomyCandidate> candidates;
    const s32 count = module->Count();
    const bool own = IsPlayerCharacter(kAnyPlayer);
    // The trees run here may move the stack's frames: the running frame is found again by its index.
    const s16 frameIndex = s16(IndexOf(frame));
    // A tree run directly on the person also leaves its temporaries to the guard.
    auto runTree = [&](TreeSource* source, s16 stackObject, s16 tree, s16* arguments) {
        guard.Save(this, nullptr);
        return RunTreeImmediate(source, stackObject, tree, arguments);
    };

    // ---- The objects, from a random id onwards ----
    const s32 start = count > 0 ? s32(Random::Below(u32(count))) : 0;
    for (s32 k = 0; k < count; ++k) {
        const s16 id = s16((start + k) % count + 1);
        WorldObjectImpl* object = module->GetObjectById(id);
        if (IsSkipped(*this, *module, object, id, own))
            continue;
        ActionList actions;
        ActionTest::CollectAutonomyCandidates(ActionContext{this, object}, actions);
        if (!actions.Head())
            continue;
        InteractionTableView* table = object->GetTypeExtraResource();
        const s16 guardTree = table ? table->GetCommonTestTree() : 0;
        const f32 distance = GetDistanceTo(object);
        const ObjectType* type = object->GetObjectType();
        const u32 typeId = type ? type->GetTypeId() : 0;
        enum { kGuardNotRun, kGuardPassed, kGuardFailed } guardState = kGuardNotRun;

        for (ActionList::Node* node = actions.Head(); node; node = node->next) {
            Action& action = node->action;
            Interaction* entry = action.GetInteraction();
            const bool skipsGuard = entry && entry->GetFlag(Interaction::kFlagPassesCommonTest) != 0;
            if (guardState == kGuardFailed && !skipsGuard)
                continue;
            Interaction* advertiser = entry;
            bool checkPassed = false;
            if (IsDynamicAdvertInteraction(typeId, action.interaction)) {
                if (guardTree != 0 && guardState == kGuardNotRun && !skipsGuard) {
                    const bool passed = runTree(object->GetTypeTreeSource(), object->GetObjectId(), guardTree, nullptr);
                    guardState = passed ? kGuardPassed : kGuardFailed;
                    if (!passed)
                        continue;
                }
                // The check tree writes the advertisements it wants to be scored with into the scratch copy.
                Interaction* scratch = nullptr;
                DynamicAdvertCapture = 1;
                ActionTest::Test(guard, action, 1, 0, 1, &scratch);
                DynamicAdvertCapture = 0;
                checkPassed = (action.flags & Action::kFlagPassed) != 0;
                advertiser = &ScratchInteraction;
            } else {
                ActionTest::Test(guard, action, 1, 0, 0, nullptr);
            }
            if (!(action.flags & Action::kFlagPassed) || !advertiser)
                continue;
            const f32 score = Autonomy::Score(happiness, mCurveSet->EvaluateAdvertised(advertiser), distance, action.value);
            if (score < minimum)
                continue;

            WorldObject* targetObject = action.GetTargetObject();
            WorldObjectImpl* target = targetObject ? targetObject->GetImpl() : nullptr;
            AutonomyCandidate candidate;
            candidate.targetId = target ? target->GetObjectId() : 0;
            candidate.treeSet = target ? target->GetTypeTreeSource() : nullptr;
            candidate.interactionNumber = advertiser->GetInteractionId();
            candidate.checkTree = advertiser->GetTestTree();
            candidate.score = score;
            candidate.forced = action.flags & Action::kFlagOwnProperty;
            candidate.joined = action.kind == Action::kKindJoined ? 1 : 0;
            candidate.checkPassed = checkPassed ? 1 : 0;
            candidate.guardPassed = guardState == kGuardPassed ? 1 : 0;
            if (skipsGuard) {
                candidate.guardTree = 0;
            } else if (candidate.joined) {
                InteractionTableView* targetTable = target ? target->GetTypeExtraResource() : nullptr;
                candidate.guardTree = targetTable ? targetTable->GetCommonTestTree() : 0;
            } else {
                candidate.guardTree = guardTree;
            }
            candidates.push_back(candidate);
        }
    }
    if (candidates.empty())
        return kResultFalse;

    // ---- Sorting, the draw width, the dump and the draw ----
    Autonomy::SortCandidates(candidates);
    const s32 n = Autonomy::UpdateChoiceCount(mMotives.motives);
    if (dump_person_interaction_scores != 0)
        Autonomy::DumpScores(Autonomy::kScoreDumpPath, GetObjectId(), mMotives.motives, happiness, n, candidates,
                             Autonomy::ScoreDumpCount(dump_person_interaction_count));
    Autonomy::SelectionHooks hooks;
    hooks.nextRandom = &Random::Next;
    hooks.runGuard = [&](const AutonomyCandidate& c) -> s32 {
        return runTree(c.treeSet, c.targetId, c.guardTree, nullptr) ? 1 : 0;
    };
    hooks.runCheck = [&](const AutonomyCandidate& c) -> s32 {
        // An interaction without a check tree has nothing to fail, as in its availability test.
        if (c.checkTree == 0)
            return 1;
        s16 arguments[4] = {1, s16(c.joined ? 1 : 0), 0, 0};
        return runTree(c.treeSet, c.targetId, c.checkTree, arguments) ? 1 : 0;
    };
    const s32 chosen =
        Autonomy::SelectCandidate(candidates, n, GetPosture(), AutonomyTuning::Get().minScoreSitting, hooks);
    if (chosen < 0)
        return kResultFalse;

    const AutonomyCandidate& accepted = candidates[size_t(chosen)];
    SetObjectData(ObjectData::kFieldFoundInteraction, s16(accepted.interactionNumber));
    StackFrame* running = frameIndex >= 0 ? GetFrameAt(frameIndex) : frame;
    if (running)
        running->SetStackObject(accepted.targetId);
    return kResultTrue;
}
