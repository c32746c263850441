// A drawn balloon: the visible side of one owner's `Balloon`. Up to three camera-facing sprites (a second
// layer behind, the icon, a third layer over it) float above a person's head or an object, or the icon is a
// two-digit number drawn as two digit sprites side by side.
//
// Contract:
// - One per owner, made when the owner's `Balloon` is made. The owner's balloon is read every frame (the
//   first of its balloon list); a drawn balloon never keeps a pointer to it, as the list may move.
// - `Rebuild` (after an icon change) takes the shaders of the "shaders" set by id with a blocking get;
//   `EnsureResources` (every update) picks up, without loading, a shader that was not there yet. Every
//   handle holds one reference and is dropped on rebuild and destruction.
// - A balloon marked for removal (its owner is going) is neither placed, drawn nor given resources, and the
//   list deletes it at its next update.
// - Nothing is placed or drawn while the owner's balloon is off, while the owner has no scene instance, and
//   nothing is drawn without a current camera.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "scene/e_ordertable.h"

class Balloon;
class EInstance;
class PersonKin;
class ERenderDevice;
class ERShader;
class LotLevel;
class WorldObjectImpl;

// One row of the sprite table: the shader of a sprite id and its layer parameters.
struct BalloonSprite {
    u32 shaderId = 0;
    f32 halfWidth = 0.0f;
    f32 halfHeight = 0.0f;
    f32 offset[3] = {0.0f, 0.0f, 0.0f};
};

// What the drawn balloons read of the game above them; the game registry installs these at start and takes
// them away at shutdown. A missing service answers "none".
struct DrawnBalloonServices {
    bool       (*findSprite)(u32 spriteId, BalloonSprite* out);          // false: no row for the id
    EInstance* (*sceneInstance)(const WorldObjectImpl* owner);           // null: the owner has none
    bool       (*headPoint)(const WorldObjectImpl* person, f32 out[3]);  // the person's tracked head point
    PersonKin* (*character)(const WorldObjectImpl* person);      // the person's drawn character
};
void                        SetDrawnBalloonServices(const DrawnBalloonServices* services);   // copied; null: none
const DrawnBalloonServices& GetDrawnBalloonServices();

class alignas(16) DrawnBalloon {
public:
    static constexpr u32 kDefaultIcon = 0xD59C7BB5u;
    static constexpr u32 kDigitIds[10] = {0xC3FC3F43u, 0xB4FB0FD5u, 0x2DF25E6Fu, 0x5AF56EF9u, 0xC491FB5Au,
                                          0xB396CBCCu, 0x2A9F9A76u, 0x5D98AAE0u, 0xCD27B771u, 0xBA2087E7u};
    // Head-effect modes a balloon asks of its person's drawn character.
    static constexpr u32 kHeadEffectNone = 0;
    static constexpr u32 kHeadEffectGaugeA = 1;    // icons below 10: level icon / 10
    static constexpr u32 kHeadEffectGaugeB = 2;    // icons from 10: level (icon - 10) / 10
    static constexpr u32 kHeadEffectHidden = 10;   // a drawn balloon shows over the person

    // A layer's parameters: half size, offset from the anchor, colour (0..1).
    struct Layer {
        f32 halfWidth = 0.0f;
        f32 halfHeight = 0.0f;
        f32 offset[3] = {0.0f, 0.0f, 0.0f};
        f32 colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    // A shader of the "shaders" set by id, with the reference held while it is resident.
    struct Handle {
        u32       id = 0;
        ERShader* shader = nullptr;
    };
    enum LayerIndex { kIconLayer = 0, kSecondLayer = 1, kThirdLayer = 2 };

    explicit DrawnBalloon(WorldObjectImpl* owner);
    virtual ~DrawnBalloon();   // drops the handles and leaves the lot's frame

    Balloon* GetBalloon() const;   // the owner's first balloon, null when it has none
    // Where the balloon floats this frame; false while it is not shown (see the contract).
    bool     ComputeAnchor(f32 out[3]) const;
    void     EnsureResources();
    void     Rebuild();
    // Computes the anchor and queues the balloon in the lot level's order table for the coming draw.
    void     Place(LotLevel* lot);
    void     Draw(ERenderDevice* device);
    // The order-table callback: draws the balloon the record names with the context's device.
    static void DrawCallback(ERenderContext* context, EOrderRecord* record);

    u32              removed = 0;   // set when the owner goes
    u32              dirty = 0;     // set when the owner's balloon changes icon or animation
    WorldObjectImpl* owner = nullptr;
    Handle           icon, second, third, ones, tens;
    Layer            layers[3];     // the icon, the second layer, the third layer
    EOrderRecord     record;
    f32              anchor[3] = {0.0f, 0.0f, 0.0f};

private:
    void ReleaseHandles();
    void SetLayerFromSprite(LayerIndex layer, s32 spriteId, Handle& handle);
    // Draws one sprite at `centre`; false without a current camera.
    static bool DrawSprite(ERenderDevice* device, const f32 centre[3], f32 halfWidth, f32 halfHeight,
                           const f32 colour[4]);
    bool DrawLayer(ERenderDevice* device, const Handle& handle, const Layer& layer, f32 scaleX, f32 scaleY) const;
    void LeaveFrame();   // out of the lot level's deferred records
};
