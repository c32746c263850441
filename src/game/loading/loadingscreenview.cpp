// The loading screen's view (see loading/loadingscreenview.h).
#include "loading/loadingscreenview.h"

#include <cstring>

#include "e_application.h"
#include "e_system.h"
#include "font/e_rfont.h"
#include "graphics/e_effectgroup.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "camera/cameradirector.h"
#include "marker/beaconmodel.h"
#include "simulator/people/personkin.h"

namespace {

// Draws the loading scene once its three resources have arrived. The constructor asks for them,
// Update polls until all are there, and OnReady then sets the flag that Draw waits for and turns
// the glow on; the destructor gives the references back and turns the glow off. Draw sets up the
// camera first and then paints backdrop, pulse models, marker and text, each with the alpha it is
// handed. The pulse animation advances inside the drawing, so Draw is meant to run once a frame.
constexpr f32 kTwoPi = 6.28318530717958f;
constexpr u32 kBlendStates2 = 64;   // the second render-state word's blending bit

// A light block of an ambient colour and at most one directional light.
ELightBlock MakeLights(const f32 (&ambient)[3], const f32* lightColour, const f32* lightDirection)
{
    // The block starts zeroed, with the ambient colour at element 0, the light's colour at 16 and
    // its direction at 28. The count stays 0 unless both colour and direction are given, so half a
    // light is ignored.
    ELightBlock block{};
    std::memcpy(block.lights, ambient, sizeof ambient);
    if (lightColour && lightDirection) {
        std::memcpy(block.lights + 16, lightColour, 3 * sizeof(f32));
        std::memcpy(block.lights + 28, lightDirection, 3 * sizeof(f32));
        block.count = 1;
    }
    return block;
}

// The resource with the id when it is resident now, without taking a reference.
EResource* FindResident(EResourceSet& set, u32 id) { return set.FindById(id); }

} // namespace

// The eye looks along y, so the pulse models' rotation about y turns them in the plane of the
// screen. With the near plane at 1, whatever lies more than 0.124 from the origin towards the eye
// is cut away.
const EVector3 LoadingScreenSceneConstants::kEye{0.0f, -1.124f, 0.0f};
const EVector3 LoadingScreenSceneConstants::kTarget{0.0f, 0.0f, 0.0f};
const EVector3 LoadingScreenSceneConstants::kUp{0.0f, 0.0f, 1.0f};
const f32 LoadingScreenSceneConstants::kPulseAmbient[3] = {0.12f, 0.12f, 0.12f};
const f32 LoadingScreenSceneConstants::kMarkerAmbient[3] = {0.4f, 0.4f, 0.6f};
const f32 LoadingScreenSceneConstants::kMarkerLightColour[3] = {0.0f, 1.0f, 0.0f};
const f32 LoadingScreenSceneConstants::kMarkerLightDirection[3] = {0.5773f, 0.5773f, -0.5773f};
const f32 LoadingScreenSceneConstants::kPulseExtremes[2] = {0.9f, 1.2f};
const f32 LoadingScreenSceneConstants::kPulseRate[2] = {0.9f, 1.2f};
// The opposite signs make the two copies turn against each other, in about 7.0 s and 5.2 s a turn.
const f32 LoadingScreenSceneConstants::kSpinRate[2] = {0.9f, -1.2f};

LoadingScreenServices LoadingScreenView::sServices;

LoadingScreenView::LoadingScreenView(s32 viewKind) : kind(viewKind)
{
    // A handle may come back empty while its load is pending. Update fills it later by a lookup
    // that takes no reference, so there is one reference per resource to give back.
    shader = gShaderSet.GetAsync(kShaderId, nullptr, 0);
    markerModel = gModelSet.GetAsync(kMarkerModelId, nullptr, 0);
    pulseModel = gModelSet.GetAsync(kPulseModelId, nullptr, 0);
    marker = new BeaconModel();
    marker->SetModel(kMarkerModelId);
    // The loading screen's marker spins and bobs as the selection marker does.
    marker->spinEnabled = 1;
    marker->bobEnabled = 1;
    showText = kind >= 0 && kind <= kLastTextKind ? 1 : 0;
}

