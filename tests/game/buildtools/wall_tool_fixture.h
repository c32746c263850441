// What the wall tools' tests share: a listener that keeps every event whole, counted lists as pairs, tiles of
// the ground level, and a 12 x 12 room manager whose tiles are all the lot's interior.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "interactors/interactorutil.h"
#include "simulator/navigation/roommanager.h"
#include "../support/room_builders.h"

namespace walltooltest {

using Counts = std::vector<std::pair<u32, s32>>;

inline Counts Pairs(const std::vector<InteractorUtil::CountedId>& list)
{
    Counts out;
    for (const InteractorUtil::CountedId& c : list)
        out.push_back({c.id, c.count});
    return out;
}

inline TileLocation Tile(s32 x, s32 y) { return TileLocation(x, y, TileLocation::kGroundLevel); }

// The build panel as far as a tool talks to it: each event of the tool's own type, kept whole.
template <typename Event> struct Listener {
    static void Receive(void* user, const void* event)
    {
        const auto* own = dynamic_cast<const Event*>(static_cast<const InteractorEvent*>(event));
        ASSERT_NE(own, nullptr);
        static_cast<Listener*>(user)->events.push_back(*own);
    }
    const Event* Last(s32 kind) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }
    std::vector<Event> events;
};

// A room manager of the lot's size whose tiles are all inside the lot.
inline std::unique_ptr<RoomManager> MakeInteriorLot()
{
    auto rooms = std::make_unique<RoomManager>(12, 12);
    for (s32 x = 0; x < 12; ++x)
        for (s32 y = 0; y < 12; ++y)
            rooms->SetTileFlags(Tile(x, y), RoomManager::kTileInterior);
    return rooms;
}

} // namespace walltooltest
