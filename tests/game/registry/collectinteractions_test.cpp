// The registry's collection of a selection's interactions: a single object offers its own, a multi-tile
// group those of the parts that stand for it, chosen by the group's kind, up to the count asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/interaction_builders.h"
#include "../support/objectdata_test_support.h"
#include "../support/recording_hud_link.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "simulator/actionlist.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/recording_object.h"

using namespace objtest;

namespace collectinteractions_test {

// Collects the interactions of a single object and of a four-part group, and compares the target
// of each collected action with the expected order. SetUp loads the object data, gives every
// object the same table of three entries, and makes a person the selection of player 0, who acts.
// A part that is chosen therefore appears three times in a row. Which parts are chosen depends on
// their roles, on the detachable bit and on the count.
constexpr u32 kTileRole = 16, kGroupId = 20, kGroupPosition = 22;
constexpr u32 kSingle = 0x300, kLead = 0x301, kSecond = 0x302, kAnchor = 0x303, kOther = 0x304;

Definition Part(u32 typeId, s16 position, s16 role)
{
    Definition d{typeId, s16(typeId & 0x7F), 4};
    // The parts share group id 9, which makes them one group. Negative values are stored as their
    // 16-bit pattern, so a role of -2 is written as 0xFFFE.
    d.halves = {{kGroupId, 9}, {kGroupPosition, u16(position)}, {kTileRole, u16(role)}};
    return d;
}

// Table 8: three named entries without test trees, each at its own position.
const char16_t* const kEntryNames[] = {u"Have a snack", u"Look inside", u"Clean"};
std::vector<InteractionTableSpec> Tables()
{
    std::vector<EntrySpec> entries(3);
    for (s16 i = 0; i < 3; ++i) {
        entries[size_t(i)].id = s16(i + 1);
        entries[size_t(i)].linked = i;
        entries[size_t(i)].name = kEntryNames[i];
    }
    return {{8, 0, 0, entries}};
}

class CollectInteractionsTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        Kins kins;
        Source global;
        global.definitions = {{0x11110005, 1, 4}};
        Source objects;
        objects.definitions = {{kSingle, 0, 4}, Part(kLead, -1, -1), Part(kSecond, 1, -1), Part(kAnchor, 2, 0),
                               Part(kOther, 3, -2)};
        objects.extra = [](Area& image, u32 record) { AddInteractions(image, record, Tables()); };
        kins.sources = {global, objects};
        Load(kins);
        ObjectDataObject* object = nullptr;
        EXPECT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, 8}, &object), 1);
        // The cast is not checked at run time, so the id given to CreateFor must be that of an
        // interaction table.
        table = static_cast<InteractionTableView*>(object);
        EXPECT_EQ(table->Load(ResourceKey{1, 8}), 1);

        // The person and the context point at each other, and the person must also be the
        // selection: without one, nothing is collected.
        person.treeContext = &context;
        context.contextObject = &person;
        registry.SetPlayerSelection(0, &person);
        single = Make<RecordingObject>(kSingle);
        // The lead is made first and has no lead itself, because the other three parts take it as
        // an argument.
        lead = MakePart(kLead, nullptr);
        second = MakePart(kSecond, lead);
        anchor = MakePart(kAnchor, lead);
        other = MakePart(kOther, lead);
    }
    void TearDown() override
    {
        // The order matters: the selection is dropped first, then the objects go while the table
        // they point to and the database their types came from still exist.
        registry.SetPlayerSelection(0, nullptr);
        objects.clear();
        table->Release();
        ObjectDataFixture::TearDown();
    }

    template <typename T, typename... Args> T* Make(u32 typeId, Args... args)
    {
        // The extra arguments go between the type and the closing null, so one helper serves both
        // the single object and the parts, which also take a lead.
        T* made = new T(gObjectDatabase->FindTypeById(typeId), args..., nullptr);
        made->interactionTable = table;
        // The list owns the object; the pointer returned is only borrowed and ends with the clear
        // in TearDown.
        objects.emplace_back(made);
        return made;
    }
    RecordingPart* MakePart(u32 typeId, WorldObjectImpl* groupLead)
    {
        return Make<RecordingPart>(typeId, groupLead);
    }

    // The target of each collected action, in order.
    std::vector<WorldObjectImpl*> Targets(WorldObjectImpl* object, s32 count = 100)
    {
        // The default count of 100 is above the 12 actions that four parts with three entries
        // could give, so it does not cut a list short.
        ActionList list;
        registry.CollectInteractions(object, list, 0, count);
        std::vector<WorldObjectImpl*> targets;
        for (ActionList::Node* node = list.Head(); node; node = node->next)
            targets.push_back(node->action.GetTargetObject()->GetImpl());
        return targets;
    }

    InteractionTableView* table = nullptr;
    GameRegistry registry;
    RecordingObject person;
    TreeContext context;
    std::vector<std::unique_ptr<WorldObjectImpl>> objects;
    WorldObjectImpl* single = nullptr;
    RecordingPart* lead = nullptr;
    RecordingPart* second = nullptr;
    RecordingPart* anchor = nullptr;
    RecordingPart* other = nullptr;
};

