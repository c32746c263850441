// The game registry's gathering of a selection's interactions beyond the group rules the collection tests
// cover: the actor's values are put back after a gathering, and a part stands for itself by its type (one of
// the two grouped types) or by the flag byte of its definition's catalogue record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/interaction_builders.h"
#include "characters/kininstance.h"
#include "../support/objectdata_test_support.h"
#include "registry/gameregistry.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"
#include "threads/e_frameclock.h"
#include "../support/recording_object.h"

using namespace objtest;

namespace gameregistry_interactions_test {

constexpr u32 kSingleType = 0x100;

// Part types of one group (group id 9): each type's tile role is its group value; a flagged type's catalogue
// record has its flag byte set.
struct PartType {
    u32 typeId;
    s16 groupValue;
    u8  flag = 0;
};
const PartType kParts[] = {{0x201, -1}, {0x202, 0},      {0x203, -2, 1},
                           {0x204, -2}, {0x205, 0, 1},   {GameRegistry::kGroupTypeA, 0}};

// Table 7 of one object source: "Eat" (id 10) and the debug entry "!Debug" (id 20), neither with a test; the
// table's common test is tree 5.
Kins WithMenu()
{
    EntrySpec eat;
    eat.id = 10;
    eat.linked = 0;
    eat.name = u"Eat";
    eat.flags = 1u << 10;   // offered even when the common test fails
    EntrySpec debug;
    debug.id = 20;
    debug.linked = 1;
    debug.name = u"!Debug";
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    Source objects;
    objects.definitions = {{kSingleType, 2, 4}};
    for (const PartType& part : kParts) {
        Definition definition{part.typeId, 3, 4, 0, 0, part.flag != 0, 0, {{20, 9}, {16, u16(part.groupValue)}}};
        definition.graphicsFlag = part.flag;
        objects.definitions.push_back(definition);
    }
    objects.extra = [eat, debug](Area& image, u32 record) {
        AddInteractions(image, record, {{7, 0, 5, {eat, debug}}});
    };
    kins.sources = {global, objects};
    return kins;
}

class GatheringTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        Load(WithMenu());
        ObjectDataObject* object = nullptr;
        ASSERT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, 7}, &object), 1);
        table = static_cast<InteractionTableView*>(object);
        ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
        actor.treeContext = &context;
        context.contextObject = &actor;
        single.interactionTable = table;
        registry.SetPlayerSelection(0, &actor);
    }
    void TearDown() override
    {
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            it->reset();
        if (table)
            table->Release();
        ObjectDataFixture::TearDown();
    }

    // The group's parts in chain order, one of each part type; each offers the table.
    void MakeGroup()
    {
        for (const PartType& part : kParts) {
            ObjectType* type = gObjectDatabase->FindTypeById(part.typeId);
            ASSERT_NE(type, nullptr);
            parts.push_back(std::make_unique<RecordingPart>(type, parts.empty() ? nullptr : parts[0].get(), nullptr));
            parts.back()->interactionTable = table;
            ASSERT_TRUE(parts.back()->IsMultiTile());
        }
    }

    // The objects each collected action targets, in order.
    std::vector<WorldObject*> Collect(WorldObjectImpl* object, s32 count, s32 player = 0)
    {
        ActionList list;
        registry.CollectInteractions(object, list, player, count);
        std::vector<WorldObject*> targets;
        for (ActionList::Node* node = list.Head(); node; node = node->next)
            targets.push_back(node->action.GetTargetObject());
        return targets;
    }

    GameRegistry registry;
    InteractionTableView* table = nullptr;
    RecordingObject actor;
    RecordingObject single;
    TreeContext context;
    std::vector<std::unique_ptr<RecordingPart>> parts;
};

