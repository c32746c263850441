// The lot's wall structure (see lot/walls.h).
#include "lot/walls.h"

#include <cmath>

#include "containers/e_list.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "lot/lotlevel.h"
#include "lot/wallparts.h"
#include "lot/wallselection.h"
#include "material/e_rshader.h"
#include "math/e_cullvolume.h"
#include "model/e_rmodel.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/world/gameflowflags.h"

// Gathers the lot's wall edges into straight and diagonal runs of pieces, then keeps each room's
// visibility state up to date for each view. Build walks the tile grid, with StepRun extending,
// starting or ending a run at each tile, then groups the runs by room and applies the current wall
// mode. UpdateView later fades the pieces and derives from them whether a room's walls are all
// opaque and whether one instance covers the room. The run lists own the runs, and the runs own
// their pieces; the room map only points into those lists. DrawWallShadows works apart from this,
// on a list of pieces handed to it.
WallFadeTuning WallFadeTuning::sDirectControl("DC Wall Fade Tunning", 0, -0.75f, 0.15f);
WallFadeTuning WallFadeTuning::sClassic("Classic Wall Fade Tunning", 0, -1.71f, 1.5f);
WallFadeTuning* WallFadeTuning::sActive = &WallFadeTuning::sClassic;

namespace {

// Stays null until SetCameraSource is called, and UpdateView treats null as having no camera.
bool (*gHasCamera)() = nullptr;

TileWalls WallsAt(const TileLocation& tile)
{
    return gRoomManager ? gRoomManager->GetTileWalls(tile) : TileWalls();
}

// Also false without a room manager, which keeps neighbour lookups at the border of the lot from
// asking for tiles outside it.
bool InsideGrid(s32 x, s32 y)
{
    return gRoomManager && x >= 0 && y >= 0 && x < gRoomManager->GetWidth() && y < gRoomManager->GetHeight();
}

// Whether a run of this orientation must break at the tile.
bool BreaksRun(u32 orientation, const TileWalls& walls, const TileLocation& tile)
{
    const s32 x = tile.GetX(), y = tile.GetY();
    auto diagonalAt = [](s32 tx, s32 ty, u32 bit) {
        return InsideGrid(tx, ty) && (WallsAt(TileLocation(tx, ty, TileLocation::kGroundLevel)).edges & bit) != 0;
    };
    // Straight runs are walked with rising coordinates, so the previous tile is at y - 1 or x - 1.
    // Edge 2 faces the first and edge 1 the second, and a solid wall there stands across the run.
    // A diagonal run comes from a corner neighbour, so the two other tiles at that corner are
    // tested: for orientation 4 at (5, 5) the previous tile is (6, 4), and (6, 5) and (5, 4) are
    // checked.
    switch (orientation) {
    case 0:
    case 2: return walls.HasSolidWall(TileWalls::kEdge2);
    case 1:
    case 3: return walls.HasSolidWall(TileWalls::kEdge1);
    case 4: return diagonalAt(x + 1, y, TileWalls::kDiagonal32) || diagonalAt(x, y - 1, TileWalls::kDiagonal32);
    case 5: return diagonalAt(x - 1, y, TileWalls::kDiagonal16) || diagonalAt(x, y - 1, TileWalls::kDiagonal16);
    default: return false;
    }
}

} // namespace

// ---- Fade tunings ----------------------------------------------------------------------------------------

WallFadeTuning::WallFadeTuning(const char* tuningName, u32 volumeMode, f32 nearValue, f32 farValue)
    : name(tuningName), far(farValue), near(nearValue), mode(volumeMode)
{
    Recompute();
}

// Has to run again after near or far changes. A far below near is raised to near, and an empty
// range gets an inverse of 0 in place of a division by zero. Near -0.75 and far 0.15 give a range
// of 0.9 and an inverse of about 1.11.
void WallFadeTuning::Recompute()
{
    if (far < near)
        far = near;
    range = far - near;
    invRange = range > 0.0f ? 1.0f / range : 0.0f;
}

// ---- Runs ------------------------------------------------------------------------------------------------

