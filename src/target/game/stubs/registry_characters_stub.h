// Stand-in for the characters subsystem as the game registry uses it: the drawn character instance of a
// person, its selected state, the players' selection markers, the character animation controller and the
// character-data set's background loads.
//
// The real classes come with the characters work. Until then each records what it is asked: the instances
// made and refreshed, the selected state of each model, the presentation each player's marker follows and
// the shared resources taken and given back. Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_level.h"

class WorldObjectImpl;

// The drawn character of a person, an instance of the lot's level; constructed by the registry in memory it
// provides (zeroed, 16-byte aligned).
class EKin : public ERInstance {
public:
    explicit EKin(WorldObjectImpl* object);
    ~EKin();
    void    RefreshModel() { ++refreshes; }
    WorldObjectImpl* GetOwnerObject() const { return owner; }
    ERInstance* GetShadow() { return &shadow; }

    static void LoadSharedResources();       // the two shared shaders, when missing
    static void ReleaseSharedResources();
    static u32  sSharedResources;            // stand-in: 1 while taken
    static u32  sSharedLoads;                // stand-in: how often the shared state was reset at start

    WorldObjectImpl* owner;
    ERInstance       shadow;
    u32              refreshes = 0;
};

// A person's drawn model, told when a player selects or deselects the person.
class KinModel {
public:
    static void SetSelected(KinModel* model, u32 on);
    u32     selected = 0;
    u32     changes = 0;
};

// The selection marker over each player's selected character.
namespace Beacon {
void FollowForPlayer(s32 player, void* presentation);
extern void* sFollowed[2];   // stand-in: the presentation each player's marker follows
extern u32   sMade[2];       // stand-in: markers made
} // namespace Beacon

class KinAnimController {
public:
    KinAnimController();
    u32 constructed;
};
