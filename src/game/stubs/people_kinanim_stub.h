// Stand-in for the drawn character a person gets when no maker is installed (`EKinStandIn`, which owns the
// engine's animation player), and the count of the shared animation records' resets. Application thread
// only.
#pragma once

#include <deque>
#include <vector>

#include "base/e_types.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "scene/e_instance.h"
#include "anim/e_animplayer.h"
#include "base/e_ring.h"

class ERenderDevice;
class PersonInterface;
class Recon;
class StackFrame;
class WorldObjectImpl;

// The drawn character of a person when no maker is installed (a program or test that runs the simulation
// without the game registry; the game's is the character instance, kin/kin.h): ready once a test says so,
// shown or hidden by the person; it draws the plain marker (stubs/chars_kinmarker_stub.h) where its owner
// stands. The shared resources and the cached bodies the registry names stay with it until their issue.
// The blob shadow of a drawn character: a shadow-caster instance of the level that carries a word of user
// data the owner gives it.
class EKinShadow : public EIGameInstance {
public:
    EKinShadow() { flags |= kShadowCaster; }
    void* userData = nullptr;
};

class EKinStandIn : public PersonKin {
public:
    explicit EKinStandIn(WorldObjectImpl* object = nullptr) : PersonKin(object), owner(object) {}
    void    RefreshModel() override { ++refreshes; }
    EKinShadow* GetShadow() { return &shadow; }

    bool       IsReady() const override { return ready != 0; }
    void       SetVisible(bool on) override { visible = on; }
    bool       IsVisible() const override { return visible; }
    EInstance* GetCompanionInstance() override { return &shadow; }

    // The stand-in body: a plain marker (stubs/chars_kinmarker_stub.h) where the owner stands and the way it
    // faces, placed again before every draw of the level; culled while hidden, off the lot or out of view.
    void        PrepareDraw() override;
    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    const char* GetTypeName(s32* kind) const override;   // kind 0, "EKin"
    bool        JoinLevel(ERLevel* to, f32 originY, f32 originX) override;

    static void LoadSharedResources();       // the two shared shaders, when missing
    static void ReleaseSharedResources();
    static u32  sSharedResources;            // stand-in: 1 while taken
    static u32  sSharedLoads;                // stand-in: how often the shared state was reset at start

    u32  ready = 0;
    bool visible = true;
    WorldObjectImpl* owner = nullptr;
    EKinShadow       shadow;
    f32              markerOrigin[2] = {0.5f, 0.5f};   // the lot's origin (y, x)
    f32              markerBase[3] = {0.0f, 0.0f, 0.0f};
    f32              markerFacing[2] = {1.0f, 0.0f};
    bool             markerPlaced = false;             // the owner stood on the lot at the last placing
    u32              markerDraws = 0;                  // stand-in: how often the marker was drawn
    u32              refreshes = 0;
};

// The stand-in behind a person's character, or null when the character is another kind (stand-in only).
inline EKinStandIn* StandInKin(PersonKin* kin) { return dynamic_cast<EKinStandIn*>(kin); }

// The six shared character-animation records: cleared, their weights 1.0. Stand-in: counted.
struct KinAnimTables {
    static void Reset() { ++sResets; }
    static inline u32 sResets = 0;
};
