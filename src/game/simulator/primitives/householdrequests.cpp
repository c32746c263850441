// Dialog, debug text, inventory, goal and wake-up primitives: kShowString (opcode 21), kDialog (36),
// kInventoryCommand (39), kNotifyStackObject (49) and kCompleteGoal (56) of the generic object (see
// worldobjectimpl.h). They talk to the player (a dialog, a goal notice), to the household (its inventory and
// goal lists) or to another object (waking it from its wait).
//
// The modal-screen result word (dialog.h) is idle at 4; a closed dialog leaves another value there, which
// the dialog node reads on its next run together with the dialog's answer.
#include "simulator/primitives/householdrequests.h"

#include <cstdio>
#include <cstring>

#include "household/inventory.h"
#include "simulator/core/messagelistener.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/primitives/dialog.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/hudlink.h"

namespace {

// Tree error codes of these primitives.
constexpr s16 kErrorGoalIndex = 73;
constexpr s16 kErrorNoPerson = 77;
constexpr s16 kErrorItemCount = 78;
constexpr s16 kErrorNoItem = 79;

constexpr u32 kShowStringMessage = 231;
constexpr u32 kLineCapacity = 512;

// kDialog.
constexpr u8 kDefaultByte = 255;
enum DialogClass : u8 { kClassModal = 0, kClassMessage = 1, kClassTimed = 2, kClassOne = 3, kClassTwo = 4, kClassBubble = 5 };
constexpr u8 kLastShownClass = 5;
// Operand byte n takes temp t + 1 when it is 255.
struct DefaultByte {
    // Byte position in the node's eight operand bytes, counted as SetByte counts them: even is the
    // high half of a word, odd the low half.
    u32 byte;
    s32 temp;
};
// Temp 0 holding 6 turns a byte 2 of 255 into 7. The sum is cut to eight bits, so a temp of 255
// gives 0.
constexpr DefaultByte kDefaults[] = {{2, 0}, {3, 2}, {4, 3}, {6, 1}, {0, 4}};

// kInventoryCommand.
constexpr u8 kCommandMask = 0x3F;
// Flag beside the command bits: the object operand is not resolved and the id counts as 0.
constexpr u8 kNoObjectId = 0x80;
enum InventoryCommand : u8 {
    kInventoryTest = 0, kInventoryCount = 1, kInventoryUnused = 2, kInventoryAdd = 3, kInventoryRemove = 4,
    kInventoryClear = 5
};

// kCompleteGoal.
constexpr u8 kGoalTestOnly = 0x01;
constexpr u8 kGoalAnnounce = 0x02;
constexpr s32 kUnlockingGoalSet = 1;

// kNotifyStackObject: the waiting primitives it ends.
constexpr s32 kOpcodeIdle = 0;
constexpr s32 kOpcodeIdleForInput = 17;
constexpr s32 kOpcodeIdleAnimate = 64;

HouseholdRequestHooks gHouseholdRequestHooks;
char gShownLine[kLineCapacity] = "";

// Replaces one byte and leaves its neighbour in the word alone. With n = 3 and value 7, word 1
// goes from 0x12FF to 0x1207; with n = 2 it would become 0x07FF.
void SetByte(s16 operands[4], u32 n, u8 value)
{
    const u16 word = u16(operands[n / 2]);
    operands[n / 2] = s16(n & 1 ? (word & 0xFF00) | value : (word & 0x00FF) | u16(value << 8));
}

bool ControlBusy(s32 player)
{
    return gHouseholdRequestHooks.playerControlBusy && gHouseholdRequestHooks.playerControlBusy(player);
}
bool Option(u32 (*hook)()) { return hook && hook() != 0; }

// The resource file that holds the frame's running tree, or -1.
s32 RunningTreeFile(const StackFrame* frame)
{
    TreeSource* source = frame->GetTreeSource();
    if (!source)
        return TreeSource::kNoFile;
    // The tree id's scope tells which of three files its strings are looked up in, so one table id
    // can name different tables for a global, a private and a semi-global tree.
    switch (TreeSource::ScopeOfId(frame->GetTreeId())) {
    case TreeSource::kScopeGlobal:     return TreeSource::GetGlobalFileId();
    case TreeSource::kScopePrivate:    return source->GetPrivateFileId();
    case TreeSource::kScopeSemiGlobal: return source->GetSemiGlobalFileId();
    default:                           return TreeSource::kNoFile;
    }
}

} // namespace