using Objects = std::vector<WorldObjectImpl*>;

TEST_F(CollectInteractionsTest, ASingleObjectOffersItsOwnInteractionsUpToTheCount)
{
    EXPECT_EQ(Targets(single), (Objects{single, single, single}));
    EXPECT_EQ(Targets(single, 2), (Objects{single, single}));
    EXPECT_TRUE(Targets(nullptr).empty());
    registry.SetPlayerSelection(0, nullptr);
    EXPECT_TRUE(Targets(single).empty()) << "no selection: no actor";
}

TEST_F(CollectInteractionsTest, AGroupOffersEveryPartThatStandsForItUntilTheCountIsReached)
{
    // Any part of a group that does not act part by part gathers every part with a negative role.
    const Objects all = {lead, lead, lead, second, second, second, other, other, other};
    // The anchor is asked but does not appear, since its role is 0. The roles -1, -1 and -2
    // contribute, which makes 3 parts with 3 entries, 9 actions.
    EXPECT_EQ(Targets(anchor), all);
    EXPECT_EQ(Targets(second), all);
    // The limit can fall inside a part: three actions from the lead and one from the second make
    // 4.
    EXPECT_EQ(Targets(anchor, 4), (Objects{lead, lead, lead, second})) << "stops once the list grew by 4";
}

TEST_F(CollectInteractionsTest, ADetachableGroupOffersPartsOfTheSameRoleOrThePartItself)
{
    // The bit is set on all four parts, so the group counts as detachable whichever part is asked.
    for (RecordingPart* part : {lead, second, anchor, other})
        part->typeAttributeBits = 1u << 8;
    EXPECT_EQ(Targets(second), (Objects{lead, lead, lead, second, second, second})) << "role -1: both such parts";
    EXPECT_EQ(Targets(other), (Objects{other, other, other})) << "role -2: only itself";
    EXPECT_EQ(Targets(anchor), (Objects{anchor, anchor, anchor})) << "role 0: the part itself";
}

// The collected actions carry no text of their own: the menu built of them labels each item with its
// interaction's name.
TEST_F(CollectInteractionsTest, TheMenuOfCollectedActionsNamesEachItemByItsInteraction)
{
    ActionList list;
    registry.CollectInteractions(single, list, 0, 100);
    ASSERT_EQ(list.Count(), 3);
    RecordingHUDLink hud;
    // The link is global while hud lives in this test, so it is set just for the menu call and
    // cleared before hud goes away.
    gHUDLink = &hud;
    InteractionMenu menu{0};
    menu.AddMenuEntries(single, list);
    gHUDLink = nullptr;
    std::vector<std::u16string> labels;
    for (const RecordingHUDLink::Entry& entry : hud.calls) {
        EXPECT_EQ(entry.call, RecordingHUDLink::Call::kAddItem) << "one level: no group";
        labels.push_back(entry.text);
    }
    EXPECT_EQ(labels, (std::vector<std::u16string>{kEntryNames[0], kEntryNames[1], kEntryNames[2]}));
}

} // namespace collectinteractions_test
