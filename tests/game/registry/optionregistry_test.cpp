// The registered options: all 84 in their order and buckets, their menu entries, their types, storage and
// help texts, stepping the variables the game reads, and what registration hands to other code (the rumble
// setting and the switches read through a pointer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/e_debugitemlist.h"
#include "registry/gameregistry.h"
#include "registry/optionregistry.h"
#include "registry/settingsblock.h"
#include "registry_fixture.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/people/autonomy.h"
#include "text/e_crc.h"

using namespace registrytest;

namespace optionregistry_test {

// The position in this list is the index the record must have, and the tests use it that way. A
// new option therefore has to be inserted here at the place where it is registered. The array size
// is tied to kOptionCount: too many names do not compile, and too few leave null pointers at the
// end.
const char* const kNames[OptionRegistry::kOptionCount] = {
    "BOOT2", "VER", "VMODE", "HDDUNITPOWER", "AUTOTEST", "TEXT_TEST_STRING", "cheat_version",
    "override_ngh_tutorial_stage", "override_ngh_tutorial_house", "enable_modal_dialog_timeout",
    "enable_display_anim_names", "enable_anim_preload_checks", "dont_check_savegame_version",
    "enable_3d_wall_fade", "display_performance_metrics", "display_text_boundaries", "display_flash_messages",
    "display_motive_values", "disable_quill_dialogs", "disable_object_highlighting", "enable_test_text_screen",
    "enable_help_screen_number_display", "mux_win32_emulates_xbox_buttons", "mux_win32_emulates_ngc_buttons",
    "mux_win32_emulates_ps2asia_buttons", "enable_flash_bounding_boxes", "enable_flash_debug_messages",
    "enable_jot_debugger", "display_autonomy_score", "enable_hdd_support", "skip_to_lot", "use_flash_catalog",
    "use_flash_pause_menu", "enable_lightweight_hud", "wants_and_fears_log_autocapture",
    "enable_character_diagnotics", "enable_build_past_fire_code", "skip_assert_waitforbutton",
    "default_vibration_off", "sequence_lots", "sequence_lots_min_sec", "sequence_lots_max_sec",
    "sequence_lots_ff", "force_auto_skin_change", "enable_free_items", "enable_object_catalog",
    "show_selector_names", "enable_clothing_catalog", "enable_unlock_all_xam_items", "enable_unlock_all_lots",
    "enable_freeplay_available", "enable_quill_debug_interactions", "enable_all_objects_moveable",
    "enable_cheat_menu", "enable_build_buy", "enable_unlock_all_lot_shopping_items", "disable_double_speed",
    "disable_player_inventory_requirements", "dump_action_queue_images", "force_rain", "god_mode",
    "enable_all_player_cheats", "enable_development_menu", "default_district", "enable_default_as_male",
    "enable_npc_editing", "enable_grandparent_editing", "enable_costumes_editing", "enable_cak_circle_cheat",
    "enable_cak_extra_debug_info", "enable_cak_genetics_screen", "enable_sound", "force_sync_head_revision_qdata",
    "skip_startup_movies", "enable_wireframe_and_hotloads", "tree_kin_prim_profiling_on",
    "tree_kin_prim_threshhold", "tree_kin_tick_threshold", "tree_kin_prim_trace_only",
    "number_prims_per_tick_before_error", "use_scaled_interaction_choices", "dump_person_interaction_scores",
    "dump_person_interaction_count", "display_game_assets_in_cak",
};

// The options that end a group.
const std::vector<std::string> kGroupEnds = {
    "HDDUNITPOWER", "AUTOTEST", "TEXT_TEST_STRING", "sequence_lots_ff", "force_auto_skin_change",
    "enable_development_menu", "enable_cak_genetics_screen", "enable_sound", "number_prims_per_tick_before_error",
    "dump_person_interaction_count", "display_game_assets_in_cak",
};

// Builds a GameRegistry for each test but leaves it uninitialised, so a test can take the
// GameOptions reference first and then call Options, Item or ValueText, which initialise it on
// first use.
class OptionRegistryTest : public RegistryFixture {
protected:
    // A registry initialised over an empty UI text set: Init registers the options.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        PutDisc({{GameRegistry::kUITextName, Resource({})}});
        registry = std::make_unique<GameRegistry>();
    }