void HouseholdRequests::SetHooks(const HouseholdRequestHooks& hooks) { gHouseholdRequestHooks = hooks; }

const char* HouseholdRequests::GetShownLine() { return gShownLine; }

// A missing cache, table or string and an empty string all come back as null, so callers test one
// thing; tableFound tells a missing table from a missing text. A negative fileId, such as that of
// a frame without a tree source, never reaches the database.
const char* WorldObjectImpl::FindFileString(s32 fileId, u16 tableId, u32 index, bool* tableFound)
{
    TypeMapSet* cache = gObjectDatabase && fileId >= 0 ? gObjectDatabase->GetResFileCache(fileId) : nullptr;
    const StringTable* table = cache ? cache->GetStrings(tableId) : nullptr;
    *tableFound = table != nullptr;
    const char* text = table ? table->GetString(index) : nullptr;
    return text && text[0] != '\0' ? text : nullptr;
}

s64 WorldObjectImpl::PrimShowString(StackFrame* frame, const s16 operands[4])
{
    bool tableFound = false;
    // Word 0 is the table id and word 1 the string index. Both are taken as unsigned, so -1 asks
    // for index 65535.
    const char* text = FindFileString(RunningTreeFile(frame), u16(operands[0]), u16(operands[1]), &tableFound);
    if (text) {
        const char* typeName = GetTypeWord5();
        // A line longer than the buffer is cut; the message carries the length of what was kept.
        std::snprintf(gShownLine, sizeof(gShownLine), "%s : %s", typeName ? typeName : "", text);
        // Sent after the buffer is filled, so that a listener calling GetShownLine finds the new
        // line. The length is measured in the buffer because snprintf returns that of the uncut
        // line.
        MessageListener::Broadcast(kShowStringMessage, u32(std::strlen(gShownLine)));
    }
    return kResultTrue;
}

// Works over two runs for the classes that hold the tree: the first opens the dialog and halts, a
// later one finds the result word off idle, stores the answer and returns that word as the node's
// result. The other classes finish in the run that shows them.
s64 WorldObjectImpl::PrimDialog(StackFrame* frame, const s16 operands[4], bool preview)
{
    // The defaults go into a copy, so the node keeps its 255s and takes the temps afresh on each
    // run.
    s16 copy[4] = {operands[0], operands[1], operands[2], operands[3]};
    for (const DefaultByte& d : kDefaults)
        if (OperandByte(copy, d.byte) == kDefaultByte)
            SetByte(copy, d.byte, u8(GetDefaultArgument(d.temp) + 1));
    QuillDialogPrimitive* dialog = QuillDialogPrimitive::Instance();

    // Tested before the busy and person checks, so a dialog that has closed is answered even if
    // those would now refuse to open one.
    if (gModalScreenResult != kModalScreenIdle) {
        const s64 closed = gModalScreenResult;
        // Bits 4 to 6 of byte 7 pick the temp for the answer: 0x30 names temp 3.
        SetDefaultArgument((OperandByte(copy, 7) >> 4) & 7, s16(dialog ? dialog->GetAnswer() : 0));
        // Back to idle once read; otherwise the next dialog node would take this result for its
        // own and open nothing.
        gModalScreenResult = kModalScreenIdle;
        return closed;
    }

    const u8 dialogClass = OperandByte(copy, 5) >> 4;
    const bool busy = ControlBusy(0) || (gGameFlowFlags.twoPlayer != 0 && ControlBusy(1));
    ObjectModuleImpl* module = GetOwnerModule();
    const bool personReady = module && module->AnyPersonAvailable();
    // Class two, and a modal dialog with a selection in byte 0 or byte 3, report a refusal by
    // writing 0 to temp 0. The remaining classes are skipped with the temps untouched.
    const bool forced = dialogClass == kClassTwo ||
                        (dialogClass == kClassModal &&
                         !(OperandByte(copy, 0) == QuillDialogPrimitive::kNoSelection &&
                           OperandByte(copy, 3) == QuillDialogPrimitive::kNoSelection));
    if (forced) {
        if (busy || !personReady) {
            SetDefaultArgument(0, 0);
            return kResultTrue;
        }
    } else {
        // These three may appear while a player's control is busy; the other unforced classes need
        // it free. Both kinds need an available person.
        const bool message = dialogClass == kClassMessage || dialogClass == kClassTimed || dialogClass == kClassBubble;
        if (!personReady || !(message || !busy))
            return kResultTrue;
    }

    if (dialogClass > kLastShownClass) {
        // Retired classes: the dialog shows its deprecation message from the node's own bytes.
        if (dialog)
            dialog->Run(operands, frame, this, false);
        return kResultTrue;
    }
    if (Option(gHouseholdRequestHooks.quillDialogsDisabled) || !dialog || dialog->Run(copy, frame, this, preview) == 0)
        return kResultTrue;
    // Reached when Run returned nonzero. Halting keeps the tree on this node, so that its next run
    // can collect the result.
    const bool holds = dialogClass == kClassModal || dialogClass == kClassOne || dialogClass == kClassTwo;
    return holds ? kResultHalt : kResultTrue;
}

