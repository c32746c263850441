// The cursor visuals (see interactors/cursorvisuals.h).
#include "interactors/cursorvisuals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/lotcamera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "interactors/interactor.h"
#include "interactors/interactormanager.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "scene/e_lightgrid.h"
#include "sdk_mtx.h"

// Cursor drawing runs in two steps. Queueing writes a player number into a draw record and hands
// the record's pointer to the scene sink; later DrawCallback reads the number back, looks up that
// player's tool and lets it draw through the toolkit methods. Those methods share the static
// device, which the callback sets, and the one material, which each model draw overwrites. A tool
// must therefore call SetFlatMaterial before its quads and wall strips. The resources it draws
// with come from its set, found by the tool's address.
const f32 CursorVisuals::kWhite[3] = {1.0f, 1.0f, 1.0f};
const f32 CursorVisuals::kGreen[3] = {0.0f, 1.0f, 0.0f};
const f32 CursorVisuals::kRed[3] = {1.0f, 0.0f, 0.0f};
const f32 CursorVisuals::kFarPoint[3] = {-1000.0f, -1000.0f, -1000.0f};

ERenderDevice*           CursorVisuals::sDevice = nullptr;
CursorVisuals::SceneSink CursorVisuals::sSceneSink = nullptr;
f32                      CursorVisuals::sBrightness = CursorVisuals::kDefaultBrightness;

namespace {

// Compares an entry with a bare id, so the binary searches below need no dummy Entry.
bool ByEntryId(const CursorVisualSet::Entry& entry, u32 id) { return entry.id < id; }

u32 ColourWord(f32 value)
{
    // Clamped before the conversion, because turning a negative or too large float into an
    // unsigned integer is undefined. Adding 0.5 rounds to nearest: 0.5 gives 127.5 and so 128.
    const f32 scaled = value * 255.0f;
    return scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : u32(scaled + 0.5f);
}

// A flat vertex record: the position, the texture coordinates and the flat colour, opaque.
ERenderVertex FlatRecord(const CursorVertex& vertex, const f32 colour[3])
{
    ERenderVertex record;
    // Cleared first so that members not set below go to the device as zero rather than stack
    // contents.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.position, vertex.position, sizeof vertex.position);
    record.position[3] = 1.0f;
    // The second group's first three words are read as the normal: straight up.
    const s32 normal[4] = {0, 0, 127, 255};
    // Copied as raw integer bits; assigning element by element could convert the values to another
    // type.
    std::memcpy(record.normal, normal, sizeof normal);
    record.uv[0] = vertex.uv[0];
    record.uv[1] = vertex.uv[1];
    for (u32 i = 0; i < 3; ++i)
        record.colour[i] = ColourWord(colour[i]);
    record.colour[3] = 255;
    return record;
}

} // namespace

// ---- Sets -------------------------------------------------------------------------------------------------------

bool CursorVisualSet::Add(Kind& kind, EResourceSet& resources, u32 id)
{
    auto at = std::lower_bound(kind.loaded.begin(), kind.loaded.end(), id, ByEntryId);
    if (at != kind.loaded.end() && at->id == id)
        return false;
    // A failed load's id stays in the list: the release at the end gives back whatever the get took.
    if (std::find(kind.ids.begin(), kind.ids.end(), id) != kind.ids.end())
        return false;
    EResource* resource = resources.IsInitialised() ? resources.GetAndWait(id) : nullptr;
    kind.ids.push_back(id);
    if (!resource)
        return false;
    // The position found at the top still holds, since only the id list has grown in between and
    // the loaded list has not been touched.
    kind.loaded.insert(at, Entry{id, resource});
    return true;
}

bool CursorVisualSet::Remove(Kind& kind, EResourceSet& resources, u32 id)
{
    // The id list decides, not the loaded list. An entry that Get picked up by itself has no id
    // here, took no reference, and is left alone with false as the answer.
    auto listed = std::find(kind.ids.begin(), kind.ids.end(), id);
    if (listed == kind.ids.end())
        return false;
    if (resources.IsInitialised())
        resources.ReleaseById(id);
    auto at = std::lower_bound(kind.loaded.begin(), kind.loaded.end(), id, ByEntryId);
    if (at != kind.loaded.end() && at->id == id)
        kind.loaded.erase(at);
    kind.ids.erase(listed);
    return true;
}

