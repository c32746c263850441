// The main menu's character: the model of a person standing at the origin of the menu scene's level, posed
// by its own animation player, which plays one animation on the character's skeleton in a loop.
//
// `Start` binds the skeleton (from the characters set) and starts the animation on the main track; it
// answers false, having made nothing that needs undoing, when the skeleton is missing or refused or the
// animation does not start. Once a frame `Advance` moves the tracks on and evaluates the pose; the level
// draws the model skinned by that pose (a resource of the models set that is not a model draws nothing).
// The instance takes no resource references of its own beyond the player's: the scene that makes it holds
// the model. Application thread only.
#pragma once

#include "anim/e_animplayer.h"
#include "math/e_matrix.h"
#include "scene/e_instance.h"

class EResource;
class ERModel;

class MainMenuCharacter : public EIGameInstance {
public:
    static constexpr u32 kLayout = 0;   // the player's full layout: six free tracks and eight named slots

    explicit MainMenuCharacter(EResource* model);
    ~MainMenuCharacter() override;
    MainMenuCharacter(const MainMenuCharacter&) = delete;
    MainMenuCharacter& operator=(const MainMenuCharacter&) = delete;

    bool Start(u32 characterId, u32 trackMask, u32 animId, f32 speed);
    void Advance();

    s32  IsCulled(const EViewCamera* camera) override;
    void Draw(ERenderContext* context) override;
    void GetMatrix(EMatrix4& out) const override { out = mRoot; }

    EAnimPlayer&       GetPlayer() { return mPlayer; }
    const EAnimPlayer& GetPlayer() const { return mPlayer; }

private:
    ERModel*    mModel;
    EMatrix4    mRoot;
    EAnimPlayer mPlayer;
};