s64 WorldObjectImpl::PrimInventoryCommand(StackFrame*, const s16 operands[4])
{
    if (!GetLinkRecord()) {
        RaiseError(kErrorNoPerson);
        return kResultError;
    }
    // The household's inventory is kept by its progress family.
    Family* household = gNeighborhood ? gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    Inventory* inventory = household ? household->GetInventory() : nullptr;
    if (!inventory)
        return kResultFalse;

    // The low six bits are the command and 0x80 is the flag: 0x83 adds with object id 0.
    const u8 command = OperandByte(operands, 4);
    // An operand that cannot be resolved (its own error already reported) counts as 0.
    s16 objectId = 0;
    // The flag is tested first, so a node that sets it gets no error from an object operand it
    // does not use.
    if ((command & kNoObjectId) ||
        GetOperand(OperandByte(operands, 1), operands[1], nullptr, nullptr, &objectId) != kResultTrue)
        objectId = 0;
    s16 count = 0;
    if (GetOperand(OperandByte(operands, 5), operands[3], nullptr, nullptr, &count) != kResultTrue)
        count = 0;

    switch (command & kCommandMask) {
    case kInventoryTest:
    case kInventoryCount:
        if (objectId == 0) {
            RaiseError(kErrorNoItem);
            return kResultError;
        }
        if ((command & kCommandMask) == kInventoryCount) {
            SetDefaultArgument(0, s16(inventory->CountById(u32(objectId))));
            return kResultTrue;
        }
        // The option makes the test pass whatever the household owns, but an id of 0 has already
        // been refused, and counting ignores the option.
        if (Option(gHouseholdRequestHooks.inventoryRequirementsDisabled))
            return kResultTrue;
        return inventory->FindById(u32(objectId)) ? kResultTrue : kResultFalse;
    case kInventoryAdd:
    case kInventoryRemove:
        // A count that could not be resolved is 0 by now and ends here too.
        if (count < 1) {
            RaiseError(kErrorItemCount);
            return kResultError;
        }
        // Temp 0 receives what the inventory call returns, cut to 16 bits.
        SetDefaultArgument(0, s16((command & kCommandMask) == kInventoryAdd
                                      ? inventory->AddById(u32(objectId), count)
                                      : inventory->RemoveById(u32(objectId), count)));
        return kResultTrue;
    case kInventoryClear:
        inventory->Clear();
        return kResultTrue;
    default:
        return kResultFalse;
    }
}

