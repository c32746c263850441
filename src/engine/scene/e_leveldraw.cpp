// The level's draw walk, once per player view, and its order-table entry points (see scene/e_level.h).
//
// The walk: prepare every entry; cut the rooms for the camera; cull and fade the entries after the pre-pass
// regions; draw region A and B (each followed by an order-table flush), the overlay set, region C, the room
// passes (room instance, the room's records, shadows, the room pass itself), the entries between the end of
// region C and the end of the pre-pass part, the fade set, the visible entries, the deferred records, the
// out-of-range room's records, the order table and the sorted list.
#include <cmath>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "material/e_rshader.h"
#include "math/e_cullvolume.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "sdk_mtx.h"
#include "threads/e_frameclock.h"

namespace {

constexpr f32 kMinShadowZ = 1e-6f;

f32 Clamp(f32 value, f32 low, f32 high) { return value < low ? low : value > high ? high : value; }

} // namespace

// ---- Geometry -----------------------------------------------------------------------------------------

f32 ERLevel::RoomCutHeight(const f32* box, const f32* eye, const f32* forward)
{
    f32 nearer[3];
    f32 farther[3];
    for (u32 i = 0; i < 3; ++i) {
        const f32 low = box[i] - eye[i];
        const f32 high = box[3 + i] - eye[i];
        const bool lowNearer = std::fabs(low) <= std::fabs(high);
        nearer[i] = lowNearer ? low : high;
        farther[i] = lowNearer ? high : low;
    }
    if (nearer[0] * nearer[0] + nearer[1] * nearer[1] < kCutDistance * kCutDistance)
        return kNoCut;
    const u32 axis = std::fabs(forward[0]) <= std::fabs(forward[1]) ? 1 : 0;
    // A camera level with the box's near face on the cut axis has no ratio to cut by.
    if (nearer[axis] == 0.0f)
        return kNoCut;
    return farther[axis] / nearer[axis] * (kWallHeight - eye[2]) + eye[2];
}

void ERLevel::ShadowDirection(const f32* lightDirection, f32* out)
{
    Vec d{lightDirection[0], lightDirection[1], lightDirection[2] - kShadowBias};
    if (PSVECMag(&d) != 0.0f)
        PSVECNormalize(&d, &d);
    // A direction (nearly) in the ground plane would throw the shadow to infinity: straight down instead.
    if (std::fabs(d.z) < kMinShadowZ)
        d = Vec{0.0f, 0.0f, -1.0f};
    out[0] = d.x;
    out[1] = d.y;
    out[2] = d.z;
}

void ERLevel::ShadowMatrix(const f32* direction, EMatrix4& out)
{
    EMatrix4::SetIdentity(out);
    const f32 k = -1.0f / direction[2];
    out.At(2, 0) = direction[0] / k;
    out.At(2, 1) = direction[1] / k;
}

// ---- Order table --------------------------------------------------------------------------------------

void ERLevel::QueueOrderTableInstance(const EOrderRecord& record)
{
    EOrderRecord* entry = EOrderTable::Take(record);
    if (!entry)
        return;
    f32 distance = 0.0f;
    if (record.point) {
        const f32 dx = record.point[0] - renderContext.cameraPosition[0];
        const f32 dy = record.point[1] - renderContext.cameraPosition[1];
        distance = std::sqrt(dx * dx + dy * dy);
    }
    entry->distance = distance;
    entry->priorityValue = f32(record.priority);
    entry->next = mQueue;
    mQueue = entry;
    ++mQueueCount;
}

void ERLevel::InsertOrderTableEntry(const EOrderRecord& record)
{
    EOrderRecord* entry = EOrderTable::Take(record);
    if (!entry)
        return;
    EOrderRecord** link = &mSortedList;
    // A key not greater than the head's goes first; otherwise before the first entry whose key is not
    // below its own.
    if (mSortedList && entry->sortKey > mSortedList->sortKey) {
        link = &mSortedList->next;
        while (*link && (*link)->sortKey < entry->sortKey)
            link = &(*link)->next;
    }
    entry->next = *link;
    *link = entry;
}