WallRun::WallRun(u32 runEdge, u32 runSide, const TileLocation& tile, bool makePiece)
    : start(tile), end(tile), edge(runEdge), side(runSide)
{
    const u16 r = gRoomManager ? gRoomManager->GetRoomId(tile) : 0;
    // A split tile holds two rooms, so the run's side decides which one it belongs to. If the side
    // is 0 or the scorer cannot answer, the room keeps its initial value.
    if (r == RoomManager::kSplitTileRoom) {
        u16 a = 0, b = 0;
        u32 sideA = 0, sideB = 0;
        RoomScorer* scorer = RoomScorer::GetActive();
        if (side != 0 && scorer && scorer->GetSplitTileRooms(tile, &a, &b, &sideA, &sideB)) {
            // Maps the run's side to the value that sideA has when the first room lies on that
            // side; sides 2 and 4 change places. Side 2 with sideA 4 takes room a, and any other
            // sideA takes room b.
            static const u32 kFirstHalf[5] = {0, 1, 4, 3, 2};
            room = side <= 4 && sideA == kFirstHalf[side] ? a : b;
        }
    } else {
        room = r;
    }
    // A run made only for counting gets no piece, because constructing one would bind a model and
    // add it to the level.
    if (makePiece) {
        TileWalls walls = WallsAt(tile);
        pieces.push_back(new EIWallPart(walls, edge, side, tile));
    }
}

// Pieces go in reverse order of creation, and each takes itself out of the level in its own
// destructor.
WallRun::~WallRun()
{
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        delete *it;
    pieces.clear();
}

// The walls are passed by reference because the model selection inside the piece's constructor may
// change the caller's copy.
void WallRun::Extend(TileWalls& walls, const TileLocation& tile)
{
    end = tile;
    pieces.push_back(new EIWallPart(walls, edge, side, tile));
}

// A run without pieces counts as not opaque. The pieces answer for the active view whatever the
// argument says, so pass the active view here.
u32 WallRun::ComputeAllOpaque(s32 view)
{
    const s32 v = view & 1;
    allOpaque[v] = pieces.empty() ? 0 : 1;
    for (const EIWallPart* piece : pieces)
        if (!piece->IsOpaqueInView()) {
            allOpaque[v] = 0;
            break;
        }
    return allOpaque[v];
}

// The fence is held apart from the pieces list, so the loops over wall pieces never meet it.
FenceRun::FenceRun(u32 runEdge, const TileLocation& tile, u32 pattern)
{
    edge = runEdge;
    fence = new EIFenceWall(runEdge, tile, pattern);
}

FenceRun::~FenceRun() { delete fence; }

// ---- The set ---------------------------------------------------------------------------------------------

void WallSet::SetCameraSource(bool (*hasCamera)()) { gHasCamera = hasCamera; }

// Only the lists own the runs; the room map holds the same pointers and is simply emptied.
WallSet::~WallSet()
{
    for (auto& list : mRuns) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            delete *it;
        list.clear();
    }
    mRoomRuns.clear();
    mRoomState.clear();
}

// Appends to the run lists without emptying them, so it expects a set with none built. Grouping
// needs every run in place, and the wall mode goes last so that each new piece leaves its unset
// state.
void WallSet::Build()
{
    Counters counters;
    BuildStraightRuns(true, true, counters);
    BuildStraightRuns(false, true, counters);
    BuildDiagonalRuns(true, counters);
    GroupRunsByRoom();
    sRunCount = counters.runs;
    sTileCount = counters.tiles;
    ApplyWallMode(gLotLevel ? gLotLevel->GetWallMode() : 1);
}

// Moves one line of the walk on by one tile. A wall extends the current run or, at a break, starts
// a new one; a gap or a fence ends it. Walls on tiles 0 to 2 and 4 of a line with no breaks count
// as two runs and four tiles. When building, the lists own the runs; otherwise a run is a
// temporary that is deleted when it ends.
void WallSet::StepRun(u32 list, WallRun*& current, const TileLocation& tile, u32 edge, u32 side, TileWalls& walls,
                      u32 orientation, Counters& counters, bool build)
{
    const bool has = (walls.edges & edge) != 0;
    const u32 pattern = has ? walls.GetEdgePattern(edge) : 0;
    const bool fence = has && TileWalls::IsSeeThroughKind(pattern);
    if (has && !fence) {
        if (current && !BreaksRun(orientation, walls, tile)) {
            if (build)
                current->Extend(walls, tile);
            else
                current->end = tile;
            ++counters.tiles;
            return;
        }
        if (current && !build)
            delete current;
        current = new WallRun(edge, side, tile, build);
        if (build)
            mRuns[list].push_back(current);
        ++counters.runs;
        ++counters.tiles;
        return;
    }
    if (fence) {
        // One fence piece a tile edge: a diagonal fence is made in its first side pass only.
        const bool firstSide = side == 0 || side == 2 || side == 3;
        // The boundary between two tiles is edge 4 of one and edge 1 of the next, and likewise 8
        // and 2. Making fences only for 4 and 8 avoids a second piece on the same boundary. Sides
        // 2 and 3 are the first sides of the two diagonal passes in BuildDiagonalRuns.
        if (build && edge != TileWalls::kEdge1 && edge != TileWalls::kEdge2 && firstSide)
            mRuns[kFenceList].push_back(new FenceRun(edge, tile, pattern));
    }
    if (current && !build)
        delete current;
    current = nullptr;
}

