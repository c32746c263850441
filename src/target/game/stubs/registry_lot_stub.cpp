// Stand-in lot presentation: records what the game registry asks of the lot level, its object manager, the
// camera directors and the balloon list.
#include "stubs/registry_lot_stub.h"

#include <algorithm>

#include "stubs/registry_ui_stub.h"

HouseRating* gHouseRating;

void LotObjectManager::RegisterCharacter(EKin* instance) { characters.push_back(instance); }

void LotObjectManager::CreateModelInstance(WorldObjectImpl* object) { models.push_back(object); }

void LotObjectManager::RemoveInstance(ERInstance* instance) { removed.push_back(instance); }

LotLevel::LotLevel(s32 lot, f32 originX, f32 originY) : lot(lot), origin{originX, originY}
{
    RegistryStubTrace("new LotLevel");
}

LotLevel::~LotLevel() { RegistryStubTrace("delete LotLevel"); }

void LotLevel::ReleaseBuiltGeometry()
{
    ++geometryReleases;
    geometryState = 0;
}

CameraDirector::CameraDirector(s32 player) : player(player) { RegistryStubTrace("new CameraDirector"); }

CameraDirector::~CameraDirector() { RegistryStubTrace("delete CameraDirector"); }

BalloonList::BalloonList() { RegistryStubTrace("new BalloonList"); }

BalloonList::~BalloonList() { RegistryStubTrace("delete BalloonList"); }

Balloon* BalloonList::Find(u32 id) const
{
    for (Balloon* balloon : balloons)
        if (balloon->id == id)
            return balloon;
    return nullptr;
}

void BalloonList::Add(Balloon* balloon) { balloons.push_back(balloon); }

void BalloonList::Remove(Balloon* balloon)
{
    auto at = std::find(balloons.begin(), balloons.end(), balloon);
    if (at != balloons.end())
        balloons.erase(at);
}
