// A drawn balloon (see drawnballoon.h).
#include "drawnballoons/drawnballoon.h"

#include "balloons/balloon.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "lot/lotlevel.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personkin.h"

namespace {

// Turns the first balloon of an owner into world-space quads that face the camera. Rebuild
// translates the balloon's icon and layer ids into shader handles and layer sizes, EnsureResources
// fills handles whose shader is still missing, Place queues a record that leads back to the
// object, and DrawCallback passes control to Draw. Place and Draw both work out the anchor, so a
// change between the two still takes effect at the draw. Sprite rows, scene instances, head points
// and characters are reached through the function table held here, and a pointer is tested for
// null before its call.
DrawnBalloonServices sServices = {};

// Layer parameters of a number and of an object's icon.
constexpr f32 kNumberHalfWidth = 0.03f, kNumberHalfHeight = 0.0875f, kNumberHeight = 0.8f;
constexpr f32 kObjectIconHalfSize = 0.2f, kObjectIconHeight = 0.65f;
constexpr f32 kObjectIconBackColour[4] = {0.5294118f, 0.5764706f, 0.7764706f, 1.0f};
constexpr f32 kViewDirectionShare = 0.125f;   // of the camera's view direction, toward the eye's side

// Waits for the set's answer and hands the caller one reference with the shader. A resource of
// another type is released on the spot, as the null result would leave nobody to return its
// reference.
ERShader* Fetch(u32 id)
{
    if (id == 0)
        return nullptr;
    EResource* resource = gShaderSet.GetAndWait(id);
    ERShader* shader = EStorableCast<ERShader>(resource);
    if (resource && !shader)
        gShaderSet.Release(resource, true);
    return shader;
}

// Takes a reference only when the shader is already in the set, so it can run at every update
// without waiting. Ownership is as with Fetch: the caller returns the reference once, through
// Drop.
ERShader* FindResident(u32 id)
{
    EResource* resource = nullptr;
    if (id == 0 || !gShaderSet.LookupAndRef(id, &resource))
        return nullptr;
    ERShader* shader = EStorableCast<ERShader>(resource);
    if (!shader)
        gShaderSet.Release(resource, true);
    return shader;
}

// The id outlives the drop, so EnsureResources could find the same shader again; Rebuild therefore
// zeroes the ids itself. Nulling the pointer makes a second Drop do nothing.
void Drop(DrawnBalloon::Handle& handle)
{
    if (handle.shader)
        gShaderSet.Release(handle.shader, true);
    handle.shader = nullptr;
}

// A colour channel as the device's byte: the value times `scale`, truncated and held in 0..255.
u8 ColourByte(f32 value, f32 scale)
{
    const f32 v = value * scale;
    // The negated comparison also catches NaN, whose conversion to u8 would be undefined. For
    // ordinary values, 0.5 at scale 255 is 127.5 and becomes 127.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : u8(v);
}

void SetLayer(DrawnBalloon::Layer& layer, f32 halfWidth, f32 halfHeight, f32 x, f32 y, f32 z)
{
    layer.halfWidth = halfWidth;
    layer.halfHeight = halfHeight;
    layer.offset[0] = x;
    layer.offset[1] = y;
    layer.offset[2] = z;
}

} // namespace

void SetDrawnBalloonServices(const DrawnBalloonServices* services)
{
    sServices = services ? *services : DrawnBalloonServices{};
}

const DrawnBalloonServices& GetDrawnBalloonServices() { return sServices; }

DrawnBalloon::DrawnBalloon(WorldObjectImpl* owner) : owner(owner) {}

DrawnBalloon::~DrawnBalloon()
{
    LeaveFrame();
    ReleaseHandles();
}

void DrawnBalloon::LeaveFrame()
{
    // A balloon deleted between its placement and the level's draw must not stay in the level's list.
    if (gLotLevel && gLotLevel->GetLevel())
        gLotLevel->GetLevel()->ForgetDeferred(&record);
}

Balloon* DrawnBalloon::GetBalloon() const { return owner ? owner->GetFirstBalloon() : nullptr; }

void DrawnBalloon::ReleaseHandles()
{
    for (Handle* handle : {&icon, &second, &third, &ones, &tens})
        Drop(*handle);
}

