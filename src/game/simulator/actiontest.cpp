#include "simulator/actiontest.h"

#include "interactors/interactormanager.h"
#include "simulator/action.h"
#include "simulator/actionlist.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectstateguard.h"
#include "simulator/people/scratchinteraction.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/registryselection.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"

namespace {

constexpr s32 kResultField = 50;      // the context object's field that receives a test tree's result
constexpr s32 kInUseField = 25;       // above 0: the target is in use
constexpr u32 kAutonomyOff = 1u << Interaction::kFlagAutonomous;   // set: never an autonomy candidate
constexpr u32 kAdmitsVisitors = 1u << Interaction::kFlagAdmitsVisitors;

// The collector state: one menu at a time.
const ActionContext* sContext = nullptr;
ActionList*          sList = nullptr;
Action*              sAction = nullptr;
const u32*           sDebugInteractions = nullptr;

// The copy of the entry last tested for a caller that asked for it is autonomy's scratch interaction, the
// record the advertisement operands address while a dynamic advertisement is captured: a check tree that
// writes its advertisements then edits the very copy it is scored from.
InteractionRecord& sLastTested = ScratchInteraction;

bool DebugInteractionsOn() { return sDebugInteractions && *sDebugInteractions != 0; }

// The object behind a component of the person facet, or null.
WorldObjectImpl* SecondComponent(const WorldObjectImpl* object)
{
    const ObjectFacet* facet = ObjectComponents::GetEntry(*object, ObjectComponents::kPersonWord);
    return facet ? facet->owner : nullptr;
}

// Whether the target's tile role keeps its interactions away: a part of a group that stands for another tile.
bool StandsForAnotherTile(const WorldObjectImpl* target)
{
    return target->IsMultiTile() && target->GetDefinitionWord(Objd::kTileRole / 2) > 0;
}

// A directed person may use an interaction only from inside its footprint rectangle {x end, y end, x start,
// y start}: start at most the coordinate, the coordinate below the end, on both axes.
bool InsideInteractionRect(WorldObjectImpl* person, WorldObjectImpl* target, Interaction* interaction)
{
    s32 rect[4] = {0, 0, 0, 0};   // without the footprint lists nothing is inside
    if (FootprintGrid* footprints = gRoomManager ? gRoomManager->GetFootprintGeometry() : nullptr)
        footprints->GetInteractionRect(target, interaction, rect);
    const FinePoint* fine = person->GetPosition();
    const s32 y = fine->first;
    const s32 x = fine->second;
    return rect[2] <= x && x < rect[0] && rect[3] <= y && y < rect[1];
}

// The flag of the definition of the group lead of the object's type (0 without a type).
s16 LeadParameterFlag(const WorldObjectImpl* object)
{
    ObjectType* type = object->GetObjectType();
    ObjectType* lead = type ? type->GetGroupLead() : nullptr;
    return lead ? lead->GetDefinition().Field16(Objd::kLeadParameterFlag) : 0;
}

bool IsDirected(const WorldObjectImpl* person)
{
    for (s32 player = 0; player < 2; ++player)
        if (RegistrySelection::GetPlayerSelection(player) == person &&
            InteractorManager::Instance()->GetInteractor(player, kInteractorDirect))
            return true;
    return false;
}

} // namespace

void ActionTest::SetDebugInteractionsOption(const u32* option) { sDebugInteractions = option; }
const u32* ActionTest::GetDebugInteractionsOption() { return sDebugInteractions; }

InteractionRecord& ActionTest::GetLastTestedRecord() { return sLastTested; }

void ActionTest::SetResult(Action& action, s32 result)
{
    action.flags &= ~(Action::kFlagResult1 | Action::kFlagResult2);
    if (result == 1)
        action.flags |= Action::kFlagResult1;
    else if (result == 2)
        action.flags |= Action::kFlagResult2;
}