void WallSet::BuildStraightRuns(bool alongY, bool build, Counters& counters)
{
    if (!gRoomManager)
        return;
    const s32 w = gRoomManager->GetWidth(), h = gRoomManager->GetHeight();
    struct Pass {
        u32 edge;
        u32 list;
    };
    // Each list receives a single edge, which FindPiece depends on when it judges a list by its
    // first run.
    static const Pass kAlongY[2] = {{TileWalls::kEdge1, 3}, {TileWalls::kEdge4, 1}};
    static const Pass kAlongX[2] = {{TileWalls::kEdge2, 2}, {TileWalls::kEdge8, 0}};
    for (const Pass& pass : alongY ? kAlongY : kAlongX) {
        const u32 o = WallPiece::Orientation(pass.edge);
        const s32 outer = alongY ? w : h, inner = alongY ? h : w;
        for (s32 a = 0; a < outer; ++a) {
            // Starts empty on each line, so a run never continues from the end of one row into the
            // next.
            WallRun* current = nullptr;
            for (s32 b = 0; b < inner; ++b) {
                const TileLocation tile = alongY ? TileLocation(a, b, TileLocation::kGroundLevel)
                                                 : TileLocation(b, a, TileLocation::kGroundLevel);
                TileWalls walls = WallsAt(tile);
                StepRun(pass.list, current, tile, pass.edge, 0, walls, o, counters, build);
            }
            // When only counting, a run that reaches the border has not been ended by StepRun and
            // is deleted here.
            if (current && !build)
                delete current;
        }
    }
}

void WallSet::BuildDiagonalRuns(bool build, Counters& counters)
{
    if (!gRoomManager)
        return;
    const s32 w = gRoomManager->GetWidth(), h = gRoomManager->GetHeight();
    struct Pass {
        u32 edge;
        u32 sides[2];
        u32 lists[2];
        bool mirrored;
    };
    static const Pass kPasses[2] = {{TileWalls::kDiagonal16, {2, 4}, {4, 5}, true},
                                    {TileWalls::kDiagonal32, {3, 1}, {6, 7}, false}};
    for (const Pass& pass : kPasses) {
        const u32 o = WallPiece::Orientation(pass.edge);
        auto line = [&](s32 x, s32 y) {
            // The two sides of a diagonal are walked together but form separate runs, each with
            // its own list and room.
            WallRun* current[2] = {nullptr, nullptr};
            for (; x < w && y < h; ++x, ++y) {
                // Mirroring x lets the same walk serve both diagonals: with a width of 10, steps x
                // = 0, 1, 2 visit columns 9, 8, 7 while y rises.
                const TileLocation tile(pass.mirrored ? w - 1 - x : x, y, TileLocation::kGroundLevel);
                TileWalls walls = WallsAt(tile);
                for (u32 s = 0; s < 2; ++s)
                    StepRun(pass.lists[s], current[s], tile, pass.edge, pass.sides[s], walls, o, counters, build);
            }
            for (WallRun* run : current)
                if (run && !build)
                    delete run;
        };
        // Lines start along the first row and then down the first column, from 1 so that the
        // corner is not walked twice. On a 3 by 2 grid they cover 2, 2, 1 and 1 tiles, which is
        // each of the six once.
        for (s32 k = 0; k < w; ++k)
            line(k, 0);
        for (s32 k = 1; k < h; ++k)
            line(0, k);
    }
}

// Fences are left out, so they affect neither the opacity nor the enclosure of a room. Each room
// with a run also gets a state entry, which the getters look up.
void WallSet::GroupRunsByRoom()
{
    mRoomRuns.clear();
    mRoomState.clear();
    for (u32 list = 0; list < kFenceList; ++list)
        for (WallRun* run : mRuns[list]) {
            mRoomRuns[run->room].push_back(run);
            mRoomState.try_emplace(run->room);
        }
}

// Modes 0 and 1 start with standing walls and every other mode cuts them away. The change is
// forced because new pieces are still unset, and it reaches the active view only.
void WallSet::ApplyWallMode(u32 mode)
{
    const u32 state = mode == 0 || mode == 1 ? 0 : 2;
    for (u32 list = 0; list < kFenceList; ++list)
        for (WallRun* run : mRuns[list])
            for (EIWallPart* piece : run->pieces)
                piece->SetViewState(state, 1);
}

