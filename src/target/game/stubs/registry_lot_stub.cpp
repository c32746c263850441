// Stand-in lot presentation: the camera directors and the balloon list, recorded.
#include "stubs/registry_lot_stub.h"

#include <algorithm>

#include "stubs/registry_ui_stub.h"

HouseRating* gHouseRating;

CameraDirector::CameraDirector(s32 player) : player(player) { RegistryStubTrace("new CameraDirector"); }

CameraDirector::~CameraDirector() { RegistryStubTrace("delete CameraDirector"); }

BalloonList::BalloonList() { RegistryStubTrace("new BalloonList"); }

BalloonList::~BalloonList() { RegistryStubTrace("delete BalloonList"); }

// Searches in the order of adding, so the earliest balloon wins when two share an id. Ids are read
// through the stored pointers, so a balloon has to outlive its place in the list.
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
    // Drops only the first matching pointer and leaves the balloon itself alive. One that isn't
    // listed gives the end iterator, which must not be passed to erase.
    auto at = std::find(balloons.begin(), balloons.end(), balloon);
    if (at != balloons.end())
        balloons.erase(at);
}
