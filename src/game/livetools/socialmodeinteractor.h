// The social-mode tool of live mode (kind 7): the player's tool while the people code runs a social exchange
// that waits for the player's answer. It moves no cursor of its own: the cursor point follows the selected
// person, and the record the lot level reads keeps the previous tool's values. While active it shuts most of
// the player's controller away from the rest of the game with two focus layers of priority 100: the outer one
// claims every button but L, R, X, START, the D-pad's left and right and the C stick (so the HUD screens and
// the camera below it see only those), the inner one lies above it and claims nothing, so the HUD's social
// menu still sees every button. It binds no commands. The people code shows the social menu through
// `ShowSocialMenu` and reads the answer with `GetChoice`.
//
// What it reads and changes of the game goes through `KinCursorWorld`. Application thread only.
#pragma once

#include "base/e_types.h"
#include "interactors/socialmodetool.h"

class SocialModeInteractor : public SocialModeTool {
public:
    static constexpr s32 kKind = 7;
    static constexpr u32 kPriority = 100;
    static constexpr u32 kOuterClaim = 0xFF0F5FF3;     // all but L, R, D-pad left and right, the C stick
    static constexpr u32 kStartButton = 0x800;
    static constexpr u32 kActionX = 9;                 // its buttons stay visible below the layers
    static constexpr u32 kSoundMenuOpened = 0x374BDCEA;
    static constexpr const char* kOuterName =
        "Social Mode: external ctrl filter EXCLUDING right analog stick and DPAD left,right";
    static constexpr const char* kInnerName = "Social Mode: internal ctrl filter";

    SocialModeInteractor() = default;

    void  AttachVisuals() override;
    void  DetachVisuals() override {}
    void  Enter(const InteractorEnterParams& params) override;
    void  Exit() override;
    void  Update(f32 dt) override;
    void  GetCursorState(CursorRecord* record) const override;
    void  OnCommandPressed(s32, f32) override {}
    void  OnCommandReleased(s32) override {}
    void  OnAnalog(s32, f32) override {}
    void  ResetAxes() override;
    f32   GetCursorRadius() const override { return 0.0f; }
    // The player's shared record queued at the cursor point; the tool draws nothing of its own.
    void  QueueVisuals(CursorVisuals* visuals) override;
    void  DrawVisuals(CursorVisuals*) override {}

    bool  ShowSocialMenu(const Action* actions, s32 count) override;
    bool  SubmitChoice(const Action* action) override;

    u32   GetExternalFilter() const { return externalFilter; }
    u32   GetInternalFilter() const { return internalFilter; }

private:
    u32   externalFilter = 0;   // handle of the outer focus layer; 0 while none is pushed
    u32   internalFilter = 0;   // handle of the inner focus layer
};

Interactor* MakeSocialModeInteractor();
