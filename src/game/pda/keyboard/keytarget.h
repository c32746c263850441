// The name keyboard (`KEYTarget`): an on-screen keyboard that edits one of the two players' first or last
// names, which live in the UI variables "Player1FirstName" .. "Player2LastName". The movie picks the name
// ("KEY_mode" 1..4), sends the keys the player picks and asks for the name's length, so that it can refuse
// more keys once the name no longer fits its field. No game flow makes this screen (the front end has its own
// name keyboard); it is made and destroyed like the other overlay screens.
//
// The name is kept only in the UI variable: each key reads it, edits it and writes it back. A variable holds
// at most 63 units, so a key that would pass them is refused with the out-of-bounds sound. It also carries a
// create-a-character listener, which it never registers. Application thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "ui/framework/targets/uitarget.h"

class KEYTarget : public UITarget, public CakListener {
public:
    static constexpr u32 kAnswerBytes = 32;
    static constexpr f32 kTextSize = 12.0f;
    static constexpr f32 kFieldWidth = 140.0f;   // wider names answer kFullLength
    static constexpr s32 kFullLength = 15;
    static constexpr u32 kOutOfBoundsSound = 0x6e2778b7;

    KEYTarget();
    ~KEYTarget() override;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    // The UI variable mode 1..4 edits; null for any other mode.
    static const char* EditedVariable(s32 mode);
    s32 GetMode() const { return mMode; }

private:
    void Back();
    void Append(const char16_t* text);
    void Space();

    s32 mMode = 0;
};
