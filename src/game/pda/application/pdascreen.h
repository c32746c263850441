// The handheld's application screens (`PDAScreen`): a UI target that is one of the shell's applications,
// made for one player. Constructing one consolidates the named heaps and advances the heap epoch before the
// target's base is set up; destroying one pops the player's button layer it pushed, withdraws its names,
// sounds and shaders and consolidates the heaps again. Its names carry the player digit; the handlers see
// them without it (`Bare`). Application thread only.
#pragma once

#include "base/e_types.h"
#include "pda/application/pdaapplication.h"
#include "ui/framework/targets/uitarget.h"

class PDAScreen : public UITarget, public PDAApplication {
public:
    struct SoundName {
        const char* name;
        u32         id;
    };

    ~PDAScreen() override;

    u32 GetButtonFilter() const { return mButtonFilter; }

protected:
    PDAScreen(const char* name, s32 player, s32 id);

    void RegisterNames(const char* const* gets, u32 getCount, const char* const* sets, u32 setCount);
    void RegisterSounds(const SoundName* sounds, u32 count);
    // Pushes the player's layer under the screen's name and claims the actions in it (nothing when refused).
    void PushLayer(const u32* actions, u32 count);

    // The choosers' two answers: "loaded" for "<PREFIX>_exists", the count for "<PREFIX>_num_items" (the name
    // without its player digit); null for any other name.
    static char* AnswerList(const char* name, const char* prefix, s32 count);
    static const char* Bare(const char* name);   // without its player digit
    static s32         Number(const char* value);   // a decimal text; 0 for none

    s32 mPlayer;

private:
    u32 mButtonFilter = 0;
};
