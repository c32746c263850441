// A person's drawn character as the simulation sees it: an instance of the lot's level that the person asks
// whether it is ready, shows and hides, and whose animation player the person's tree stops; the selection
// marker and the drawn balloons read and write its marker words.
//
// The game's character instance (kin/kin.h) lies above the simulator and is made through the maker the game
// registry installs (`SetMaker`); a person asks for its character as it is set up. Without a maker (a
// program or test that runs the simulation alone) the person has no character, and what reads it first asks
// whether there is one. The character goes with the person: the lot's character list deletes a listed
// one, the person any other. Application thread only.
#pragma once

#include "base/e_types.h"
#include "characters/kininstance.h"

class EInstance;
class ERLevel;
class Person;

class PersonKin : public IKinInstance {
public:
    using Maker = PersonKin* (*)(Person* person);
    static void  SetMaker(Maker maker) { sMaker = maker; }
    static Maker GetMaker() { return sMaker; }
    // The installed maker's character for the person; null without one.
    static PersonKin* Make(Person* person);
    // Told as a person lets go of its character, so that whoever filed the character (the registry's
    // presentation and the lot's character list) lets go of it first. True when the one told deleted the
    // character (the lot's character list deletes what it takes out); false leaves it the person's to delete.
    using Forget = bool (*)(Person* person, PersonKin* kin);
    static void SetForget(Forget forget) { sForget = forget; }
    static bool NotifyGone(Person* person, PersonKin* kin) { return sForget && kin && sForget(person, kin); }

    PersonKin() = default;
    explicit PersonKin(WorldObjectImpl* owner) : IKinInstance(owner) {}

    // Set up to be drawn (its first job has run).
    virtual bool       IsReady() const = 0;
    virtual void       SetVisible(bool visible) = 0;
    virtual bool       IsVisible() const = 0;
    // What is placed in the level beside the character (its shadow), or null.
    EInstance*         GetCompanionInstance() override = 0;
    // Joins the level, placed with the lot's origin (y, x); true when in it afterwards. Its companion joins too.
    virtual bool       JoinLevel(ERLevel* to, f32 originY, f32 originX) = 0;

    EAnimPlayer* GetAnimPlayer() { return &animPlayer; }

    // The head effect a balloon asks for (0, 1, 2 or 10) and the gauge's fill level; how often a mode was asked.
    // The game's character also moves its marker state on (kin/kinmarker.h).
    virtual void SetMarkerMode(u32 mode)
    {
        markerMode = mode;
        ++markerModeRequests;
    }
    // The character's own marker state, 0..10: in 1, 2, 5, 6, 8 and 9 the character draws its alternate
    // marker itself and the player's selection marker is not drawn.
    u32 markerState = 0;
    u32 markerMode = 0;
    f32 markerFill = 0.0f;
    f32 markerTimer = 0.0f;
    u32 markerModeRequests = 0;

private:
    static inline Maker  sMaker = nullptr;
    static inline Forget sForget = nullptr;
};