LoadingScreenView::~LoadingScreenView()
{
    // A handle still empty may stand for a load that is queued or has completed since the last update: its
    // reference is ours too, so it is given back by id (which cancels a load still queued).
    struct Held {
        // This refers to the view's own pointer, so setting it to null in the loop clears the
        // member itself.
        EResource*&   resource;
        EResourceSet& set;
        u32           id;
    };
    Held held[] = {{shader, gShaderSet, kShaderId},
                   {markerModel, gModelSet, kMarkerModelId},
                   {pulseModel, gModelSet, kPulseModelId}};
    for (Held& h : held) {
        if (h.resource)
            h.resource->Release();
        else
            h.set.ReleaseById(h.id);
        h.resource = nullptr;
    }
    delete marker;
    marker = nullptr;
    // A glow that is already off is left alone, so a view destroyed before it became ready needs
    // no test here.
    SwitchGlow(false);
}

void LoadingScreenView::Update()
{
    if (loadState == kLoaded)
        return;
    if (!shader)
        shader = FindResident(gShaderSet, kShaderId);
    if (!markerModel)
        markerModel = FindResident(gModelSet, kMarkerModelId);
    if (!pulseModel)
        pulseModel = FindResident(gModelSet, kPulseModelId);
    // All three are required together: DrawPulses uses its model without a null check and relies
    // on ready for it. The state set below makes OnReady run once per view.
    if (shader && markerModel && pulseModel) {
        OnReady();
        loadState = kLoaded;
    }
}

void LoadingScreenView::OnReady()
{
    ready = 1;
    SwitchGlow(true);
}

// The glow goes on only from off, with its parameters; it goes off from any other state.
void LoadingScreenView::SwitchGlow(bool on)
{
    CameraDirector* director = sServices.cameraDirector ? sServices.cameraDirector(0) : nullptr;
    if (!director)
        return;
    EEffectObject* glow = director->GetEffects()->GetThird();
    if (on && glow->IsOff()) {
        // The parameters go in before the effect is made visible, so it does not show with earlier
        // values.
        glow->SetTuning(kGlowParameters, 5);
        glow->SetVisible(true);
    } else if (!on && !glow->IsOff()) {
        glow->SetVisible(false);
    }
}

void LoadingScreenView::AdvancePulse(Pulse& pulse, s32 copy, f32 time)
{
    using C = LoadingScreenSceneConstants;
    // Keeps the index inside the two-entry tables, whatever copy number is passed.
    const s32 i = copy & 1;
    // For copy 0 and 0.1 s the phase grows by 0.1 * 0.75 * 0.9 = 0.0675; starting from phase 0 at
    // the first extreme, the scale becomes 0.9 + 0.0675 * 0.3 = 0.92.
    pulse.phase += time * C::kPulseRateFactor * C::kPulseRate[i];
    // The overshoot is dropped and the ends swap, so the scale starts the way back exactly at the
    // extreme it was heading for.
    if (pulse.phase > 1.0f) {
        pulse.phase = 0.0f;
        pulse.direction = 1 - pulse.direction;
    }
    const f32 from = C::kPulseExtremes[pulse.direction];
    const f32 to = C::kPulseExtremes[1 - pulse.direction];
    pulse.scale = from + pulse.phase * (to - from);
    pulse.angle += time * C::kSpinRate[i];
    // Both ends are the same orientation, so jumping to the other one loses no more than the last
    // step's overshoot. The negative rate needs the lower test, the positive rate the upper one.
    if (pulse.angle < 0.0f)
        pulse.angle = kTwoPi;
    else if (pulse.angle > kTwoPi)
        pulse.angle = 0.0f;
}

void LoadingScreenView::Draw(ERenderDevice* device, f32 alpha)
{
    if (!device || !ready)
        return;
    if (gApplication && gApplication->WasMoviePlaying())
        return;
    using C = LoadingScreenSceneConstants;

    // The camera: the field of view narrows with the screen's height over its width.
    f32 heightOverWidth = 3.0f / 4.0f;
    f32 aspect = 4.0f / 3.0f;
    if (gRenderer) {
        aspect = gRenderer->GetAspectRatio();
        if (gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0)
            heightOverWidth = f32(gRenderer->GetHeight()) / f32(gRenderer->GetWidth());
        else if (aspect != 0.0f)
            heightOverWidth = 1.0f / aspect;
    }
    // A picture of 640 by 480 gives 45 * 0.75 = 33.75 degrees. Without a usable size, an aspect of
    // 16:9 gives 45 * 0.5625 = 25.3.
    SetPerspective(C::kFieldOfView * heightOverWidth, aspect, C::kNear, C::kFar);
    SetLookAt(C::kEye, C::kTarget, C::kUp);
    const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    SetViewport(whole);
    Apply(device);

    // The backdrop is blended over the picture already there, so it comes first and the models and
    // text are laid on top.
    DrawBackdrop(device, alpha);
    DrawPulses(device, alpha);
    DrawMarker(device, alpha);
    if (showText)
        DrawText(device, alpha);
}