// Gives a world position. After a false result the contents of `out` mean nothing, so callers must
// test the result first.
bool DrawnBalloon::ComputeAnchor(f32 out[3]) const
{
    // A removed balloon's owner is gone: it is not read.
    if (removed)
        return false;
    const Balloon* balloon = GetBalloon();
    if (!balloon || balloon->remaining == 0)
        return false;
    // The instance is required for a person too, although only an object's bounds are read from
    // it.
    const EInstance* instance = sServices.sceneInstance ? sServices.sceneInstance(owner) : nullptr;
    if (!instance)
        return false;
    if (owner->IsPerson()) {
        if (!sServices.headPoint || !sServices.headPoint(owner, out))
            return false;
        out[2] += balloon->offset[2];
    } else {
        // Elements 0 and 3 are the box's two x limits, 1 and 4 its y limits: x from 2 to 4 puts
        // the balloon at 3. The height is the balloon's offset alone, whereas a person's offset is
        // added to the head point.
        const f32* box = instance->GetBounds();
        out[0] = 0.5f * (box[0] + box[3]);
        out[1] = 0.5f * (box[1] + box[4]);
        out[2] = balloon->offset[2];
    }
    // A missing camera only leaves out this shift; the result is still true, and the drawing
    // functions test for the camera themselves.
    if (const EViewCamera* camera = ECamera::GetCurrentView()) {
        const EVector3& forward = camera->GetForward();
        out[0] += kViewDirectionShare * forward.x;
        out[1] += kViewDirectionShare * forward.y;
        out[2] += kViewDirectionShare * forward.z;
    }
    return true;
}

void DrawnBalloon::EnsureResources()
{
    if (removed)
        return;
    // An unused handle has id 0, for which FindResident returns null without asking the set.
    for (Handle* handle : {&icon, &second, &third, &ones, &tens})
        if (!handle->shader)
            handle->shader = FindResident(handle->id);
    if (!owner || !owner->IsPerson())
        return;
    PersonKin* character = sServices.character ? sServices.character(owner) : nullptr;
    const Balloon* balloon = GetBalloon();
    if (!character || !balloon)
        return;
    if (balloon->IsShowing()) {
        // The drawn balloon takes the place of the character's own marker, unless the balloon already
        // asked the character for a mode of its own.
        if (balloon->icon != 0 && character->markerMode == kHeadEffectNone)
            character->SetMarkerMode(kHeadEffectHidden);
    } else {
        // This runs at every update while the balloon is not showing, so it also ends a gauge mode
        // that Rebuild had set.
        character->SetMarkerMode(kHeadEffectNone);
    }
}

// Without the service or a table row, the handle keeps the id 0 and null shader that Rebuild gave
// it, and Draw passes over the layer whatever its old sizes are.
void DrawnBalloon::SetLayerFromSprite(LayerIndex index, s32 spriteId, Handle& handle)
{
    BalloonSprite sprite;
    if (!sServices.findSprite || !sServices.findSprite(u32(spriteId), &sprite))
        return;
    handle.id = sprite.shaderId;
    SetLayer(layers[index], sprite.halfWidth, sprite.halfHeight, sprite.offset[0], sprite.offset[1], sprite.offset[2]);
    // An id of -1 gets no blocking fetch even if the table has a row for it. The row's shader id
    // stays in the handle, though, so EnsureResources can still take the shader once it is
    // resident.
    if (spriteId != -1 && handle.id != 0)
        handle.shader = Fetch(handle.id);
}

