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

// The shaders of the patterns: pattern p uses the shader id 0x100 + p (pattern 0 the house default, none).
constexpr u32 kShaderBase = 0x100;

struct PatternSpec {
    u32               kind = 0;
    f32               diffuse[3] = {1.0f, 1.0f, 1.0f};
    f32               ambient[3] = {1.0f, 1.0f, 1.0f};
    std::vector<u8>   blend = {0, 1, 0, 1};
    u8                mode = 0;   // stage 0's coordinate source
};

class FloorTest : public lottest::LotTest {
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
        WallLookups::SetFloorPatterns({nullptr, 0, 0});
        ClearShaders();
        LotTest::TearDown();
    }

    static void ClearShaders()
    {
        DestroyTableResources(gShaderSet);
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

    // The pattern table: one record of five words a pattern (shader id word 3, kind word 4) and a shader
    // for each pattern but 0.
    void SetPatterns(const std::vector<PatternSpec>& patterns)
    {
        ClearShaders();
        words.assign(patterns.size() * 5, 0);
        for (size_t p = 0; p < patterns.size(); ++p) {
            words[5 * p + 3] = p ? kShaderBase + u32(p) : 0;
            words[5 * p + 4] = patterns[p].kind;
            if (p == 0)
                continue;
            mattest::RecordSpec r;
            for (u32 c = 0; c < 3; ++c) {
                r.DiffuseColor[c] = patterns[p].diffuse[c];
                r.AmbientColor[c] = patterns[p].ambient[c];
            }
            r.Stages[0].BlendFlags |= EShaderStage::kBlend;   // the stage's blend bytes are in force
            for (u32 i = 0; i < 4; ++i)
                r.Stages[0].BlendEquation[i] = patterns[p].blend[i];
            r.Stages[0].TextureCoordinateSource = patterns[p].mode;
            ERShader* shader = new ERShader();
            mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(r)));
            shader->ReadFromFile(stream);
            gShaderSet.AddResource(shader, kShaderBase + u32(p));
        }
        WallLookups::SetFloorPatterns({words.data(), u32(patterns.size()), 5});
    }

    void Paint(s32 x, s32 y, u8 pattern, u16 room)
    {
        const TileLocation at(x, y, 1);
        rooms->SetFloor(at, pattern);
        rooms->SetRoomId(at, room);
        roomTiles[room].push_back(at);
    }
    void PaintRow(s32 x, s32 y0, s32 y1, u8 pattern, u16 room)
    {
        for (s32 y = y0; y <= y1; ++y)
            Paint(x, y, pattern, room);
    }

    // A tile split by the diagonal from corner (x, y) to (x + 1, y + 1): the half towards the x - 1 edge
    // (side 1) and the half towards the x + 1 edge (side 3), each with its pattern and room.
    void Split(s32 x, s32 y, u8 pattern1, u16 room1, u8 pattern3, u16 room3)
    {
        const TileLocation at(x, y, 1);
        TileWalls walls;
        walls.AddEdge(TileWalls::kDiagonal32);
        walls.SetPatternForSide(pattern1, 1);
        walls.SetPatternForSide(pattern3, 3);
        rooms->SetTileWalls(at, walls);
        rooms->SetFloor(at, RoomManager::kFloorSplit);
        rooms->SetRoomId(at, RoomManager::kSplitTileRoom);
        splits.push_back({at, room1, room3});
    }

    // The scorer's rooms from the painted tiles; the listed rooms are outdoors.
    void MakeRooms(std::vector<u16> outdoors = {0})
    {
        for (auto& [id, tiles] : roomTiles) {
            Room* room = scorer->GetOrCreateRoom(id);
            ASSERT_NE(room, nullptr);
            bool outside = false;
            for (u16 o : outdoors)
                outside = outside || o == id;
            for (const TileLocation& t : tiles) {
                room->AddTile(t);
                rooms->SetTileFlags(t, outside ? RoomManager::kTileOutdoors : RoomManager::kTileInterior);
            }
        }
        for (const SplitSpec& s : splits) {
            scorer->AddSplitTile(s.at, s.room1, 1);
            if (s.room3 != s.room1)
                scorer->AddSplitTile(s.at, s.room3, 3);
        }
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

    struct SplitSpec {
        TileLocation at;
        u16          room1;
        u16          room3;
    };

    std::unique_ptr<RoomManager>             rooms;
    RoomManager*                             saved = nullptr;
    std::vector<u32>                         words;
    std::map<u16, std::vector<TileLocation>> roomTiles;
    std::vector<SplitSpec>                   splits;
};

} // namespace floortest