    // Init runs only while there is no option registry. After Shutdown the pointer is null again,
    // so calling this there would register everything anew; tests that check the state after
    // Shutdown ask the GameRegistry directly.
    OptionRegistry& Options()
    {
        if (!registry->GetOptionRegistry())
            registry->Init();
        return *registry->GetOptionRegistry();
    }

    // The name must belong to an option with a menu entry, because the checks do not stop the
    // function before it dereferences the result. "BOOT2" has no entry and cannot be used here.
    OptionMenuItem& Item(const char* name)
    {
        OptionRecord* record = Options().Find(name);
        EXPECT_NE(record, nullptr) << name;
        EXPECT_NE(record->menuItem, nullptr) << name;
        return *record->menuItem;
    }

    // Reads the value through the menu entry, so it gives the text the debug menu would show.
    std::string ValueText(const char* name)
    {
        char buffer[64];
        Item(name).GetValueText(buffer, sizeof(buffer));
        return buffer;
    }
};

TEST_F(OptionRegistryTest, EightyFourOptionsInOrderEachInItsCrcBucket)
{
    OptionRegistry& options = Options();
    EXPECT_TRUE(options.IsRegistered());
    // Stops the test on a wrong count, as the loop below would then only report follow-up
    // failures.
    ASSERT_EQ(options.Count(), OptionRegistry::kOptionCount);
    for (u32 i = 0; i < OptionRegistry::kOptionCount; ++i) {
        OptionRecord* record = options.Find(kNames[i]);
        ASSERT_NE(record, nullptr) << kNames[i];
        // Finding by name and comparing the index also exposes two options registered under one
        // name, since one lookup cannot return both positions.
        EXPECT_EQ(record->index, i) << kNames[i];
        bool inBucket = false;
        // The bucket is chosen by the low six bits of the name's checksum, the same rule the
        // lookup by name depends on.
        for (OptionRecord* r = options.BucketHead(ECrc32::OfString(kNames[i]) & 63); r; r = r->next)
            inBucket |= r == record;
        EXPECT_TRUE(inBucket) << kNames[i];
        const bool groupEnd =
            std::find(kGroupEnds.begin(), kGroupEnds.end(), std::string(kNames[i])) != kGroupEnds.end();
        // Compared for each option, so a group end on an option outside the list fails just like a
        // missing one.
        EXPECT_EQ(record->groupEnd, groupEnd ? 1u : 0u) << kNames[i];
    }
}

TEST_F(OptionRegistryTest, EveryOptionButBoot2HasAMenuEntryInRegistrationOrder)
{
    OptionRegistry& options = Options();
    EXPECT_EQ(options.Find("BOOT2")->menuItem, nullptr);
    EXPECT_EQ(options.Find("BOOT2")->menu, 0u);
    // A reference to the global list, not to something the registry owns, so it can still be read
    // after the Shutdown below.
    const EDebugItemList& menu = gDebugItemList;
    // Must hold before the walk: with 83 entries, i runs from 1 to 83 and stays inside kNames.
    ASSERT_EQ(menu.GetCount(), s32(OptionRegistry::kOptionCount - 1));
    // Starts at 1 because "BOOT2", at index 0, has no entry.
    u32 i = 1;
    for (EDebugValueItem* item = menu.GetHead(); item; item = item->mNext, ++i) {
        char name[OptionRecord::kNameCapacity];
        item->GetName(name, sizeof(name));
        EXPECT_STREQ(name, kNames[i]);
        // The record and the list have to agree on the same entry object, not just on its name.
        EXPECT_EQ(options.Find(kNames[i])->menuItem, item);
    }

    // Shutdown deletes the option registry, and its entries have to leave the list with it, or the
    // list would keep pointers to deleted objects.
    registry->Shutdown();
    EXPECT_EQ(registry->GetOptionRegistry(), nullptr);
    EXPECT_EQ(menu.GetCount(), 0) << "deleting the registry takes its entries out of the menu";
    EXPECT_EQ(menu.GetHead(), nullptr);
}

