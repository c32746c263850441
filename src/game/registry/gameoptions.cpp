// The registry's option storage: the defaults the game starts with.
#include "registry/gameoptions.h"

#include <cstring>

#include "foundation/fixedstring.h"

// Fills the option block with its starting values, and holds the pointer that a GameRegistry's
// constructor aims at its own block.
GameOptions* gGameOptions;

namespace {

template <size_t N> void SetText(char (&field)[N], const char* text)
{
    // The capacity is deduced from the field's array type, so it follows any resize.
    FixedString(field, s32(N)).Assign(text);
}

} // namespace

void GameOptions::SetDefaults()
{
    // Must come first, as it would wipe any default set earlier.
    std::memset(this, 0, sizeof(*this));
    SetText(BOOT2, "cdrom0:\\KINS\\BOOT2.DOL");
    SetText(VER, "1.00");
    SetText(VMODE, "NTSC");
    SetText(HDDUNITPOWER, "NICHDD");
    SetText(cheat_version, "1.05");
    SetText(default_district, "default");
    // The tutorial override hooks also answer 255 while gGameOptions is null.
    override_ngh_tutorial_stage = 255;
    override_ngh_tutorial_house = 255;
    skip_to_lot = 255;
    sequence_lots_min_sec = 60.0f;
    sequence_lots_max_sec = 540.0f;
    enable_3d_wall_fade = 1;
    enable_hdd_support = 1;
    use_flash_catalog = 1;
    use_flash_pause_menu = 1;
    enable_sound = 1;
    force_sync_head_revision_qdata = 1;
}