// Looks in the sorted list first and asks the resource set only on a miss. A miss is not
// remembered, so a later call asks again and can find a resource that has arrived since. It never
// starts a load.
EResource* CursorVisualSet::Get(Kind& kind, EResourceSet& resources, u32 id)
{
    auto at = std::lower_bound(kind.loaded.begin(), kind.loaded.end(), id, ByEntryId);
    if (at != kind.loaded.end() && at->id == id)
        return at->resource;
    // Resident by now (a load that was still on its way): kept without a reference of its own.
    EResource* resource = resources.IsInitialised() ? resources.FindById(id) : nullptr;
    if (resource)
        kind.loaded.insert(at, Entry{id, resource});
    return resource;
}

void CursorVisualSet::Release(Kind& kind, EResourceSet& resources)
{
    // Walks the ids rather than the loaded entries: that covers failed loads and passes over
    // entries Get added without a reference.
    if (resources.IsInitialised())
        for (u32 id : kind.ids)
            resources.ReleaseById(id);
    kind.ids.clear();
    kind.loaded.clear();
}

// Each wrapper below pairs one kind with its own resource set. The pairing must be the same in
// add, remove, get and release, since ids are given back to whichever set is passed in.
bool CursorVisualSet::AddModel(u32 id) { return Add(models, gModelSet, id); }
bool CursorVisualSet::RemoveModel(u32 id) { return Remove(models, gModelSet, id); }
ERModel* CursorVisualSet::GetModel(u32 id) { return EStorableCast<ERModel>(Get(models, gModelSet, id)); }
bool CursorVisualSet::AddShader(u32 id) { return Add(shaders, gShaderSet, id); }
bool CursorVisualSet::RemoveShader(u32 id) { return Remove(shaders, gShaderSet, id); }
ERShader* CursorVisualSet::GetShader(u32 id) { return EStorableCast<ERShader>(Get(shaders, gShaderSet, id)); }
bool CursorVisualSet::AddTexture(u32 id) { return Add(textures, gTextureSet, id); }
bool CursorVisualSet::RemoveTexture(u32 id) { return Remove(textures, gTextureSet, id); }
ERTexture* CursorVisualSet::GetTexture(u32 id) { return EStorableCast<ERTexture>(Get(textures, gTextureSet, id)); }

// The lists are emptied along with the release, so a second call gives no reference back twice.
void CursorVisualSet::ReleaseAll()
{
    Release(models, gModelSet);
    Release(shaders, gShaderSet);
    Release(textures, gTextureSet);
    drawRecords.clear();
}

void CursorVisualSet::AppendDrawRecord(const EOrderRecord& record)
{
    // Growing the vector can move the records, so pointers from GetDrawRecord do not survive an
    // append. Append before queueing.
    drawRecords.push_back(record);
    // A copied link would still point into whatever list the source record was in.
    drawRecords.back().next = nullptr;
}

EOrderRecord* CursorVisualSet::GetDrawRecord(u32 index)
{
    return index < drawRecords.size() ? &drawRecords[index] : nullptr;
}

// ---- Manager ------------------------------------------------------------------------------------------------------

void CursorVisuals::Init()
{
    // Records that exist are reset in place, so a second Init leaks nothing and keeps their
    // addresses.
    for (EOrderRecord*& record : sharedRecords) {
        if (!record)
            record = new EOrderRecord();
        *record = EOrderRecord();
        record->callback = &CursorVisuals::DrawCallback;
    }
}

void CursorVisuals::Release()
{
    for (EOrderRecord*& record : sharedRecords) {
        delete record;
        // Nulled so that the destructor's own Release can follow an explicit one, and so that
        // QueueShared finds no record and drops the request.
        record = nullptr;
    }
}

namespace {
// Gives the first record whose owner address is not below the key, which is also the place to
// insert. Callers must still check the end and the owner. The addresses are compared as integers
// because ordering unrelated pointers with < is unspecified.
template <class Records>
auto FindRecord(Records& sets, const Interactor* owner)
{
    return std::lower_bound(sets.begin(), sets.end(), owner, [](const auto& record, const Interactor* key) {
        return reinterpret_cast<uintptr_t>(record.owner) < reinterpret_cast<uintptr_t>(key);
    });
}
} // namespace