TEST_F(OptionRegistryTest, TypesStorageAndHelpTexts)
{
    // Taken before anything is registered; the addresses of its fields are what the records are
    // compared with below.
    GameOptions& o = registry->GetOptions();
    struct Case {
        const char* name;
        u32         type;
        void*       value;
        // The width of the variable, not of the option type. For texts it is the size of the
        // array, such as 16 for default_district. force_rain is a signed byte in a 4-byte field,
        // and dump_person_interaction_count an unsigned byte in a 2-byte variable.
        u32         valueBytes;
        const char* help;
    } cases[] = {
        {"BOOT2", OptionRecord::kText6, o.BOOT2, 32, ""},
        {"VER", OptionRecord::kText, o.VER, 8, ""},
        {"TEXT_TEST_STRING", OptionRecord::kText6, o.TEXT_TEST_STRING, 256, ""},
        {"cheat_version", OptionRecord::kText, o.cheat_version, 8, ""},
        {"override_ngh_tutorial_stage", OptionRecord::kU8, &o.override_ngh_tutorial_stage, 1,
         "Used to override the tutorial stage value in the ngh file"},
        {"dont_check_savegame_version", OptionRecord::kBool, &o.dont_check_savegame_version, 4,
         "If enabled the savegame version check is ignored"},
        {"skip_to_lot", OptionRecord::kU8, &o.skip_to_lot, 1,
         "if not 255 then skip mainmenu & cak and go straight into lot (1..16) specified"},
        {"sequence_lots_max_sec", OptionRecord::kFloat, &o.sequence_lots_max_sec, 4,
         "maximum time on sequenced lot (in secs.)"},
        {"enable_cheat_menu", OptionRecord::kBool, &o.enable_cheat_menu, 4,
         "If enabled the cheat menu is available. Note that this is for the old cheat menu, which is only "
         "available if the exe is completed with USE_OLD_CHEAT_MENU defined"},
        {"dump_action_queue_images", OptionRecord::kBool, &o.dump_action_queue_images, 4,
         "If enabled, action queue images for every object will be generated when 'Development Menu' is "
         "selected on the main menu"},
        {"force_rain", OptionRecord::kS8, &o.force_rain, 4, "Used to force rain effects on"},
        {"default_district", OptionRecord::kText6, o.default_district, 16, "Used to set the CAK default district"},
        {"enable_wireframe_and_hotloads", OptionRecord::kBool, &o.enable_wireframe_and_hotloads, 4,
         "Enable to allow wireframes and hotloads..."},
        {"tree_kin_prim_threshhold", OptionRecord::kFloat, &tree_kin_prim_threshhold, 4,
         "Sets the time in ms before a prim Trace is triggered.  Can also be set from the Quill Testing dialog."},
        {"number_prims_per_tick_before_error", OptionRecord::kS16, &number_prims_per_tick_before_error, 4,
         "Number of primitives a single object can execute in a tick before we consider it an error.  Used to "
         "track large loops."},
        {"use_scaled_interaction_choices", OptionRecord::kBool, &use_scaled_interaction_choices, 4,
         "Turns on smart range adjustments for kins.  When in good mood, picks from top 10 choices.  When in "
         "bad mood, picks from the top few."},
        {"dump_person_interaction_count", OptionRecord::kU8, &dump_person_interaction_count, 2,
         "Dumps the #n top scores for the Kin to the window."},
        {"display_game_assets_in_cak", OptionRecord::kBool, &o.display_game_assets_in_cak, 4,
         "For debugging in-game assets in CAK"},
    };
    for (const Case& c : cases) {
        const OptionRecord* record = Options().Find(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->type, c.type) << c.name;
        // The address itself is compared: a record pointing at a copy would pass the other checks,
        // but its menu entry would change nothing in the game.
        EXPECT_EQ(record->value, c.value) << c.name;
        EXPECT_EQ(record->valueBytes, c.valueBytes) << c.name;
        EXPECT_STREQ(record->help, c.help) << c.name;
    }
}

