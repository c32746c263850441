// What the lot level asks of its object manager.
//
// The object manager (objectmodels/objectmanager.h) sits above the lot level: it makes the object models,
// which read the lot level. The lot level owns one and reaches it through this interface; the layer that
// builds the object models installs the maker (`SetMaker`). Without a maker a lot level has no object
// manager. Application thread only.
#pragma once

#include "base/e_types.h"

class ERLevel;
class LotLevel;

class LotObjectManager {
public:
    typedef LotObjectManager* (*Maker)(LotLevel* owner);

    virtual ~LotObjectManager() = default;
    // Sets up what the manager draws with; once when the lot loads.
    virtual void Init() = 0;
    // Gives every lot object without a model its model, and places every model again.
    virtual void RefreshModels() = 0;
    // Takes every model out of the level and destroys it.
    virtual void RemoveAllFromLevel(ERLevel* level) = 0;
    // Every model that is not a person's re-places itself.
    virtual void NotifyAllMoved() = 0;
    // Destroys the models whose objects are gone (after every object of the lot was killed).
    virtual void DropStaleEntries() = 0;

    static void              SetMaker(Maker maker) { sMaker = maker; }
    static LotObjectManager* Make(LotLevel* owner) { return sMaker ? sMaker(owner) : nullptr; }

private:
    static inline Maker sMaker = nullptr;
};