CursorVisualSet* CursorVisuals::AddSet(const Interactor* owner)
{
    auto at = FindRecord(sets, owner);
    if (at != sets.end() && at->owner == owner)
        return nullptr;
    // The pointer leads into the vector, so adding or removing another set can make it stale. Use
    // FindSet again rather than keeping it.
    return &sets.insert(at, Record{owner, CursorVisualSet()})->set;
}

bool CursorVisuals::RemoveSet(const Interactor* owner)
{
    auto at = FindRecord(sets, owner);
    if (at == sets.end() || at->owner != owner)
        return false;
    // Must come before the erase: destroying a set does not give its references back.
    at->set.ReleaseAll();
    sets.erase(at);
    return true;
}

CursorVisualSet* CursorVisuals::FindSet(const Interactor* owner)
{
    if (!owner)
        return nullptr;
    auto at = FindRecord(sets, owner);
    return at != sets.end() && at->owner == owner ? &at->set : nullptr;
}

const Interactor* CursorVisuals::GetSetOwner(u32 index) const
{
    return index < sets.size() ? sets[index].owner : nullptr;
}

bool CursorVisuals::AddModelTo(const Interactor* owner, u32 id)
{
    CursorVisualSet* set = FindSet(owner);
    return set && set->AddModel(id);
}

bool CursorVisuals::AppendDrawRecordTo(const Interactor* owner, const EOrderRecord& record)
{
    CursorVisualSet* set = FindSet(owner);
    if (!set)
        return false;
    set->AppendDrawRecord(record);
    return true;
}

// ---- Queueing -----------------------------------------------------------------------------------------------------

void CursorVisuals::QueueForPlayer(const void* level, s32 player)
{
    (void)level;
    if (Interactor* tool = InteractorManager::Instance()->GetInteractor(player, kInteractorNone))
        tool->QueueVisuals(this);
}

void CursorVisuals::QueueShared(const Interactor* tool, const f32* position)
{
    if (!tool)
        return;
    // Null for a player number of 2 or more, and also before Init or after Release.
    EOrderRecord* record = GetSharedRecord(tool->GetPlayer());
    if (!record)
        return;
    record->words[0] = tool->GetPlayer();
    // Only the address is stored, so the position must stay valid until the record has been used.
    // Each player has one shared record, so queueing again before the draw moves the earlier
    // request too. The draw flag word stays as Init left it.
    record->point = position;
    if (sSceneSink)
        sSceneSink(record);
}

// Queues only the first record of the set; a tool without a set or without records queues nothing.
void CursorVisuals::QueueOwnRecord(const Interactor* tool)
{
    CursorVisualSet* set = FindSet(tool);
    EOrderRecord* record = set ? set->GetDrawRecord(0) : nullptr;
    if (!record)
        return;
    record->words[0] = tool->GetPlayer();
    if (sSceneSink)
        sSceneSink(record);
}

EOrderRecord CursorVisuals::MakeOwnRecord(u32 player)
{
    EOrderRecord record;
    record.sortKey = kOwnRecordOrder;
    record.priority = 0;
    // A static array, so copies of the record can keep this pointer for as long as they like.
    record.point = kFarPoint;
    record.callback = &CursorVisuals::DrawCallback;
    record.words[0] = player;
    record.words[1] = 1;
    return record;
}

// Static, because the record holds a plain function pointer; the visuals object is therefore
// fetched from the manager. The tool is looked up by player at draw time, so the one drawn is the
// tool active now, even if another queued the record.
void CursorVisuals::DrawCallback(ERenderContext* context, EOrderRecord* record)
{
    if (!context)
        return;
    sDevice = context->device;
    InteractorManager* manager = InteractorManager::Instance();
    Interactor* tool = record ? manager->GetInteractor(s32(RecordPlayer(*record)), kInteractorNone) : nullptr;
    CursorVisuals* visuals = manager->GetCursorVisuals();
    if (tool && visuals) {
        // Set ahead of the draw so that DrawVisuals runs with this record's flag, which is 1 for a
        // record from MakeOwnRecord.
        tool->SetDrawFlag(RecordDrawFlag(*record));
        tool->DrawVisuals(visuals);
    }
    // What the tool sent (matrices, lights, passes) is not the next entry's: it loads its own again. Cleared
    // whether or not anything was drawn, so no entry ever trusts a stale word.
    context->ResetCache();
}

