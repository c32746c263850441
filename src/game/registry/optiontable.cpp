// The options the game registers, in their fixed order.
#include "registry/optionregistry.h"

#include <cstring>

#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/people/autonomy.h"

namespace {

// An option stored in the game registry's option fields, and one that is a global of the interpreter or the
// autonomy; both get a debug-menu entry.
#define REG(name, type, groupEnd, help) {#name, OptionRecord::type, &o.name, sizeof(o.name), groupEnd, 1, help}
// Takes the bare name as a variable in scope instead of a field of `o`, so the entry has the same
// address whichever GameOptions is passed in. The registered name is the identifier as spelled:
// renaming the variable renames the option, and tree_kin_prim_threshhold is registered with its
// double h.
#define SIM(name, type, groupEnd, help) {#name, OptionRecord::type, &name, sizeof(name), groupEnd, 1, help}

// One row of the table, holding what Register is given. It has no member initialisers, so an
// OptionEntries array is unset until FillEntries has assigned each element. The pointers are
// borrowed: name and help are string literals and value aims at storage owned elsewhere, so
// copying a row copies no option's value.
struct OptionEntry {
    // Matched exactly, case included, by DescribeFixed.
    const char* name;
    // Written by hand in each row, while valueBytes follows the declaration through sizeof. A
    // field whose declared type changes needs its row's OptionRecord constant changed too, since
    // the table does not check one against the other.
    u32         type;
    // Address of the variable itself, not of a copy. For a REG row it points into the GameOptions
    // given to FillEntries, so it is good only as long as that object lives.
    void*       value;
    u32         valueBytes;
    // Either 0 or 1, handed to Register unchanged. Rows in succession may each carry 1, as
    // HDDUNITPOWER, AUTOTEST and TEXT_TEST_STRING do.
    u32         groupEnd;
    // 1 for every row made by REG or SIM; BOOT2 is spelled out without a macro because it needs 0
    // here.
    u32         menu;
    const char* help;           // null: none
};

using OptionEntries = OptionEntry[OptionRegistry::kOptionCount];

// Every option over the option storage `o` and the simulator's globals, in registration order.
void FillEntries(GameOptions& o, OptionEntries& out)
{
    // Built anew on each call, because the field addresses depend on which GameOptions was passed.
    // RegisterAll walks the rows from top to bottom, so the place given to a new row is its place
    // in the registration order. Adding or removing a row means changing kOptionCount with it.
    const OptionEntry entries[] = {
        {"BOOT2", OptionRecord::kText6, &o.BOOT2, sizeof(o.BOOT2), 0, 0, nullptr},   // no menu entry
        REG(VER, kText, 0, nullptr),
        REG(VMODE, kText6, 0, nullptr),
        REG(HDDUNITPOWER, kText6, 1, nullptr),
        REG(AUTOTEST, kText6, 1, nullptr),
        REG(TEXT_TEST_STRING, kText6, 1, nullptr),
        REG(cheat_version, kText, 0, nullptr),
        REG(override_ngh_tutorial_stage, kU8, 0, "Used to override the tutorial stage value in the ngh file"),
        REG(override_ngh_tutorial_house, kU8, 0, "Used to override the tutorial house number in the ngh file"),
        REG(enable_modal_dialog_timeout, kBool, 0, "Used to let modal dialogs timeout for autotesting."),
        REG(enable_display_anim_names, kBool, 0,
            "Used to display the current animations being played. Warning: doesn't work on ps2 currently"),
        REG(enable_anim_preload_checks, kBool, 0,
            "If this cheat is enabled it will check if animations have been preloaded before attempting to play "
            "it."),
        REG(dont_check_savegame_version, kBool, 0, "If enabled the savegame version check is ignored"),
        REG(enable_3d_wall_fade, kBool, 0, "If enabled the 3d wall fade system is used instead of 2d system"),
        REG(display_performance_metrics, kBool, 0, "Used to display the fps and cpu."),
        REG(display_text_boundaries, kBool, 0, "Used to highlight the boundaries on the TV where text can't touch"),
        REG(display_flash_messages, kBool, 0, "Used to display flash output in optionmenu and charedpanel"),
        REG(display_motive_values, kBool, 0, "If enabled motive values are displayed as numbers"),
        REG(disable_quill_dialogs, kBool, 0, "If set quill dialogs are disabled"),
        REG(disable_object_highlighting, kBool, 0, "If set object highlighting is disabled"),
        REG(enable_test_text_screen, kBool, 0, "Enable to get text test screen instead of main menu"),
        REG(enable_help_screen_number_display, kBool, 0, "Enable display of help screen number with pda"),
        REG(mux_win32_emulates_xbox_buttons, kBool, 0, "Enable for Win32 build to use Xbox button images"),
        REG(mux_win32_emulates_ngc_buttons, kBool, 0, "Enable for Win32 build to use NGC button images"),
        REG(mux_win32_emulates_ps2asia_buttons, kBool, 0, "Enable for Win32 build to use PS2 Asia button images"),
        REG(enable_flash_bounding_boxes, kBool, 0, "Enable colored bounding boxes used by flash text"),
        REG(enable_flash_debug_messages, kBool, 0, "Enable flash debug messages to output window"),
        REG(enable_jot_debugger, kBool, 0, "Enable JotDebugger"),
        REG(display_autonomy_score, kBool, 0,
            "Display the relative autonomy score for all objects in the lot (for player 1's selected kin)"),
        REG(enable_hdd_support, kBool, 0, "Enable hdd support"),
        REG(skip_to_lot, kU8, 0, "if not 255 then skip mainmenu & cak and go straight into lot (1..16) specified"),
        REG(use_flash_catalog, kBool, 0, "Use Flash file for Catalog"),
        REG(use_flash_pause_menu, kBool, 0, "Use Flash file for Pause Menu"),
        REG(enable_lightweight_hud, kBool, 0, "enable lightweight HUD - invisible hud"),
        REG(wants_and_fears_log_autocapture, kBool, 0,
            "Wants and Fears CUI log will automatically capture to a file"),
        REG(enable_character_diagnotics, kBool, 0, "Used to display diagnostic information on the current kin"),
        REG(enable_build_past_fire_code, kBool, 0, "If enabled can build without regard to fire code"),
        REG(skip_assert_waitforbutton, kBool, 0, "If enabled will skip the WaitForButton code when ASSERTS occur"),
        REG(default_vibration_off, kBool, 0, "If enabled will disable vibration by default"),
        REG(sequence_lots, kBool, 0,
            "If enabled will transition lots after spending a random amount of time on each"),
        REG(sequence_lots_min_sec, kFloat, 0, "minimum time on sequenced lot (in secs.)"),
        REG(sequence_lots_max_sec, kFloat, 0, "maximum time on sequenced lot (in secs.)"),
        REG(sequence_lots_ff, kBool, 1, "If enabled will fast forward during in-lot time of sequencing lots"),
        REG(force_auto_skin_change, kBool, 1, "If enabled, the Kin will randomly change skin continuously"),
        REG(enable_free_items, kBool, 0, "If enabled all items don't cost any money when bought"),
        REG(enable_object_catalog, kBool, 0, "If enabled the build/buy has all the objects in the game available"),
        REG(show_selector_names, kBool, 0, "If true, the build buy dialog shows selector names"),
        REG(enable_clothing_catalog, kBool, 0, "If enabled the CAK has all the clothing in the game available"),
        REG(enable_unlock_all_xam_items, kBool, 0, "If enabled all ringtones and xam skins appear in the xam"),
        REG(enable_unlock_all_lots, kBool, 0, "If enabled all lots are unlocked"),
        REG(enable_freeplay_available, kBool, 0, "If enabled freeplay mode is unlocked"),
        REG(enable_quill_debug_interactions, kBool, 0,
            "If enabled all quill interactions flagged as debug only will be available"),
        REG(enable_all_objects_moveable, kBool, 0, "If enabled all objects can be moved"),
        REG(enable_cheat_menu, kBool, 0,
            "If enabled the cheat menu is available. Note that this is for the old cheat menu, which is only "
            "available if the exe is completed with USE_OLD_CHEAT_MENU defined"),
        REG(enable_build_buy, kBool, 0, "If enabled the build buy is available"),
        REG(enable_unlock_all_lot_shopping_items, kBool, 0,
            "If enabled all shopping items on items belonging to the current lot is available"),
        REG(disable_double_speed, kBool, 0, "If enabled double speed is disabled"),
        REG(disable_player_inventory_requirements, kBool, 0,
            "If enabled interactions and such that require certain items in inventory are available regardless"),
        REG(dump_action_queue_images, kBool, 0,
            "If enabled, action queue images for every object will be generated when 'Development Menu' is "
            "selected on the main menu"),
        REG(force_rain, kS8, 0, "Used to force rain effects on"),
        REG(god_mode, kBool, 0,
            "If enabled disables motive decay, makes general cheats available on gnome, and turns on all item "
            "and money related cheats"),
        REG(enable_all_player_cheats, kBool, 0, "If enabled, gnome is revealed and all player cheats are enabled"),
        REG(enable_development_menu, kBool, 1, "If enabled, development menu is available on main menu"),
        REG(default_district, kText6, 0, "Used to set the CAK default district"),
        REG(enable_default_as_male, kBool, 0, "If enabled CAK starts of with a male character as default"),
        REG(enable_npc_editing, kBool, 0, "If true, NPC configuration options will be available in CAK."),
        REG(enable_grandparent_editing, kBool, 0,
            "If true, grandparent configuration options will be available in CAK."),
        REG(enable_costumes_editing, kBool, 0, "If true, costumes configuration options will be available in CAK."),
        REG(enable_cak_circle_cheat, kBool, 0, "Enable circle button to CAK shopping"),
        REG(enable_cak_extra_debug_info, kBool, 0,
            "enable the availability of extra CAK debugging info, including the L1 debug menu."),
        REG(enable_cak_genetics_screen, kBool, 1,
            "Go to the Genetics screen at CAK startup (as opposed to the traditional basics screen)"),
        REG(enable_sound, kBool, 1, "If set enables sound. Otherwise sound is turned off"),
        REG(force_sync_head_revision_qdata, kBool, 0, "If set it forces the head revision qdata to be used"),
        REG(skip_startup_movies, kBool, 0, "If enabled the intro movies won't be played"),
        REG(enable_wireframe_and_hotloads, kBool, 0, "Enable to allow wireframes and hotloads..."),
        SIM(tree_kin_prim_profiling_on, kBool, 0,
            "Remembers and toggles Tree Kin primitive profiling on or off.  Can also be set from the Quill "
            "Testing dialog."),
        SIM(tree_kin_prim_threshhold, kFloat, 0,
            "Sets the time in ms before a prim Trace is triggered.  Can also be set from the Quill Testing "
            "dialog."),
        SIM(tree_kin_tick_threshold, kFloat, 0,
            "Sets the time in ms before a tick Trace is triggered.  Can also be set from the Quill Testing "
            "dialog."),
        SIM(tree_kin_prim_trace_only, kBool, 0,
            "Quill Only: Signals Quill to trace only, not Treeassert.  Can also be set from the Quill Testing "
            "dialog."),
        SIM(number_prims_per_tick_before_error, kS16, 1,
            "Number of primitives a single object can execute in a tick before we consider it an error.  Used to "
            "track large loops."),
        SIM(use_scaled_interaction_choices, kBool, 0,
            "Turns on smart range adjustments for kins.  When in good mood, picks from top 10 choices.  When in "
            "bad mood, picks from the top few."),
        SIM(dump_person_interaction_scores, kBool, 0,
            "Causes the Simulator to output TFBA scoring and Kin Motives to the output window."),
        SIM(dump_person_interaction_count, kU8, 1, "Dumps the #n top scores for the Kin to the window."),
        REG(display_game_assets_in_cak, kBool, 1, "For debugging in-game assets in CAK"),
    };
    // The copy below runs to kOptionCount, not to the table's own length. With one row too few it
    // would read past the end of entries; with one too many the last option would be left out
    // unnoticed. Either mismatch stops the build here.
    static_assert(sizeof(entries) / sizeof(entries[0]) == OptionRegistry::kOptionCount);
    // C++ arrays cannot be assigned whole, so the rows are copied one at a time, which leaves no
    // element of out unset.
    for (u32 i = 0; i < OptionRegistry::kOptionCount; ++i)
        out[i] = entries[i];
}

} // namespace

