// Wall and fence pieces (see lot/wallparts.h).
#include "lot/wallparts.h"

#include <cmath>
#include <numbers>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_submodelshader.h"
#include "lot/lotlevel.h"
#include "lot/walllookups.h"
#include "lot/wallselection.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"

// Draws one wall face or fence on a tile edge, with its culling, lights, fading and shadow. The
// constructor picks and binds a model, finds the face's parts, derives its world plane and end
// points, looks up the rooms on both sides and only then joins the lot's level, because each step
// feeds the next. At draw time the per-view state doubles as the bit mask of parts to show: a
// fading face queues itself in the order table and returns through DrawFaded, while the others
// draw at once through DrawParts. Both paths share the light set stored in the piece and the
// context's record of what was loaded last, which must be reset whenever they go around it.
E_STORABLE_DEFINE(EIWallPart, EIStaticModel, 0)
E_STORABLE_DEFINE(EIFenceWall, EIWallPart, 0)

namespace {

constexpr u32 kDrawNoPass = 2;
constexpr f32 kQuarterPi = std::numbers::pi_v<f32> / 4.0f;
constexpr f32 kDiagonalNormal = -0.70710677f;
constexpr f32 kFadedOpaque = 0.9f;

f32 OriginX() { return gLotLevel ? gLotLevel->GetOriginX() : LotLevel::kOriginDefault; }
f32 OriginY() { return gLotLevel ? gLotLevel->GetOriginY() : LotLevel::kOriginDefault; }

// Identity, then the rotation about z (row vectors: the model is turned first), then the translation.
EMatrix4 TurnedAt(f32 angle, f32 x, f32 y)
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    const f32 c = std::cos(angle), s = std::sin(angle);
    m.At(0, 0) = c;
    m.At(0, 1) = s;
    m.At(1, 0) = -s;
    m.At(1, 1) = c;
    m.At(3, 0) = x;
    m.At(3, 1) = y;
    return m;
}

// The unlit block parts 2 to 4 and the faded draw use: no ambient, no sun, one black point light.
const ELightSet& UnlitLights()
{
    static const ELightSet unlit = [] {
        ELightSet set = {};
        set.pointCount = 1;
        return set;
    }();
    return unlit;
}

// Lights go through a hook held by the order table; while no hook is set, this does nothing and
// the device keeps the lights it had.
void LoadLights(ERenderDevice* device, const ELightSet* lights)
{
    if (EOrderTable::sLoadLightSet)
        EOrderTable::sLoadLightSet(device, lights);
}

// The range check lets callers pass -1 for a part the model lacks and get null back.
ERShader* EntryShader(const EIStaticModel& model, s32 index)
{
    return index >= 0 && index < model.GetGroupCount() ? model.GetGroup(index).shader : nullptr;
}

// The room of a tile's centre as the simulation answers it (a split tile: its first room).
s16 RoomAtCentre(const TileLocation& tile)
{
    return gRoomManager ? s16(gRoomManager->GetRoomIdAt(tile)) : 0;
}

} // namespace

// ---- Wall face -------------------------------------------------------------------------------------------

EIWallPart::EIWallPart()
{
    fadeMode = 0;
    groupInDrawList = 1;
    locate = WallLocate;
    locateContext = 0;
}

