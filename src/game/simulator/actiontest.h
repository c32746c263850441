// Interaction availability: which interactions of an object a person may use, collected as actions for the
// interaction menu a player opens on the object and for the candidates of autonomous choice.
//
// Each interaction of the target's table becomes an `Action` tested by running the table's test trees through
// the person's tree context: the table's common test tree (when asked) and the interaction's own test tree,
// with four parameters {flag A, the action is player-directed (kind 1), 0, 0}. A test tree may itself add
// named entries to the menu being built (`AddSubAction`), in place of the tested action. The test marks the
// action's flags (see simulator/action.h): tested, passed, result 1 or 2, and a debug entry always passes.
//
// Tables are visited through `GetLinkedInteraction` (i), so position i offers the entry named by entry i's
// linked index; a position whose link leads nowhere is skipped. Hidden interactions (bit 7, or a name that
// begins with '!') are debug entries: the menu offers them only while the option
// enable_quill_debug_interactions is on, whose word the game registry hands over at start-up
// (`SetDebugInteractionsOption`; none: off), and autonomy never offers them.
//
// The collector state (the menu's context and list, and the action under test) is process-wide: one menu is
// built at a time, on the Application thread. The last tested entry is copied into autonomy's scratch
// interaction (`ScratchInteraction`) when a caller asks for it (`Test` with an out entry).
#pragma once

#include "base/e_types.h"

class Action;
class ActionList;
class Interaction;
class InteractionRecord;
class ObjectStateGuard;
class StackFrame;
class WorldObjectImpl;

// Whose menu or candidates: the person and the object offering its interactions.
struct ActionContext {
    WorldObjectImpl* person = nullptr;
    WorldObjectImpl* target = nullptr;
};

class ActionTest {
public:
    static constexpr s32 kMenuPriority = 50;
    static constexpr s32 kCandidatePriority = 0;
    static constexpr s32 kPersonValueAutonomy = 36;   // the person's value an interaction's autonomy must not exceed
    static constexpr s32 kKindJoinable = 2;           // a target kind whose person's current interaction may be joined
    static constexpr u32 kRoomMotive = 13;

    // Runs the availability test of one action and sets its flags. flagA: the first tree parameter, and an
    // object in use (data field 25 above 0) is unavailable; checkCommon: run the table's common test first;
    // runTest: run the entry's test tree. outEntry, when given, receives the static record copied from the
    // entry.
    static void Test(ObjectStateGuard& guard, Action& action, u32 flagA, u32 checkCommon, u32 runTest,
                     Interaction** outEntry);
    static void SetResult(Action& action, s32 result);      // 1: flag 16; 2: flag 0x800; else neither
    // Tests an action for the menu being built and adds it unless its test added entries of its own or
    // reported result 1; answers the number of entries added.
    static s32  TestAndAdd(ObjectStateGuard& guard, ActionList& list, Action& action);
    static u32  IsCollecting();                              // a menu is being built and an action is tested
    // From a running test tree: adds a named copy of the action under test to the menu being built.
    static void AddSubAction(const char16_t* name, const s16 parameters[4], StackFrame* frame, s32 result);
    // Adds the menu entries of the target for the person, at most `limit` of them.
    static void BuildInteractionMenu(const ActionContext& context, ActionList& list, s32 limit);
    static void CollectAutonomyCandidates(const ActionContext& context, ActionList& list);

    static void SetDebugInteractionsOption(const u32* option);   // the option's word; null: off
    static const u32* GetDebugInteractionsOption();
    static InteractionRecord& GetLastTestedRecord();
};
