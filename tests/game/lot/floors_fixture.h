// Floors built through the lot level: a room manager of the lot's size whose tiles a test paints (floor
// pattern and room, diagonal walls with the pattern of each half), the room scorer's rooms made from the
// painted tiles, a floor pattern table and the shaders of its patterns in the "shaders" set.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "graphics/e_renderdevice.h"
#include "lot/arrayhooks.h"
#include "math/e_matrix.h"
#include "lot/floors.h"
#include "lot/walllookups.h"
#include "floor_setup.h"
#include "lot_fixture.h"
#include "material/e_rshader.h"
#include "material_test_support.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilewalls.h"
#include "resource_set_drain.h"

namespace floortest {

// The view of the lot pictures from above: identity view; a world unit is `unit` pixels of a width x height
// frame, world (0, 0) at pixel (left, top), x to the right and y down, clip z halfway (the lot lies at
// height 0).
inline void SetTopDownView(ERenderDevice* device, f32 unit, f32 left, f32 top, u32 width, u32 height)
{
    EMatrix4 view{}, projection{};
    for (u32 i = 0; i < 4; ++i)
        view.m[5 * i] = 1.0f;
    // Column-major: element (row r, column c) at 4 c + r.
    projection.m[0] = 2.0f * unit / f32(width);
    projection.m[12] = 2.0f * left / f32(width) - 1.0f;
    projection.m[5] = -2.0f * unit / f32(height);
    projection.m[13] = 1.0f - 2.0f * top / f32(height);
    projection.m[14] = -0.5f;
    projection.m[15] = 1.0f;
    device->SetViewMatrix(&view);
    device->SetProjectionMatrix(&projection);
}

class FloorTest : public lottest::LotTest, public FloorSetUp {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        heaptest::GiveMainHeap(16u << 20);
        heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20);
        InstallArrayAllocator();
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        saved = gRoomManager;
    }
    void TearDown() override
    {
        EIFloor::DestroyFloors();
        lot.reset();
        gRoomManager = saved;
        rooms.reset();
        ClearFloorSetUp();
        DestroyTableResources(gShaderSet);
        LotTest::TearDown();
    }

    // A lot of width x height tiles, every tile room 0 (outdoors) without a floor.
    void MakeLot(s32 width, s32 height)
    {
        rooms = std::make_unique<RoomManager>(width, height);
        gRoomManager = rooms.get();
        for (s32 x = 0; x < width; ++x)
            for (s32 y = 0; y < height; ++y)
                Paint(x, y, 0, 0);
    }

    // The lot level over a new level, loaded: the floors are built by the load.
    LotLevel* Load(s32 house = 2)
    {
        LotLevel* l = Make(house);
        l->Load();
        return l;
    }

    // Every run built into a floor, in batch order (newest batch first).
    static std::vector<FloorRun> RunsOf(const EIFloor* floor)
    {
        std::vector<FloorRun> out;
        for (const FloorBatch* b = floor ? floor->batches : nullptr; b; b = b->next)
            for (u32 i = 0; i < b->runCount; ++i)
                out.push_back(FloorRun::Unpack(b->firstRun[i].run));
        return out;
    }
    static u32 BatchCount(const EIFloor* floor)
    {
        u32 n = 0;
        for (const FloorBatch* b = floor ? floor->batches : nullptr; b; b = b->next)
            ++n;
        return n;
    }

    std::unique_ptr<RoomManager>             rooms;
    RoomManager*                             saved = nullptr;
};

} // namespace floortest
