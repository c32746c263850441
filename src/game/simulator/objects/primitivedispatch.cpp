// The generic object's primitive dispatcher and its two sound primitives (see worldobjectimpl.h, "Primitive
// dispatch and operand access").
//
// The dispatcher maps each of the 68 primitive opcodes to its handler. The opcodes that belong to persons
// (3, 6, 17, 22, 27, 30, 37, 38, 45, 47, 62, 64) have no generic handler: the person's own dispatcher takes
// them before this one, and on any other object they stop the tree with error 5, as does an opcode outside
// 0 to 67. The handlers of the other primitives join the table as they are built; until then their opcodes
// are refused the same way.
#include "simulator/objects/worldobjectimpl.h"

#include "resource/e_resource.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfiletables.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/world/soundcontroller.h"

namespace {

constexpr s32 kOpcodeCount = 68;
constexpr u8 kNoSoundFlags = 0xFF;
constexpr u8 kSoundOfStackObject = 0x02;

using Handler = s64 (WorldObjectImpl::*)(StackFrame* frame, const s16 operands[4]);

// The handler of every opcode, null where the generic object refuses it.
const Handler kHandlers[kOpcodeCount] = {
    &WorldObjectImpl::PrimIdle,           // 0 kIdle
    &WorldObjectImpl::PrimGenericKinCall, // 1 kGenericKinCall
    &WorldObjectImpl::PrimExpression,     // 2 kExpression
    nullptr,                              // 3 kFindBestAction (person)
    &WorldObjectImpl::PrimGrab,           // 4 kGrab
    &WorldObjectImpl::PrimDrop,           // 5 kDrop
    nullptr,                              // 6 kChangeSuit (person)
    &WorldObjectImpl::PrimUpdate,         // 7 kUpdate
    &WorldObjectImpl::PrimRandom,         // 8 kRandom
    &WorldObjectImpl::PrimBurn,           // 9 kBurn
    &WorldObjectImpl::PrimTutorial,       // 10 kTutorial
    &WorldObjectImpl::PrimDistanceTo,     // 11 kDistanceTo
    &WorldObjectImpl::PrimDirectionTo,    // 12 kDirectionTo
    &WorldObjectImpl::PrimPushAction,     // 13 kPushAction
    &WorldObjectImpl::PrimFindFunctionalObject, // 14 kFindFunctionalObject
    &WorldObjectImpl::PrimTreeBreak,      // 15 kTreeBreak
    &WorldObjectImpl::PrimFindGoodLocation, // 16 kFindGoodLocation
    nullptr,                              // 17 kIdleForInput (person)
    &WorldObjectImpl::PrimKillObject,     // 18 kKillObject
    &WorldObjectImpl::PrimMakeNewCharacter, // 19 kMakeNewCharacter
    &WorldObjectImpl::PrimCallFunctionalTree, // 20 kCallFunctionalTree
    &WorldObjectImpl::PrimShowString,     // 21 kShowString
    nullptr,                              // 22 kLookTowards (person)
    &WorldObjectImpl::PrimPlaySound,      // 23 kPlaySound
    &WorldObjectImpl::PrimRelationship,   // 24 kRelationship
    &WorldObjectImpl::PrimBudget,         // 25 kBudget
    &WorldObjectImpl::PrimRelationship2,  // 26 kRelationship2
    nullptr,                              // 27 kGotoRelative (person)
    &WorldObjectImpl::PrimCallNamedTree,  // 28 kCallNamedTree
    &WorldObjectImpl::PrimSetMotiveDelta, // 29 kSetMotiveDelta
    nullptr,                              // 30 kGosubFoundAction (person)
    &WorldObjectImpl::PrimSetToNext,      // 31 kSetToNext
    &WorldObjectImpl::PrimTestObjectType, // 32 kTestObjectType
    &WorldObjectImpl::PrimFind5WorstMotives, // 33 kFind5WorstMotives
    &WorldObjectImpl::PrimUIEffect,       // 34 kUIEffect
    &WorldObjectImpl::PrimUserEvent,      // 35 kUserEvent
    &WorldObjectImpl::PrimDialog,         // 36 kDialog
    nullptr,                              // 37 kTestInteractingWith (person)
    nullptr,                              // 38 kTwitchOMaticCommand (person)
    &WorldObjectImpl::PrimInventoryCommand, // 39 kInventoryCommand
    &WorldObjectImpl::PrimCameraControl,  // 40 kCameraControl
    &WorldObjectImpl::PrimSetBalloon,     // 41 kSetBalloon
    &WorldObjectImpl::PrimCreateObject,   // 42 kCreateObject
    &WorldObjectImpl::PrimDropOnto,       // 43 kDropOnto
    &WorldObjectImpl::PrimAnimateNew,     // 44 kAnimateNew
    nullptr,                              // 45 kGotoRoutingSlot (person)
    &WorldObjectImpl::PrimSnap,           // 46 kSnap
    nullptr,                              // 47 kReach (person)
    &WorldObjectImpl::PrimKillSounds,     // 48 kKillSounds
    &WorldObjectImpl::PrimNotifyStackObject, // 49 kNotifyStackObject
    &WorldObjectImpl::PrimMakeActionString, // 50 kMakeActionString
    &WorldObjectImpl::PrimPreloadObject,  // 51 kPreloadObject
    &WorldObjectImpl::PrimRoomEffect,     // 52 kRoomEffect
    &WorldObjectImpl::PrimCheckObject,    // 53 kCheckObject
    &WorldObjectImpl::PrimAccessoryQuery, // 54 camera-accessory query
    &WorldObjectImpl::PrimAnimateObject,  // 55 kAnimateObject
    &WorldObjectImpl::PrimCompleteGoal,   // 56 kCompleteGoal
    &WorldObjectImpl::PrimHUDCreate,      // 57 kHUDCreate
    &WorldObjectImpl::PrimHUDAddItem,     // 58 kHUDAddItem
    &WorldObjectImpl::PrimHUDManage,      // 59 kHUDManage
    &WorldObjectImpl::PrimHUDData,        // 60 kHUDData
    &WorldObjectImpl::PrimStartParticleEffect, // 61 kStartParticleEffect
    nullptr,                              // 62 kSocialMode (person)
    &WorldObjectImpl::PrimMemory,         // 63 kMemory
    nullptr,                              // 64 kIdleAnimate (person)
    &WorldObjectImpl::PrimPassiveInfluence, // 65 kPassiveInfluence
    &WorldObjectImpl::PrimWantsAndFearsNotify, // 66 kWantsAndFearsNotify
    &WorldObjectImpl::PrimChangeWantFearTree, // 67 kChangeWantFearTree
};

// The sound resource of that id in the resource cache of a file, or null.
ObjectDataObject* FindSoundResource(s32 fileId, u16 id)
{
    TypeMapSet* cache = gObjectDatabase && fileId >= 0 ? gObjectDatabase->GetResFileCache(fileId) : nullptr;
    return cache ? cache->GetSoundResource(id) : nullptr;
}

} // namespace

