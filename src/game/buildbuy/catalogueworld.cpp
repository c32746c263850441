// The grab and place tools' view of the game with the catalogue (see buildbuy/catalogueworld.h).
#include "buildbuy/catalogueworld.h"

#include "buildbuy/catalogentry.h"
#include "buildbuy/pcttarget.h"

// Passes the tools' requests on to the live PCTTarget, which is looked up anew in each call, so no
// pointer to a closed catalogue is kept.
CatalogueObjectWorld& CatalogueObjectWorld::Get()
{
    static CatalogueObjectWorld world;
    return world;
}

// Null for the other player makes OfferPickList and ShowHeldObject do nothing.
PCTTarget* CatalogueObjectWorld::CatalogueOf(s32 player)
{
    PCTTarget* catalogue = PCTTarget::GetLive();
    return catalogue && s32(catalogue->GetPlayer()) == player ? catalogue : nullptr;
}

bool CatalogueObjectWorld::HasCatalogue() { return PCTTarget::GetLive() != nullptr; }

void CatalogueObjectWorld::OfferPickList(s32 player, const std::vector<IKinInstance*>& models)
{
    if (PCTTarget* catalogue = CatalogueOf(player))
        catalogue->ShowPickMenu(models);
}

void CatalogueObjectWorld::ShowHeldObject(s32 player, WorldObjectImpl* object)
{
    if (PCTTarget* catalogue = CatalogueOf(player))
        catalogue->OnGrabSelectionChanged(object);
}

bool CatalogueObjectWorld::PlacesFixedEntry()
{
    // No player is compared here: mode 2 counts whichever player the catalogue serves.
    const PCTTarget* catalogue = PCTTarget::GetLive();
    return catalogue && catalogue->GetMode() == 2;
}

bool CatalogueObjectWorld::TurnsIntoSlot(ObjectType* type)
{
    CatalogDisplayRecord record;
    return CatalogEntry::GetDisplayRecord(type, &record) && record.turnsIntoSlot != 0;
}