// Finds an option's kind and width by name from the table alone, with no GameRegistry at hand and
// no need for RegisterAll to have run. The outputs are written only on a match, so a caller must
// test the result before reading them.
bool OptionRegistry::DescribeFixed(const char* name, u32* type, u32* valueBytes)
{
    static GameOptions scratch;   // only for the widths of its fields: nothing is written to it
    OptionEntries entries;
    // Each lookup fills the whole table first, whatever the name. The SIM rows carry the addresses
    // of the real globals even here, but only type and valueBytes are taken from a row.
    FillEntries(scratch, entries);
    for (const OptionEntry& e : entries) {
        // The null test keeps strcmp from being handed a null name; null then matches no row and
        // the answer is false. Case counts, so "boot2" does not find BOOT2.
        if (name && std::strcmp(e.name, name) == 0) {
            *type = e.type;
            *valueBytes = e.valueBytes;
            return true;
        }
    }
    return false;
}

// Binds every row to the registry's own option fields or to a simulator global, then lets the rest
// of the game act on the result. The steps depend on their order: Clear, one Register per row,
// OnRegistered, the rumble setting, and the debug menu at the end.
void OptionRegistry::RegisterAll(GameRegistry& registry)
{
    // Must come before the first Register; placed later it would act on the records just made.
    Clear();
    // A reference, not a copy: the addresses put in the table must be those of the registry's own
    // fields, or the options would be bound to a local that ends with this call.
    GameOptions& o = registry.GetOptions();
    OptionEntries entries;
    FillEntries(o, entries);
    // The array is gone once this function returns, so Register is given each row's members and
    // not the row's address. What they point to lasts longer: literals for name and help, the
    // registry's fields or globals for value.
    for (const OptionEntry& e : entries)
        Register(e.name, e.type, e.value, e.valueBytes, e.help, e.groupEnd, e.menu);
    // Set after the last Register and before OnRegistered, which therefore runs with the flag up
    // and every row already passed in.
    mRegistered = 1;
    OnRegistered();

    // Comes after OnRegistered, so the option is read as it stands by then. The sense is reversed:
    // default_vibration_off true passes 0, false passes 1. Without a settings block this step is
    // skipped and registration goes on.
    if (SettingsBlock* settings = registry.GetSettingsBlock())
        settings->SetRumble(o.default_vibration_off ? 0 : 1);

    AddToDebugMenu();
}
