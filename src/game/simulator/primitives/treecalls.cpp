// Tree calls of the generic object (see worldobjectimpl.h, "Tree calls"): kCallNamedTree (opcode 28),
// kCallFunctionalTree (20) and kPushAction (13). The first two start another tree on the stack object's behalf,
// the third hands an interaction to a person's action queue, whose own trees run it later. Beside them the
// target's acceptance of an action a player chose (`SubmitAction`), which hands it to the same queue.
//
// A called tree starts with no arguments: its four arguments are 0, whatever the caller's temps hold. A tree
// pushed here runs from the next step; the calling frame is refetched by its index after a push, since the
// frame arena may move under it.
#include "simulator/objects/worldobjectimpl.h"

#include "simulator/action.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/people/person.h"

namespace {

// Read from operand word 1 of kCallNamedTree. Any other value, 0 included, leaves the file to the
// scope of the running tree.
enum FileChoice : s16 { kGlobalFile = 1, kSemiGlobalFile = 2, kPrivateFile = 3 };
// Read from the low byte of operand word 2. The two run modes give their result in the same step;
// the push mode needs a second entry of the primitive to collect it.
enum CallMode : u8 { kRunHere = 0, kRunOnStackObject = 1, kPushHere = 2 };

// Entries of a definition's tree table by function number.
constexpr s16 kFunctionEntries[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 14, 28, 16, 17, 29};
constexpr s32 kFunctionCount = s32(sizeof(kFunctionEntries) / sizeof(kFunctionEntries[0]));

// kPushAction operand flags (low byte of word 1).
constexpr u8 kIconFromLocal = 0x01;
constexpr u8 kOfferingFromLocal = 0x02;
constexpr u8 kInteractionFromTemp = 0x40;
// Pairs a bit of the operand byte with the action flag it controls. The two sets of bits are
// numbered independently, so the operand byte cannot be copied into the action's flags.
struct FlagMapping {
    u8  operandFlag;
    u32 actionFlag;
};
constexpr FlagMapping kActionFlags[] = {
    {0x04, Action::kFlagFront},
    {0x08, Action::kFlagTakesRunningName},
    {0x10, Action::kFlagQueuedAsFront},
    {0x20, Action::kFlagAtHead},
};
// Used in mode 0 when the pushing object is no person and so has no running priority to pass on.
constexpr s32 kInheritedPriority = 1;
constexpr s32 kPriorities[] = {0, 100, 2, 50};   // by mode; mode 0 is inherited

const s16 kNoArguments[TreeRunner::kDefaultArgumentCount] = {0, 0, 0, 0};

// Folds "no object" and "not a person" into one null, so callers need a single test.
Person* ReceivingPerson(WorldObjectImpl* object)
{
    return object && object->IsPerson() ? PersonFacetOf(object) : nullptr;
}

} // namespace

// Turns a function number into an index of the type's attributes: 0 gives 18, 10 gives 14, and 15
// or a negative number gives -1.
s32 WorldObjectImpl::FunctionTreeEntry(s32 function)
{
    return function >= 0 && function < kFunctionCount ? kFunctionEntries[function] : -1;
}