void LoadingScreenView::DrawBackdrop(ERenderDevice* device, f32 alpha)
{
    ERShader* own = static_cast<ERShader*>(shader);
    ERShader* pass = own ? own : sServices.defaultShader ? sServices.defaultShader() : nullptr;
    if (pass)
        pass->ApplyPass(device);
    // A translucent overlay: no alpha test, blending on, depth test and writes on.
    device->SetAlphaTest(0, 1, 0, 0.0f);
    device->EnableStates2(kBlendStates2, 0);
    device->SetDepthState(1, 2, 0);
    const f32 corner0[2] = {0.0f, 0.0f};
    const f32 corner1[2] = {1.0f, 1.0f};
    // The v coordinate runs from 1 to 0 while the corners run from 0 to 1, so the texture is
    // flipped vertically against the rectangle.
    const f32 uv0[2] = {0.0f, 1.0f};
    const f32 uv1[2] = {1.0f, 0.0f};
    const f32 level = own ? 1.0f : 0.0f;   // black without the backdrop's own shader
    const f32 colour[4] = {level, level, level, alpha};
    device->DrawRect(corner0, corner1, uv0, uv1, colour, 0.0f);
}

void LoadingScreenView::DrawPulses(ERenderDevice* device, f32 alpha)
{
    ERModel* model = static_cast<ERModel*>(pulseModel);
    const ELightBlock lights = MakeLights(LoadingScreenSceneConstants::kPulseAmbient, nullptr, nullptr);
    for (s32 i = 0; i < 2; ++i) {
        Pulse& pulse = pulses[i];
        // This uses the plain frame time, where the fade uses the capped one, so after a long
        // frame the pulse can move further than the fade does.
        AdvancePulse(pulse, i, ESystem::sFrameTime);
        EMatrix4 matrix;
        EMatrix4::SetRotationY(matrix, pulse.angle);
        const f32 scale = pulse.scale * model->UniformScale();
        // Only the upper 3 by 3 part is scaled; the translation row stays zero and the model
        // remains at the origin the camera looks at.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                matrix.At(row, column) *= scale;
        device->SetOpacity(alpha);
        device->SetLights(&lights);
        device->SetWorldMatrix(&matrix);
        model->BindSubModelShaders(device);
    }
}

void LoadingScreenView::DrawMarker(ERenderDevice* device, f32 alpha)
{
    using C = LoadingScreenSceneConstants;
    const ELightBlock lights = MakeLights(C::kMarkerAmbient, C::kMarkerLightColour, C::kMarkerLightDirection);
    device->SetLights(&lights);
    device->SetOpacity(alpha);
    if (marker)
        marker->Draw(device);
    // Opacity stays set on the device, so it is restored here to keep the fade's alpha out of
    // later drawing.
    device->SetOpacity(1.0f);
}

void LoadingScreenView::DrawText(ERenderDevice* device, f32 alpha)
{
    using C = LoadingScreenSceneConstants;
    RefWString text;
    if (sServices.uiString)
        sServices.uiString(text, C::kTextKey);
    ERFont* font = sServices.uiFont ? sServices.uiFont() : nullptr;
    if (font) {
        // The size first, so that the preparation loads the pages of the size drawn.
        font->SetSize(1, C::kTextSize, 1.0f);
        font->Prepare();
        font->SetColour(1.0f, 1.0f, 1.0f, alpha);
        const EVector2 at{C::kTextX, C::kTextY};
        // The characters are read as 16-bit units, so this depends on RefWString storing them at
        // that width.
        font->DrawTextShadowed(device, reinterpret_cast<const u16*>(text.CStr()), at, ERFont::kCentre,
                               ERFont::kMiddle, nullptr, true, C::kTextShadowOffset, alpha);
    }
    // This stands outside the font branch, so the device is left at full opacity even when there
    // was no font to draw with.
    device->SetOpacity(1.0f);
}