void ERLevel::QueueRoomRecord(const EOrderRecord& record)
{
    if (!record.instance || mRoomCount < 0)
        return;
    const s32 room = record.instance->room;
    if (room < 0 || room > mRoomCount)
        return;
    EOrderRecord* entry = EOrderTable::Take(record);
    if (!entry)
        return;
    entry->next = mRoomOrderLists[room];
    mRoomOrderLists[room] = entry;
}

void ERLevel::DeferRecord(EOrderRecord* record)
{
    if (!record)
        return;
    // A record queued twice before a draw would link to itself and the draw would never end: it stays once.
    for (const EOrderRecord* at = mDeferred; at; at = at->next)
        if (at == record)
            return;
    record->next = mDeferred;
    mDeferred = record;
}

void ERLevel::ForgetDeferred(const EOrderRecord* record)
{
    for (EOrderRecord** at = &mDeferred; *at; at = &(*at)->next)
        if (*at == record) {
            *at = record->next;
            return;
        }
}

void ERLevel::FlushOrderTable() { EOrderTable::Flush(&renderContext, mQueue, mQueueCount); }

// ---- The walk -----------------------------------------------------------------------------------------

void ERLevel::RunParticles(const char* system, f32 timeStep)
{
    if (sRunParticles)
        sRunParticles(system, timeStep, &renderContext);
}

void ERLevel::CullRooms()
{
    const EViewCamera* camera = renderContext.camera;
    const f32 forward[3] = {camera ? camera->GetForward().x : 0.0f, camera ? camera->GetForward().y : 1.0f, 0.0f};
    for (s32 room = 0; room <= mRoomCount; ++room) {
        EInstance* instance = mRoomInstances[room];
        mRoomCuts[room] = kNoCut;
        mRoomVisible[room] = instance != nullptr;
        if (room == 0 || !instance)
            continue;
        if (instance->IsCulled(camera) & EInstance::kCulled) {
            mRoomVisible[room] = 0;
            continue;
        }
        mRoomCuts[room] = RoomCutHeight(instance->bounds, renderContext.cameraPosition, forward);
    }
}

bool ERLevel::IsHiddenByRoom(const EInstance* instance) const
{
    // Pieces joining two rooms (doors, windows) are never hidden by a room's cut.
    if (instance->twoRooms)
        return false;
    const s32 room = instance->room;
    if (room < 1 || room > mRoomCount || !mRoomInstances[room])
        return false;
    return instance->GetTop() < mRoomCuts[room];
}

void ERLevel::FadeInstance(EInstance* instance, s32 result, f32 floor, f32 rate)
{
    f32 alpha = instance->GetViewAlpha();
    if (result & EInstance::kFadeFast)
        alpha -= 4.0f * rate;
    else if (result & EInstance::kFadeToFloor)
        alpha = alpha - 2.0f * rate > floor ? alpha - 2.0f * rate : floor;
    else if (alpha < 1.0f)
        alpha += 3.0f * rate;
    instance->SetViewAlpha(alpha);
}

void ERLevel::CullAndFade()
{
    const EViewCamera* camera = renderContext.camera;
    mVisibleCount = 0;
    for (u32 i = u32(prePassTotal); i < mDrawCount; ++i) {
        EInstance* instance = mDrawArray[i];
        s32 result = instance->cullTest ? instance->IsCulled(camera) : 0;
        if (!(result & EInstance::kCulled) && !IsHiddenByRoom(instance))
            mVisible[mVisibleCount++] = instance;
        if (instance->fadeMode == 0)
            continue;
        f32 rate = instance->fadeMode == 1 ? EFrameClock::sFrameTime : kFastFadeRate;
        f32 floor = 0.0f;
        if (instance->GetTop() < 1.0f)
            result &= ~(EInstance::kFadeToFloor | EInstance::kFadeFast);
        if (result == 0 && instance->cutaway == 1 && instance->GetTop() > gCullVolume.fadeHeight &&
            gCullVolume.TestBox(instance, instance->bounds) != 1) {
            result = EInstance::kFadeToFloor;
            floor = gCullVolume.minimumAlpha;
            if (gCullVolume.instant == 1)
                rate = kInstantFadeRate;
        }
        FadeInstance(instance, result, floor, rate);
    }
}