TEST_F(GatheringTest, TheActorsValuesArePutBackAfterTheGathering)
{
    for (s32 i = 0; i < 8; ++i)
        actor.SetDefaultArgument(i, s16(100 + i));
    // The table's common test runs on the actor and scribbles over its values; it also fails, which only the
    // entries marked to pass anyway survive.
    u32 commonRuns = 0;
    context.onRun = [this, &commonRuns](const TreeContext::Run&) {
        ++commonRuns;
        for (s32 i = 0; i < 8; ++i)
            actor.SetDefaultArgument(i, -1);
        return 0u;
    };
    EXPECT_EQ(Collect(&single, 100), (std::vector<WorldObject*>{&single}));
    ASSERT_NE(commonRuns, 0u) << "the common test ran";
    for (s32 i = 0; i < 8; ++i)
        EXPECT_EQ(actor.GetDefaultArgument(i), 100 + i) << i;
}

TEST_F(GatheringTest, APartStandsForItselfByItsTypeOrItsCatalogueFlag)
{
    MakeGroup();
    MultiTileWorldObject* minusOne = parts[0].get();
    MultiTileWorldObject* zero = parts[1].get();
    MultiTileWorldObject* minusTwo = parts[2].get();
    MultiTileWorldObject* minusTwoAgain = parts[3].get();
    MultiTileWorldObject* flaggedZero = parts[4].get();
    MultiTileWorldObject* grouped = parts[5].get();

    // Without a reason to stand for itself a part gathers every part with a negative group value.
    EXPECT_EQ(Collect(zero, 100), (std::vector<WorldObject*>{minusOne, minusTwo, minusTwoAgain}));
    EXPECT_EQ(Collect(minusTwoAgain, 100), (std::vector<WorldObject*>{minusOne, minusTwo, minusTwoAgain}))
        << "the same value as a flagged part, but no flag of its own";
    // One of the two grouped types: itself too.
    EXPECT_EQ(Collect(grouped, 100), (std::vector<WorldObject*>{grouped}));

    // A catalogue record with a flag, negative group value: the parts of the same (negative) value.
    EXPECT_EQ(Collect(minusTwo, 100), (std::vector<WorldObject*>{minusTwo, minusTwoAgain}));
    EXPECT_EQ(Collect(minusTwo, 1), (std::vector<WorldObject*>{minusTwo}));
    // With a flag and a value of 0 or more: itself.
    EXPECT_EQ(Collect(flaggedZero, 100), (std::vector<WorldObject*>{flaggedZero}));
}

TEST_F(GatheringTest, AnObjectOffersInteractionsToASelectionUnlessItIsHidden)
{
    struct Case {
        const char* what;
        s16 hidden;   // object data field 34
        s32 player;
        bool offers;
    };
    const Case cases[] = {
        {"player 1's selection is offered the object's menu", 0, 0, true},
        {"a hidden object offers nothing", 1, 0, false},
        {"player 2 has no selection", 0, 1, false},
    };
    for (const Case& c : cases) {
        single.SetObjectData(34, c.hidden);
        EXPECT_EQ(registry.OffersInteractions(&single, c.player), c.offers) << c.what;
    }
    single.SetObjectData(34, 0);
    EXPECT_FALSE(registry.OffersInteractions(nullptr, 0));
}

// The instances' pick test reaches the registry through the hooks it installs, and asks again only when the
// view's check falls due.
TEST_F(GatheringTest, TheInstancesPickTestAsksTheRegistryThroughItsHooks)
{
    registry.Init();   // installs its hooks
    const u32 savedFrame = EFrameClock::sFrameCount;
    EFrameClock::sFrameCount = 1000;
    IKinInstance model(&single);
    EXPECT_TRUE(model.HasInteractionsForView(0));
    EXPECT_FALSE(model.HasInteractionsForView(1)) << "player 2 has no selection";

    single.SetObjectData(34, 1);
    EXPECT_TRUE(model.HasInteractionsForView(0)) << "hidden now, but the answer stands until its check";
    EFrameClock::sFrameCount = u32(model.GetNextInteractionCheck(0));
    EXPECT_FALSE(model.HasInteractionsForView(0)) << "asked again: hidden";
    single.SetObjectData(34, 0);
    EFrameClock::sFrameCount = savedFrame;
}

} // namespace gameregistry_interactions_test