// Finds a tree name in the string tables of the caller's files, then looks that name up among the
// trees of the stack object's type. Types can therefore answer the same name with different trees.
// In push mode it is entered twice, and the frame's primitive state tells the entries apart.
s64 WorldObjectImpl::PrimCallNamedTree(StackFrame* frame, const s16 operands[4])
{
    // State 1 is set only after a successful push below, so here the pushed tree's result is
    // waiting. Testing it first keeps the tree from being pushed again.
    if (frame->GetPrimitiveState() == 1)
        return GetLastResult() == 1 ? kResultTrue : kResultFalse;

    TreeSource* running = frame->GetTreeSource();
    const s32 privateFile = running ? running->GetPrivateFileId() : TreeSource::kNoFile;
    const s32 semiGlobalFile = running ? running->GetSemiGlobalFileId() : TreeSource::kNoFile;
    s32 first = TreeSource::kNoFile;
    s32 second = TreeSource::kNoFile;
    switch (operands[1]) {
    case kGlobalFile:
        first = TreeSource::GetGlobalFileId();
        break;
    case kSemiGlobalFile:
        first = semiGlobalFile;
        break;
    case kPrivateFile:
        first = privateFile;
        break;
    default:
        // A private tree searches its private file, then the semi-global one; a semi-global tree
        // does the reverse. Any other scope leaves `first` unset, which ends in the tree-call
        // error below.
        switch (TreeSource::ScopeOfId(frame->GetTreeId())) {
        case TreeSource::kScopePrivate:
            first = privateFile;
            second = semiGlobalFile;
            break;
        case TreeSource::kScopeSemiGlobal:
            first = semiGlobalFile;
            second = privateFile;
            break;
        default:
            break;
        }
        break;
    }
    if (first == TreeSource::kNoFile) {
        RaiseError(kErrorTreeCall);
        return kResultError;
    }

    const u16 tableId = u16(operands[0]);
    const u8 entry = High(operands[2]);
    bool tableFound = false;
    const char* name = FindFileString(first, tableId, entry, &tableFound);
    if (!name && second != TreeSource::kNoFile)
        name = FindFileString(second, tableId, entry, &tableFound);
    // A table that lacks the entry is an ordinary false; finding no table at all is a tree error.
    if (!name) {
        if (tableFound)
            return kResultFalse;
        RaiseError(kErrorNoTreeNames);
        return kResultError;
    }

    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    // The name came from the caller's files, but the id belongs to the stack object's own source,
    // so both must go together into the run. Id 0 means that no tree has the name.
    TreeSource* source = stackObject->GetTypeTreeSource();
    const s32 treeId = source ? source->FindTreeIdByName(name) : 0;
    if (treeId == 0)
        return kResultFalse;

    s16 arguments[TreeRunner::kDefaultArgumentCount] = {0, 0, 0, 0};
    const s16 stackId = stackObject->GetObjectId();
    switch (Low(operands[2])) {
    case kRunHere:
        // Both immediate modes pass the same source and stack object; they differ only in whose
        // trees run it, this object's or the stack object's.
        return RunTreeImmediate(source, stackId, s16(treeId), arguments) ? kResultTrue : kResultFalse;
    case kRunOnStackObject:
        return stackObject->RunTreeImmediate(source, stackId, s16(treeId), arguments) ? kResultTrue : kResultFalse;
    case kPushHere: {
        const s16 callerIndex = s16(IndexOf(frame));   // the push may move the frame arena
        if (!PushTreeOn(stackObject, kNoArguments, s16(treeId)))
            return kResultFalse;
        if (StackFrame* caller = GetFrameAt(callerIndex))
            caller->SetPrimitiveState(1);
        return kResultContinue;
    }
    default:
        RaiseError(kErrorTreeCall);
        return kResultError;
    }
}

s64 WorldObjectImpl::PrimCallFunctionalTree(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    const s32 entry = FunctionTreeEntry(operands[0]);
    if (entry < 0)
        return kResultFalse;
    // The attribute holds the tree id itself. 0 means that the type has no tree for this function,
    // which gives false and no error.
    const s16 treeId = stackObject->GetTypeAttribute(entry);
    if (treeId == 0 || !PushTreeOn(stackObject, kNoArguments, treeId))
        return kResultFalse;
    return kResultContinue;
}

