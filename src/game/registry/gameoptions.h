// The storage of the game's boot settings, cheats and debug switches that live in the game registry.
//
// The option registry names and edits these variables (by address); the game's code reads them directly.
// Widths are what the code reads: text options are fixed character arrays (always terminated), switches are
// 32-bit words (0 off, anything else on), small numbers bytes, the two sequence times floats, and force_rain
// a 32-bit word although it is named as a signed byte. `SetDefaults` gives the defaults every other
// option is cleared to 0 or the empty text.
#pragma once

#include "base/e_types.h"

struct GameOptions {
    char BOOT2[32];
    char VER[8];
    char VMODE[8];
    char HDDUNITPOWER[12];
    char AUTOTEST[128];
    char TEXT_TEST_STRING[256];
    char cheat_version[8];
    u8   override_ngh_tutorial_stage;
    u8   override_ngh_tutorial_house;
    u32  enable_modal_dialog_timeout;
    u32  enable_display_anim_names;
    u32  enable_anim_preload_checks;
    u32  dont_check_savegame_version;
    u32  enable_3d_wall_fade;
    u32  display_performance_metrics;
    u32  display_text_boundaries;
    u32  display_flash_messages;
    u32  display_motive_values;
    u32  disable_quill_dialogs;
    u32  disable_object_highlighting;
    u32  enable_test_text_screen;
    u32  enable_help_screen_number_display;
    u32  mux_win32_emulates_xbox_buttons;
    u32  mux_win32_emulates_ngc_buttons;
    u32  mux_win32_emulates_ps2asia_buttons;
    u32  enable_flash_bounding_boxes;
    u32  enable_flash_debug_messages;
    u32  enable_jot_debugger;
    u32  display_autonomy_score;
    u32  enable_hdd_support;
    u8   skip_to_lot;
    u32  use_flash_catalog;
    u32  use_flash_pause_menu;
    u32  enable_lightweight_hud;
    u32  wants_and_fears_log_autocapture;
    u32  enable_character_diagnotics;
    u32  enable_build_past_fire_code;
    u32  skip_assert_waitforbutton;
    u32  default_vibration_off;
    u32  sequence_lots;
    f32  sequence_lots_min_sec;
    f32  sequence_lots_max_sec;
    u32  sequence_lots_ff;
    u32  force_auto_skin_change;
    u32  enable_free_items;
    u32  enable_object_catalog;
    u32  show_selector_names;
    u32  enable_clothing_catalog;
    u32  enable_unlock_all_xam_items;
    u32  enable_unlock_all_lots;
    u32  enable_freeplay_available;
    u32  enable_quill_debug_interactions;
    u32  enable_all_objects_moveable;
    u32  enable_cheat_menu;
    u32  enable_build_buy;
    u32  enable_unlock_all_lot_shopping_items;
    u32  disable_double_speed;
    u32  disable_player_inventory_requirements;
    u32  dump_action_queue_images;
    s32  force_rain;                  // named as a signed byte; the game reads the whole word
    u32  god_mode;
    u32  enable_all_player_cheats;
    u32  enable_development_menu;
    char default_district[16];
    u32  enable_default_as_male;
    u32  enable_npc_editing;
    u32  enable_grandparent_editing;
    u32  enable_costumes_editing;
    u32  enable_cak_circle_cheat;
    u32  enable_cak_extra_debug_info;
    u32  enable_cak_genetics_screen;
    u32  enable_sound;
    u32  force_sync_head_revision_qdata;
    u32  skip_startup_movies;
    u32  enable_wireframe_and_hotloads;
    u32  display_game_assets_in_cak;

    void SetDefaults();   // everything cleared, then the defaults
};

// The registry's option storage, published at construction for the option registry.
extern GameOptions* gGameOptions;