TEST_F(OptionRegistryTest, SteppingTheRegisteredVariables)
{
    GameOptions& o = registry->GetOptions();
    // Called for its effect only: it registers the options, so the starting values below are those
    // seen after registration.
    Options();
    ASSERT_EQ(o.skip_to_lot, 255);
    // 255 is both the starting value and the top of an unsigned byte, so one step up wraps to 0.
    Item("skip_to_lot").Step(1);
    EXPECT_EQ(o.skip_to_lot, 0);

    ASSERT_EQ(o.force_rain, 0);
    // A step down from 0 must fill all four bytes. If only the low byte were written, the field
    // would not read as -1.
    Item("force_rain").Step(0);
    EXPECT_EQ(o.force_rain, -1) << "the whole 32-bit field the game reads";
    EXPECT_EQ(ValueText("force_rain"), "-1");

    o.override_ngh_tutorial_stage = 250;
    // 0.55 gives a step of 5, so 250 ends at 255 without going past it.
    Item("override_ngh_tutorial_stage").StepBy(1, 0.55f);
    EXPECT_EQ(o.override_ngh_tutorial_stage, 255);

    ASSERT_EQ(number_prims_per_tick_before_error, 25000);
    // The variable is 32 bits wide while the option is a 16-bit one; 25000 lies within that range,
    // so it simply goes down by one.
    Item("number_prims_per_tick_before_error").Step(0);
    EXPECT_EQ(number_prims_per_tick_before_error, 24999);
    EXPECT_EQ(ValueText("number_prims_per_tick_before_error"), "24999");

    // Goes from 10 to 11 in a 16-bit variable registered as an unsigned byte.
    Item("dump_person_interaction_count").Step(1);
    EXPECT_EQ(dump_person_interaction_count, 11);
    Item("tree_kin_prim_profiling_on").Step(1);
    EXPECT_EQ(tree_kin_prim_profiling_on, 1u);
    // Float options move by 0.1 for each step, so 60 becomes 59.9.
    Item("sequence_lots_min_sec").Step(0);
    EXPECT_FLOAT_EQ(o.sequence_lots_min_sec, 59.9f);
}

TEST_F(OptionRegistryTest, ValueTextsOfRegisteredOptions)
{
    GameOptions& o = registry->GetOptions();
    Options();
    // Written straight to the field, past the menu: the text follows the variable, and a 2 counts
    // as on.
    o.god_mode = 2;
    EXPECT_EQ(ValueText("god_mode"), "true");
    EXPECT_EQ(ValueText("enable_sound"), "true");
    EXPECT_EQ(ValueText("enable_free_items"), "false");
    // Text options give an empty value text whatever their array holds.
    EXPECT_EQ(ValueText("VER"), "");
    EXPECT_EQ(ValueText("default_district"), "");
    EXPECT_EQ(ValueText("skip_to_lot"), "255");
    // Floats are shown with six decimals.
    EXPECT_EQ(ValueText("tree_kin_tick_threshold"), "50.000000");
    EXPECT_EQ(ValueText("dump_person_interaction_count"), "10");
}

TEST_F(OptionRegistryTest, RumbleIsOnUnlessVibrationIsOffByDefault)
{
    Options();
    ASSERT_NE(registry->GetSettingsBlock(), nullptr);
    EXPECT_EQ(registry->GetSettingsBlock()->GetRumble(), 1u);

    registry->GetOptions().default_vibration_off = 1;
    // Rumble is put back on first, so the 0 expected below can only have been written by
    // registering again. Changing default_vibration_off alone does not reach the settings block;
    // RegisterAll carries it over.
    registry->GetSettingsBlock()->SetRumble(1);
    Options().RegisterAll(*registry);
    EXPECT_EQ(registry->GetSettingsBlock()->GetRumble(), 0u);
    // Without starting over, the second registration would leave 168 records.
    EXPECT_EQ(Options().Count(), OptionRegistry::kOptionCount) << "registering again starts over";
    // The menu must not double either: the old entries go and 83 new ones take their place.
    EXPECT_EQ(gDebugItemList.GetCount(), s32(OptionRegistry::kOptionCount - 1));
}

