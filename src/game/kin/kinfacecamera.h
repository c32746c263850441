// The face camera of a character instance: a small camera that shows the person's face, live and animated,
// in a corner viewport of the screen.
//
// Every `EKin` owns one. The heads-up display draws the face cameras of the persons the two players have
// selected once a frame (`Draw`): the camera frames the head (bone 15) from the owner's current pose, lights
// it with its own two-light set and draws only the head, hair, hat and upper-body parts of the owner's body,
// then the glasses. While the owner rebuilds its appearance in the background it draws a plain box in the
// player's colour instead.
//
// Placement (screen fractions): one player: player 1's selection at (0.189063, 0.788627); player 2's
// selection shows no face. Two players: player 2's selection at (0.841, 0.788627), any other person at
// (0.189063, 0.096). The viewport runs 0.0845 across and 0.118 + 0.006 down from there.
//
// What the camera reads of the game that sits above it (whether the game has two players, the players'
// selections) comes from the two-player flag of the game flow and the registry's selection calls.
//
// Class-wide: the face shader and the box shader, taken from the "shaders" set at game start
// (`LoadShaders`) and given back at shutdown (`ReleaseShaders`); a second load takes nothing more. Without
// them the shader steps are skipped.
//
// Application thread only; `Draw` makes the renderer's current camera what it was before it returns, since
// the display goes on drawing with it.
#pragma once

#include "base/e_types.h"
#include "graphics/e_camera.h"
#include "math/e_matrix.h"

class EAnimPlayer;
class EIStaticModel;
class EKin;
class ERenderDevice;
class KinBody;
class Person;
struct KinLightSet;

class KinFaceCamera : public EViewCamera {
public:
    static constexpr u32 kFaceShader = 0x1A18CA65;
    static constexpr u32 kBoxShader = 0x1239C594;
    static constexpr u32 kShaders[2] = {kFaceShader, kBoxShader};

    static constexpr f32 kFieldOfView = 14.0f;
    static constexpr f32 kAspect = 1.0f;
    static constexpr f32 kNear = 0.5f;
    static constexpr f32 kFar = 500.0f;
    static constexpr f32 kViewportWidth = 0.0845f;
    static constexpr f32 kViewportHeight = 0.118f;
    static constexpr f32 kViewportExtraHeight = 0.006f;
    static constexpr f32 kBoxMargin = 0.005f;           // the busy box reaches this far beyond each side
    static constexpr f32 kLeftX = 0.189063f;
    static constexpr f32 kRightX = 0.841f;
    static constexpr f32 kTopY = 0.096f;
    static constexpr f32 kBottomY = 0.788627f;

    static constexpr s32 kHeadBone = 15;
    static constexpr f32 kEyeDistance = 1.25f;          // along the head's forward axis
    static constexpr f32 kSideOffset = 0.185f;          // the target, along the head's side axis
    // The rate at which the remembered head orientation follows the current one, in radians a second at
    // simulation speed 1, and the angles below which it is taken at once and above which it jumps.
    static constexpr f32 kTurnRate = 0.15707964f;
    static constexpr f32 kSettledAngle = 0.0001f;
    static constexpr f32 kJumpAngle = 0.4712389f;

    // Body slots drawn, in order: head, facial feature, the hair's top, bottom and three accessories, hat,
    // inner and mid torso layers; the glasses after the skinning matrices are loaded again.
    static constexpr u32 kPartSlots[10] = {1, 18, 2, 3, 4, 5, 6, 19, 7, 9};
    static constexpr u32 kGlassesSlot = 0;

    // The players' colours (the registry's): the busy box's frame colour.
    static constexpr f32 kPlayer1Colour[4] = {0.86f, 0.86f, 0.16f, 1.0f};
    static constexpr f32 kPlayer2Colour[4] = {0.86f, 0.16f, 0.16f, 1.0f};

    // Ambient colours by the person's display flags (4 first, then 2), and the two lights.
    static constexpr f32 kSpecialAmbient[3] = {0.65f, 0.65f, 2.0f};
    static constexpr f32 kFlatAmbient[3] = {0.8f, 1.8f, 0.65f};
    static constexpr f32 kPlainAmbient[3] = {0.4f, 0.4f, 0.4f};
    static constexpr f32 kLight0Colour[3] = {0.35f, 0.35f, 0.5f};
    static constexpr f32 kLight1Colour[3] = {0.5f, 0.5f, 0.45f};

    explicit KinFaceCamera(EKin* owner);
    ~KinFaceCamera() override = default;
    KinFaceCamera(const KinFaceCamera&) = delete;
    KinFaceCamera& operator=(const KinFaceCamera&) = delete;

    void SetPerson(Person* person);
    void Draw(ERenderDevice* device);
    // The face of a body posed by `player` at `world`, in the corner of this camera's person (none: player 1's
    // in a one-player game), as `Draw` draws a ready owner's: for a body that no character instance holds.
    // False when the person shows no face.
    bool DrawPose(ERenderDevice* device, EAnimPlayer& player, const EMatrix4& world, const KinBody* body,
                  u32 displayFlags);

    static void LoadShaders();
    static void ReleaseShaders();
    static bool HoldsShaders() { return sHeld != 0; }

    // Where the face of `person` goes this frame (the viewport's top-left corner); false when it shows none.
    static bool Placement(const Person* person, f32* x, f32* y);
    // The camera frame of a head (its world matrix): target, eye and up.
    static void FrameHead(const EMatrix4& head, EVector3* eye, EVector3* target, EVector3* up);
    // The light set of a head orientation (side axis row 0, forward row 1) for a person's display flags.
    static void FillLights(const EMatrix4& orientation, u32 displayFlags, KinLightSet* out);
    // The rate-limited step from `from` towards `to` after `frameTime` seconds at the simulation's speed.
    static void FollowOrientation(const EMatrix4& from, const EMatrix4& to, f32 frameTime, f32 speed,
                                  EMatrix4* out);
    // Draws the face's parts of a body's slots (`parts`, indexed by slot): the listed slots in order unless
    // body drawing is suppressed, then the skinning matrices again (when given), then the glasses.
    static void DrawParts(ERenderDevice* device, EIStaticModel* const* parts, bool bodySuppressed,
                          const EMatrix4* bones, u32 boneCount);

    EKin*           GetOwner() const { return mOwner; }
    Person*         GetPerson() const { return mPerson; }
    const EMatrix4& GetHeadOrientation() const { return mHeadOrientation; }
    const EMatrix4& GetFollowedOrientation() const { return mFollowedOrientation; }
    f32             GetViewportX() const { return mViewportX; }
    f32             GetViewportY() const { return mViewportY; }

private:
    bool PlaceViewport(f32 rect[4]);   // this frame's corner of the person's face; false: none
    void DrawFace(ERenderDevice* device, EAnimPlayer& player, const EMatrix4& world, const KinBody* body,
                  u32 displayFlags, bool bodySuppressed);
    static void ClearViewport(ERenderDevice* device);
    static void ApplyShader(u32 id, ERenderDevice* device);

    Person*  mPerson = nullptr;
    EKin*    mOwner = nullptr;
    EMatrix4 mHeadOrientation;
    EMatrix4 mFollowedOrientation;
    f32      mViewportX = 0.0f;
    f32      mViewportY = 0.0f;

    static u32 sHeld;   // bit i: a reference on kShaders[i] is held
};