void DrawnBalloon::Rebuild()
{
    // The references go back before the ids are cleared, and the ids are cleared so that
    // EnsureResources cannot bring back a shader of the former icon.
    ReleaseHandles();
    for (Handle* handle : {&icon, &second, &third, &ones, &tens})
        handle->id = 0;
    // Opaque white is the neutral start, which also removes the tint left by an earlier object
    // icon. Draw later overwrites the alpha of the icon and second layers.
    for (Layer& layer : layers)
        for (f32& channel : layer.colour)
            channel = 1.0f;
    const Balloon* balloon = GetBalloon();
    if (!balloon) {
        dirty = 0;
        return;
    }
    // A head effect is shown by the person's character instead of a sprite, so on that path the
    // icon and digit handles stay empty.
    if (!(balloon->flags & Balloon::kHeadEffect)) {
        if (balloon->icon >= Balloon::kFirstNumberIcon && balloon->icon <= Balloon::kLastNumberIcon) {
            // The icon is the number plus kFirstNumberIcon: n = 42 gives digits 4 and 2, and n = 7
            // shows as 07. The range must not go beyond n = 99, or n / 10 would index past the ten
            // digit ids.
            const s32 n = balloon->icon - Balloon::kFirstNumberIcon;
            tens.id = kDigitIds[n / 10];
            ones.id = kDigitIds[n % 10];
            tens.shader = Fetch(tens.id);
            ones.shader = Fetch(ones.id);
            SetLayer(layers[kIconLayer], kNumberHalfWidth, kNumberHalfHeight, 0.0f, 0.0f, kNumberHeight);
        } else if (balloon->icon == Balloon::kObjectIcon) {
            // Neither a person type's portrait nor a definition's icon record is read yet: every object
            // shows the default icon.
            icon.id = kDefaultIcon;
            icon.shader = Fetch(icon.id);
            SetLayer(layers[kIconLayer], kObjectIconHalfSize, kObjectIconHalfSize, 0.0f, 0.0f, kObjectIconHeight);
            // The tint is for the backing sprite behind the icon. It survives the
            // SetLayerFromSprite call below, which writes sizes and offsets but no colour.
            for (u32 c = 0; c < 4; ++c)
                layers[kSecondLayer].colour[c] = kObjectIconBackColour[c];
        } else {
            BalloonSprite sprite;
            if (sServices.findSprite && sServices.findSprite(u32(balloon->icon), &sprite)) {
                // A row without a shader shows the default icon at the row's own size and offset.
                // No row at all leaves the icon empty.
                icon.id = sprite.shaderId != 0 ? sprite.shaderId : kDefaultIcon;
                SetLayer(layers[kIconLayer], sprite.halfWidth, sprite.halfHeight, sprite.offset[0], sprite.offset[1],
                         sprite.offset[2]);
                icon.shader = Fetch(icon.id);
            }
        }
    } else if (PersonKin* character = sServices.character ? sServices.character(owner) : nullptr) {
        if (balloon->remaining == 0) {
            character->SetMarkerMode(kHeadEffectNone);
        } else if (balloon->icon < 10) {
            // Each gauge covers ten steps: icon 7 fills gauge A to 0.7, and icon 13 fills gauge B
            // to 0.3.
            character->SetMarkerMode(kHeadEffectGaugeA);
            character->markerFill = f32(balloon->icon) / 10.0f;
        } else {
            character->SetMarkerMode(kHeadEffectGaugeB);
            character->markerFill = f32(balloon->icon - 10) / 10.0f;
        }
    }
    SetLayerFromSprite(kSecondLayer, balloon->secondLayer, second);
    SetLayerFromSprite(kThirdLayer, balloon->thirdLayer, third);
    dirty = 0;
}

void DrawnBalloon::Place(LotLevel* lot)
{
    if (!lot || !ComputeAnchor(anchor))
        return;
    // The queue gets the address of this member, so the object must live until the draw or
    // withdraw the record through LeaveFrame, as the destructor does.
    record.point = anchor;
    record.callback = &DrawnBalloon::DrawCallback;
    record.object = this;
    lot->AddToScene(&record);
}

