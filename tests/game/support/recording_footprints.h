// A footprint-lists double for the simulation's tests: it records every object registered and taken off in
// order, counts clears, and answers one chosen interaction rectangle with each request recorded. Install
// it with `RecordingFootprints::Install` before the room manager is made (or resized); `Uninstall` takes
// the maker away again. Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "simulator/navigation/footprintgrid.h"
#include "simulator/navigation/roommanager.h"

class RecordingFootprints : public FootprintGrid {
public:
    struct RectRequest {
        WorldObjectImpl* target;
        Interaction*     entry;
    };

    static inline std::vector<WorldObjectImpl*>       updated;
    static inline std::vector<WorldObjectImpl*>       removed;
    static inline std::vector<const WorldObjectImpl*> forgotten;
    static inline std::vector<RectRequest>            rectRequests;
    static inline s32                                 interactionRect[4] = {0, 0, 0, 0};
    static inline u32                                 clears = 0;

    static void Install()
    {
        Reset();
        RoomManager::SetFootprintMaker([](s32, s32) -> std::unique_ptr<FootprintGrid> {
            return std::make_unique<RecordingFootprints>();
        });
    }
    static void Uninstall()
    {
        RoomManager::SetFootprintMaker(nullptr);
        Reset();
    }
    static void Reset()
    {
        updated.clear();
        removed.clear();
        forgotten.clear();
        rectRequests.clear();
        clears = 0;
    }

    void UpdateObjectFootprint(WorldObjectImpl* object) override { updated.push_back(object); }
    void RemoveObjectFootprint(WorldObjectImpl* object) override { removed.push_back(object); }
    void ForgetObject(const WorldObjectImpl* object) override { forgotten.push_back(object); }
    void Clear() override { ++clears; }
    void GetInteractionRect(WorldObjectImpl* target, Interaction* entry, s32 out[4]) override
    {
        rectRequests.push_back({target, entry});
        for (u32 i = 0; i < 4; ++i)
            out[i] = interactionRect[i];
    }
};