void ERLevel::DrawRange(u32 begin, u32 end)
{
    for (u32 i = begin; i < end && i < mDrawCount; ++i)
        mDrawArray[i]->Draw(&renderContext);
}

void ERLevel::DrawRoomPasses(const ERShader* shadowShader)
{
    ERenderDevice* device = renderContext.device;
    const f32 particleStep = EFrameClock::sParticleTimeStep;
    for (s32 room = 0; room < mRoomCount; ++room) {
        EInstance* instance = mRoomInstances[room];
        if (!instance || !mRoomVisible[room])
            continue;
        device->SetDepthState(0, 0, 1);
        instance->Draw(&renderContext);
        EOrderTable::DrawList(&renderContext, mRoomOrderLists[room]);
        RunParticles("modelspsys", particleStep);
        if (shadowShader)
            shadowShader->ApplyPass(device);
        device->SetDepthState(0, 2, 0);
        if (room == 0) {
            if (wallHook)
                wallHook(&wallList, outdoorDirection, &renderContext);
            DrawBlobShadows(0);
            DrawProjectedShadows(&mRoomLists[0]);
        } else {
            device->SetDepthState(1, 2, 1);
            DrawBlobShadows(room);
            DrawSquareShadows(&mRoomLists[room]);
            device->SetDepthState(0, 2, 0);
        }
        // A shadow drawn in a pass's shadow form leaves that state on: what follows draws in its own colours.
        device->DisableStates(ERenderDevice::kShadowState);
        device->SetDepthState(0, 0, 0);
        if (renderContext.camera)
            device->SetViewMatrix(&renderContext.camera->GetViewMatrix());
        instance->DrawRoomPass(&renderContext);
        if (room == 0)
            RunParticles("weatherpsys", particleStep);
    }
}

void ERLevel::DrawFadeSet()
{
    const EViewCamera* camera = renderContext.camera;
    const f32 rate = EFrameClock::sFrameTime;
    for (u32 i = 0; i < mFadeCount; ++i) {
        EInstance* instance = mFadeSet[i];
        const f32* box = instance->bounds;
        const s32 test = camera ? camera->IsBoxCulled(box) : 0;
        if (test & EInstance::kCulled)
            continue;
        const f32* focus = gLineSegment.target;
        const bool focusInside = focus[0] > box[0] && focus[0] < box[3] && focus[1] > box[1] && focus[1] < box[4];
        f32 alpha = instance->GetViewAlpha();
        if (test & EInstance::kFadeFast)
            alpha -= 4.0f * rate;
        else if ((test & EInstance::kFadeToFloor) || gLineSegment.IntersectsBox(box) || focusInside)
            alpha -= 2.0f * rate;
        else if (alpha < 1.0f)
            alpha += 3.0f * rate;
        instance->SetViewAlpha(alpha);
        instance->nearestPoint[0] = Clamp(renderContext.cameraPosition[0], box[0], box[3]);
        instance->nearestPoint[1] = Clamp(renderContext.cameraPosition[1], box[1], box[4]);
        instance->Draw(&renderContext);
    }
}

