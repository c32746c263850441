// The level's shadows in its room passes (see scene/e_level.h): projected, square floor and blob shadows.
#include <cstring>

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "material/e_rshader.h"
#include "scene/e_level.h"

// Draws the ground shadows of a room pass in three ways: models projected along the light
// direction, a textured square under each model, and a blob under each listed caster. Squares and
// blobs share one unit quad, which BuildShadowQuad must have built beforehand and which a matrix
// places per instance. The draw methods share the render context, whose last light set, matrix,
// shader and pass record what the device holds so that equal state is not set twice. Code that
// sets the device directly therefore has to clear those records afterwards.
f32 ERLevel::sSquareShadowAlpha = 0.35f;
f32 ERLevel::sBlobShadowAlpha = 0.35f;
f32 ERLevel::sSquareShadowSize = 1.35f;

// Corners as x, y, z, w in strip order. The square has side 1 around the origin, so a matrix scale
// is directly the shadow's size in world units.
const f32 ERLevel::kShadowQuadPositions[16] = {-0.5f, 0.5f, 0.0f, 1.0f, -0.5f, -0.5f, 0.0f, 1.0f,
                                               0.5f,  0.5f, 0.0f, 1.0f, 0.5f,  -0.5f, 0.0f, 1.0f};
// One u, v pair per corner in the same order as the positions: u is x + 0.5 and v is y + 0.5.
const f32 ERLevel::kShadowQuadUvs[8] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};

namespace {

// The shadow rectangle's box on the ground (z 0) around a centre.
void GroundBox(f32 centreX, f32 centreY, f32 halfX, f32 halfY, f32* box)
{
    box[0] = centreX - halfX;
    box[1] = centreY - halfY;
    box[2] = 0.0f;
    box[3] = centreX + halfX;
    box[4] = centreY + halfY;
    box[5] = 0.0f;
}

// Without a camera nothing is culled.
bool CulledXY(const EViewCamera* camera, const f32* box) { return camera && camera->IsBoxCulledXY(box) != 0; }

EInstance* InstanceOf(const EListNode* node) { return reinterpret_cast<EInstance*>(node->value); }

} // namespace

void ERLevel::BuildShadowQuad()
{
    // Repeated calls are harmless once the quad exists. If no device is to be had the pointer
    // stays null, the draw methods leave out the quad, and a later call tries again.
    if (shadowQuad || !gRenderer)
        return;
    ERenderDevice* device = gRenderer->GetDevice(1);
    if (!device)
        return;
    device->SetDebugLabel("ERLevel::ERLevel");
    device->DrawStrip(4, kShadowQuadPositions, kShadowQuadUvs, nullptr, nullptr, nullptr, 0);
    shadowQuad = gRenderer->ReleaseDevice(device);
}

void ERLevel::FreeShadowQuad()
{
    if (!shadowQuad)
        return;
    // With a renderer the list is handed over to it; only without one is it deleted here. Clearing
    // the pointer lets BuildShadowQuad make a new quad.
    if (gRenderer)
        gRenderer->DeleteListLater(shadowQuad);
    else
        delete shadowQuad;
    shadowQuad = nullptr;
}

void ERLevel::LoadShadowLights(const ELightSet* lights)
{
    // Loaded only when the cache holds another set. The sets are the level's own and change in place (room 1's
    // ambient follows the time of day): DrawSquareShadows clears the cache when that ambient has changed.
    if (renderContext.lastLightSet == lights)
        return;
    renderContext.lastLightSet = lights;
    if (renderContext.device && EOrderTable::sLoadLightSet)
        EOrderTable::sLoadLightSet(renderContext.device, lights);
}

void ERLevel::DrawProjectedShadows(EList* models)
{
    ERenderDevice* device = renderContext.device;
    if (!models || !device)
        return;
    const f32* d = renderContext.shadowDirection;
    // ShadowDirection never leaves a zero z.
    const f32 k = -1.0f / d[2];
    // Ground shift per unit of height. Direction (0.5, 0, -1) gives k = 1 and offset (0.5, 0), so
    // a point at height 2 lands 1 unit further along x.
    const f32 offset[2] = {d[0] * k, d[1] * k};
    if (renderContext.lastMatrix != &renderContext.shadowMatrix) {
        renderContext.lastMatrix = &renderContext.shadowMatrix;
        device->SetMatrices(&renderContext.shadowMatrix, 1);
    }
    for (EListNode* node = models->head; node; node = node->next) {
        EInstance* model = InstanceOf(node);
        if (!model)
            continue;
        const f32* b = model->bounds;
        // The box is that of the shadow, not of the model, so a model out of view can still cast
        // into it. With x 1..2, z 0..2 and offset 0.5 it covers x 1..3; with offset -0.5 it covers
        // x 0..2.
        f32 box[6] = {0.0f, 0.0f, b[2], 0.0f, 0.0f, b[5]};
        for (u32 axis = 0; axis < 2; ++axis) {
            // Negative offset: the top moves the low edge and the bottom the high edge.
            const f32 low = offset[axis] < 0.0f ? b[5] : b[2];
            const f32 high = offset[axis] < 0.0f ? b[2] : b[5];
            box[axis] = b[axis] + offset[axis] * low;
            box[axis + 3] = b[axis + 3] + offset[axis] * high;
        }
        if (!CulledXY(renderContext.camera, box))
            model->DrawShadow(&renderContext);
    }
}

