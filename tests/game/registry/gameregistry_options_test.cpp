// The option words the game registry hands to the readers below it at Init and takes back at Shutdown:
// dont_check_savegame_version (the settings file's stamp check) and enable_quill_debug_interactions (the
// debug entries of an interaction menu).
#include <gtest/gtest.h>

#include <vector>

#include "../support/interaction_builders.h"
#include "../support/objectdata_test_support.h"
#include "base/e_endian.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objects/treecontext.h"
#include "simulator/objects/worldobjectimpl.h"
#include "../support/recording_object.h"

using namespace objtest;

namespace gameregistry_options_test {

// Table 7 of one object source: "Eat" (id 10) and the debug entry "!Debug" (id 20), neither with a test.
Kins WithMenu()
{
    // Neither entry has a test and the table has no common test, so the debug option alone decides
    // whether id 20 shows up in a menu.
    EntrySpec eat;
    eat.id = 10;
    eat.linked = 0;
    eat.name = u"Eat";
    EntrySpec debug;
    debug.id = 20;
    debug.linked = 1;
    debug.name = u"!Debug";
    Kins kins;
    Source global;
    global.definitions = {{0x11110005, 1, 4}};
    Source objects;
    objects.definitions = {{0x100, 2, 4}};
    // The entries are captured by value because the function object is called only after this
    // function has returned and its locals are gone.
    objects.extra = [eat, debug](Area& image, u32 record) {
        AddInteractions(image, record, {{7, 0, 0, {eat, debug}}});
    };
    kins.sources = {global, objects};
    return kins;
}

// Builds menus for a person on a target that offers table 7. The fixture holds the table from
// SetUp to TearDown and releases it before the base fixture is taken down.
class GameRegistryOptionsTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        Load(WithMenu());
        ObjectDataObject* object = nullptr;
        ASSERT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, 7}, &object), 1);
        table = static_cast<InteractionTableView*>(object);
        ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
        // The person and the tree context point at each other, so both must be set before a menu
        // is built.
        person.treeContext = &context;
        context.contextObject = &person;
        target.interactionTable = table;
    }
    void TearDown() override
    {
        // A failed assertion in SetUp can leave the table null, and TearDown still runs.
        if (table)
            table->Release();
        ObjectDataFixture::TearDown();
    }

    // The interaction ids of the menu the person gets on the target.
    std::vector<s32> Menu()
    {
        // Every call builds its menu from an empty list, so a changed option shows in the next
        // call and no earlier entry is carried over.
        ActionList list;
        ActionTest::BuildInteractionMenu(ActionContext{&person, &target}, list, 100);
        std::vector<s32> ids;
        for (ActionList::Node* node = list.Head(); node; node = node->next)
            ids.push_back(node->action.interaction);
        return ids;
    }

    InteractionTableView* table = nullptr;
    RecordingObject person;
    RecordingObject target;
    TreeContext context;
};

TEST_F(GameRegistryOptionsTest, TheDebugInteractionsOptionIsReadFromTheRegistryBetweenInitAndShutdown)
{
    GameRegistry r;
    // The option is already on before Init, so the short menu that follows shows that setting the
    // word alone has no effect until Init binds it.
    r.GetOptions().enable_quill_debug_interactions = 1;
    EXPECT_EQ(Menu(), (std::vector<s32>{10})) << "before Init no option is bound: debug entries stay out";

    r.Init();
    EXPECT_EQ(Menu(), (std::vector<s32>{10, 20}));
    r.GetOptions().enable_quill_debug_interactions = 0;
    EXPECT_EQ(Menu(), (std::vector<s32>{10})) << "the option's word is read as it is now";
    // The option is switched on again so that the missing debug entry after Shutdown can only come
    // from the lost binding, not from a word of 0.
    r.GetOptions().enable_quill_debug_interactions = 1;

    r.Shutdown();
    EXPECT_EQ(Menu(), (std::vector<s32>{10})) << "a shut-down registry's option is no longer read";
}

TEST_F(GameRegistryOptionsTest, TheSavegameVersionOptionLetsAFileWithAnotherStampThrough)
{
    GameRegistry r;
    r.Init();
    ASSERT_NE(r.GetSettingsBlock(), nullptr);
    std::vector<u8> file(SettingsBlock::kFileSize);
    ASSERT_TRUE(r.GetSettingsBlock()->BuildFile(file.data(), SettingsBlock::kFileSize));
    // The file has to pass unchanged first; otherwise the refusal below could have a cause other
    // than the stamp.
    ASSERT_TRUE(SettingsBlock::IsFileAccepted(file.data(), SettingsBlock::kFileSize));
    // The stamp is the 32-bit word at byte 4. As the checksum does not cover it, changing it
    // leaves the stamp as the only thing wrong with the file.
    EBE::Write32(file.data() + 4, SettingsBlock::kStamp + 1);   // outside the checksum

    EXPECT_FALSE(SettingsBlock::IsFileAccepted(file.data(), SettingsBlock::kFileSize));
    r.GetOptions().dont_check_savegame_version = 1;
    // The check is called on the class without naming a registry, so it can learn of the option
    // only through what Init has bound.
    EXPECT_TRUE(SettingsBlock::IsFileAccepted(file.data(), SettingsBlock::kFileSize));
    // Loading follows the same option: the file with the other stamp is taken and 1 comes back.
    EXPECT_EQ(r.GetSettingsBlock()->LoadFile(file.data(), SettingsBlock::kFileSize), 1);

    // The registry's option word is still 1 at this point, so the refusal that follows shows that
    // Shutdown has cut the check off from it.
    r.Shutdown();
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(file.data(), SettingsBlock::kFileSize))
        << "after Shutdown the stamp is checked again";
}

} // namespace gameregistry_options_test