// Word 0 holds the offering's index (low) and the interaction (high), word 1 the flags (low) and
// the priority mode (high), word 2 the icon's local (high). Every check comes before
// `QueueAction`, so a tree error leaves the person's queue as it was.
s64 WorldObjectImpl::PrimPushAction(StackFrame* frame, const s16 operands[4])
{
    const u8 flags = Low(operands[1]);
    const u8 offeringIndex = Low(operands[0]);
    s16 offeringId = 0;
    if (flags & kOfferingFromLocal) {
        // The index is an unsigned byte, so only the upper bound needs a test.
        if (offeringIndex >= frame->GetLocalCount()) {
            RaiseError(kErrorLocalIndex);
            return kResultError;
        }
        offeringId = frame->GetLocals()[offeringIndex];
    } else {
        if (offeringIndex >= frame->GetArgumentCount()) {
            RaiseError(kErrorIndex);
            return kResultError;
        }
        offeringId = frame->GetArguments()[offeringIndex];
    }
    WorldObjectImpl* offering = FindObjectById(offeringId);
    if (!offering) {
        RaiseError(kErrorNoOfferingObject);
        return kResultError;
    }

    // With the temp flag this byte is the number of a temp, not an interaction: 3 then means "the
    // interaction held in temp 3".
    s32 interaction = High(operands[0]);
    if (flags & kInteractionFromTemp) {
        if (u32(interaction) >= kTempCount) {
            RaiseError(kErrorTemp);
            return kResultError;
        }
        interaction = GetDefaultArgument(interaction);
    }
    InteractionTableView* table = offering->GetTypeExtraResource();
    if (!table) {
        RaiseError(kErrorNoInteractionTable);
        return kResultError;
    }
    // A temp can hold any number, so the interaction is looked up before an action is made from
    // it.
    if (!table->FindInteraction(interaction)) {
        RaiseError(kErrorNoInteraction);
        return kResultError;
    }

    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    Person* person = ReceivingPerson(stackObject);
    if (!person) {
        RaiseError(kErrorNotPerson);
        return kResultError;
    }

    const u8 priorityMode = High(operands[1]);
    if (priorityMode >= sizeof(kPriorities) / sizeof(kPriorities[0])) {
        RaiseError(kErrorPriorityMode);
        return kResultError;
    }
    s32 priority = kPriorities[priorityMode];
    if (priorityMode == 0) {
        // The inherited priority is that of the object running this tree, not of the person who
        // receives the action.
        Person* self = ReceivingPerson(this);
        priority = self ? self->GetPersonData(Person::kFieldRunningPriority) : kInheritedPriority;
    }

    Action action(stackObject, offering, interaction, priority);
    for (const FlagMapping& mapping : kActionFlags) {
        // Clearing first makes the operand decide all four flags, whatever the constructor set.
        // Operand flags 0x24 leave kFlagFront and kFlagAtHead set and the other two clear.
        action.flags &= ~mapping.actionFlag;
        if (flags & mapping.operandFlag)
            action.flags |= mapping.actionFlag;
    }
    if (flags & kIconFromLocal) {
        const u8 iconIndex = High(operands[2]);
        if (iconIndex >= frame->GetLocalCount()) {
            RaiseError(kErrorLocalIndex);
            return kResultError;
        }
        action.SetIconObject(FindObjectById(frame->GetLocals()[iconIndex]));
    }
    // Tested after the mapping, since it reads the action's own flag.
    if ((action.flags & Action::kFlagFront) && person->HasNoRunningAction()) {
        RaiseError(kErrorFrontWhileIdle);
        return kResultError;
    }
    return person->QueueAction(&action) ? kResultTrue : kResultFalse;
}

// Called on the action's target; the queue that receives it belongs to the action's stack object.
// Returns false, with no tree error, when the target is another object or the actor is missing or
// no person.
bool WorldObjectImpl::SubmitAction(const Action& action)
{
    if (action.GetTargetObject() != static_cast<WorldObject*>(this))
        return false;
    WorldObject* actor = action.GetStackObject();
    Person* person = actor ? ReceivingPerson(actor->GetImpl()) : nullptr;
    if (!person)
        return false;
    // The queue numbers and may rename what it stores: it works on a copy of the menu's action.
    Action queued(action);
    return person->QueueAction(&queued);
}
