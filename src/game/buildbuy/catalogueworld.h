// The grab and place tools' view of the running game with the build and buy catalogue in it: what they ask
// of "the catalogue screen" (objecttools/objecttoolworld.h) goes to the catalogue that lives now, if it
// serves the tool's player. The pick list under the grab tool's cursor goes into the catalogue player's HUD
// menu (`PCTTarget::ShowPickMenu`), the object picked up shows its sale value on the build and buy HUD
// (`PCTTarget::OnGrabSelectionChanged`), the single placement (catalogue mode 2) is the fixed entry, and a
// type's catalogue display record says whether a turned object also turns into a slot's direction.
// Without a catalogue it answers as the game's world does. The game installs one at start-up
// (`ObjectToolWorld::Install`). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "objecttools/objecttoolworld.h"

class PCTTarget;

class CatalogueObjectWorld : public ObjectToolWorld {
public:
    bool HasCatalogue() override;
    void OfferPickList(s32 player, const std::vector<IKinInstance*>& models) override;
    void ShowHeldObject(s32 player, WorldObjectImpl* object) override;
    bool PlacesFixedEntry() override;
    // The type's catalogue display record (its own, else its group's) has a nonzero turn byte; with or
    // without a catalogue on screen.
    bool TurnsIntoSlot(ObjectType* type) override;

    static CatalogueObjectWorld& Get();   // the game's one

private:
    static PCTTarget* CatalogueOf(s32 player);   // the live catalogue when it serves the player, else null
};