EIWallPart::EIWallPart(TileWalls& walls, u32 edgeBit, u32 faceSide, const TileLocation& at) : EIWallPart()
{
    tile = at;
    edge = edgeBit;
    side = faceSide;
    f32 rotation = 0.0f;
    wallModelId = WallPiece::ChooseModel(tile, walls, edge, side, &rotation);
    if (wallModelId == 0)
        return;
    // World axes swap the tile axes, so the tile's y feeds world x. With both origins at 0.5, tile
    // (3, 7) lands at world (7.5, 3.5).
    const EMatrix4 matrix = TurnedAt(rotation, f32(tile.GetY()) + OriginY(), f32(tile.GetX()) + OriginX());
    EIStaticModel::SetMatrix(matrix);   // the placement the binding takes its bounds from
    SetModel(wallModelId, nullptr, 0, nullptr);
    // Each part is the first group of sub-model 0 that carries the part's shader id. A part
    // without such a group stays null, and the draw code tests the pointer before it uses
    // partIndex, since index 0 is also a valid entry.
    for (u32 k = 0; k < kParts; ++k) {
        for (s32 i = 0; i < GetGroupCount(); ++i) {
            const EStaticModelGroup& entry = GetGroup(i);
            if (entry.subModel == 0 && entry.group && entry.group->GetShaderId() == kPartIds[k]) {
                parts[k] = entry.group;
                partIndex[k] = u8(i);
                break;
            }
        }
    }
    if (const u32 paintId = WallLookups::GetWallPaintShaderId(walls.GetSidePattern(edge, side)))
        ApplyPaint(paintId);
    const bool diagonal = walls.HasDiagonal();
    // Face geometry in model space. A straight face looks along +y from the plane y = -0.5; a
    // diagonal one passes through the tile centre with a unit normal of (-0.707, -0.707). The two
    // ends are where lights are gathered, and they sit slightly in front of the plane (y = -0.45
    // for a straight face) so that they fall on this face's own side.
    faceNormal[0] = diagonal ? kDiagonalNormal : 0.0f;
    faceNormal[1] = diagonal ? kDiagonalNormal : 1.0f;
    facePoint[0] = 0.0f;
    facePoint[1] = diagonal ? 0.0f : -0.5f;
    endA[0] = -0.5f;
    endA[1] = diagonal ? 0.45f : -0.45f;
    endB[0] = diagonal ? 0.45f : 0.5f;
    endB[1] = diagonal ? -0.5f : -0.45f;
    // Placed a second time, now through the override: it turns the face geometry set just above
    // into world space, which the base call before the binding could not do.
    SetMatrix(matrix);
    FindRooms();
    // The room id goes through u16 so that a negative id is not sign-extended to 32 bits. It must
    // be set before ResolveShadowModel, which reads it back through the locate callback.
    locateContext = u32(u16(room[0]));
    ResolveShadowModel(wallModelId);
    AddToLotLevel();
}

// Gives back the references taken on the shadow model and the paint, and leaves the level in
// between. A piece that never joined a level has a null level and skips that step.
EIWallPart::~EIWallPart()
{
    if (shadowModel)
        shadowModel->Release();
    shadowModel = nullptr;
    if (level)
        level->RemoveWall(this);
    if (paint)
        paint->Release();
    paint = nullptr;
}

const char* EIWallPart::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = kKind;
    return "EIWallPart";
}

// Asks for the room at the centre of the tile on each side, so room[0] belongs to the side the
// face looks at and room[1] to the side behind it.
void EIWallPart::FindRooms()
{
    TileLocation first, second;
    GetSideTiles(&first, &second);
    room[0] = RoomAtCentre(first);
    room[1] = RoomAtCentre(second);
}

// Must run after ResolveShadowModel, because the level is told at this moment whether the piece
// has a shadow. Without a lot level the piece stays unregistered.
void EIWallPart::AddToLotLevel()
{
    ERLevel* target = gLotLevel ? gLotLevel->GetLevel() : nullptr;
    if (target)
        target->AddWall(this, shadowModel ? 1 : 0);
}

// Chooses the model that casts the shadow. A wall's locate context is its own room, so a face that
// looks into a room stops at the first test and only outdoor faces go on. A fence keeps context 0
// and passes that test, so its rooms decide: outdoors on both sides takes the bound model,
// outdoors on one side the plain model, and indoors on both sides none.
void EIWallPart::ResolveShadowModel(u32 boundId)
{
    s16 a = 0, b = 0;
    if (locate)
        locate(locateContext, 0, &a, &b);
    if (a != 0)
        return;
    u32 id = 0;
    if (room[0] == 0 && room[1] == 0)
        id = boundId;
    else if (room[0] == 0 || room[1] == 0)
        id = WallPiece::PlainModelFor(boundId);
    if (id)
        shadowModel = EStorableCast<ERModel>(gModelSet.Get(id));
}