s64 WorldObjectImpl::ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4])
{
    const Handler handler = opcode >= 0 && opcode < kOpcodeCount ? kHandlers[opcode] : nullptr;
    if (!handler) {
        RaiseError(kErrorOpcode);
        return kResultError;
    }
    return (this->*handler)(frame, operands);
}

s64 WorldObjectImpl::PrimPlaySound(StackFrame* frame, const s16 operands[4])
{
    // The flags are the high byte of operand word 2; 0xFF means none, even though it has the owner bit.
    const u8 flags = u8(u16(operands[2]) >> 8);
    const bool ofStackObject = flags != kNoSoundFlags && (flags & kSoundOfStackObject) != 0;
    const s16 owner = ofStackObject ? frame->GetStackObject() : GetObjectId();

    const u16 id = u16(operands[0]);
    TreeSource* source = frame->GetTreeSource();
    ObjectDataObject* sound = FindSoundResource(source ? source->GetPrivateFileId() : -1, id);
    if (!sound)
        sound = FindSoundResource(TreeSource::GetGlobalFileId(), id);
    if (sound && sound->GetInterfaceNumber() == ObjectFileEntryRef::kInterfaceNumber) {
        // The entry the resource points at is the sound event's name. Held while the request is made:
        // queueing may run the cache, which reloads its entries in place.
        sound->AddRef();
        const char* name = static_cast<ObjectFileEntryRef*>(sound)->GetEntryText();
        if (name && gSoundController)
            gSoundController->QueueSound(EResourceNameToId(name), owner);
        sound->Release();
    }
    return kResultTrue;
}

s64 WorldObjectImpl::PrimKillSounds(StackFrame*, const s16 operands[4])
{
    StackFrame* top = GetTopFrame();
    const s16 owner = operands[0] != 0 && top ? top->GetStackObject() : GetObjectId();
    if (gSoundController)
        gSoundController->StopSoundsOf(owner);
    return kResultTrue;
}
