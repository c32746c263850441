// The floors' set-up shared by the tests that draw them: a floor pattern table with a shader for each pattern
// in the "shaders" set, floor patterns and rooms painted into the room manager in force (`gRoomManager`), and
// the active room scorer's rooms made from the painted tiles. The lot level's load (or `EIFloor::CreateFloors`)
// then builds the floors; `ClearFloorSetUp` takes the floors, the table and the patterns' shaders away again.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "lot/floors.h"
#include "lot/walllookups.h"
#include "material/e_rshader.h"
#include "material_test_support.h"
#include "resource/e_resourcesets.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"

namespace floortest {

// The shaders of the patterns: pattern p uses the shader id 0x100 + p (pattern 0 the house default, none).
constexpr u32 kShaderBase = 0x100;

struct PatternSpec {
    u32               kind = 0;
    f32               diffuse[3] = {1.0f, 1.0f, 1.0f};
    f32               ambient[3] = {1.0f, 1.0f, 1.0f};
    std::vector<u8>   blend = {0, 1, 0, 1};
    u8                mode = 0;   // stage 0's coordinate source
};

class FloorSetUp {
protected:
    // The patterns' shaders gone from the "shaders" set (other shaders stay).
    void ClearPatternShaders()
    {
        for (size_t p = 1; p < words.size() / 5; ++p)
            if (EResource* shader = gShaderSet.GetTable().Find(kShaderBase + u32(p))) {
                gShaderSet.GetTable().Remove(kShaderBase + u32(p));
                shader->Destroy();
            }
    }

    // The floors, the pattern table and the patterns' shaders gone.
    void ClearFloorSetUp()
    {
        EIFloor::DestroyFloors();
        WallLookups::SetFloorPatterns({nullptr, 0, 0});
        ClearPatternShaders();
        words.clear();
    }

    // The pattern table: one record of five words a pattern (shader id word 3, kind word 4) and a shader
    // for each pattern but 0.
    void SetPatterns(const std::vector<PatternSpec>& patterns)
    {
        ClearPatternShaders();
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
        gRoomManager->SetFloor(at, pattern);
        gRoomManager->SetRoomId(at, room);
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
        gRoomManager->SetTileWalls(at, walls);
        gRoomManager->SetFloor(at, RoomManager::kFloorSplit);
        gRoomManager->SetRoomId(at, RoomManager::kSplitTileRoom);
        splits.push_back({at, room1, room3});
    }

    // The active scorer's rooms from the painted tiles; the listed rooms are outdoors.
    void MakeRooms(std::vector<u16> outdoors = {0})
    {
        RoomScorer* scorer = RoomScorer::GetActive();
        ASSERT_NE(scorer, nullptr);
        for (auto& [id, tiles] : roomTiles) {
            Room* room = scorer->GetOrCreateRoom(id);
            ASSERT_NE(room, nullptr);
            bool outside = false;
            for (u16 o : outdoors)
                outside = outside || o == id;
            for (const TileLocation& t : tiles) {
                room->AddTile(t);
                gRoomManager->SetTileFlags(t, outside ? RoomManager::kTileOutdoors : RoomManager::kTileInterior);
            }
        }
        for (const SplitSpec& s : splits) {
            scorer->AddSplitTile(s.at, s.room1, 1);
            if (s.room3 != s.room1)
                scorer->AddSplitTile(s.at, s.room3, 3);
        }
    }

    struct SplitSpec {
        TileLocation at;
        u16          room1;
        u16          room3;
    };

    std::vector<u32>                         words;
    std::map<u16, std::vector<TileLocation>> roomTiles;
    std::vector<SplitSpec>                   splits;
};

} // namespace floortest