TEST_F(OptionRegistryTest, TheSaveVersionSwitchReachesTheSettingsFileCheck)
{
    // A settings file whose checksum holds and whose stamp is wrong.
    std::vector<u8> file(SettingsBlock::kFileSize, 0);
    // The stamp lies at byte 4, outside the range the checksum covers, so it can be wrong while
    // the checksum still holds.
    WriteBE32(file, 4, 0x12345678);
    // The checksum at byte 0 is taken over everything from byte 8 to the end of the file.
    WriteBE32(file, 0, ECrc32::OfBuffer(file.data() + 8, SettingsBlock::kFileSize - 8));

    Options();
    // With the switch off, the wrong stamp alone is enough to refuse the file.
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(file.data(), u32(file.size())));
    // Goes through the menu entry and not the field, so the whole way from the menu to the file
    // check is tested. The second step further down turns the switch off again.
    Item("dont_check_savegame_version").Step(1);
    EXPECT_TRUE(SettingsBlock::IsFileAccepted(file.data(), u32(file.size())));
    Item("dont_check_savegame_version").Step(1);
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(file.data(), u32(file.size())));

    // The switch is left on before Shutdown, so the refusal below shows that the file check has
    // let go of it and does not still see the 1.
    registry->GetOptions().dont_check_savegame_version = 1;
    registry->Shutdown();
    EXPECT_FALSE(SettingsBlock::IsFileAccepted(file.data(), u32(file.size())))
        << "without the option registry the switch is no longer read";
}