void ERLevel::Render(ERenderDevice* device)
{
    if (!device || mRoomCount < 0)
        return;
    ERenderContext& context = renderContext;
    // 1. The camera and the shadow direction.
    context.renderFinished = 0;
    context.device = device;
    context.camera = ECamera::GetCurrentView();
    if (context.camera) {
        const EVector3& eye = context.camera->GetEyePosition();
        context.cameraPosition[0] = eye.x;
        context.cameraPosition[1] = eye.y;
        context.cameraPosition[2] = eye.z;
        context.matrix.At(3, 0) = eye.x;
        context.matrix.At(3, 1) = eye.y;
        context.matrix.At(3, 2) = eye.z;
    }
    ShadowDirection(outdoorDirection, context.shadowDirection);
    ShadowMatrix(context.shadowDirection, context.shadowMatrix);
    // 2-6. State cache, preparation, rooms, culling and fading.
    context.ResetCache();
    for (u32 i = 0; i < mDrawCount; ++i)
        mDrawArray[i]->PrepareDraw();
    CullRooms();
    CullAndFade();
    const u32 endA = u32(prePassCounts[0]);
    const u32 endB = endA + u32(prePassCounts[1]);
    const u32 endC = endB + u32(prePassCounts[2]);
    for (u32 i = 0; i < endA && i < mDrawCount; ++i)
        mDrawArray[i]->PreDraw();
    for (u32 i = 0; i < mVisibleCount; ++i)
        mVisible[i]->PreDraw();
    // 7. Regions A and B, each followed by the order table.
    device->SetDepthState(1, 0, 0);
    if (endA != 0) {
        DrawRange(0, endA);
        FlushOrderTable();
    }
    DrawRange(endA, endB);
    FlushOrderTable();
    // 8. The overlay set at the overlay alpha.
    device->SetDepthState(0, 0, 1);
    context.inRoomPass = 1;
    for (u32 i = 0; i < mOverlayCount; ++i) {
        EInstance* instance = mOverlaySet[i];
        if (context.camera && (context.camera->IsBoxCulled(instance->bounds) & EInstance::kCulled))
            continue;
        instance->SetViewAlpha(overlayAlpha);
        instance->Draw(&context);
    }
    // 9-11. The projected shadows' shader, held from region C to the end of the room passes (a purge in
    // between cannot take it from them; it is fetched only when resident: a draw asks for no load), region
    // C and the room passes.
    ERShader* shadowShader = EStorableCast<ERShader>(gShaderSet.FindById(EResourceNameToId("POLYSHADOW")));
    if (shadowShader)
        shadowShader->AddRef();
    DrawRange(endB, endC);
    DrawRoomPasses(shadowShader);
    if (shadowShader)
        shadowShader->Release();
    context.inRoomPass = 0;
    // 12. The rest of the pre-pass part, when not culled.
    for (u32 i = endC; i < u32(prePassTotal) && i < mDrawCount; ++i)
        if (!(mDrawArray[i]->IsCulled(context.camera) & EInstance::kCulled))
            mDrawArray[i]->Draw(&context);
    // 13-14. The fade set and the visible entries.
    DrawFadeSet();
    for (u32 i = 0; i < mVisibleCount; ++i)
        mVisible[i]->Draw(&context);
    // 15. The deferred records join the order table.
    while (EOrderRecord* record = mDeferred) {
        mDeferred = record->next;
        record->next = nullptr;
        QueueOrderTableInstance(*record);
    }
    // 16. The particle manager, in view 0.
    if (EFrameClock::sParticleTimeStep > 0.0f && EInstance::GetActiveView() == 0 && sUpdateParticles)
        sUpdateParticles(this, EFrameClock::sParticleTimeStep, &context);
    // 17. The out-of-range room, the order table, the sorted list.
    EOrderTable::DrawList(&context, mRoomOrderLists[mRoomCount]);
    FlushOrderTable();
    RunParticles("globalpsys", EFrameClock::sParticleTimeStep);
    context.renderFinished = 1;
    if (sUpdateDirectorEffect)
        sUpdateDirectorEffect(context.device, EFrameClock::sFrameTime);
    EOrderTable::DrawList(&context, mSortedList);
    EOrderTable::FreeList(mSortedList);
}