bool DrawnBalloon::DrawSprite(ERenderDevice* device, const f32 centre[3], f32 halfWidth, f32 halfHeight,
                              const f32 colour[4])
{
    const EViewCamera* camera = ECamera::GetCurrentView();
    if (!camera)
        return false;
    // The camera's right and up vectors: the first two rows of its camera-to-world matrix.
    const f32* right = camera->GetCameraMatrix().m;
    // A matrix row is four floats wide, so the second row starts at element 4.
    const f32* up = camera->GetCameraMatrix().m + 4;
    // The device copies what it keeps of the corners before the draw returns.
    f32 positions[4 * 4];
    f32 uvs[4 * 2];
    u8  colours[4 * 4];
    // Around from the corner the two given corners start with: (+right, +up) shows (1, 1), (-, -) shows (0, 0).
    const f32 signs[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    // Full strength is 128 for the colour channels but 255 for alpha: opaque white becomes 128,
    // 128, 128, 255.
    const u8 bytes[4] = {ColourByte(colour[0], 128.0f), ColourByte(colour[1], 128.0f), ColourByte(colour[2], 128.0f),
                         ColourByte(colour[3], 255.0f)};
    // With half sizes 0.2 and 0.1, corner k = 1 lies at centre - 0.2 * right + 0.1 * up and gets
    // the texture coordinates (0, 1).
    for (u32 k = 0; k < 4; ++k) {
        for (u32 i = 0; i < 3; ++i)
            positions[4 * k + i] = centre[i] + signs[k][0] * halfWidth * right[i] + signs[k][1] * halfHeight * up[i];
        positions[4 * k + 3] = 1.0f;
        uvs[2 * k] = signs[k][0] > 0.0f ? 1.0f : 0.0f;
        uvs[2 * k + 1] = signs[k][1] > 0.0f ? 1.0f : 0.0f;
        for (u32 c = 0; c < 4; ++c)
            colours[4 * k + c] = bytes[c];
    }
    device->DrawQuads(4, positions, uvs, colours, nullptr, 0);
    return true;
}

// The handle must hold a shader, which Draw checks before calling. The balloon's scale changes the
// half sizes but not the layer's offset, which runs along the world axes.
bool DrawnBalloon::DrawLayer(ERenderDevice* device, const Handle& handle, const Layer& layer, f32 scaleX,
                             f32 scaleY) const
{
    handle.shader->ApplyPass(device);
    const f32 centre[3] = {anchor[0] + layer.offset[0], anchor[1] + layer.offset[1], anchor[2] + layer.offset[2]};
    return DrawSprite(device, centre, layer.halfWidth * scaleX, layer.halfHeight * scaleY, layer.colour);
}

void DrawnBalloon::Draw(ERenderDevice* device)
{
    // The anchor is computed again because the list's Draw can come here without a Place before
    // it. A true result also guarantees the balloon that is read next without a test.
    if (!device || !ComputeAnchor(anchor))
        return;
    const Balloon* balloon = GetBalloon();
    const f32 sx = balloon->scaleX, sy = balloon->scaleY, alpha = balloon->alpha;
    // The corners are world positions.
    device->SetIdentityMatrix();
    // Turns false only when the second layer was tried and no camera was found; the icon and third
    // layer are then skipped as well.
    bool open = true;
    if (second.shader) {
        layers[kSecondLayer].colour[3] = alpha;
        open = DrawLayer(device, second, layers[kSecondLayer], sx, sy);
    }
    Layer& layer = layers[kIconLayer];
    if (!icon.shader) {
        // Both digits are needed: if one shader is still missing nothing is drawn, rather than a 4
        // for 42.
        if (tens.shader && ones.shader) {
            layer.colour[3] = alpha;
            const EViewCamera* camera = ECamera::GetCurrentView();
            if (!camera)
                return;
            const f32* right = camera->GetCameraMatrix().m;
            const f32 w = layer.halfWidth * sx, h = layer.halfHeight * sy;
            // Moving each digit by its own half width makes the two meet at the centre: at scale 1
            // the tens span -0.06 to 0 and the ones 0 to 0.06 along the camera's right.
            const f32 side[2] = {-w, w};   // the tens to the camera's left, the ones to its right
            const Handle* digits[2] = {&tens, &ones};
            for (u32 d = 0; d < 2; ++d) {
                f32 centre[3];
                for (u32 i = 0; i < 3; ++i)
                    centre[i] = anchor[i] + layer.offset[i] + side[d] * right[i];
                digits[d]->shader->ApplyPass(device);
                DrawSprite(device, centre, w, h, layer.colour);
            }
        }
    } else if (open) {
        layer.colour[3] = alpha;
        DrawLayer(device, icon, layer, sx, sy);
        if (third.shader)
            DrawLayer(device, third, layers[kThirdLayer], sx, sy);
    }
}

void DrawnBalloon::DrawCallback(ERenderContext* context, EOrderRecord* record)
{
    if (!context || !record)
        return;
    // Place stored `this` in the record. The const_cast is needed because Draw writes the anchor
    // and the layers' alpha.
    if (DrawnBalloon* balloon = static_cast<DrawnBalloon*>(const_cast<void*>(record->object)))
        balloon->Draw(context->device);
    // The balloon's passes and matrix are not what the context last sent.
    context->ResetCache();
}