// ---- Toolkit ------------------------------------------------------------------------------------------------------

void CursorVisuals::LightDirection(const f32 eye[3], const f32 target[3], f32 out[3])
{
    // For an eye at (0, 0, 0) and a target at (3, 4, 0) the turn gives (-4, 3, 0), normalised to
    // (-0.8, 0.6, 0). Height is kept, so for a view straight down the light runs along the view
    // itself.
    const f32 d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    // A quarter turn about the vertical: the light comes from the side of the view.
    Vec v = {-d[1], d[0], d[2]};
    // A zero vector has no length to divide by; it stays zero when eye and target coincide.
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
        PSVECNormalize(&v, &v);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Sends the current material to the device. Callers fill it in first, as later changes have no
// effect until the next call.
void CursorVisuals::ApplyMaterial()
{
    if (!sDevice)
        return;
    // The device takes the colours as a light set: the flat colour as the ambient light, the lit colour as
    // one directional light along the material's direction (none for flat draws).
    ELightSet lights;
    std::memset(&lights, 0, sizeof lights);
    for (u32 i = 0; i < 3; ++i) {
        lights.ambient[i] = material.flatColour[i];
        lights.directionalColour[i] = material.lit ? material.litColour[i] : 0.0f;
        lights.direction[i] = material.direction[i];
    }
    lights.hasDirectional = material.lit;
    ELightGrid::LoadLightSet(sDevice, &lights);
    EMaterialBlock block;
    for (f32& value : block.values)
        value = 1.0f;
    // Written after the loop, which would otherwise set it back to 1.
    block.values[11] = material.lightScale;
    sDevice->SetMaterial(&block);
}

void CursorVisuals::DrawModel(const Interactor* tool, u32 modelId, const f32 colour[3], const EMatrix4& matrix)
{
    CursorVisualSet* set = FindSet(tool);
    if (ERModel* model = set ? set->GetModel(modelId) : nullptr)
        DrawLoadedModel(tool, model, colour, matrix);
}

// Whether every group of the model holds its shader, taking each one that is resident by now (the model's
// load keeps only the ids; the references go back with the model's own). A group without its shader would
// be drawn with whatever pass state the draw before it left: after a faded draw, the blend that keeps the
// frame as it is, so that the cursor drawn after a fading trail marker did not show at all.
bool CursorVisuals::TakeShaders(ERModel* model)
{
    // The walk goes on past a group without its shader, so every group is asked on each call. A
    // model without groups counts as complete.
    bool all = true;
    for (u32 s = 0; s < model->GetSubModelCount(); ++s) {
        ESubModelShaderList& record = model->GetSubModel(s);
        for (u32 g = 0; g < record.GetGroupCount(); ++g)
            if (!record.GetGroup(g).IsShaderLoaded())
                all = false;
    }
    return all;
}

void CursorVisuals::DrawLoadedModel(const Interactor* tool, ERModel* model, const f32 colour[3],
                                    const EMatrix4& matrix, f32 fade)
{
    if (!model || !TakeShaders(model))
        return;
    material.lit = 1;
    material.lightScale = 0.0f;
    // The view being drawn comes first, so each view lights the model from its own side; the
    // tool's player is the fallback. With neither camera the direction of the previous draw stays.
    const LotCamera* camera = LotCamera::ForPlayer(EInstance::GetActiveView());
    if (!camera && tool)
        camera = LotCamera::ForPlayer(s32(tool->GetPlayer()));
    if (camera) {
        EVector3 eye, target, up;
        camera->GetFrame(&eye, &target, &up);
        const f32 e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
        LightDirection(e, t, material.direction);
    }
    for (u32 i = 0; i < 3; ++i) {
        material.litColour[i] = colour[i];
        // With green and a brightness of 0.3 the lit colour is (0, 1, 0) and the flat one (0, 0.3,
        // 0), which keeps faces turned from the light from going black.
        material.flatColour[i] = colour[i] * sBrightness;
    }
    // Tested only now, so GetMaterial reports the new colours even when there is no device.
    if (!sDevice)
        return;
    // The scale goes into a copy, since the caller's matrix is const and may be used for further
    // models.
    EMatrix4 world = matrix;
    EMatrix4::ScaleRotation(world, model->UniformScale());
    ApplyMaterial();
    if (fade != 1.0f)
        sDevice->SetOpacity(fade);
    sDevice->SetWorldMatrix(&world);
    model->BindSubModelShaders(sDevice);
    // Later draws would otherwise inherit the fade. No return lies between the two calls, so the
    // reset is always reached.
    if (fade != 1.0f)
        sDevice->SetOpacity(1.0f);
}

// A model draw leaves its dimmed colour in the flat colour, and quads and strips take their vertex
// colour from there. After a green model they would come out dark green without this call. The old
// lit colour may stay, as ApplyMaterial ignores it while unlit.
void CursorVisuals::SetFlatMaterial()
{
    material.lit = 0;
    material.lightScale = 0.0f;
    std::memcpy(material.flatColour, kWhite, sizeof material.flatColour);
    ApplyMaterial();
}

void CursorVisuals::DrawQuad(const CursorVertex corners[4])
{
    if (!sDevice)
        return;
    // The device copies the records as it takes them.
    ERenderVertex records[4];
    for (u32 i = 0; i < 4; ++i)
        records[i] = FlatRecord(corners[i], material.flatColour);
    // The corners are already world positions; the matrix of the last model drawn would shift
    // them.
    sDevice->SetIdentityMatrix();
    sDevice->DrawVertexStrip(records, 4);
}

u32 CursorVisuals::BuildWallStrip(const f32 a[2], const f32 b[2], f32 height, bool validBuild,
                                  std::vector<CursorVertex>* out)
{
    out->clear();
    // Rounded to whole tiles, so a run shorter than half a tile on both axes yields no strip. A
    // diagonal takes the longer axis as its tile count.
    const s32 nx = s32(std::lround(std::fabs(b[0] - a[0])));
    const s32 ny = s32(std::lround(std::fabs(b[1] - a[1])));
    const s32 n = std::max(nx, ny);
    if (n == 0)
        return 0;
    // Divides the true distance, so the last column lands on b even for a fractional length: 2.4
    // tiles give two steps of 1.2.
    const f32 stepX = (b[0] - a[0]) / f32(n), stepY = (b[1] - a[1]) / f32(n);
    for (s32 i = 0; i <= n; ++i) {
        const f32 x = a[0] + stepX * f32(i), y = a[1] + stepY * f32(i);
        // Integer division, centring v on the run by whole numbers. From (2, 3) to (2, 7) n is 4
        // and v goes from -2 to 2; with n at 3 it goes from -1 to 2.
        const f32 v = f32(-n / 2 + i);
        CursorVertex bottom{{x, y, 0.0f}, {0.5f, 0.5f}};
        CursorVertex top{{x, y, height}, {0.5f, 0.5f}};
        if (validBuild) {
            bottom.uv[0] = 0.0f, bottom.uv[1] = v;
            top.uv[0] = 1.0f, top.uv[1] = v;
        }
        out->push_back(bottom);
        out->push_back(top);
    }
    // Counts columns, not vertices: four tiles have five columns and so ten vertices.
    return u32(n + 1);
}

void CursorVisuals::DrawWallStrip(const f32 a[2], const f32 b[2], f32 height, bool validBuild)
{
    std::vector<CursorVertex> vertices;
    const u32 pairs = BuildWallStrip(a, b, height, validBuild, &vertices);
    // The pair count serves only as the empty test; the draw below passes the vertex count, which
    // is twice that.
    if (pairs == 0 || !sDevice)
        return;
    std::vector<ERenderVertex> records;
    records.reserve(vertices.size());
    for (const CursorVertex& vertex : vertices)
        records.push_back(FlatRecord(vertex, material.flatColour));
    sDevice->SetIdentityMatrix();
    sDevice->DrawVertexStrip(records.data(), u32(records.size()));
}
