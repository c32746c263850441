// The HUD primitives of the generic object: kHUDCreate (opcode 57), kHUDAddItem (58), kHUDManage (59) and
// kHUDData (60) (see worldobjectimpl.h, "HUD"). They let a tree drive the HUD while an activity runs: put it
// in an activity mode for the running person's player, set up and fill its bars, animate its elements.
//
// Each reads two operands: A (scope byte 2, value word 0) and B (scope byte 6, value word 2). Unlike most
// primitives they answer false, not -1, when the HUD does not exist (before anything else, so that nothing
// is written) and when an operand cannot be resolved (its own error is stored and reported all the same).
#include "simulator/objects/worldobjectimpl.h"

#include "simulator/interpreter/treeerrors.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/people/person.h"
#include "simulator/world/players.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/hudlink.h"

namespace {

// Tree error codes of these primitives besides the operands' own.
constexpr s16 kErrorAddItemMode = 20;     // kHUDAddItem: a mode above 7
constexpr s16 kErrorHUDValue = 75;        // kHUDCreate mode 0; kHUDAddItem a bar out of its range

enum AddItemMode : u8 {
    kWriteItem = 0, kNothing = 1, kBarRange = 2, kScoreCurves = 3, kAnimateFirst = 4, kAnimateLast = 7,
};
constexpr u8 kStoreBarValue = 1;          // kHUDData byte 3
constexpr s16 kScoreBar = 5;              // the one bar that takes score curves, and the last bar

// One operand of a HUD node, resolved; its cell is asked for only when the primitive may write it.
struct HUDOperand {
    s32  scope;
    s16  word;
    s16  value = 0;
    s16* cell = nullptr;

    bool Resolve(WorldObjectImpl* me, bool wantCell)
    {
        return me->GetOperand(scope, word, wantCell ? &cell : nullptr, nullptr, &value) == TreeRunner::kResultTrue;
    }
};

HUDOperand OperandA(const s16 operands[4]) { return HUDOperand{High(operands[1]), operands[0]}; }
HUDOperand OperandB(const s16 operands[4]) { return HUDOperand{High(operands[3]), operands[2]}; }

} // namespace

s64 WorldObjectImpl::PrimHUDCreate(StackFrame*, const s16 operands[4])
{
    if (!gHUDLink)
        return kResultFalse;
    const u8 mode = Low(operands[1]);
    if (mode == 0) {
        RaiseError(kErrorHUDValue);
        return kResultError;
    }
    HUDOperand playerOut = OperandA(operands);
    HUDOperand subMode = OperandB(operands);
    if (!subMode.Resolve(this, false) || !playerOut.Resolve(this, true))
        return kResultFalse;
    if (!playerOut.cell) {
        RaiseError(TreeErrors::kErrorNotWritable);
        return kResultError;
    }
    Person* person = IsPerson() ? PersonFacetOf(this) : nullptr;
    if (!person) {
        RaiseError(kErrorNotPerson);
        return kResultError;
    }

    // The HUD serves the player whose own character I am; the second player only in a two-player game.
    s32 player = kFirstPlayer;
    if (!person->IsPlayerCharacter(kFirstPlayer)) {
        if (gGameFlowFlags.twoPlayer == 0 || !person->IsPlayerCharacter(kSecondPlayer))
            return kResultFalse;
        player = kSecondPlayer;
    }
    gHUDLink->SetHUDMode(mode, subMode.value, player);
    return WriteOperand(playerOut.scope, playerOut.word, &playerOut.cell, s16(player));
}

s64 WorldObjectImpl::PrimHUDAddItem(StackFrame* frame, const s16 operands[4])
{
    if (!gHUDLink)
        return kResultFalse;
    HUDOperand unused = OperandA(operands);
    HUDOperand bar = OperandB(operands);   // or the destination of the item number
    if (!unused.Resolve(this, false) || !bar.Resolve(this, true))
        return kResultFalse;
    const u8 item = Low(operands[1]);
    const u8 mode = Low(operands[3]);

    switch (mode) {
    case kWriteItem: {
        if (!bar.cell) {
            RaiseError(TreeErrors::kErrorNotWritable);
            return kResultError;
        }
        u16 written = 0;
        gHUDLink->ReturnItemId(item, 0, &written);
        return WriteOperand(bar.scope, bar.word, &bar.cell, s16(written));
    }
    case kNothing:
        gHUDLink->AcceptItemId(0, item);
        return kResultTrue;
    case kBarRange:
        // Bar 5 passes this test and is refused by the HUD: it takes no range.
        if (u16(bar.value) > kScoreBar) {
            RaiseError(kErrorHUDValue);
            return kResultError;
        }
        return ResultOf(gHUDLink->SetBarRange(bar.value, GetDefaultArgument(0), GetDefaultArgument(1)) != 0);
    case kScoreCurves: {
        if (bar.value != kScoreBar) {
            RaiseError(kErrorHUDValue);
            return kResultError;
        }
        WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
        if (!stackObject) {
            RaiseError(kErrorNoStackObject);
            return kResultError;
        }
        const TreeSource* typeSource = stackObject->GetTypeTreeSource();
        const s32 file = typeSource ? typeSource->GetPrivateFileId() : TreeSource::kNoFile;
        return ResultOf(gHUDLink->LoadJobScoreCurves(u32(file), u16(GetDefaultArgument(0))) != 0);
    }
    default:
        if (mode > kAnimateLast) {
            RaiseError(kErrorAddItemMode);
            return kResultError;
        }
        // Modes 4 to 7 animate HUD element item + 1 with the values 1 to 4.
        gHUDLink->AnimateElement(s32(item) + 1, mode - kAnimateFirst + 1);
        return kResultTrue;
    }
}

s64 WorldObjectImpl::PrimHUDManage(StackFrame*, const s16 operands[4])
{
    if (!gHUDLink)
        return kResultFalse;
    HUDOperand first = OperandA(operands);
    HUDOperand second = OperandB(operands);
    if (!first.Resolve(this, false) || !second.Resolve(this, false))
        return kResultFalse;
    gHUDLink->RunHUDCommand(first.value, Low(operands[1]), second.value);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimHUDData(StackFrame*, const s16 operands[4])
{
    if (!gHUDLink)
        return kResultFalse;
    HUDOperand bar = OperandA(operands);
    HUDOperand data = OperandB(operands);   // the value to store, or the destination of the percentage
    if (!bar.Resolve(this, false) || !data.Resolve(this, true))
        return kResultFalse;
    if (Low(operands[1]) == kStoreBarValue)
        return ResultOf(gHUDLink->SetBarValue(bar.value, data.value) != 0);
    if (!data.cell) {
        RaiseError(TreeErrors::kErrorNotWritable);
        return kResultError;
    }
    u16 percent = 0;
    if (!gHUDLink->GetBarPercent(bar.value, &percent))
        return kResultFalse;
    return WriteOperand(data.scope, data.word, &data.cell, s16(percent));
}