void ActionTest::Test(ObjectStateGuard& guard, Action& action, u32 flagA, u32 checkCommon, u32 runTest,
                      Interaction** outEntry)
{
    action.flags = (action.flags | Action::kFlagTested) & ~Action::kFlagPassed;
    WorldObject* stack = action.GetStackObject();
    TreeContext* context = stack ? stack->GetImpl()->GetTreeContext() : nullptr;
    WorldObject* targetObject = action.GetTargetObject();
    Interaction* entry = action.GetInteraction();
    if (!targetObject || !entry)
        return;
    // Without a tree context nothing could run the trees or take their result (the original went on and
    // used the missing context): such an action stays tested and not passed, like one without a target.
    WorldObjectImpl* contextObject = context ? context->GetContextObject() : nullptr;
    if (!contextObject)
        return;
    WorldObjectImpl* target = targetObject->GetImpl();
    WorldObjectImpl* parameterObject = context->GetParameterObject();

    if (checkCommon && entry->GetFlag(Interaction::kFlagPassesCommonTest))
        checkCommon = 0;
    const s16 parameters[4] = {s16(flagA ? 1 : 0), s16(action.kind == 1 ? 1 : 0), 0, 0};
    contextObject->SetObjectData(kResultField, 0);

    bool available = true;
    if (target->IsDataField8Bit9Set() || (flagA && target->GetObjectData(kInUseField) > 0))
        available = false;
    // With a parameter object whose group lead asks for it, the entry must accept parameter objects;
    // otherwise it must not be kept out of autonomy (bit 6, whose getter answers inverted).
    const bool leadFlag = parameterObject && LeadParameterFlag(parameterObject) != 0;
    if (leadFlag ? !entry->GetFlag(Interaction::kFlagParameterObject) : !entry->GetFlag(Interaction::kFlagAutonomous))
        available = false;

    if (available) {
        if (outEntry) {
            sLastTested.CopyFrom(*entry);
            *outEntry = &sLastTested;
        }
        const s16 testTree = runTest ? entry->GetTestTree() : 0;
        if (testTree == 0)
            runTest = 0;
        if (testTree != 0 || checkCommon) {
            guard.Save(contextObject, parameterObject);
            TreeSource* source = target->GetTypeTreeSource();
            if (checkCommon) {
                InteractionTableView* table = target->GetTypeExtraResource();
                const s16 common = table ? table->GetCommonTestTree() : 0;
                if (common != 0)
                    available = context->RunImmediate(source, target->GetObjectId(), common, parameters) != 0;
            }
            if (available && testTree != 0)
                available = context->RunImmediate(source, target->GetObjectId(), testTree, parameters) != 0;
            if (action.flags & Action::kFlagDebug) {
                available = true;
                contextObject->SetObjectData(kResultField, 0);
            }
        }
        // An interaction in another room advertises nothing high for the room motive.
        if (outEntry && target->GetRoomId() != contextObject->GetRoomId())
            if (MotiveAd* motive = sLastTested.GetEditableMotive(kRoomMotive))
                motive->SetHigh(0);
    }

    if (available)
        action.flags |= Action::kFlagPassed;
    if (runTest)
        SetResult(action, contextObject->GetObjectData(kResultField));
}

s32 ActionTest::TestAndAdd(ObjectStateGuard& guard, ActionList& list, Action& action)
{
    // The action under test is only valid during its test: the caller's previous one comes back after it.
    Action* previous = sAction;
    sAction = &action;
    const s32 before = list.Count();
    Test(guard, action, 0, 0, 1, nullptr);
    if (list.Count() == before && (action.flags & Action::kFlagPassed) && !(action.flags & Action::kFlagResult1))
        list.PushBackCopy(action);
    sAction = previous;
    return list.Count() - before;
}

u32 ActionTest::IsCollecting() { return sContext && sList && sAction ? 1 : 0; }

void ActionTest::AddSubAction(const char16_t* name, const s16 parameters[4], StackFrame* frame, s32 result)
{
    if (!IsCollecting())
        return;
    Action copy(*sAction);
    SetResult(copy, result);
    copy.name = name ? name : u"";
    for (u32 i = 0; i < 4; ++i)
        copy.arguments[i] = parameters ? parameters[i] : 0;
    copy.flags |= Action::kFlagTested;
    if (frame && frame->GetLocalCount() > 0)
        copy.SetArgumentList(frame->GetLocals(), s32(frame->GetLocalCount()));
    sList->PushBackCopy(copy);
}