void WallSet::UpdateView(s32 view)
{
    ++mViewUpdates;
    if (!gGameFlowFlags.liveMode || !gLotLevel)
        return;
    const u32 mode = gLotLevel->GetWallMode();
    // Without a camera, mode 1 has nothing to fade against, so pieces and room states keep their
    // last values.
    if (mode == 1 && !(gHasCamera && gHasCamera()))
        return;
    const WallFadeTuning* tuning = WallFadeTuning::sActive;
    if (mode == 1 && tuning && tuning->IsUsable()) {
        const s32 v = EInstance::GetActiveView();
        for (u32 list = 0; list < kFenceList; ++list)
            for (WallRun* run : mRuns[list])
                for (EIWallPart* piece : run->pieces) {
                    // The band's own thresholds (the tuning's) give 1.0, the fade itself or the cut value;
                    // a disabled band answers 1.0.
                    const f32 f = gFadeVolume.GetFade(piece->GetBounds());
                    // Stored before SetViewState, which reads it for its early exit and keeps it
                    // in the fading mode. A fade of 1 selects standing, 0.25 fading and 0 cut
                    // away.
                    piece->fade[v] = f;
                    piece->SetViewState(f == 1.0f ? 0 : f > 0.0f ? 1 : 2, 0);
                }
    }
    // Runs after the pieces have their new states, since room opacity is computed from them.
    UpdateRoomOpacity(view);
    UpdateRoomEnclosure(view);
}

// One run that is not opaque settles the room, so the remaining runs are not evaluated and keep
// their earlier flags.
void WallSet::UpdateRoomOpacity(s32 view)
{
    const s32 v = view & 1;
    for (auto& [room, runs] : mRoomRuns) {
        WallRoomState& state = mRoomState[room];
        state.allOpaque[v] = 1;
        for (WallRun* run : runs)
            if (run->ComputeAllOpaque(v) == 0) {
                state.allOpaque[v] = 0;
                break;
            }
    }
}

void WallSet::UpdateRoomEnclosure(s32 view)
{
    const s32 v = view & 1;
    ERLevel* level = gLotLevel ? gLotLevel->GetLevel() : nullptr;
    const f32 ox = gLotLevel ? gLotLevel->GetOriginX() : LotLevel::kOriginDefault;
    const f32 oy = gLotLevel ? gLotLevel->GetOriginY() : LotLevel::kOriginDefault;
    for (auto& [room, runs] : mRoomRuns) {
        f32 box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
        // A run is a straight line, so its first and last tiles are enough to bound it. Tiles (2,
        // 3) to (2, 6) with origins of 0.5 give x from 3.5 to 6.5 and y at 2.5, with the axes
        // swapped as for the pieces.
        for (const WallRun* run : runs)
            for (const TileLocation* t : {&run->start, &run->end}) {
                const f32 x = f32(t->GetY()) + oy, y = f32(t->GetX()) + ox;
                box[0] = std::fmin(box[0], x);
                box[1] = std::fmin(box[1], y);
                box[2] = std::fmax(box[2], x);
                box[3] = std::fmax(box[3], y);
            }
        u32 enclosed = 0;
        for (u32 i = 0; level && i < level->GetFadeCount(); ++i) {
            const EInstance* instance = level->GetFadeSet(i);
            const f32* b = instance ? instance->GetBounds() : nullptr;
            // The room counts as enclosed only if a single instance covers its whole box in the
            // ground plane and is fully opaque in this view. Height is not compared, and several
            // instances that cover it together do not count.
            if (b && b[0] <= box[0] && b[3] >= box[2] && b[1] <= box[1] && b[4] >= box[3] &&
                instance->viewAlpha[v] == 1.0f) {
                enclosed = 1;
                break;
            }
        }
        mRoomState[room].enclosed[v] = enclosed;
    }
}

// A room without wall runs has no entry and answers 0.
u32 WallSet::GetRoomAllOpaque(u16 room, s32 view) const
{
    const auto it = mRoomState.find(room);
    return it == mRoomState.end() ? 0 : it->second.allOpaque[view & 1];
}

u32 WallSet::GetRoomEnclosed(u16 room, s32 view) const
{
    const auto it = mRoomState.find(room);
    return it == mRoomState.end() ? 0 : it->second.enclosed[view & 1];
}

