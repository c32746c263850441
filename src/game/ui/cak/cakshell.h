// What the create-a-character screen hands to and reads from the game shell above it.
//
// The household-creation record is the shell's (the game flow owns one and points the screen at it); the
// screen fills it when it commits and the shell builds the household from it. The other operations are the
// shell's own, which the game flow installs (`CakShell::Install`): without them the record is absent, the
// household is not created, no person is updated and the UI layer and house preview are left alone.
// Application thread only, but for the construction job, which reads the record while the Application thread
// waits for it.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

class CakUnlockFlags;

// A slot's portrait as the record keeps it: its size and bits per pixel (0 while none was made).
struct CakPortrait {
    s32 width = 0;
    s32 height = 0;
    s32 bits = 0;
};

// The household built by create-a-character: per slot 0..3 the member, for the household its family name.
struct HouseholdCreationRecord {
    static constexpr s32 kSlots = 4;
    static constexpr u32 kFamilyNameUnits = 32;     // the family name's buffer, terminator included

    struct Slot {
        u32            used = 0;
        // Personality values 0..1000, the description's bytes times 100, in the record's order.
        u16            nice = 0;
        u16            active = 0;
        u16            playful = 0;
        u16            outgoing = 0;
        u16            neat = 0;
        u8             aspiration = 0;
        KinDescription description;
        CakPortrait    portrait;
        u32            existingPerson = 0;   // the id of the person the slot edits, 0 none
    };

    Slot      slots[kSlots];
    bool      hasFamilyName = true;          // the buffer may be absent
    char16_t  familyName[kFamilyNameUnits] = {};
};

struct CakShellHooks {
    HouseholdCreationRecord* (*record)() = nullptr;
    bool (*createHousehold)() = nullptr;     // the household made from the record
    // The committed slot applied to an existing person.
    void (*updateExistingPerson)(u32 personId, u32 playerHousehold, s32 slot, s32 playerIndex) = nullptr;
    void (*setCakMode)(s32 mode) = nullptr;  // the shell's create-a-character mode word
    void (*setLotNumber)(s32 lot) = nullptr;
    void (*hideUILayer)(bool clearHousePreview) = nullptr;   // the UI movie no longer drawn over the 3D view
    void (*setPendingMusicModes)(s32 mode) = nullptr;        // both of the music director's pending modes
    bool (*saveNeighborhood)() = nullptr;    // into the game's open neighbourhood file
    // The unlock flags of player 1's progress record, or null while the neighbourhood holds none. The
    // previews' pickers show their locked and new marks and a selection in the catalogue grid clears its
    // item's new mark there; without the hook every item is listed available and nothing is cleared.
    CakUnlockFlags* (*unlockFlags)() = nullptr;
};

namespace CakShell {
// Keeps the hooks and hands the unlock flags to the previews and the catalogue grid.
void                     Install(const CakShellHooks& hooks);
const CakShellHooks&     Hooks();
HouseholdCreationRecord* Record();           // null without the hook
} // namespace CakShell