void ActionTest::BuildInteractionMenu(const ActionContext& context, ActionList& list, s32 limit)
{
    WorldObjectImpl* person = context.person;
    WorldObjectImpl* target = context.target;
    if (!target || StandsForAnotherTile(target))
        return;
    InteractionTableView* table = target->GetTypeExtraResource();
    if (!table)
        return;

    // A failed common test leaves only the interactions that pass without it. A person without a tree
    // context cannot run it (the original used the missing context): the test counts as failed.
    bool commonFailed = false;
    const s16 common = table->GetCommonTestTree();
    if (common != 0 && person) {
        TreeContext* tree = person->GetTreeContext();
        commonFailed = !tree || !tree->RunImmediate(target->GetTypeTreeSource(), target->GetObjectId(), common, nullptr);
    }

    sContext = &context;
    sList = &list;
    ObjectStateGuard guard(person, person);   // gives the tests' temporaries back when the menu is built

    // Joining what the target's person is doing, when the person's own interaction allows it.
    const Action* current = person ? person->GetCurrentAction() : nullptr;
    const Interaction* currentEntry = current ? current->GetInteraction() : nullptr;
    WorldObjectImpl* second = SecondComponent(target);
    if (currentEntry && currentEntry->GetFlag(Interaction::kFlagOnSecondComponent) && second && second != person) {
        Action join(person, second);
        limit -= TestAndAdd(guard, list, join);
    }

    const bool directed = person && IsDirected(person);
    const s32 count = s32(table->CountInteractions());
    for (s32 i = 0; i < count && limit > 0; ++i) {
        Interaction* interaction = table->GetLinkedInteraction(i);
        if (!interaction)
            continue;
        if (commonFailed && !interaction->GetFlag(Interaction::kFlagPassesCommonTest))
            continue;
        const u32 hidden = interaction->IsHidden();
        if (hidden && !DebugInteractionsOn())
            continue;
        if (directed && !InsideInteractionRect(person, target, interaction))
            continue;
        Action action(person, target, interaction->GetInteractionId(), kMenuPriority);
        action.flags = hidden ? (action.flags | Action::kFlagDebug) : (action.flags & ~Action::kFlagDebug);
        limit -= TestAndAdd(guard, list, action);
    }
    sContext = nullptr;
}

void ActionTest::CollectAutonomyCandidates(const ActionContext& context, ActionList& list)
{
    WorldObjectImpl* person = context.person;
    WorldObjectImpl* target = context.target;
    if (!person || !target || StandsForAnotherTile(target))
        return;
    InteractionTableView* table = target->GetTypeExtraResource();
    if (!table)
        return;
    const bool visitor = person->IsVisitor();
    const s32 personValue = person->GetValueByNumber(kPersonValueAutonomy);

    for (s32 i = s32(table->CountInteractions()) - 1; i >= 0; --i) {
        Interaction* interaction = table->GetLinkedInteraction(i);
        if (!interaction)
            continue;
        const u32 flags = interaction->GetFlags();
        if ((visitor && !(flags & kAdmitsVisitors)) || (flags & kAutonomyOff) || interaction->IsHidden() ||
            interaction->GetAutonomy() > personValue)
            continue;
        list.PushBackNew(person, target, interaction->GetInteractionId(), kCandidatePriority);
    }

    // What the target's person is doing may be joined.
    if (target->GetKindValue() != kKindJoinable)
        return;
    WorldObjectImpl* second = SecondComponent(target);
    const Action* current = second ? second->GetCurrentAction() : nullptr;
    const Interaction* entry = current ? current->GetInteraction() : nullptr;
    if (entry && entry->GetFlag(Interaction::kFlagOnSecondComponent) == 1 && entry->IsHidden() == 0 &&
        entry->GetAutonomy() <= personValue)
        list.PushBackCopy(Action(person, second));
}