// Searches the four straight lists only, so a diagonal edge gives null. All runs of a list share
// one edge, so its first run tells whether the list fits, and once it does no other list can hold
// the piece.
EIWallPart* WallSet::FindPiece(u32 edge, const TileLocation& tile) const
{
    for (u32 list = 0; list < 4; ++list) {
        if (mRuns[list].empty() || mRuns[list].front()->edge != edge)
            continue;
        for (const WallRun* run : mRuns[list])
            for (EIWallPart* piece : run->pieces) {
                TileLocation first, second;
                piece->GetSideTiles(&first, &second);
                if (first.GetX() == tile.GetX() && first.GetY() == tile.GetY())
                    return piece;
            }
        return nullptr;
    }
    return nullptr;
}

void WallSet::DrawWallShadows(EList* walls, const f32* sun, ERenderContext* context)
{
    if (!walls || !sun || !context || !context->device)
        return;
    ERenderDevice* device = context->device;
    // The sun is tilted further down before it is normalised, which shortens the shadows. From
    // (0.6, 0, -0.4) comes (0.6, 0, -0.8), already of length 1.
    f32 d[3] = {sun[0], sun[1], sun[2] - 0.4f};
    const f32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f)
        for (f32& c : d)
            c /= length;
    // The ground shift for each unit of height. For (0.6, 0, -0.8), k is 1.25 and the shift is
    // (0.75, 0), so a point 2 units up moves 1.5 along x. A level direction gives no shift.
    const f32 k = d[2] != 0.0f ? -1.0f / d[2] : 0.0f;
    const f32 shift[2] = {d[0] * k, d[1] * k};
    // The shear leans each piece along the sun between the world and the view: it stands in for the view while
    // the pieces draw, so that each piece's own world matrix, loaded below, does not replace it. Loaded as a
    // world matrix it was, and the shadows fell on the walls themselves.
    const EMatrix4* cameraView = context->camera ? &context->camera->GetViewMatrix() : nullptr;
    if (cameraView) {
        EMatrix4 shadowView;
        EMatrix4::Multiply(shadowView, context->shadowMatrix, *cameraView);
        device->SetViewMatrix(&shadowView);
    }
    for (EListNode* node = walls->head; node; node = node->next) {
        EIWallPart* piece = reinterpret_cast<EIWallPart*>(node->value);
        if (!piece || !piece->shadowModel || !piece->GetModel())
            continue;
        if (piece->room[0] != piece->room[1] && piece->worldNormal[0] * d[0] + piece->worldNormal[1] * d[1] < 0.0f)
            continue;
        const f32* b = piece->GetBounds();
        // The bounds stretched to take in the shadow, so that a piece outside the view still draws
        // when its shadow reaches in. With x from 4 to 5, z from 0 to 3 and a shift of 0.75, the
        // box runs from 4 to 7.25; with -0.75 it runs from 1.75 to 5.
        f32 box[6] = {0.0f, 0.0f, b[2], 0.0f, 0.0f, b[5]};
        for (s32 axis = 0; axis < 2; ++axis) {
            const f32 z1 = shift[axis] >= 0.0f ? b[2] : b[5];
            const f32 z2 = shift[axis] >= 0.0f ? b[5] : b[2];
            box[axis] = b[axis] + shift[axis] * z1;
            box[axis + 3] = b[axis + 3] + shift[axis] * z2;
        }
        if (context->camera && context->camera->IsBoxCulledXY(box))
            continue;
        const EMatrix4* matrix = piece->GetDrawMatrixPointer();
        device->SetWorldMatrix(matrix);
        const s32 entry = piece->GetGroupCount() > 1 ? 1 : 0;
        ERShader* shader = piece->GetGroupCount() > 0 ? piece->GetGroup(entry).shader : nullptr;
        if (EShaderPass* pass = shader ? shader->GetPass() : nullptr) {
            // The same tagged key as in EIWallPart::DrawShadow: the low bit keeps the untextured
            // form apart from the normal form of the same pass.
            const void* shadowKey = reinterpret_cast<const void*>(uintptr_t(pass) | 1u);
            if (context->lastPass != shadowKey) {
                context->lastPass = shadowKey;
                pass->ApplyUntextured(device);
            }
        }
        piece->shadowModel->SubmitSubModels(device);
    }
    // The room pass draws the blob and projected shadows next, through the camera's own view.
    if (cameraView)
        device->SetViewMatrix(cameraView);
    // World matrices were set on the device directly, so the remembered one is stale and the next
    // draw has to load its own.
    context->lastMatrix = nullptr;
}