void ERLevel::DrawSquareShadows(EList* models)
{
    ERenderDevice* device = renderContext.device;
    if (!models || !device || !shadowQuad || !shadowSquare)
        return;
    const ELightGrid::RoomLights& room1 = lightGrid.Room(1);
    if (std::memcmp(mSquareLights.ambient, room1.ambientColour, sizeof mSquareLights.ambient) != 0) {
        std::memcpy(mSquareLights.ambient, room1.ambientColour, sizeof mSquareLights.ambient);
        // The set keeps its address when its ambient changes, so the address comparison in
        // LoadShadowLights would otherwise skip the reload.
        if (renderContext.lastLightSet == &mSquareLights)
            renderContext.lastLightSet = nullptr;
    }
    LoadShadowLights(&mSquareLights);
    shadowSquare->ApplyPass(device);
    device->SetOpacity(sSquareShadowAlpha);
    for (EListNode* node = models->head; node; node = node->next) {
        EInstance* model = InstanceOf(node);
        if (!model)
            continue;
        const f32* b = model->bounds;
        // Full extents, since the quad has side 1: a model 2 units wide gets a shadow 2.7 wide at
        // the size factor 1.35. The cull box takes half of that on each side.
        const f32 width = sSquareShadowSize * (b[3] - b[0]);
        const f32 depth = sSquareShadowSize * (b[4] - b[1]);
        const f32 centre[2] = {0.5f * (b[0] + b[3]), 0.5f * (b[1] + b[4])};
        f32 box[6];
        GroundBox(centre[0], centre[1], 0.5f * width, 0.5f * depth, box);
        if (CulledXY(renderContext.camera, box))
            continue;
        f32 position[3] = {0.0f, 0.0f, 0.0f};
        model->GetPosition(position);
        // A model raised above the floor gets no square, as the quad is drawn at ground height and
        // not at the model's.
        if (position[2] > kFloorTolerance)
            continue;
        EMatrix4 matrix;
        EMatrix4::SetIdentity(matrix);
        matrix.At(0, 0) = width;
        matrix.At(1, 1) = depth;
        matrix.At(2, 2) = sSquareShadowSize;
        // Row 3 holds the translation. Its z stays 0, which keeps the square on the ground.
        matrix.At(3, 0) = centre[0];
        matrix.At(3, 1) = centre[1];
        device->SetMatrices(&matrix, 1);
        device->CallList(shadowQuad);
    }
    // The pass and the matrices went straight to the device. With the old records left in place,
    // DrawProjectedShadows could take its matrix for loaded and skip setting it.
    renderContext.lastShader = nullptr;
    renderContext.lastPass = nullptr;
    renderContext.lastMatrix = nullptr;
    device->SetOpacity(1.0f);
}

void ERLevel::DrawBlobShadows(s32 room)
{
    ERenderDevice* device = renderContext.device;
    if (!device)
        return;
    // Room 0 lets each caster draw its own shadow through the context; other rooms set up the
    // circle and opacity once here and draw the shared quad per caster.
    if (room != 0) {
        LoadShadowLights(&mNoLights);
        if (shadowCircle)
            shadowCircle->ApplyPass(device);
        device->SetOpacity(sBlobShadowAlpha);
    }
    // In rooms other than 0 a cut above zero suppresses the blobs altogether.
    const f32 cut = room > 0 ? GetRoomCut(room) : kNoCut;
    for (EListNode* node = shadowCasters.head; node; node = node->next) {
        EInstance* caster = InstanceOf(node);
        if (!caster || (caster->flags & EInstance::kAnimated))
            continue;
        s16 floor = 0, where = 0;
        caster->Locate(0, &floor, &where);
        // The caster list is not sorted by room, so each caster is asked where it stands.
        if (where != room || (room != 0 && cut > 0.0f))
            continue;
        f32 centre[3] = {0.0f, 0.0f, 0.0f};
        caster->GetShadowCenter(centre);
        f32 box[6];
        GroundBox(centre[0], centre[1], kBlobHalfSize, kBlobHalfSize, box);
        if (CulledXY(renderContext.camera, box))
            continue;
        if (room == 0) {
            caster->DrawShadow(&renderContext);
        } else if (shadowQuad) {
            EMatrix4 matrix;
            EMatrix4::SetIdentity(matrix);
            // No scale is set, so the blob is 1 unit wide, at the height GetShadowCenter gives.
            matrix.At(3, 0) = centre[0];
            matrix.At(3, 1) = centre[1];
            matrix.At(3, 2) = centre[2];
            device->SetMatrices(&matrix, 1);
            device->CallList(shadowQuad);
        }
    }
    if (room != 0) {
        // What follows in the room pass draws at full opacity with its own shader.
        renderContext.lastShader = nullptr;
        renderContext.lastPass = nullptr;
        renderContext.lastMatrix = nullptr;
        device->SetOpacity(1.0f);
    }
}
