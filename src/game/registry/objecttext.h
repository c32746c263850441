// Player-visible text and icons of a simulation object: the catalogue name and the icon id the HUD shows
// for it.
//
// Catalogue name: a person shows its type's name; a part of a multi-tile group the catalogue name of its own
// type's catalogue record; any other object its type's catalogue name, which every member of a group reads
// through the group's lead.
//
// Icon: the interaction menu's marker object (type id 1988) has a fixed icon; a person shows the large
// relationship image of its type, or, without one, the type's thumbnail resource handed back through the out
// value (with a reference the caller releases) and icon id 0; any other object shows the icon id of its
// definition's catalogue (graphics) record, the word at byte 28 of the record the definition's byte 192
// addresses, which a multi-tile part without one takes from the first object up its containment chain that
// has one. Addresses are followed only inside the object database's image. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class ERShader;
class WorldObjectImpl;

class ObjectText {
public:
    static constexpr u32 kMarkerTypeId = 1988;
    static constexpr u32 kMarkerIconId = 0xFE47C11A;     // the marker's own icon
    static constexpr u32 kContainerSteps = 64;           // bound of the walk up a containment chain

    // False, with `out` emptied, when the object has no such text.
    static bool GetCatalogName(WorldObjectImpl* object, RefWString& out);
    // `thumbnail` (may be null) is cleared first and receives a person type's thumbnail when the icon id is 0.
    static u32  GetIconId(WorldObjectImpl* object, ERShader** thumbnail);
    // The icon id of the object's own catalogue record; false when it has none.
    static bool GetCatalogIconId(const WorldObjectImpl* object, u32& iconId);
};
