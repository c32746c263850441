// Stand-in for the lot presentation as the game registry uses it beyond what the object module uses (the lot
// level, its object manager and the lot rating: stubs/objm_lot_stub.h): the per-player camera directors, the
// balloon list, and the lot rating the registry reads (`gHouseRating`, null while there is none).
//
// The real pieces come with the lot presentation. Until then the balloon list keeps its balloons, and the
// making and end of the directors and the list show in the stand-in trace. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "stubs/objm_lot_stub.h"

// The director of scripted camera moves over one player's lot camera.
class CameraDirector {
public:
    explicit CameraDirector(s32 player);
    ~CameraDirector();
    s32     player;
};

class Balloon;

class BalloonList {
public:
    BalloonList();
    ~BalloonList();
    Balloon* Find(u32 id) const;          // null when none has the id
    void     Add(Balloon* balloon);
    void     Remove(Balloon* balloon);

    std::vector<Balloon*> balloons;
};

class Balloon {
public:
    explicit Balloon(u32 id) : id(id) {}
    u32 id;
};

extern HouseRating* gHouseRating;
