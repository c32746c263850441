// Stand-in for the lot presentation as the game registry uses it: the presentation part of each simulation
// object; and the buy catalogue's record flag of a type. (The lot rating the registry reads is the play
// state's, `gLotFlowState.rating`, simulator/world/lotflowstate.h.)
//
// The real pieces come with the lot presentation. Until then an object's presentation part is kept beside
// the object (made on first `Attach`, gone at `Detach` or `Reset`). Application thread only.
#pragma once

#include <map>

#include "base/e_types.h"

class KinModel;
class WorldObjectImpl;

// The presentation part of a simulation object: the drawn model that a player's selection marks (a person's
// character instance is recorded in the object itself, `WorldObjectImpl::GetCharacterInstance`).
struct ObjectPresentation {
    KinModel* model = nullptr;

    static ObjectPresentation* Find(const WorldObjectImpl* object);   // null: the object has none
    static ObjectPresentation& Attach(WorldObjectImpl* object);       // the object's, made when missing
    static void                Detach(const WorldObjectImpl* object);
    static void                Reset();                               // stand-in only: every part gone
};

class ObjectType;

// The buy catalogue's record of an object definition, as far as its flag byte goes (0 without a record).
namespace BuyCatalog {
u8 GetRecordFlag(const ObjectType* type);
extern std::map<const ObjectType*, u8> sRecordFlags;   // stand-in: the flag byte of each type that has one
} // namespace BuyCatalog
