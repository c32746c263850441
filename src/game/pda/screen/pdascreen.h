// The base of the handheld's application screens (`PDAScreen`): a UI target that is also one of the shell's
// applications (pda/application/pdaapplication.h), made for one player, with what the applications share:
// their names registered with the player's digit in front ("0MSG_scroll"), their UI sounds and shaders under
// the instance name as group, the player's button layer, the row variables "Item_Count00" ("Item_Count00P2"
// for player 1) some of them write, and the choosers' answers to "<PREFIX>_exists" and "<PREFIX>_num_items".
//
// The derived constructor passes the instance name after its own start-of-life heap work (most screens
// consolidate every heap and advance the epoch: `ConsolidateHeaps`). The destructor, after the derived one,
// pops the button layer when one was pushed (a pop takes the player's top layer whatever the handle, so with
// none pushed it would take another's), withdraws the names, sounds and shaders, then consolidates every heap
// and advances the epoch. The handler lists keep name pointers, so the names live in static storage the
// screen hands over. Application thread only.
#pragma once

#include <cstddef>

#include "base/e_types.h"
#include "pda/application/pdaapplication.h"
#include "ui/framework/targets/uitarget.h"

class EResource;

class PDAScreen : public UITarget, public PDAApplication {
public:
    static constexpr u32 kNameBytes = 40;       // a registered name with its player digit
    static constexpr u32 kRowNameBytes = 16;    // "Item_Count00P2" and its terminator

    enum NameKind { kGet, kSet, kText };
    struct NameSpec {
        const char* pattern;   // with a "%d" when count is above 1
        NameKind    kind;
        s32         count;     // names made with 0 .. count-1
    };
    struct SoundName {
        const char* name;
        u32         id;
    };
    // Up, down, right, left, A, B and the C-stick: what the list applications take from their player.
    static constexpr u32 kListActions[] = {1, 2, 4, 3, 5, 6, 15};

    ~PDAScreen() override;

    u32 GetButtonFilter() const { return mButtonFilter; }

protected:
    PDAScreen(const char* name, s32 player, s32 applicationId);

    s32  Player() const { return mPlayer; }
    // Formats each spec's names into `names` (as many rows as the specs make) and registers them.
    void RegisterPlayerNames(const NameSpec* specs, size_t count, char (*names)[kNameBytes]);
    void RegisterSounds(const SoundName* sounds, size_t count);
    // Pushes the player's layer under the screen's name and claims the actions in it (nothing when refused).
    void PushButtons(const u32* actions, size_t count);
    // Binds (or unbinds, for id 0) a shader name of this screen.
    void BindShader(const char* name, u32 textureId);
    void BindShader(const char* name, EResource* shader);   // the registry takes a reference of its own

    static void FormatRowName(char* out, s32 row, s32 player);   // kRowNameBytes

    // The choosers' two answers: "loaded" for "<PREFIX>_exists", the count for "<PREFIX>_num_items" (the name
    // without its player digit); null for any other name.
    static char* AnswerList(const char* name, const char* prefix, s32 count);
    static const char* Bare(const char* name);     // without its player digit
    static s32         Number(const char* value);  // a decimal text; 0 for none

private:
    s32 mPlayer;
    u32 mButtonFilter = 0;
};
