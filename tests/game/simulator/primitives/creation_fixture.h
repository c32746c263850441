// A lot for the tests of the object creation and fire primitives: the placement fixture's module, database
// and room manager, with the module making objects that can be placed on the ground floor as soon as they
// are made (data field 4 allows slot kind 1, field 42 has 0x1 and 0x2), a plain type, a person type, a
// three-part group and the fire type. The running object ("me", id 1) stands unregistered at the centre of
// tile (10, 10) facing direction 2 (east); tests push its frame and run a primitive through its dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../objects/placement_fixture.h"
#include "simulator/interpreter/treeerrors.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace creationtest {

using namespace placementtest;

constexpr u32 kPlainType = 0x7C000001;
constexpr u32 kOtherType = 0x7C000002;
constexpr u32 kPersonType = 0x7C000003;
constexpr u32 kSofaLead = 0x7C000010;   // the lead definition of a three-part group: parts 0x11..0x13
constexpr u32 kFireType = WorldObjectImpl::kFireTypeId;
constexpr s32 kFieldState = 8;
constexpr s32 kFieldRotationStep = 23;
constexpr s32 kFieldPlacementBits = 42;
constexpr s32 kWordFrameCapacity = 2;
constexpr s32 kWordGraphicsRecordLow = 97;   // the low half of the definition's graphics record address

constexpr s32 Error(s32 code) { return -1000 - code; }

// What the objects the module makes during a test start with.
struct MadeSetup {
    u8   frameArguments = 0xFF;     // 0xFF: no frame; else a first frame with that many arguments
    bool secondFrame = false;       // a second frame above the first
    bool visitor = false;
    bool centred = false;           // groups ask for centred placement
    u16  personPlacementBits = 0x3;
};
inline MadeSetup sMade;
inline std::vector<s32> sCentredEnds;   // the id of every group told that its centred placement ended

inline void MakePlaceable(WorldObjectImpl* object, u16 placementBits = 0x3)
{
    object->SetObjectData(4, 1);
    object->SetObjectData(kFieldPlacementBits, s16(placementBits));
    // Fire shares any tile: it is compared with what stands there only by layers, and has none.
    if (object->GetObjectType() && object->GetObjectType()->GetTypeId() == kFireType)
        object->SetObjectData(kFieldState, 0x4);
}

inline void PushMadeFrames(WorldObjectImpl* object)
{
    if (sMade.frameArguments == 0xFF)
        return;
    std::vector<s16> arguments(sMade.frameArguments, s16(-5));
    StackFrame header;
    header.SetTreeId(4096);
    header.SetCounts(sMade.frameArguments, 0);
    header.SetStackObject(-7);
    object->GetStack().Push(header, arguments.data(), u32(arguments.size()));
    if (sMade.secondFrame) {
        header.SetTreeId(4097);
        object->GetStack().Push(header, arguments.data(), u32(arguments.size()));
    }
}

class MadeObject : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    void InitAfterCreate() override
    {
        RecordingObject::InitAfterCreate();
        MakePlaceable(this);
    }
    void ResetState(bool tickNow) override
    {
        RecordingObject::ResetState(tickNow);
        PushMadeFrames(this);
    }
};

// A person whose restart resets its animation controller, which clears the burning word.
class MadePerson : public RecordingPerson {
public:
    MadePerson(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module), RecordingPerson(type, module) {}
    void InitAfterCreate() override
    {
        RecordingPerson::InitAfterCreate();
        MakePlaceable(this, sMade.personPlacementBits);
        visitor = sMade.visitor;
        trees["init visitor"] = 4321;
    }
    using RecordingPerson::Restart;   // the person's restart of an object stays callable beside this one
    void Restart(s32 mode) override
    {
        RecordingPerson::Restart(mode);
        if (GetAnimController())
            GetAnimController()->Reset();
    }
};

class MadePart : public RecordingPart {
public:
    MadePart(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), RecordingPart(type, lead, module)
    {
    }
    void InitAfterCreate() override
    {
        RecordingPart::InitAfterCreate();
        MakePlaceable(this);
    }
    void ResetState(bool tickNow) override
    {
        RecordingPart::ResetState(tickNow);
        UpdatePartOffsets();
    }
    bool WantsCentredPlacement() override { return sMade.centred; }
    void EndCentredPlacement() override { sCentredEnds.push_back(GetObjectId()); }
};