// Both results start as the room id, and the second changes to the room's group only if an active
// scorer knows the room. The range test comes first so that larger ids never reach FindRoom.
void EIWallPart::WallLocate(u32 context, s32 mode, s16* a, s16* b)
{
    (void)mode;
    *a = s16(context);
    *b = s16(context);
    RoomScorer* scorer = RoomScorer::GetActive();
    if (scorer && context <= RoomScorer::kLastRoomId)
        if (Room* found = scorer->FindRoom(s32(context)))
            *b = s16(found->GetGroup());
}

// For a straight edge the first tile is the piece's own and the second is the neighbour across the
// edge: edge 4 of tile (5, 5) gives (5, 5) and (6, 5). WallSet::FindPiece relies on the first
// being the own tile.
void EIWallPart::GetSideTiles(TileLocation* first, TileLocation* second) const
{
    const s32 x = tile.GetX(), y = tile.GetY();
    s32 fx = x, fy = y, sx = x, sy = y;
    // A diagonal splits its own tile, whose centre answers for one room only, so both sides are
    // read from corner neighbours. Side 1 of tile (5, 5) gives (6, 4) and (4, 6). A side above 4
    // uses row 0, which leaves both at the own tile.
    if (edge == TileWalls::kDiagonal16 || edge == TileWalls::kDiagonal32) {
        static const s8 kFirst[5][2] = {{0, 0}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        static const s8 kSecond[5][2] = {{0, 0}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        const u32 s = side <= 4 ? side : 0;
        fx += kFirst[s][0];
        fy += kFirst[s][1];
        sx += kSecond[s][0];
        sy += kSecond[s][1];
    } else {
        sx += edge == 1 ? -1 : edge == 4 ? 1 : 0;
        sy += edge == 2 ? -1 : edge == 8 ? 1 : 0;
    }
    *first = TileLocation(fx, fy, TileLocation::kGroundLevel);
    *second = TileLocation(sx, sy, TileLocation::kGroundLevel);
}

// Carries the model-space face into the world. The normal is only rotated, while the points are
// rotated and moved. For a straight face at (7.5, 3.5) with no turn, the normal stays (0, 1), the
// face point becomes (7.5, 3.0) and worldOffset is 3.0. A fence has a zero normal, so its plane
// stays all zero.
void EIWallPart::SetMatrix(const EMatrix4& m)
{
    const f32 n0 = faceNormal[0], n1 = faceNormal[1];
    worldNormal[0] = n0 * m.At(0, 0) + n1 * m.At(1, 0);
    worldNormal[1] = n0 * m.At(0, 1) + n1 * m.At(1, 1);
    auto place = [&m](const f32* p, f32* out) {
        out[0] = p[0] * m.At(0, 0) + p[1] * m.At(1, 0) + m.At(3, 0);
        out[1] = p[0] * m.At(0, 1) + p[1] * m.At(1, 1) + m.At(3, 1);
    };
    f32 point[3] = {0.0f, 0.0f, 0.0f};
    place(facePoint, point);
    worldOffset = worldNormal[0] * point[0] + worldNormal[1] * point[1];
    place(endA, worldA);
    place(endB, worldB);
    worldA[2] = worldB[2] = 0.0f;
    EIStaticModel::SetMatrix(m);
}

s32 EIWallPart::IsCulled(const EViewCamera* camera)
{
    if (!camera)
        return 0;
    const EVector3& eye = camera->GetEyePosition();
    // The signed distance from the eye to the face's plane, in the ground plane only. With normal
    // (0, 1) and offset 3.0, an eye at y = 2 gives -1: it is behind the face, so the box test is
    // not needed.
    if (worldNormal[0] * eye.x + worldNormal[1] * eye.y - worldOffset < 0.0f)
        return kCulled;
    return camera->IsBoxCulled(bounds);
}

// A face that has not been given a state yet counts as opaque, since only fading and cut-away rule
// it out.
u32 EIWallPart::IsOpaqueInView() const
{
    const u32 state = viewState[GetActiveView()];
    return GetViewAlpha() >= 1.0f && state != kFading && state != kCutAway ? 1 : 0;
}

// Unforced calls return early only when both the state and the fade already match. Mode 1 leaves
// the fade alone, so the caller must store it first, as WallSet::UpdateView does; modes 0 and 2
// set it to 1 and 0 themselves.
void EIWallPart::SetViewState(u32 mode, u32 force)
{
    const s32 v = GetActiveView();
    if (!force) {
        if (viewState[v] == kStanding && mode == 0 && fade[v] == 1.0f)
            return;
        if (viewState[v] == kCutAway && mode == 2 && fade[v] == 0.0f)
            return;
    }
    if (mode == 0) {
        fade[v] = 1.0f;
        viewState[v] = kStanding;
    } else if (mode == 1) {
        viewState[v] = kFading;
    } else {
        fade[v] = 0.0f;
        viewState[v] = kCutAway;
    }
}

// The piece keeps the reference it gets here until the next paint or its destructor. The new
// shader is fetched before the old one is released. If the fetch gives null, GetSortShader falls
// back to the model's first group.
void EIWallPart::ApplyPaint(u32 shaderId)
{
    ERShader* shader = EStorableCast<ERShader>(gShaderSet.Get(shaderId));
    ReplaceGroupShader(kPartIds[1], shaderId);
    ReplaceGroupShader(kPartIds[0], shaderId);
    if (paint)
        paint->Release();
    paint = shader;
}

const ERShader* EIWallPart::GetSortShader() const
{
    if (paint)
        return paint;
    if (!model || model->GetSubModelCount() == 0)
        return nullptr;
    ESubModelShaderList& first = model->GetSubModel(0);
    return first.GetGroupCount() ? first.GetGroup(0).GetShader() : nullptr;
}

u32 EIWallPart::GetSortShaderId() const
{
    if (const ERShader* shader = GetSortShader())
        return shader->GetId();
    // A group whose shader is not resolved yet still names it.
    if (!model || model->GetSubModelCount() == 0 || model->GetSubModel(0).GetGroupCount() == 0)
        return 0;
    return model->GetSubModel(0).GetGroup(0).GetShaderId();
}

void EIWallPart::LoadUnlit(ERenderDevice* device) const { LoadLights(device, &UnlitLights()); }

void EIWallPart::Draw(ERenderContext* context)
{
    if (!model || !context || !context->device)
        return;
    ERenderDevice* device = context->device;
    // Lights: the grid's at the first end, then the far room's at the second; points merged (at most four).
    ELightSet& set = lights[0];
    set = {};
    if (level) {
        level->lightGrid.GatherLights(this, worldA, &set, false);
        ELightSet far = {};
        level->lightGrid.GatherLights(this, worldB, &far, true);
        // Merges in the second end's lights until the set holds four. A light is skipped when no
        // colour channel exceeds 1/255, or when the set already has one at exactly the same
        // position, which is how a light reaching both ends is kept from counting twice.
        for (u32 i = 0; i < far.pointCount && set.pointCount < 4; ++i) {
            const ELightEntry& light = far.points[i];
            const f32* c = light.colour;
            if (!(c[0] > 1.0f / 255.0f || c[1] > 1.0f / 255.0f || c[2] > 1.0f / 255.0f))
                continue;
            bool same = false;
            for (u32 j = 0; j < set.pointCount; ++j) {
                const f32* p = set.points[j].position;
                same = same || (p[0] == light.position[0] && p[1] == light.position[1] && p[2] == light.position[2]);
            }
            if (!same)
                set.points[set.pointCount++] = light;
        }
        // The set was rebuilt at the same address, so a comparison of pointers alone would take
        // the old contents for current.
        if (context->lastLightSet == &set)
            context->lastLightSet = nullptr;
    }
    const u32 state = viewState[GetActiveView()];
    if (state == kFading) {
        // The order table draws this later, so the record points at the piece's own matrix and
        // light set, which outlive this call, and not at locals.
        EOrderRecord record;
        record.point = sphere;
        record.matrix = &drawMatrix;
        record.lightSet = &set;
        record.callback = DrawFaded;
        record.object = this;
        record.instance = this;
        AddToOrderTable(record);
        return;
    }
    LoadLights(device, &set);
    context->lastLightSet = &set;
    LoadMatrix(context, false);
    ERShader* shader = EntryShader(*this, parts[1] ? partIndex[1] : -1);
    EShaderPass* pass = shader ? shader->GetPass() : nullptr;
    if (pass && context->lastPass != pass) {
        context->lastPass = pass;
        pass->Apply(device, passArgument);
    }
    DrawParts(context, state);
    // DrawParts may have replaced this set with the unlit block, so the next instance must load
    // its lights again.
    context->lastLightSet = nullptr;
}

// Bit k of the mask selects part k; a face never given a state has mask 255, which selects all
// five. Going upwards draws parts 0 and 1 under the lights the caller loaded, and the unlit block
// then needs loading only once for the rest.
void EIWallPart::DrawParts(ERenderContext* context, u32 mask)
{
    ERenderDevice* device = context->device;
    bool unlit = false;
    for (u32 k = 0; k < kParts; ++k) {
        if (!parts[k] || !(mask & (1u << k)))
            continue;
        if (k >= 2 && !unlit) {
            LoadUnlit(device);
            unlit = true;
        }
        // Each part draws with its own group's shader (the paint on parts 0 and 1).
        if (ERShader* shader = EntryShader(*this, partIndex[k]))
            if (EShaderPass* pass = shader->GetPass(); pass && context->lastPass != pass) {
                context->lastPass = pass;
                pass->Apply(device, passArgument);
            }
        static_cast<const ESubModelShader*>(parts[k])->Draw(device, kDrawNoPass);
    }
}

void EIWallPart::DrawFaded(ERenderContext* context, EOrderRecord* record)
{
    EIWallPart* self = record ? static_cast<EIWallPart*>(record->instance) : nullptr;
    ERenderDevice* device = context ? context->device : nullptr;
    if (!self || !device || !self->model)
        return;
    const s32 v = GetActiveView();
    const f32 f = self->fade[v];
    // Parts 1 and 2 cross-fade while parts 0 and 4 stay solid. At a fade of 0.25 the alphas are 1,
    // 0.25, 0.75, 0.1 and 1.
    const f32 alphas[kParts] = {1.0f, f, 1.0f - f, 0.4f * f, 1.0f};
    self->LoadUnlit(device);
    bool lit = false;
    // Runs downwards, the reverse of DrawParts: parts 4 to 2 draw under the unlit block, then the
    // face's own lights are loaded once before parts 1 and 0.
    for (s32 k = s32(kParts) - 1; k >= 0; --k) {
        if (!self->parts[k])
            continue;
        if (k < 2 && !lit) {
            LoadLights(device, record->lightSet);
            lit = true;
        }
        if (alphas[k] < kFadedOpaque)
            device->SetBlendEquation(1, 2, 1, 0, 0, 0.0f);
        else
            device->SetBlendEquation(1, 2, 0, 0, 0, 0.0f);
        device->SetOpacity(alphas[k]);
        if (ERShader* shader = EntryShader(*self, self->partIndex[k]))
            if (EShaderPass* pass = shader->GetPass()) {
                context->lastPass = pass;
                pass->Apply(device, self->passArgument);
            }
        static_cast<const ESubModelShader*>(self->parts[k])->Draw(device, kDrawNoPass);
    }
    context->lastLightSet = nullptr;
}

void EIWallPart::DrawShadow(ERenderContext* context)
{
    if (!model || !shadowModel || !context || !context->device)
        return;
    ERenderDevice* device = context->device;
    // Where the face parts two different rooms, it casts only if its normal does not point against
    // the shadow direction. With the same room on both sides it casts from either direction.
    if (room[0] != room[1] &&
        worldNormal[0] * context->shadowDirection[0] + worldNormal[1] * context->shadowDirection[1] < 0.0f)
        return;
    device->SetMatrices(&context->shadowMatrix, 1);
    // The shadow matrix was set on the device directly, so the remembered matrix no longer tells
    // what is loaded and LoadMatrix must not skip its work.
    context->lastMatrix = nullptr;
    LoadMatrix(context, true);
    ERShader* shader = EntryShader(*this, parts[1] ? partIndex[1] : 0);
    if (EShaderPass* pass = shader ? shader->GetPass() : nullptr) {
        // The shadow form of a pass never counts as the same current pass as its normal form.
        const void* shadowKey = reinterpret_cast<const void*>(uintptr_t(pass) | 1u);
        if (context->lastPass != shadowKey) {
            context->lastPass = shadowKey;
            pass->ApplyUntextured(device);
        }
    }
    shadowModel->SubmitSubModels(device);
}

// ---- Fence -----------------------------------------------------------------------------------------------

EIFenceWall::EIFenceWall()
{
    fadeMode = 1;   // a fence fades with the level like any instance; only wall faces are left to the walls
    ++sFenceCount;
}

EIFenceWall::EIFenceWall(u32 edgeBit, const TileLocation& at, u32 pattern) : EIFenceWall()
{
    tile = at;
    edge = edgeBit;
    const u32 id = ModelFor(pattern, edge);
    // Placement by edge in tile axes: (a, b, c) = y offset, x offset, eighth turns.
    struct Row {
        u32 edge;
        f32 a, b;
        u32 c;
    };
    static const Row kRows[] = {{8, 0.5f, 0.0f, 0}, {2, 0.0f, -0.5f, 2}, {4, 0.0f, 0.5f, 2},
                                {1, -0.5f, 0.0f, 0}, {32, 0.0f, 0.0f, 2}, {16, 0.0f, 0.0f, 0}};
    const Row* row = nullptr;
    for (const Row& r : kRows)
        if (r.edge == edge)
            row = &r;
    // Edge 8 of tile (3, 7) with origins of 0.5 gives a translation of (3.5, 8.0), which the
    // column swap below turns into world (8.0, 3.5), half a tile from the centre at (7.5, 3.5).
    if (id && row) {
        EMatrix4 m = TurnedAt(f32(row->c) * kQuarterPi, f32(tile.GetX()) + row->b + OriginX(),
                              f32(tile.GetY()) + row->a + OriginY());
        // Tile axes to world axes: the first two columns change places (the model data relies on it).
        for (s32 r = 0; r < 4; ++r) {
            const f32 t = m.At(r, 0);
            m.At(r, 0) = m.At(r, 1);
            m.At(r, 1) = t;
        }
        // The same two-step placement as for a wall: the base matrix has to be there when the
        // model is bound, and the override then fills in the world-space fields.
        EIStaticModel::SetMatrix(m);
        SetModel(id, nullptr, 0, nullptr);
        SetMatrix(m);
    } else if (id) {
        // No placement row for this edge: no model and no matrix.
        return;
    }
    FindRooms();
    if (model)
        ResolveShadowModel(id);
    AddToLotLevel();
}

EIFenceWall::~EIFenceWall() { --sFenceCount; }

// Patterns 2 and 14 share their models. The 0 for other patterns tells the constructor to bind
// nothing.
u32 EIFenceWall::ModelFor(u32 pattern, u32 edgeBit)
{
    const bool diagonal = edgeBit == TileWalls::kDiagonal16 || edgeBit == TileWalls::kDiagonal32;
    switch (pattern) {
    case 12: return diagonal ? 0x94A968B0 : 0xD0BFC632;
    case 13: return diagonal ? 0x53FC260C : 0x3E9E686E;
    case 2:
    case 14: return diagonal ? 0xBC6B00F6 : 0xD40A4B23;
    default: return 0;
    }
}

// A fence shows from both sides, so the plane test of the wall face is left out and only the box
// counts.
s32 EIFenceWall::IsCulled(const EViewCamera* camera) { return camera ? camera->IsBoxCulled(bounds) : 0; }

const char* EIFenceWall::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = kKind;
    return "EIFenceWall";
}