TEST_F(OptionRegistryTest, SettingByNameTakesOnlyAWholeValueOfTheOptionsType)
{
    using Result = OptionRegistry::SetResult;
    GameOptions& o = registry->GetOptions();
    OptionRegistry& options = Options();
    // As many characters as the array has bytes, which leaves no room for the terminator. It has
    // to be refused whole, not cut.
    const std::string longDistrict(sizeof o.default_district, 'x');
    // The cases run in order on the same options, so each refused text must show the value of the
    // last accepted one. After "007" sets 7, the seven refused texts that follow all expect "7".
    // Moving a case changes what its neighbours should show.
    struct Case {
        const char* name;
        std::string text;
        Result      result;
        std::string shown;   // the value text afterwards (the option's text for a text option)
    } cases[] = {
        {"skip_to_lot", "1", Result::kSet, "1"},
        {"skip_to_lot", "255", Result::kSet, "255"},
        {"skip_to_lot", "007", Result::kSet, "7"},
        {"skip_to_lot", "256", Result::kBadValue, "7"},
        {"skip_to_lot", "-1", Result::kBadValue, "7"},
        {"skip_to_lot", " 1", Result::kBadValue, "7"},
        {"skip_to_lot", "1 ", Result::kBadValue, "7"},
        {"skip_to_lot", "+1", Result::kBadValue, "7"},
        {"skip_to_lot", "0x1", Result::kBadValue, "7"},
        {"skip_to_lot", "", Result::kBadValue, "7"},
        {"skip_to_lot", "99999999999", Result::kBadValue, "7"},
        {"skip_startup_movies", "true", Result::kSet, "true"},
        {"skip_startup_movies", "0", Result::kSet, "false"},
        {"skip_startup_movies", "1", Result::kSet, "true"},
        {"skip_startup_movies", "yes", Result::kBadValue, "true"},
        {"skip_startup_movies", "2", Result::kBadValue, "true"},
        {"skip_startup_movies", "false", Result::kSet, "false"},
        {"force_rain", "-128", Result::kSet, "-128"},
        {"force_rain", "-129", Result::kBadValue, "-128"},
        {"force_rain", "127", Result::kSet, "127"},
        {"sequence_lots_min_sec", "2.5", Result::kSet, "2.500000"},
        {"sequence_lots_min_sec", ".25", Result::kSet, "0.250000"},
        {"sequence_lots_min_sec", "nan", Result::kBadValue, "0.250000"},
        {"sequence_lots_min_sec", "inf", Result::kBadValue, "0.250000"},
        {"sequence_lots_min_sec", "1e999", Result::kBadValue, "0.250000"},
        {"sequence_lots_min_sec", "1.5s", Result::kBadValue, "0.250000"},
        {"default_district", "Riverside", Result::kSet, "Riverside"},
        {"default_district", longDistrict, Result::kBadValue, "Riverside"},
        {"default_district", "", Result::kSet, ""},
        {"no_such_option", "1", Result::kUnknownName, ""},
        {"SKIP_TO_LOT", "1", Result::kUnknownName, ""},
    };
    // Numbers are taken only when the whole text is one: blanks, a plus sign, a hex prefix or
    // trailing letters refuse it. The range is that of the option's type, so "-129" is refused for
    // force_rain although its field is 32 bits wide. Switches take only "true", "false", "0" and
    // "1".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // Checked before setting, and both must give the same result, so a text that passes the
        // check is not refused later.
        EXPECT_EQ(OptionRegistry::CheckText(c.name, c.text.c_str()), c.result) << "checked as the host does";
        EXPECT_EQ(options.SetFromText(c.name, c.text.c_str()), c.result);
        // The value text of a text option is empty, so its array is read directly.
        if (std::strcmp(c.name, "default_district") == 0) {
            EXPECT_EQ(std::string(o.default_district), c.shown);
        } else if (c.result != Result::kUnknownName) {
            // Names that are unknown have no record and no menu entry to read, so they are left
            // out.
            EXPECT_EQ(ValueText(c.name), c.shown);
        }
    }
    EXPECT_EQ(o.skip_to_lot, 7) << "the byte the start screen reads";
    EXPECT_EQ(o.force_rain, 127) << "the whole word the game reads";
}

TEST_F(OptionRegistryTest, CheckingATextWritesNoOption)
{
    GameOptions& o = registry->GetOptions();
    Options();
    ASSERT_EQ(o.skip_to_lot, 255);
    // Kept as a copy, because this variable lies outside GameOptions and is compared with whatever
    // value it had before the checks.
    const s32 prims = number_prims_per_tick_before_error;
    // kSet from CheckText only says that the text would be accepted; the checks below confirm that
    // 255 is still there.
    EXPECT_EQ(OptionRegistry::CheckText("skip_to_lot", "3"), OptionRegistry::SetResult::kSet);
    // Both ends of the 16-bit range are tried: -32768 is the lowest value accepted, and 32768 is
    // one above the highest.
    EXPECT_EQ(OptionRegistry::CheckText("number_prims_per_tick_before_error", "-32768"),
              OptionRegistry::SetResult::kSet);
    EXPECT_EQ(OptionRegistry::CheckText("number_prims_per_tick_before_error", "32768"),
              OptionRegistry::SetResult::kBadValue);
    EXPECT_EQ(o.skip_to_lot, 255);
    EXPECT_EQ(number_prims_per_tick_before_error, prims);
    u32 type = 0, width = 0;
    // Called on the class, without a registry object. It reports the type and the width
    // separately: a signed byte, kept in four bytes.
    ASSERT_TRUE(OptionRegistry::DescribeFixed("force_rain", &type, &width));
    EXPECT_EQ(type, OptionRecord::kS8);
    EXPECT_EQ(width, 4u);
    EXPECT_FALSE(OptionRegistry::DescribeFixed("no_such_option", &type, &width));
    // A null name is answered with false, as an unknown one is.
    EXPECT_FALSE(OptionRegistry::DescribeFixed(nullptr, &type, &width));
}

} // namespace optionregistry_test