class CreationFixture : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        TreeErrorFlag = 0;
        sMade = MadeSetup{};
        sCentredEnds.clear();
        ObjectModuleImpl::ObjectMakers makers;
        makers.generic = [](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* { return new MadeObject(type, owner); };
        makers.person = [](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* { return new MadePerson(type, owner); };
        makers.multiTile = [](ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* owner) -> WorldObjectImpl* {
            return new MadePart(type, lead, owner);
        };
        ObjectModuleImpl::SetObjectMakers(makers);

        TypeWith({{kWordFrameCapacity, 4}}, 4, kPlainType);
        TypeWith({{kWordFrameCapacity, 4}}, 4, kOtherType);
        TypeWith({{kWordFrameCapacity, 4}}, 2, kPersonType);
        // Fire has graphics, loaded here.
        TypeWith({{kWordFrameCapacity, 4}, {kWordGraphicsRecordLow, 1}}, 4, kFireType)->SetLoadState(ObjectType::kLoaded);
        // A three-part group along x: parts at x offsets 0 (the anchor), 1 and 2.
        AddType({.typeId = kSofaLead, .group = 9, .groupPosition = -1});
        AddType({.typeId = kSofaLead + 1, .group = 9, .groupPosition = 0, .anchorMark = 1});
        AddType({.typeId = kSofaLead + 2, .group = 9, .groupPosition = 0x100});
        AddType({.typeId = kSofaLead + 3, .group = 9, .groupPosition = 0x200});

        me = Make(1, {{kWordFrameCapacity, 4}});
        me->SetFinePosition(Centre(10, 10).second, Centre(10, 10).first);
        me->SetObjectData(ObjectData::kFieldDirection, 2);
    }
    void TearDown() override
    {
        sMade = MadeSetup{};
        TreeErrorFlag = 0;
        PlacementTest::TearDown();
    }

    // My frame working on the stack object, with arguments and locals.
    StackFrame* Frame(s16 stackObject, std::vector<s16> arguments = {}, std::vector<s16> locals = {})
    {
        while (me->GetFrameCount() > 0)
            me->GetStack().Pop();
        StackFrame header;
        header.SetCounts(u8(arguments.size()), u8(locals.size()));
        header.SetStackObject(stackObject);
        StackFrame* frame = me->GetStack().Push(header, arguments.data(), u32(arguments.size()));
        EXPECT_NE(frame, nullptr);
        for (size_t i = 0; frame && i < locals.size(); ++i)
            frame->GetLocals()[i] = locals[i];
        return frame;
    }

    // Runs a primitive on my top frame: its result, or -1000 - code after an error, which must have set the
    // global tree-error flag and been reported.
    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitiveOn(me, opcode, operands);
    }

    // An object standing registered at the centre of a tile: of a type of its own, or of the type given.
    RecordingObject* Standing(s16 id, s32 x, s32 y, u32 typeId = 0)
    {
        RecordingObject* object = new RecordingObject(typeId != 0 ? database.FindTypeById(typeId) : TypeWith({}), &module);
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        object->InitAfterCreate();
        MakePlaceable(object);
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return object;
    }

    s32 LiveObjects() const
    {
        s32 count = 0;
        for (WorldObjectImpl* at = module.GetFirstObject(); at; at = at->GetNextObject())
            ++count;
        return count;
    }
    s32 CountOfType(u32 typeId) const
    {
        s32 count = 0;
        for (WorldObjectImpl* at = module.GetFirstObject(); at; at = at->GetNextObject())
            count += at->GetObjectType() && at->GetObjectType()->GetTypeId() == typeId;
        return count;
    }
    WorldObjectImpl* Found(s16 id) { return module.GetObjectById(id); }

    static s16 Word(u8 high, u8 low) { return s16(u16(high) << 8 | low); }
    static s16 High(u32 typeId) { return s16(u16(typeId >> 16)); }
    static s16 Low(u32 typeId) { return s16(u16(typeId)); }
    static std::pair<s32, s32> TileOf(WorldObjectImpl* object)
    {
        return {object->GetPosition()->second >> 4, object->GetPosition()->first >> 4};
    }

    RecordingObject* me = nullptr;
};

} // namespace creationtest
