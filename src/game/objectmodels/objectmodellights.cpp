// Object model lights and highlight (see objectmodel.h).
#include <cmath>

#include "anim/e_animplayer.h"
#include "lot/lotlevel.h"
#include "model/e_rmodel.h"
#include "objectmodels/objectmodel.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "simulator/objects/worldobjectimpl.h"
#include "threads/e_frameclock.h"

namespace {

// Also used on colours by TintLightSet, where the length of an RGB triple stands for its
// brightness.
f32 Length(const f32* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The point through the matrix (row vector) and the direction turned by it.
void TransformPoint(const EMatrix4& m, const f32* p, f32* out)
{
    // With a row vector each output component reads one column of the matrix; elements 12 to 14
    // hold the translation, which is what sets this apart from TurnDirection.
    for (u32 c = 0; c < 3; ++c)
        out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + m.m[12 + c];
}

// Leaves the translation out and rescales the result to length one, so a scale in the matrix does
// not change the length. The input is still being read while the output is written, so d and out
// must be different arrays.
void TurnDirection(const EMatrix4& m, const f32* d, f32* out)
{
    for (u32 c = 0; c < 3; ++c)
        out[c] = d[0] * m.m[c] + d[1] * m.m[4 + c] + d[2] * m.m[8 + c];
    const f32 length = Length(out);
    // A zero vector stays zero instead of being divided by zero.
    if (length != 0.0f)
        for (u32 c = 0; c < 3; ++c)
            out[c] /= length;
}

} // namespace

// ---- Gathering and the highlight tint ---------------------------------------------------------------------

void IKinsObjectModel::GatherLighting()
{
    // Returning here also skips the highlight, so a model under the fixed lights is never tinted.
    if (GetCursorFlags() & kDisplayFixedLights) {
        lights[0] = sFixedLightSet;
        lights[1] = sFixedLightSet;
        return;
    }
    // The flag of the first table entry decides for the whole model.
    if (level && table.count > 0 && (table.entries[0].passFlags & EStaticGroupTable::kSkyLit)) {
        lights[0] = level->skyLights;
        lights[1] = level->skyLights;
    } else if (level) {
        // The second set is gathered only for a model that belongs to two rooms; otherwise
        // lights[1] keeps its former content.
        level->lightGrid.GatherLights(this, sphere, &lights[0], false);
        if (twoRooms)
            level->lightGrid.GatherLights(this, sphere, &lights[1], true);
    }
    // The callback is optional; when it is unset the highlight is allowed.
    if (sHighlightOff && sHighlightOff() != 0)
        return;
    const s32 view = GetActiveView();
    // One bit per view, as TintLightSet expects. Only the active view can set its bit, so at most
    // one is set here.
    u32 views = 0;
    if (view == 0 && (GetCursorFlags() & kDisplayHighlight0))
        views |= 1;
    if (view == 1 && (GetCursorFlags() & kDisplayHighlight1))
        views |= 2;
    if (views)
        TintLightSet(lights[0], views);
}

// Blends the set towards the highlight colour: ambient moves to the tint while the directional and
// point lights are dimmed by the same weight. The set is changed in place, so it has to be freshly
// gathered before each tint or the effect would build up.
void IKinsObjectModel::TintLightSet(ELightSet& set, u32 views) const
{
    // Sums the brightness of all the lights in the set, so that the highlight grows with the light
    // it has to stand out against.
    f32 m = Length(set.ambient);
    if (set.hasDirectional)
        m += Length(set.directionalColour);
    for (u32 i = 0; i < set.pointCount && i < 4; ++i)
        m += Length(set.points[i].colour);
    f32 weight = 0.0f;
    f32 colour[3] = {0.0f, 0.0f, 0.0f};
    for (u32 view = 0; view < 2; ++view) {
        if (!(views & (1u << view)))
            continue;
        const f32 t = mHighlightTimer[view];
        // Fades linearly from full strength at timer zero to nothing at kHighlightEnd. In a dim
        // set (m below 1.3) a fresh highlight weighs 1.3 * 0.6 = 0.78, and half of that, 0.39,
        // midway. Past the end the weight is held at zero, as the formula would turn negative.
        const f32 w = t < kHighlightEnd ? std::fmax(m, 1.3f) * 0.6f * (1.0f - t / kHighlightEnd) : 0.0f;
        weight += w;
        for (u32 c = 0; c < 3; ++c)
            colour[c] += w * sHighlightColour[view][c];
    }
    // A bright set can exceed one: m = 2 gives 1.2 at the start. Without the cap, 1 - weight below
    // would be negative and turn the light colours negative.
    weight = std::fmin(weight, 1.0f);
    for (u32 c = 0; c < 3; ++c) {
        set.ambient[c] += (colour[c] - set.ambient[c]) * weight;
        set.directionalColour[c] *= 1.0f - weight;
        for (u32 i = 0; i < set.pointCount && i < 4; ++i)
            set.points[i].colour[c] *= 1.0f - weight;
    }
}

// A timer runs only while its view is active and its flag is set. Any other frame puts it back to
// zero, so the next highlight starts again at full strength; one held longer than kHighlightEnd
// stays faded out.
void IKinsObjectModel::UpdateHighlightTimers()
{
    const s32 view = GetActiveView();
    const f32 step = EFrameClock::sFrameTime * kHighlightRate;
    const u32 bits[2] = {kDisplayHighlight0, kDisplayHighlight1};
    for (s32 i = 0; i < 2; ++i) {
        if (view == i && (GetCursorFlags() & bits[i]))
            mHighlightTimer[i] += step;
        else
            mHighlightTimer[i] = 0.0f;
    }
}

// ---- The model lights -------------------------------------------------------------------------------------

void IKinsObjectModel::CreateModelLights()
{
    // A filled list means the lights already exist; creating them twice would list them in the
    // level twice.
    if (!mModelLights.empty() || !model || !kinOwner)
        return;
    ERLevel* to = lotLevel ? lotLevel->GetLevel() : nullptr;
    for (u32 i = 0; i < model->GetLightCount(); ++i) {
        EModelLight record;
        if (!model->GetLight(i, record))
            break;
        EILight* light = nullptr;
        if (record.kind == EModelLight::kPoint) {
            EIPointLight* point = new EIPointLight();
            point->innerRadius = record.radius;
            // The outer radius is always twice the inner, here and in UpdateModelLights: a record
            // radius of 3 gives 3 and 6.
            point->outerRadius = 2.0f * record.radius;
            point->bounded = 1;
            light = point;
        } else if (record.kind == EModelLight::kDirectional) {
            EIDirLight* directional = new EIDirLight();
            // The direction stays zero until UpdateModelLights derives it from the bone's matrix.
            for (f32& c : directional->direction)
                c = 0.0f;
            light = directional;
        } else {
            continue;   // a kind no light class answers to
        }
        light->colour[0] = record.colour.x;
        light->colour[1] = record.colour.y;
        light->colour[2] = record.colour.z;
        light->intensity = record.intensity;
        light->flagA = 1;
        light->wordC = 0;
        light->enabled = 1;
        light->tintChanged = 0;
        // The light finds its room through the owner's id, not a pointer. The id is cut to 16 bits
        // and GetRoomFromOwner widens it with its sign, so -1 travels as 65535 and comes back as
        // -1. An owner no longer found yields room 0.
        light->locate = GetRoomFromOwner;
        light->locateContext = u32(u16(kinOwner->GetObjectId()));
        light->UpdateBounds();
        if (to) {
            to->AddInstance(light);
            // Listed, so that the level's light grid takes it among its room's lights.
            to->AddListed(light);
        }
        // The bone index is kept with the light so that UpdateModelLights can find its sample. The
        // light is recorded even without a level, as this list is what DestroyModelLights deletes
        // from.
        mModelLights.push_back(ModelLight{light, record.bone});
    }
}

void IKinsObjectModel::UpdateModelLights()
{
    const EAnimSample* samples = animPlayer.GetSamples();
    const u32 bones = animPlayer.GetBoneCount();
    for (const ModelLight& entry : mModelLights) {
        // Without a sample for its bone a light keeps its last values.
        if (!samples || entry.bone >= bones)
            continue;
        const EAnimSample& sample = samples[entry.bone];
        EILight* light = entry.light;
        if (light->GetLightType() == EILight::kKindPoint) {
            EIPointLight* point = static_cast<EIPointLight*>(light);
            // The sample's flags tell which channels it carries; a channel that is absent leaves
            // the light's current value alone.
            if (sample.flags & EAnimSample::kScalar1) {
                point->innerRadius = sample.scalars[1];
                point->outerRadius = 2.0f * sample.scalars[1];
            }
            const f32 at[3] = {sample.translation.x, sample.translation.y, sample.translation.z};
            point->SetPosition(at);
        } else if (EIDirLight* directional = EStorableCast<EIDirLight>(light)) {
            // The bone's current matrix is taken as the light's whole orientation: it turns the engine's
            // downward direction, so that a light never drifts by turning its own last direction again.
            const f32 down[3] = {0.0f, 0.0f, -1.0f};
            TurnDirection(animPlayer.GetBoneMatrixRef(s32(entry.bone)), down, directional->direction);
        }
        if (sample.flags & EAnimSample::kColour) {
            light->colour[0] = sample.colour.x;
            light->colour[1] = sample.colour.y;
            light->colour[2] = sample.colour.z;
        }
        if (sample.flags & EAnimSample::kScalar0)
            light->intensity = sample.scalars[0];
        light->locate = GetRoomFromOwner;
        light->locateContext = kinOwner ? u32(u16(kinOwner->GetObjectId())) : light->locateContext;
        // Comes last, since the radius and position may have changed above.
        light->UpdateBounds();
    }
}

// The caller passes the level the lights were added to, because they are deleted here and the
// level must not keep them.
void IKinsObjectModel::DestroyModelLights(ERLevel* from)
{
    for (const ModelLight& entry : mModelLights) {
        if (from) {
            from->UnlinkInstance(entry.light);   // off the light grid's list before it goes
            from->RemoveInstance(entry.light);
        }
        delete entry.light;
    }
    // The empty list lets CreateModelLights build the lights anew.
    mModelLights.clear();
}

// ---- The object light -------------------------------------------------------------------------------------

void IKinsObjectModel::CreateObjectLight()
{
    if (mObjectLight || !kinOwner)
        return;
    const ObjectGraphics graphics = GetGraphics();
    if (!graphics.HasLight())
        return;
    const ObjectLightDescription description = graphics.GetLight();
    EILight* light = nullptr;
    if (description.kind == ObjectLightDescription::kSpot) {
        EISpotLight* spot = new EISpotLight();
        spot->innerAngle = description.innerAngle * EISpotLight::kDegrees;
        spot->outerAngle = description.outerAngle * EISpotLight::kDegrees;
        spot->innerRadius = description.innerRadius;
        spot->outerRadius = description.outerRadius;
        spot->bounded = 1;
        light = spot;
    } else {
        EIPointLight* point = new EIPointLight();
        point->innerRadius = description.innerRadius;
        point->outerRadius = description.outerRadius;
        point->bounded = 1;
        light = point;
    }
    light->flagA = 1;
    // Maps byte colours to the range 0 to 1, so 51 becomes 0.2.
    for (u32 c = 0; c < 3; ++c)
        light->colour[c] = f32(description.colour[c]) / 255.0f;
    // Starts dark, in step with the lightState of 0 set below; ApplyLightState switches it on.
    light->enabled = 0;
    light->intensity = kObjectLightIntensity;
    light->wordC = graphics.GetByte(ObjectGraphics::kLightFollowsModel) ? 1u : 0u;
    light->locate = GetRoomFromOwner;
    light->locateContext = u32(u16(kinOwner->GetObjectId()));
    // Must be stored before MoveObjectLight, which returns at once without it. The move in turn
    // comes before the light joins the level, so it is added with its position and bounds already
    // set.
    mObjectLight = light;
    lightState = 0;
    MoveObjectLight();
    if (ERLevel* to = lotLevel ? lotLevel->GetLevel() : nullptr) {
        to->AddInstance(light);
        to->AddListed(light);   // for the light grid, as the model lights
    }
}

void IKinsObjectModel::MoveObjectLight()
{
    if (!mObjectLight)
        return;
    const ObjectLightDescription description = GetGraphics().GetLight();
    f32 at[3];
    // Starts from the description's own offset each time, so repeated moves do not accumulate.
    TransformPoint(placementMatrix, description.position, at);
    if (mObjectLight->GetLightType() == EILight::kKindPoint) {
        static_cast<EIPointLight*>(mObjectLight)->SetPosition(at);
    } else if (EISpotLight* spot = EStorableCast<EISpotLight>(mObjectLight)) {
        for (u32 c = 0; c < 3; ++c)
            spot->position[c] = at[c];
        TurnDirection(placementMatrix, description.direction, spot->direction);
    }
    mObjectLight->UpdateBounds();
}

// Acts only on a change of state, and only state 1 lights the lamp; any other value turns it off.
// While there is no light the state is not recorded.
void IKinsObjectModel::ApplyLightState(const GraphicStateRecord& state)
{
    if (!mObjectLight || state.lightState == lightState)
        return;
    lightState = state.lightState;
    mObjectLight->enabled = lightState == 1 ? 1u : 0u;
}
