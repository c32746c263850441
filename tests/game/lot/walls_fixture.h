// Walls built through the lot level: the floors' lot (a room manager whose tiles a test paints, the scorer's
// rooms), walls placed edge by edge, the five part shaders and wall models whose five parts are flat strips of
// one colour each, side by side along the face line.
#pragma once

#include <array>
#include <vector>

#include "flat_shader.h"
#include "floors_fixture.h"
#include "lot/wallparts.h"
#include "lot/wallselection.h"
#include "lot/walls.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "simulator/world/gameflowflags.h"
#include "resource_set_drain.h"

namespace walltest {

using namespace modeltest;

using RGB = std::array<u8, 3>;

// The parts' colours in the test models (the generator holds the same numbers).
inline const RGB kPartColours[EIWallPart::kParts] = {
    RGB{200, 40, 40}, RGB{40, 200, 40}, RGB{40, 40, 200}, RGB{220, 200, 40}, RGB{200, 40, 220},
};

// Model space of a test piece, in 64ths of a tile: five strips along the face line, part k from x = -25 + 10 k
// to -15 + 10 k, y from -32 to -26 (inside the face's own tile, at its edge, clear of the corners); z 0.
constexpr f32 kUnit = 1.0f / 64.0f;
constexpr f32 kStripNear = -32.0f * kUnit, kStripFar = -26.0f * kUnit;

class WallTest : public floortest::FloorTest {
protected:
    void SetUp() override
    {
        FloorTest::SetUp();
        ERModel::InstallReader();
        gModelSet.Init("models");
        gGameFlowFlags = GameFlowFlags();
        EIInstanceViewReset();
    }
    void TearDown() override
    {
        lot.reset();
        WallPiece::SetOpeningSource({});
        WallFadeTuning::sActive = &WallFadeTuning::sClassic;
        ClearModels();
        FloorTest::TearDown();
        gGameFlowFlags = GameFlowFlags();
        EIInstanceViewReset();
    }
    static void EIInstanceViewReset() { EInstance::SetActiveView(0); }
    static void ClearModels()
    {
        DestroyTableResources(gModelSet);
    }

    // A wall of `pattern` on `edge` of tile (x, y), level 1 (the room manager mirrors it to the neighbour).
    void AddWall(s32 x, s32 y, u32 edge, u16 pattern = 1)
    {
        const TileLocation at(x, y, 1);
        TileWalls walls = rooms->GetTileWalls(at);
        walls.AddEdge(edge);
        walls.SetEdgePattern(pattern, edge);
        rooms->SetTileWalls(at, walls);
    }
    // Room `room` on the tiles (x, y) with x and y in from..to, walls all round it (the room manager puts the
    // far faces on the neighbours outside).
    void WalledRoom(s32 from, s32 to, u16 room)
    {
        for (s32 i = from; i <= to; ++i) {
            AddWall(from, i, TileWalls::kEdge1);
            AddWall(to, i, TileWalls::kEdge4);
            AddWall(i, from, TileWalls::kEdge2);
            AddWall(i, to, TileWalls::kEdge8);
            PaintRow(i, from, to, 1, room);
        }
    }
    TileWalls WallsAt(s32 x, s32 y) const { return rooms->GetTileWalls(TileLocation(x, y, 1)); }

    // An unlit shader drawing vertex colours, under `id`.
    static void AddFlatShader(u32 id) { mattest::AddFlatShader(id); }
    static void AddPartShaders()
    {
        for (u32 id : EIWallPart::kPartIds)
            AddFlatShader(id);
    }

    // One strip of part k as a four-vertex strip in the part's colour.
    static Bytes Strip(u32 k)
    {
        BlockSpec block;
        block.vertices = 4;
        const f32 x0 = (-25.0f + 10.0f * f32(k)) * kUnit, x1 = x0 + 10.0f * kUnit;
        const f32 corners[4][2] = {{x0, kStripNear}, {x1, kStripNear}, {x0, kStripFar}, {x1, kStripFar}};
        for (const auto& c : corners) {
            block.positions.insert(block.positions.end(), {c[0], c[1], 0.0f, 1.0f});
            block.colours.insert(block.colours.end(), {kPartColours[k][0], kPartColours[k][1], kPartColours[k][2], 255});
        }
        // The draw parameter (k + 1) tells the parts apart in a recorded draw.
        return EntryPayload(kColours, EIWallPart::kPartIds[k], 1, {BlockRecord(block, kColours)}, f32(k + 1));
    }

    // A wall model under `id` with the listed parts (all five by default).
    static void AddWallModel(u32 id, std::vector<u32> partList = {0, 1, 2, 3, 4})
    {
        ModelSpec spec;
        spec.bones = {-1};
        spec.optionBits = 1;
        std::vector<Bytes> groups;
        for (u32 k : partList)
            groups.push_back(Strip(k));
        spec.entries.push_back(std::move(groups));
        const Bytes file = ModelFile(Payload(spec));
        ByteStream in(file);
        ERModel* model = static_cast<ERModel*>(ERModel::ReadForSet(gModelSet, &in, u32(file.size()), 0x600D));
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }
    static void AddPlainModels()
    {
        for (u32 id : WallPiece::kPlainWallModels)
            AddWallModel(id);
    }

    // Every face of every run of the lists 0..7.
    static std::vector<EIWallPart*> Faces(const WallSet& set)
    {
        std::vector<EIWallPart*> out;
        for (u32 list = 0; list < WallSet::kFenceList; ++list)
            for (const WallRun* run : set.GetRuns(list))
                out.insert(out.end(), run->pieces.begin(), run->pieces.end());
        return out;
    }
};

} // namespace walltest
