// What the grab and place tools read and change of the running game beyond the simulation objects: the UI
// sounds, the pick-list entry under the cursor of the player's HUD menu, and the buy/build catalogue screen
// that owns the tools (the pick list it shows, the price it shows for the held object, whether it places one
// fixed entry, whether its record of a type turns an object into a slot, and the value a fixed entry's new
// object takes from the player's selected person).
//
// `ObjectToolWorld::Get` answers the installed world, else the game's base one: the UI sound registry and the
// HUD's menu controllers, and the answers of a game without a catalogue (no pick list, no price, no fixed
// entry, no turn). The catalogue sits above this layer: the game installs its world
// (buildbuy/catalogueworld.h) at start-up, and a test installs its own. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class IKinInstance;
class ObjectType;
class WorldObjectImpl;

class ObjectToolWorld {
public:
    virtual ~ObjectToolWorld() = default;

    virtual void  PlaySound(u32 id);
    // The scene model of the pick-list entry under the player's HUD menu cursor; null when none.
    virtual IKinInstance* MenuHighlight(s32 player);

    // ---- The catalogue screen ----------------------------------------------------------------------------
    virtual bool  HasCatalogue();
    // The screen adds an entry a model (its owner's name and icon) to the player's HUD menu and opens it;
    // choosing one calls the grab tool's `PickUpById`.
    virtual void  OfferPickList(s32 player, const std::vector<IKinInstance*>& models);
    // The held object comes into the grab tool's hand: the build/buy HUD shows its sell price or hides it.
    virtual void  ShowHeldObject(s32 player, WorldObjectImpl* object);
    // True while the screen places one fixed catalogue entry (its mode 2).
    virtual bool  PlacesFixedEntry();
    // Byte 7 of the catalogue record of the type (the first definition of the type that carries one) is
    // not 0: a turned object is also turned to the direction a container's slot gives it.
    virtual bool  TurnsIntoSlot(ObjectType* type);
    // The value a fixed entry's new object takes as its attribute 0, read from the player's selection.
    virtual s16   SelectionValue(s32 player);

    static ObjectToolWorld& Get();                       // the installed world, or the game's
    static void             Install(ObjectToolWorld* world);   // null: the game's again
};
