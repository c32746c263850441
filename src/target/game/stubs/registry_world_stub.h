// Stand-in for what the game registry reads and changes of the simulation objects, the object module's
// persons and the neighbourhood's families, until those land with their own classes.
//
// The registry's person selection walks the neighbourhood's families (their members are person ids) and
// finds each member's live object through the object module; it asks a person for its object data fields,
// its flags, whether it stands on the lot and whether it may be selected by a player, and it marks the
// selected person in its state flags and tells the person's model. The simulation object of main holds
// only its id, so this stand-in keeps the rest beside each object (`PersonOf`, made on first use with every
// field 0, not on the lot, selectable by both players) and holds the families as lists of objects. The
// object module and the neighbourhood exist when their globals (`gObjectModule`, `gNeighborhood`) are set.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class EKin;
class KinModel;
class WorldObjectImpl;

struct RegistryPerson {
    static constexpr u32 kFields = 64;
    s16       fields[kFields] = {};
    u32       flags = 0;           // object flags (0x40: removal started)
    u32       stateFlags = 0;      // 2: selected by a player
    bool      onLot = false;
    bool      selectable[2] = {true, true};
    bool      person = true;
    KinModel* model = nullptr;
    void*     presentation = nullptr;   // the character presentation a marker follows
    EKin*     instance = nullptr;       // the drawn character made for the person
};

namespace RegistryWorld {
RegistryPerson&  PersonOf(WorldObjectImpl* object);
s16              GetDataField(WorldObjectImpl* object, s32 field);      // 0 outside 0..63
bool             TestFlags(WorldObjectImpl* object, u32 mask);
void             SetStateFlags(WorldObjectImpl* object, u32 mask, u32 on);
bool             IsOnLot(WorldObjectImpl* object);
bool             IsSelectableBy(WorldObjectImpl* object, s32 player);
bool             IsPerson(WorldObjectImpl* object);
KinModel*        GetModel(WorldObjectImpl* object);
void*            GetCharacterPresentation(WorldObjectImpl* object);

bool             HasObjectModule();
bool             HasNeighborhood();
bool             IsLotSettled();                 // more than 91 ticks since the house was loaded
s32              GetFamilyCount();
s32              GetMemberCount(s32 family);     // 0 outside the families
WorldObjectImpl* GetMemberObject(s32 family, s32 member);   // null when absent or not a live object

// Stand-in only: the families as lists of person objects (null: a member without a live object), whether
// the lot has settled, and a reset of everything kept.
extern std::vector<std::vector<WorldObjectImpl*>> sFamilies;
extern bool sLotSettled;
void             Reset();
} // namespace RegistryWorld