s64 WorldObjectImpl::PrimCompleteGoal(StackFrame*, const s16 operands[4])
{
    // A node with a nonzero word 0 or byte 4 answers true and touches no goal.
    if (operands[0] != 0 || OperandByte(operands, 4) != 0)
        return kResultTrue;
    Family* household = gNeighborhood ? gNeighborhood->GetFamilyByNumber(Neighborhood::kHouseholdFamily) : nullptr;
    GoalList* goals = household ? household->GetGoalList() : nullptr;
    if (!goals)
        return kResultFalse;
    s16 goal = 0;
    if (GetOperand(OperandByte(operands, 5), operands[1], nullptr, nullptr, &goal) != kResultTrue)
        return kResultError;
    const u8 set = OperandByte(operands, 7);
    // Valid indexes depend on the set in byte 7: a set of 10 goals takes 0 to 9.
    if (goal < 0 || goal >= goals->GetCount(set)) {
        RaiseError(kErrorGoalIndex);
        return kResultError;
    }
    const u8 flags = OperandByte(operands, 6);
    // A test ends here, before anything is announced or marked.
    if (flags & kGoalTestOnly)
        return goals->IsComplete(set, goal) ? kResultTrue : kResultFalse;
    if (goals->IsComplete(set, goal))
        return kResultFalse;
    // A notice still pending holds the node until the HUD takes this one.
    if ((flags & kGoalAnnounce) && gHUDLink && !gHUDLink->RequestNotice(set, goal))
        return kResultHalt;
    // Marked after the notice is accepted. If it were marked earlier, the run after a halt would
    // find the goal complete and answer false without announcing it.
    goals->MarkComplete(set, goal);
    // In this set the goal index doubles as the item number: goal 3 unlocks item 3.
    if (set == kUnlockingGoalSet)
        if (CakUnlockFlags* unlocks = household->GetUnlockFlags())
            unlocks->UnlockItem(u32(goal), true);
    return kResultTrue;
}

// Ends another object's wait by changing what its current node waits on; the sleeper's own next
// run of that node then finishes it. Errors are raised on the caller, not on the sleeper.
s64 WorldObjectImpl::PrimNotifyStackObject(StackFrame* frame, const s16*)
{
    WorldObjectImpl* sleeper = FindObjectById(frame->GetStackObject());
    if (!sleeper) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    StackFrame* base = sleeper->GetImmediateBaseFrame();
    TreeNode node;
    // An object with no node to read is not waiting, which counts as success.
    if (!base || !base->GetTreeSource() ||
        !TreeLookup::CopyNode(base->GetTreeSource(), base->GetTreeId(), base->GetNode(), &node))
        return kResultTrue;

    // The top bit is masked off before comparing, so 0x8011 is still opcode 17.
    switch (node.opcode & 0x7FFF) {
    case kOpcodeIdle:
    case kOpcodeIdleForInput: {
        // Operand 0 of the sleeper's node is the index of its countdown argument, the same one
        // PrimIdle reads, and gets the same range check.
        const s16 argument = node.operands[0];
        if (argument < 0 || argument >= base->GetArgumentCount()) {
            RaiseError(kErrorIndex);
            return kResultError;
        }
        base->GetArguments()[argument] = 0;
        // Clearing the argument is not enough for kIdle: the scheduler skips an object while its
        // sleep counter is positive. At 0 it runs again, and PrimIdle takes that as a sleep that
        // has ended.
        if ((node.opcode & 0x7FFF) == kOpcodeIdle)
            sleeper->SetSleepTicks(0);
        break;
    }
    case kOpcodeIdleAnimate: {
        // The animation wait is kept on the person, so a sleeper without that facet is an error.
        Person* person = PersonFacetOf(sleeper);
        if (!person) {
            RaiseError(kErrorNotPerson);
            return kResultError;
        }
        person->SetAnimationWait(0);
        break;
    }
    default:
        break;
    }
    return kResultTrue;
}
