// The model kinds of emitter instances: a small model drawn at each particle (see scene/e_iemitterinstance.h).
#include <cmath>
#include <cstring>

#include "graphics/e_camera.h"
#include "math/e_bound.h"
#include "model/e_rmodel.h"
#include "scene/e_iemitterinstance.h"
#include "scene/e_level.h"
#include "scene/e_lightgrid.h"
#include "sdk_memory.h"

namespace {

// In radians, the fixed extra turn about Z that every particle model gets after its own three
// rotations.
constexpr f32 kHalfTurn = 3.14159265358979f;
constexpr u32 kCarriedByEmitter = 0x80;   // description flag: the emitter's turn carries the model

// A zero address becomes a null model, which DrawParticleModel turns away, so the particle kinds
// can pass an empty resource on unchecked.
ERModel* ModelAt(uintptr_t address) { return address ? FromAddr32As<ERModel>(u32(address)) : nullptr; }

// Draws `model` at one particle, unless the current view camera's sphere test leaves it out.
void DrawParticleModel(EIEmitterInstance* self, ERModel* model, const f32* position, const f32* colour, f32 angle,
                       f32 size)
{
    ELocalEmitter* emitter = self ? self->GetEmitter() : nullptr;
    ERenderDevice* device = EIEmitterInstance::sDevice;
    if (!emitter || !model || !device || !position)
        return;
    const EMatrix4& scale = model->GetScaleMatrix();
    const EBoundSphere& bound = model->GetSphere();
    const f32 sphere[4] = {position[0], position[1], position[2], bound.radius * scale.At(0, 0)};
    // With no current view camera there is nothing to test against, and the model is drawn.
    if (const EViewCamera* camera = ECamera::GetCurrentView())
        if (camera->IsSphereCulled(sphere))
            return;
    EMatrix4 matrix;
    EIEmitterInstance::ParticleModelMatrix(scale, self->GetSpriteLook(), emitter->matrix, position, angle, size,
                                           &matrix);
    // Set for each particle because its alpha may differ from the last one's; a missing colour or
    // an alpha that is not finite draws opaque. ModelDrawEnd puts the device back to 1.
    device->SetOpacity(colour && std::isfinite(colour[3]) ? colour[3] : 1.0f);
    device->SetMatrices(&matrix, 1);
    model->SubmitSubModels(device);
}

} // namespace

void EIEmitterInstance::ParticleModelMatrix(const EMatrix4& model, const EEmitterSpriteLook& look,
                                            const f32* emitterMatrix, const f32* position, f32 angle, f32 size,
                                            EMatrix4* out)
{
    EMatrix4 m = model;
    // An angle that is not finite turns nothing (the sines would poison every element).
    const f32 turn = std::isfinite(angle) ? angle : 0.0f;
    // Each of the first three rows is scaled as a whole: size 2 with modelScale {1, 1, 3}
    // multiplies rows 0 and 1 by 2 and row 2 by 6. Row 3 is left alone, since the position
    // replaces it below.
    for (u32 axis = 0; axis < 3; ++axis)
        for (u32 c = 0; c < 3; ++c)
            m.At(int(axis), int(c)) *= size * look.modelScale[axis];
    // One angle drives all three axes, so the model tumbles instead of spinning about a single
    // axis. Rotations do not commute: reordering these calls changes the pose.
    EMatrix4::PreRotateX(m, turn);
    EMatrix4::PreRotateY(m, turn);
    EMatrix4::PreRotateZ(m, turn);
    EMatrix4::PreRotateZ(m, kHalfTurn);
    if (look.flags & kCarriedByEmitter) {
        EMatrix4 carried;
        std::memcpy(carried.m, emitterMatrix, sizeof carried.m);
        // Only the emitter's turn and scale may carry the model. Its translation is cleared
        // because the place comes from `position` alone.
        carried.m[12] = carried.m[13] = carried.m[14] = 0.0f;
        EMatrix4::Multiply(*out, carried, m);
    } else {
        *out = m;
    }
    // Written last, after either branch, so an offset held in the model's own scale matrix or
    // produced by the multiplication never shifts the particle.
    out->At(3, 0) = position[0];
    out->At(3, 1) = position[1];
    out->At(3, 2) = position[2];
    out->At(3, 3) = 1.0f;
}

// Loads the level's outdoor light into the device once, ahead of the particles; nothing in the
// particle calls changes it, so the models drawn after this share one light set.
void EIEmitterInstance::ModelDrawBegin(uintptr_t word)
{
    EIEmitterInstance* self = FromWord(word);
    ERenderDevice* device = sDevice;
    if (!self || !device || !self->level)
        return;
    ELightSet lights = {};
    self->level->lightGrid.GetOutdoorLight(lights.ambient, lights.directionalColour, lights.direction);
    // The call above receives only the two colours and the direction, so the directional light has
    // to be switched on here.
    lights.hasDirectional = 1;
    ELightGrid::LoadLightSet(device, &lights);
}

void EIEmitterInstance::ModelDrawEnd(uintptr_t)
{
    if (sDevice)
        sDevice->SetOpacity(1.0f);
}

void EIEmitterInstance::ModelParticle(EParticle*, const f32* position, const f32* colour, uintptr_t word, f32 angle,
                                      f32 size)
{
    EIEmitterInstance* self = FromWord(word);
    ELocalEmitter* emitter = self ? self->GetEmitter() : nullptr;
    if (emitter)
        DrawParticleModel(self, ModelAt(emitter->drawResource), position, colour, angle, size);
}

void EIEmitterInstance::ModelSetParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t word,
                                         f32 angle, f32 size)
{
    EIEmitterInstance* self = FromWord(word);
    ELocalEmitter* emitter = self ? self->GetEmitter() : nullptr;
    const u32 count = emitter ? emitter->desc.EntryCount() : 0;
    if (!particle || count == 0)
        return;
    const f32 frame = particle->frame;
    // The frame picks the entry and wraps: frame 5.7 with 4 entries gives 5 % 4 = 1. Negative, NaN
    // or too large frames take entry 0, as converting them to u32 would be undefined.
    const u32 index = frame >= 0.0f && frame < 4294967296.0f ? u32(frame) % count : 0u;
    DrawParticleModel(self, ModelAt(emitter->desc.EntryAddress(index)), position, colour, angle, size);
}
