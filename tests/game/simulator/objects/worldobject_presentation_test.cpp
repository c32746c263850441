// An object's drawn instance: the display flags a placement clears on it and hands to the objects stacked on
// its owner, and the part of a multi-tile group whose instance answers for a part without one, by the
// group index when the definition's extension record carries its flag.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "../world/objectmodule_fixture.h"
#include "characters/kininstance.h"
#include "moved_instance.h"
#include "simulator/objects/multitileworldobject.h"

namespace worldobject_presentation_test {

// A presentation that shows an instance.
class Shown : public TreePresentation {
public:
    explicit Shown(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return instance ? 1 : 0; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

// ---- Display flags after a placement ---------------------------------------------------------------------

class DisplayFlagsTest : public objmtest::ObjectModuleTest {
protected:
    void TearDown() override
    {
        for (RecordingObject* object : shownObjects)
            object->SetPresentation(nullptr);
        ObjectModuleTest::TearDown();
    }

    // An object under the id showing an instance with the flags (presentations live with the test).
    RecordingObject* MakeShown(s32 id, IKinInstance& instance, u32 flags)
    {
        RecordingObject* object = PlaceGeneric(id);
        instance.kinOwner = object;
        instance.SetCursorFlags(flags);
        presentations.emplace_back(&instance);
        object->SetPresentation(&presentations.back());
        shownObjects.push_back(object);
        return object;
    }

    std::deque<Shown> presentations;
    std::vector<RecordingObject*> shownObjects;
};

TEST_F(DisplayFlagsTest, APlacedInstanceLosesTheLiftedBitsAndTheObjectsStackedOnItsOwnerTakeTheSameWord)
{
    // 1 holds 2 in its first container slot and 5 in its second; 2 holds 3 (no presentation), which holds 4.
    MovedInstance base, stacked, top, beside;
    RecordingObject* owner = MakeShown(1, base, 0x1C3);
    RecordingObject* second = MakeShown(2, stacked, 0x48);
    RecordingObject* bare = PlaceGeneric(3);
    MakeShown(4, top, 0x80);
    MakeShown(5, beside, 0xC0);
    owner->AddSlot(1, 2);
    owner->AddSlot(1, 5);
    second->AddSlot(1, 3);
    bare->AddSlot(1, 4);

    WorldObjectImpl::PropagateInstanceFlags(&base);

    struct Expect {
        const char* what;
        const MovedInstance& instance;
        u32 flags;
        u32 moves;
    };
    const Expect expected[] = {
        {"the placed instance", base, 0x103, 1},
        {"slot 0 of its owner: the same word, its own bits replaced", stacked, 0x103, 1},
        {"slot 0 of that one's slot-0 object, past an object without an instance", top, 0x103, 1},
        {"another slot of the owner is left alone", beside, 0xC0, 0},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.instance.GetCursorFlags(), e.flags);
        EXPECT_EQ(e.instance.moves, e.moves);
        EXPECT_EQ(e.instance.movedFlags, e.moves ? e.flags : 0u) << "told it moved after the word was written";
    }
}

TEST_F(DisplayFlagsTest, AnInstanceWhoseOwnerNamesARelatedObjectWithADefinitionIsLeftAlone)
{
    struct Case {
        const char* what;
        s16 relatedId;
        bool leftAlone;
    };
    const Case cases[] = {
        {"no related object", 0, false},
        {"a related id that names no object", 9, false},
        {"a related object with a definition", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovedInstance base, stacked;
        RecordingObject* owner = MakeShown(1, base, 0xC1);
        MakeShown(2, stacked, 0x41);
        PlaceGeneric(3);
        owner->AddSlot(1, 2);
        base.relatedId = c.relatedId;

        WorldObjectImpl::PropagateInstanceFlags(&base);
        EXPECT_EQ(base.GetCursorFlags(), c.leftAlone ? 0xC1u : 0x01u);
        EXPECT_EQ(base.moves, c.leftAlone ? 0u : 1u);
        EXPECT_EQ(stacked.GetCursorFlags(), c.leftAlone ? 0x41u : 0x01u);
        for (RecordingObject* object : shownObjects)
            object->SetPresentation(nullptr);
        shownObjects.clear();
        for (s16 id : {1, 2, 3})
            module.KillObject(id);
    }
}

TEST_F(DisplayFlagsTest, AStackThatLoopsBackToItsOwnerEndsAndEveryInstanceTakesTheWord)
{
    MovedInstance base, stacked;
    RecordingObject* owner = MakeShown(1, base, 0xC4);
    RecordingObject* second = MakeShown(2, stacked, 0x80);
    owner->AddSlot(1, 2);
    second->AddSlot(1, 1);   // a saved record can make the owner sit on what it holds

    WorldObjectImpl::PropagateInstanceFlags(&base);
    EXPECT_EQ(base.GetCursorFlags(), 0x04u);
    EXPECT_EQ(stacked.GetCursorFlags(), 0x04u);
    EXPECT_LE(stacked.moves, 2u) << "each object of the loop is visited a bounded number of times";
}

// ---- The presenting part of a multi-tile group ---------------------------------------------------------

// A part whose type is connectable on request.
class Part : public MultiTileWorldObject {
public:
    Part(ObjectType* type, IMultiTileObject* lead) : WorldObjectImpl(type, nullptr), MultiTileWorldObject(type, lead, nullptr) {}
    s16 GetTypeAttribute(s32 n) override { return n == 8 && connectable ? 1 : 0; }
    bool connectable = false;
};

class PresentingPartTest : public objtest::ObjectDataFixture {
protected:
    // Types of one multi-tile group: each with its group index (definition word 8) and whether the extension
    // record carries its flag; one more type has no extension record.
    struct TypeSpec {
        u32 typeId;
        s16 index;
        bool flagged;
    };
    static constexpr TypeSpec kTypes[] = {
        {0x5001, -1, true}, {0x5002, 1, true}, {0x5003, 2, true}, {0x5004, -2, true},
        {0x5005, -3, true}, {0x5006, 2, false},
    };

    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        objtest::Kins kins;
        objtest::Source source;
        s16 resourceId = 1;
        for (const TypeSpec& spec : kTypes) {
            objtest::Definition definition;
            definition.typeId = spec.typeId;
            definition.resourceId = resourceId++;
            definition.halves = {{16, u16(spec.index)}, {20, 1}};   // group index, group word
            definition.graphics = spec.typeId != 0x5006;
            definition.graphicsFlag = spec.flagged ? 1 : 0;
            source.definitions.push_back(definition);
        }
        kins.sources = {source};
        kins.templatePerson = 0;   // the database needs one; no person type is asked for
        ASSERT_NE(Load(kins), nullptr);
        ASSERT_NE(gObjectDatabase->FindTypeById(0x5006), nullptr);
    }
    void TearDown() override
    {
        for (Part* part : parts)
            part->SetPresentation(nullptr);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            delete *it;
        ObjectDataFixture::TearDown();
    }

    Part* Make(u32 typeId, Part* lead)
    {
        parts.push_back(new Part(gObjectDatabase->FindTypeById(typeId), lead));
        return parts.back();
    }

    std::vector<Part*> parts;
};

TEST_F(PresentingPartTest, ADefinitionsExtensionRecordIsFoundFromTheImageOrFromACopyOfTheDefinition)
{
    const u8* flagged = gObjectDatabase->FindTypeById(0x5002)->GetDefinition().GetRecord();
    const u8* plain = gObjectDatabase->FindTypeById(0x5006)->GetDefinition().GetRecord();
    ASSERT_NE(flagged, nullptr);
    const std::vector<u8> copy(flagged, flagged + Objd::kBytes);   // a user type keeps its own copy
    const u8* extension = gObjectDatabase->GetDefinitionExtension(flagged, 10);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension[9], 1);
    struct Case {
        const char* what;
        const u8* definition;
        u32 bytes;
        const u8* expected;
    };
    const Case cases[] = {
        {"a copy outside the image", copy.data(), 10, extension},
        {"a definition without one", plain, 10, nullptr},
        {"no definition", nullptr, 10, nullptr},
        {"more bytes than the image holds", flagged, 1u << 30, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gObjectDatabase->GetDefinitionExtension(c.definition, c.bytes), c.expected) << c.what;
}

TEST_F(PresentingPartTest, AFlaggedTypeAnswersWithTheFirstPartOfTheSameGroupIndex)
{
    // The group, lead first: 0x5001 (index -1, shown), 0x5002 (1), 0x5003 (2), 0x5004 (-2, shown),
    // 0x5005 (-3), 0x5006 (2, no extension record).
    MovedInstance leadInstance, pairInstance;
    Shown leadView(&leadInstance), pairView(&pairInstance);
    Part* lead = Make(0x5001, nullptr);
    Part* one = Make(0x5002, lead);
    Part* two = Make(0x5003, lead);
    Part* minusTwo = Make(0x5004, lead);
    Part* minusThree = Make(0x5005, lead);
    Part* unflagged = Make(0x5006, lead);
    lead->SetPresentation(&leadView);
    minusTwo->SetPresentation(&pairView);

    struct Case {
        const char* what;
        Part* part;
        bool connectable;
        IKinInstance* expected;
    };
    const Case cases[] = {
        {"index 1 takes the part of index -1", one, false, &leadInstance},
        {"index 2 takes the part of index -2, not the lead", two, false, &pairInstance},
        {"a connectable flagged type still goes by index", two, true, &pairInstance},
        {"a negative index answers none", minusThree, false, nullptr},
        {"a part with its own instance answers with it", minusTwo, false, &pairInstance},
        {"without the flag: the first part that has one", unflagged, false, &leadInstance},
        {"without the flag, connectable: none", unflagged, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.part->connectable = c.connectable;
        EXPECT_EQ(c.part->GetPresentationInstance(), c.expected);
        EXPECT_EQ(c.part->QueryPresentation(0), c.expected ? 1 : 0) << "the query answers by the same part";
        c.part->connectable = false;
    }
}

} // namespace worldobject_presentation_test
