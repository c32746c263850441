// The create-a-character stage (see cak/cakmode.h).
#include "cak/cakmode.h"

#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "cak/cakdispatcher.h"
#include "cak/cakscreen.h"
#include "data/e_quickdata.h"
#include "e_system.h"
#include "effects/e_mirror.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "math/e_matrix.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "sdk_mtx.h"

namespace {

constexpr u32 kCreateAKinQuickData = 0x2A2AF469;   // "createakin", the editor's quick data
constexpr const char* kLightSetElement = "QDLightSet";
// The longest name the shown rigs build is "personal_clothing", 17 characters, so nothing is cut.
// A longer rig name would be truncated by snprintf and then match no record.
constexpr u32 kRecordName = 64;                    // "<rig>_<view>", at most 63 characters

// The first pair is where the camera rests in the view. The second pair is the far end of the
// stick's zoom, reached when mZoom is 1.
struct Preset {
    f32 eye[3];
    f32 target[3];
    f32 zoomEye[3];
    f32 zoomTarget[3];
};

#define CAK_ZOOM_DEFAULT {0.3f, -3.96f, 1.83f}, {-0.91f, 1.22f, 0.61f}
// Indexed by view number. Views 0 to 7 share one zoom end, while 8 and 9, the views of
// kGeneticsRow and kRoommateRow, have their own. FocusRowOf yields 1 to 9; view 0 is the one Start
// sets.
const Preset kPresets[CakMode::kViews] = {
    {{0.3f, -3.96f, 1.83f}, {-0.91f, 1.22f, 0.61f}, CAK_ZOOM_DEFAULT},
    {{0.3f, -3.05f, 1.52f}, {-1.52f, 2.74f, 0.61f}, CAK_ZOOM_DEFAULT},
    {{-0.7f, -1.9f, 1.35f}, {0.0f, 1.2f, 1.25f}, CAK_ZOOM_DEFAULT},
    {{0.61f, -2.44f, 0.61f}, {-1.83f, 3.35f, 0.61f}, CAK_ZOOM_DEFAULT},
    {{0.61f, -1.83f, 1.83f}, {-2.13f, 3.11f, 0.91f}, CAK_ZOOM_DEFAULT},
    {{0.91f, -1.83f, 0.61f}, {0.3f, -0.91f, 0.3f}, CAK_ZOOM_DEFAULT},
    {{0.61f, -1.83f, 1.22f}, {-1.83f, 3.05f, 0.61f}, CAK_ZOOM_DEFAULT},
    {{0.61f, -1.83f, 1.83f}, {-2.13f, 3.11f, 0.91f}, CAK_ZOOM_DEFAULT},
    {{0.75f, 1.15f, 1.52f}, {-1.07f, 3.91f, 1.52f}, {1.83f, -1.22f, 3.96f}, {-1.22f, 4.27f, -0.61f}},
    {{-1.18f, -1.29f, 1.74f}, {-3.96f, -4.88f, 1.22f}, {-0.61f, -1.22f, 3.05f}, {-3.96f, -4.88f, 1.22f}},
};
#undef CAK_ZOOM_DEFAULT

// The facing is an angle in radians: 3.14159 is half a turn and -0.785398 an eighth of a turn the
// other way.
struct Spot {
    f32 position[3];
    f32 facing;
};

const Spot kSpotTable[CakMode::kSpots] = {
    {{-0.47f, 2.99f, 0.0f}, 3.92699f},     {{-0.47f, 2.99f, 1.0f}, 3.92699f},
    {{0.0f, 0.0f, 0.0f}, 3.14159f},        {{-3.7f, -6.4f, 0.04f}, -0.785398f},
    {{-4.11f, -5.77f, 0.04f}, -0.785398f}, {{-4.52f, -5.16f, 0.04f}, -0.785398f},
    {{-4.82f, -4.52f, 0.04f}, -0.785398f},
};

// A view's sun and ambient light: the same for the three editor views, the mirror's sun from the side and
// left unnormalised.
struct ViewLightTable {
    f32 sunDirection[3];
    f32 sunIntensity;
};
// Indexed by light view, in the order of kViewNames, and so not by camera view: there are four
// rows here against ten presets.
const ViewLightTable kViewLightTable[CakMode::kLightViews] = {
    {{0.5773f, 0.5773f, -0.5773f}, 1.5f},
    {{0.5773f, 0.5773f, -0.5773f}, 1.5f},
    {{0.5773f, 0.5773f, -0.5773f}, 1.5f},
    {{1.5f, -0.75f, -0.75f}, 0.85f},
};
constexpr f32 kSunColour[3] = {1.0f, 1.0f, 1.0f};
constexpr f32 kAmbientColour[3] = {0.9f, 0.9f, 1.0f};
constexpr f32 kAmbientIntensity = 0.3f;

// The renderer's parameter sets while the stage exists and after it.
constexpr f32 kActiveParams[4] = {1.0f, 10.0f, 0.0f, 0.0f};
constexpr f32 kDefaultParams[4] = {2.0f, 0.25f, 2.0f, 1.0f / 3.0f};
// The console light set-up while the camera moves or zooms, and at rest.
constexpr f32 kMovingLightParams[4] = {0.5f, 0.9f, 1.0f, 0.15f};
constexpr f32 kRestingLightParams[4] = {0.0f, 0.0f, 1.0f, 0.15f};

// What a focused control selects: its camera view, light set and where the score is heard.
struct FocusRow {
    // The two numbers index different tables: view picks one of the ten rows of kPresets, lightSet
    // one of the four entries of mViews. Genetics, for example, pairs camera view 8 with light set
    // 2.
    s32 view;
    s32 lightSet;
    f32 listener[3];
};
constexpr FocusRow kGeneticsRow = {8, 2, {-0.47f, 2.99f, 0.0f}};
constexpr FocusRow kRoommateRow = {9, 1, {-4.11f, -5.77f, 0.04f}};

// Maps a control number to its row. A control in none of the ranges, such as 22 or 26, returns
// false and leaves the output unwritten, so the caller must not read it then.
bool FocusRowOf(s32 control, FocusRow* out)
{
    // The clothing rows differ only in their camera view: they all use light set 0 and put the
    // listener at the origin. The lambda returns true so that each branch can return its result
    // directly.
    auto clothing = [&](s32 view) { *out = {view, 0, {0.0f, 0.0f, 0.0f}}; return true; };
    if (control >= 2 && control <= 8)
        return *out = kGeneticsRow, true;
    if ((control >= 9 && control <= 17) || control == 21 || (control >= 33 && control <= 37) || control == 53)
        return clothing(1);
    if ((control >= 18 && control <= 20) || (control >= 27 && control <= 31) || (control >= 38 && control <= 41))
        return clothing(4);
    if (control == 23 || control == 24 || (control >= 43 && control <= 45) || control == 50 || control == 63 ||
        control == 64)
        return clothing(2);
    if (control == 25 || control == 47 || control == 65)
        return clothing(3);
    if (control == 48)
        return clothing(5);
    if (control == 51)
        return clothing(6);
    if (control == 52)
        return clothing(7);
    if (control >= 67 && control <= 70)
        return *out = kRoommateRow, true;
    return false;
}

void Copy3(f32* out, const f32* in) { std::memcpy(out, in, 3 * sizeof(f32)); }

// a + s (b - a), per component.
void Lerp3(f32* out, const f32* a, const f32* b, f32 s)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + s * (b[i] - a[i]);
}

// Eases a share t in 0..1 with zero speed at both ends: 0.25 gives 0.15625, 0.5 gives 0.5 and 1
// gives 1. Callers clamp t first, since the curve turns back outside that range.
f32 SmoothStep(f32 t) { return 3.0f * t * t - 2.0f * t * t * t; }

// A zero vector has no direction, and normalising it would divide by a zero length, so it is left
// as it is.
void NormaliseUnlessZero(f32* v)
{
    Vec x = {v[0], v[1], v[2]};
    if (PSVECSquareMag(&x) == 0.0f)
        return;
    PSVECNormalize(&x, &x);
    v[0] = x.x, v[1] = x.y, v[2] = x.z;
}

void SetLightParams(const f32* p)
{
    if (gRenderer)
        gRenderer->SetLightParams(p[0], p[1], p[2], p[3]);
}

// The device is used without a check. Draw returns early on a null one, so DrawScene only gets
// here with a real device.
void ToLightBlock(const RenderLightSet& lights, ERenderDevice* device)
{
    ELightBlock block;
    lights.ToLightBlock(&block);
    device->SetLights(&block);
}

// The order of the corners matters: LoadScene takes the mirror's normal from corners 0, 1 and 2,
// so reversing them would push the surface into the wall instead of out of it.
const f32 kDefaultCorners[4][3] = {
    {-0.989f, 0.119f, 0.235f}, {-0.563f, 0.532f, 0.235f}, {-0.646f, 0.618f, 1.946f}, {-1.072f, 0.205f, 1.946f}};
const f32 kConsoleCorners[4][3] = {
    {0.318f, 0.616f, 0.06f}, {0.82f, 0.096f, 0.06f}, {0.82f, 0.096f, 1.94f}, {0.318f, 0.616f, 1.94f}};

// Only index 0 has a mirror. Any other index, or a null output, returns false with nothing
// written; otherwise all twelve floats are copied.
bool CopyCorners(s32 index, const f32 (*table)[3], f32 (*corners)[3])
{
    if (index != 0 || !corners)
        return false;
    std::memcpy(corners, table, 4 * 3 * sizeof(f32));
    return true;
}

CakScoreMaker sScoreMaker = nullptr;

} // namespace

// Start reads the maker when it creates the score, so a change made later does not affect a stage
// that has already started.
void CakMode::SetScoreMaker(CakScoreMaker maker) { sScoreMaker = maker; }

// The position in this list is the light view number: LoadScene uses the same index for the
// record's name and for the slot in mViews, and kMirrorView relies on "mirror" being entry 3.
const char* const CakMode::kViewNames[kLightViews] = {"clothing", "roommate", "genetics", "mirror"};

// ---- Scene state ----------------------------------------------------------------------------------------

CakSceneState CakSceneState::sState;

void CakSceneState::GetCamera(f32* eye, f32* target)
{
    Copy3(eye, sState.mEye);
    Copy3(target, sState.mTarget);
}

void CakSceneState::SetCamera(const f32* eye, const f32* target)
{
    Copy3(sState.mEye, eye);
    Copy3(sState.mTarget, target);
}

// ---- Light-set records ------------------------------------------------------------------------------------

void CakLightSetRecord::Read(const u8* record, RenderLightSet* out)
{
    auto f = [&](u32 at) { return EBE::ReadF32(record + at); };
    for (u32 i = 0; i < 3; ++i)
        out->ambient[i] = f(4 * i);
    // The block has room for four directional lights; the record gives three and the fourth stays dark.
    out->directional[3] = {};
    for (u32 d = 0; d < kDirectionals; ++d) {
        // Each directional light takes 24 bytes. Light 1 starts at 12 + 24 = 36, with its colour
        // at 36 and its direction at 48; light 2 ends at 84, where the point lights begin.
        const u32 at = kDirectionalsAt + 24 * d;
        for (u32 i = 0; i < 3; ++i) {
            out->directional[d].colour[i] = f(at + 4 * i);
            out->directional[d].direction[i] = f(at + 12 + 4 * i);
        }
        NormaliseUnlessZero(out->directional[d].direction);
    }
    for (u32 p = 0; p < kPoints; ++p) {
        // Each point light takes 28 bytes. Light 3 starts at 84 + 84 = 168 and its range is at
        // 192, just before the two count bytes at 196.
        const u32 at = kPointsAt + 28 * p;
        for (u32 i = 0; i < 3; ++i) {
            out->points[p].colour[i] = f(at + 4 * i);
            out->points[p].position[i] = f(at + 12 + 4 * i);
        }
        out->points[p].range = f(at + 24);
    }
    // A count above the record's lights would light entries the record never filled.
    const u8 directionals = record[kCountsAt], points = record[kCountsAt + 1];
    out->directionalCount = directionals < kDirectionals ? directionals : kDirectionals;
    out->pointCount = points < kPoints ? points : kPoints;
}

// ---- Construction -----------------------------------------------------------------------------------------

CakMode::CakMode()
{
    // The stage keeps this reference until its destructor releases it. The pointer may be null, so
    // both LoadLightSet and the destructor test it.
    mQuickData = EStorableCast<ERQuickData>(gQuickDataSet.GetAsync(kCreateAKinQuickData, nullptr, 0));
    mCamera = new EViewCamera();
    if (gRenderer)
        gRenderer->SetEnvironment(kActiveParams[0], kActiveParams[1], kActiveParams[2], kActiveParams[3]);
}

// Once this body has run, the base destructor takes the stage off its dispatcher if it is still
// registered.
CakMode::~CakMode()
{
    mLevel.Release();
    mMirrorFrame.Release();
    mMirror.reset();
    if (gRenderer) {
        gRenderer->SetEnvironment(0.0f, 0.0f, 0.0f, 0.0f);
        gRenderer->SetEnvironmentDefaults(kDefaultParams[0], kDefaultParams[1], kDefaultParams[2], kDefaultParams[3]);
    }
    if (mQuickData)
        mQuickData->Release();
    delete mCamera;
    // The score has to be stopped explicitly before it is destroyed, because the destructor of
    // CakScore does not call Stop.
    if (mScore)
        mScore->Stop();
    mScore.reset();
}

// ---- Start and the scene ----------------------------------------------------------------------------------

void CakMode::Start()
{
    // The scene is loaded here and not in the constructor because LoadScene asks for the rig's
    // name and mirror corners. Those are pure virtual in CakMode and can only be answered once the
    // derived rig is constructed.
    LoadScene();
    SetView(0);
    // The stage owns whatever the maker returns. A maker may return null, so each later use of
    // mScore tests it.
    mScore.reset(sScoreMaker ? sScoreMaker(0) : new CakScore());
    if (mScore)
        mScore->Play(GetAmbientScoreName());
}

// Can be run again: the old level, frame and mirror are dropped first, and clearing mLevelTaken
// makes the next level go through TakeLevel as well.
void CakMode::LoadScene()
{
    const char* rig = GetRigName();
    mLevel.Release();
    mLevelTaken = false;
    mMirrorFrame.Release();
    mMirror.reset();

    if (EResourceSet* levels = EGetResourceSet("levels")) {
        mLevel.Request(*levels, GetLevelId(0));
        GetLevel();   // taken at once when it is resident
    }
    for (s32 view = 0; view < kLightViews; ++view) {
        char name[kRecordName];
        // For the default rig this gives "default_clothing" for view 0 up to "default_mirror" for
        // view 3.
        std::snprintf(name, sizeof name, "%s_%s", rig, kViewNames[view]);
        LoadLightSet(name, view);
    }
    mMirrorFrame.Request(gModelSet, kMirrorFrameModel);

    f32 corners[4][3];
    // A rig that returns false gets no mirror, and DrawScene then leaves out the reflection and
    // the frame.
    if (GetMirrorCorners(0, corners)) {
        mMirror = std::make_unique<EMirror>();
        mMirror->SetCornerCount(4);
        mMirror->SetShader(EResourceNameToId(kMirrorShader));
        f32 a[3], b[3];
        for (int i = 0; i < 3; ++i)
            a[i] = corners[1][i] - corners[0][i], b[i] = corners[2][i] - corners[0][i];
        const Vec va = {a[0], a[1], a[2]}, vb = {b[0], b[1], b[2]};
        Vec n;
        // The cross product of the edges from corner 0 to corners 1 and 2 is perpendicular to the
        // mirror. The first three corners alone fix the plane.
        PSVECCrossProduct(&va, &vb, &n);
        f32 normal[3] = {n.x, n.y, n.z};
        NormaliseUnlessZero(normal);
        // Every corner moves out along the unit normal by kMirrorOffset. On the console rig the
        // normal is about (-0.719, -0.695, 0), so corner 0 goes from (0.318, 0.616, 0.06) to about
        // (0.3137, 0.6118, 0.06).
        for (u32 c = 0; c < 4; ++c) {
            for (int i = 0; i < 3; ++i)
                mMirrorCorners[c][i] = corners[c][i] + kMirrorOffset * normal[i];
            mMirror->SetCorner(c, mMirrorCorners[c]);
        }
    }
}

// Asks the handle afresh on each call, so a level that finishes loading late is picked up by
// whichever caller comes first. The flag is set before TakeLevel so that the level is taken once,
// even if GetLevel were called again from inside it.
ERLevel* CakMode::GetLevel()
{
    ERLevel* level = EStorableCast<ERLevel>(mLevel.Get());
    if (level && !mLevelTaken) {
        mLevelTaken = true;
        TakeLevel(level);
    }
    return level;
}

void CakMode::TakeLevel(ERLevel* level)
{
    if (gSystem)
        gSystem->SetCurrentLevel(level);
    level->CallInstanceCallbacks();
    level->ClearLightGrid();
    level->ResetLightGrid(1);
}

ERModel* CakMode::GetMirrorFrame() { return EStorableCast<ERModel>(mMirrorFrame.Get()); }

// Either output may be null when the caller wants only the other. A spot out of range writes
// neither.
bool CakMode::GetSpot(s32 spot, f32* position, f32* facing) const
{
    if (spot < 0 || spot >= kSpots)
        return false;
    if (position)
        Copy3(position, kSpotTable[spot].position);
    if (facing)
        *facing = kSpotTable[spot].facing;
    return true;
}

// ---- Lights -----------------------------------------------------------------------------------------------

void CakMode::LoadLightSet(const char* name, s32 view)
{
    if (!mQuickData || !name || view < 0 || view >= kLightViews)
        return;
    const u8* element = mQuickData->FindElement(kLightSetElement);
    const u8* record = element ? static_cast<const u8*>(mQuickData->FindRecordInElement(element, name)) : nullptr;
    // The whole record must lie inside the image.
    const u8* image = mQuickData->GetImage();
    // The test for a record before the image must come first: an offset of -100 plus 198 would
    // wrap round to 98 and pass the size test. With an image of 1000 bytes the last offset
    // accepted is 802.
    if (!record || !image || record < image ||
        u64(record - image) + CakLightSetRecord::kBytes > mQuickData->GetImageSize())
        return;
    ViewLights& v = mViews[view];
    CakLightSetRecord::Read(record, &v.lights);
    const ViewLightTable& table = kViewLightTable[view];
    Copy3(v.sun.direction, table.sunDirection);
    Copy3(v.sun.colour, kSunColour);
    v.sun.intensity = table.sunIntensity;
    Copy3(v.ambient.colour, kAmbientColour);
    v.ambient.intensity = kAmbientIntensity;
}

// The light set is copied to mCurrentLights even when there is no level. The sun and ambient light
// live in the level itself, so they are written on every call and a level that arrives late still
// gets them at the next draw.
void CakMode::ApplyViewLights(s32 view)
{
    view = view < 0 ? 0 : view >= kLightViews ? kLightViews - 1 : view;
    const ViewLights& v = mViews[view];
    mCurrentLights = v.lights;
    if (ERLevel* level = GetLevel()) {
        level->sun.intensity = v.sun.intensity;
        Copy3(level->sun.colour, v.sun.colour);
        Copy3(level->sun.direction, v.sun.direction);
        level->ambient.intensity = v.ambient.intensity;
        Copy3(level->ambient.colour, v.ambient.colour);
        level->Update();
    }
}

// With useSelected the sun and ambient light still come from the view, but the light set is
// replaced by the one OnChangeFocus published. The order matters, as ApplyViewLights overwrites
// mCurrentLights.
void CakMode::ApplyLights(s32 view, bool useSelected)
{
    ApplyViewLights(view);
    if (useSelected)
        mCurrentLights = CakSceneState::GetLightSet();
}

// ---- Camera -----------------------------------------------------------------------------------------------

void CakMode::PublishPreset(s32 view) { CakSceneState::SetCamera(kPresets[view].eye, kPresets[view].target); }

// Sets the current and the end position alike and marks the move as finished. The start position
// is not touched here; SetView sets it itself.
void CakMode::CutToPreset(s32 view)
{
    const Preset& p = kPresets[view];
    Copy3(mEndEye, p.eye);
    Copy3(mEye, p.eye);
    Copy3(mZoomEye, p.zoomEye);
    Copy3(mZoomTarget, p.zoomTarget);
    Copy3(mEndTarget, p.target);
    Copy3(mTarget, p.target);
    mTransition = 1.0f;
}

void CakMode::SetView(s32 view)
{
    if (view < 0 || view >= kViews)
        return;
    mView = view;
    CutToPreset(view);
    // The zoom runs from the move's start to the zoom preset; with no move made yet the start would be zero
    // and the stick would put the eye on the target, so the view's own preset stands in for it.
    Copy3(mStartEye, kPresets[view].eye);
    Copy3(mStartTarget, kPresets[view].target);
    // Needed because UpdateCamera, at rest, copies the published camera back into mEye and
    // mTarget. Without this the next frame would undo the cut.
    PublishPreset(view);
}

void CakMode::MoveCamera(s32 view, f32 duration, f32 delay)
{
    if (view < 0 || view >= kViews)
        return;
    // A move still waiting out its delay does not count as moving: a new request gives it a fresh
    // delay and starts it from 0. Only a move already in motion is redirected, and that one goes
    // on without a new delay.
    const bool moving = mTransition < 1.0f && mStartDelay <= 0.0f;
    if (!moving)
        mStartDelay = delay;
    mPreviousView = mView;
    mView = view;
    const Preset& p = kPresets[view];
    // The destination is published at once, before the camera gets there. UpdateCamera reads it
    // only after the move has ended, when it matches the end position.
    PublishPreset(view);
    if (duration == 0.0f) {
        CutToPreset(view);
        return;
    }
    // A move that is under way restarts from where the camera is, with the elapsed share mirrored past the
    // half so that the eased speed does not jump.
    if (!moving)
        mTransition = 0.0f;
    else if (mTransition > 0.5f)
        mTransition = 1.0f - mTransition;
    Copy3(mStartEye, mEye);
    Copy3(mStartTarget, mTarget);
    Copy3(mEndEye, p.eye);
    Copy3(mEndTarget, p.target);
    Copy3(mZoomEye, p.zoomEye);
    Copy3(mZoomTarget, p.zoomTarget);
    // The share kept above still counts: a move interrupted at 0.8 carries on from 0.2, so with a
    // duration of 1 second it has 0.8 seconds left.
    mDuration = duration;
    // The stick zoom starts over with each move, so the camera arrives at the view's own preset
    // and not part of the way to its zoom end.
    mZoom = 0.0f;
    SetLightParams(kMovingLightParams);
}

f32 CakMode::ReadEditingStick(const CakEventDispatcher* dispatcher, s32 axis)
{
    // A stage that is not registered has no owner, and its stick then reads as centred.
    if (!dispatcher)
        return 0.0f;
    const s32 player = dispatcher->GetEditingPlayer();
    // The player's object is read as a pointer to a 32-bit word holding the focus layer. With no
    // object, kNoFocus is passed instead.
    const u32* layer = static_cast<const u32*>(dispatcher->GetPlayerObject(player));
    EController* controller = nullptr;
    if (EPlayerPorts::IsAssigned(player)) {
        controller = EPlayerPorts::GetController(player);
    } else {
        const s32 port = EPlayerPorts::FindActivePort();
        if (port >= 0 && port != EPlayerPorts::GetPort(0))
            controller = EControllerManager::GetController(port);
    }
    return controller ? controller->GetStick(1, axis, layer ? *layer : kNoFocus) : 0.0f;
}

// Runs one of three phases a frame: wait out the delay, advance the move, or, once arrived, follow
// the stick. The stick is not read during the first two.
void CakMode::UpdateCamera(f32 frameTime)
{
    // The frame in which the delay runs out goes straight on to the move and advances it by the
    // whole frame time; the overshoot is dropped.
    if (mStartDelay > 0.0f) {
        mStartDelay -= frameTime;
        if (mStartDelay > 0.0f)
            return;
        mStartDelay = 0.0f;
    }
    if (mTransition < 1.0f) {
        // A duration that is not positive completes the move in this step and avoids dividing by
        // zero.
        mTransition += mDuration > 0.0f ? frameTime / mDuration : 1.0f;
        if (mTransition > 1.0f)
            mTransition = 1.0f;
        const f32 s = SmoothStep(mTransition);
        Lerp3(mEye, mStartEye, mEndEye, s);
        Lerp3(mTarget, mStartTarget, mEndTarget, s);
        // On arrival the start becomes the place reached, because the stick zoom below
        // interpolates from mStartEye and mStartTarget.
        if (mTransition >= 1.0f) {
            Copy3(mStartEye, mEye);
            Copy3(mStartTarget, mTarget);
        }
        return;
    }
    mPreviousView = mView;
    const f32 stick = ReadEditingStick(owner, 1);
    // With the stick centred the camera stays at the published position, which is the preset or
    // wherever the last zoom left it.
    if (stick == 0.0f) {
        CakSceneState::GetCamera(mEye, mTarget);
        SetLightParams(kRestingLightParams);
        return;
    }
    SetLightParams(kMovingLightParams);
    // A negative stick value zooms in. A value of -1 held for 0.1 seconds adds 0.2, so the full
    // range takes half a second; the clamp on the next line keeps the share within 0..1.
    mZoom += -2.0f * stick * frameTime;
    mZoom = mZoom < 0.0f ? 0.0f : mZoom > 1.0f ? 1.0f : mZoom;
    const f32 s = SmoothStep(mZoom);
    Lerp3(mEye, mStartEye, mZoomEye, s);
    Lerp3(mTarget, mStartTarget, mZoomTarget, s);
    // Publishing the zoomed camera makes it stay when the stick is released. Otherwise the resting
    // branch would put the camera back to the last published position.
    CakSceneState::SetCamera(mEye, mTarget);
}

void CakMode::SetupCamera(ERenderDevice* device)
{
    const f32 width = gRenderer ? f32(gRenderer->GetWidth()) : 0.0f;
    const f32 height = gRenderer ? f32(gRenderer->GetHeight()) : 0.0f;
    // Scales the angle by height over width: 45 degrees at 640 by 480 becomes 33.75. Without a
    // renderer, or with a zero size, the angle is used as it is, which also avoids a division by
    // zero.
    const f32 fieldOfView = width > 0.0f && height > 0.0f ? mFieldOfView * (height / width) : mFieldOfView;
    const f32 aspect = gRenderer ? gRenderer->GetAspectRatio() : 4.0f / 3.0f;
    mCamera->SetPerspective(fieldOfView, aspect, mNear, mFar);
    mCamera->SetLookAt(EVector3{mEye[0], mEye[1], mEye[2]}, EVector3{mTarget[0], mTarget[1], mTarget[2]},
                       EVector3{0.0f, 0.0f, 1.0f});
    if (device)
        mCamera->Apply(device);
}

// ---- Frame ------------------------------------------------------------------------------------------------

void CakMode::Update(f32 frameTime)
{
    UpdateCamera(frameTime);
    if (mScore)
        mScore->Update();
    // This call also takes a level that has finished loading since the last frame, even when the
    // scene is not being drawn.
    if (ERLevel* level = GetLevel())
        level->Update();
}

// The camera is set up even without a device, so GetViewCamera stays current. A hidden scene still
// gets the camera and the pass state; only DrawScene is skipped.
void CakMode::Draw(ERenderDevice* device)
{
    SetupCamera(device);
    if (!device)
        return;
    device->SetTexture(nullptr, 0);
    device->SetStates(0);
    device->SetStates2(0x48, 0);
    device->SetBlendEquation(2, 2, 2, 1, 0, 0.0f);
    device->SetDepthState(1, 1, 0);
    device->SetAlphaTest(0, 5, 0, 0.5f);
    device->SetStageOption(0, 0);
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    if (!IsSceneHidden(mView))
        DrawScene(device, identity);
}

// Draws the level twice when the mirror is shown: first into the reflection, between the mirror's
// Begin and End, then for the screen itself. The world matrix passed in is applied to the mirror
// frame only.
void CakMode::DrawScene(ERenderDevice* device, const EMatrix4& world)
{
    const CakScreen* screen = owner ? owner->GetModeOwner() : nullptr;
    // True only when there is an owner, which is why SendToPreview can be called below without
    // another test.
    const bool mirrorShown = screen && screen->IsMirrorShown() && mMirror;
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    ERLevel* level = GetLevel();
    if (mirrorShown) {
        mMirror->SetFieldOfView(kFieldOfView);
        mMirror->Begin(mCamera, device);
        device->SetWorldMatrix(&identity);
        ApplyLights(kMirrorView, false);
        ToLightBlock(mCurrentLights, device);
        if (level)
            level->Render(device);
    }
    // Runs with or without a mirror. When there is one, it comes before the previews draw, so
    // mCurrentLights and the level's sun and ambient light are already those of the main pass by
    // then.
    ApplyLights(mPublishedLightSet, true);
    if (mirrorShown) {
        owner->SendToPreview(device);   // the preview draws itself into the reflection
        mMirror->End(mCamera, device);
    }
    // Set again so that the level does not depend on the matrix left by the reflection pass.
    device->SetWorldMatrix(&identity);
    ToLightBlock(mCurrentLights, device);
    if (level)
        level->Render(device);
    // Null until the model has loaded; the mirror surface can therefore appear before its frame
    // does.
    ERModel* frame = GetMirrorFrame();
    if (frame && mirrorShown) {
        EMatrix4 m;
        EMatrix4::Multiply(m, frame->GetScaleMatrix(), world);
        device->SetWorldMatrix(&m);
        frame->BindSubModelShaders(device);
    }
}

// ---- Focus ------------------------------------------------------------------------------------------------

void CakMode::OnChangeFocus(const CakEventChangeFocus& event)
{
    // Left unset until FocusRowOf succeeds. For an unlisted control the camera, lights and
    // listener all stay as they were.
    FocusRow row;
    if (!FocusRowOf(event.control, &row))
        return;
    // Called even when the view does not change: going from control 9 to 10 keeps view 1, but a
    // zoomed camera then moves back to the preset.
    MoveCamera(row.view, kMoveSeconds, kMoveDelay);
    // The lights do not wait for the camera: they change at the next draw, while the move first
    // sits out its delay.
    CakSceneState::SetLightSet(mViews[row.lightSet].lights);
    mPublishedLightSet = row.lightSet;
    static constexpr f32 kFacing[3] = {0.0f, 1.0f, 0.0f};
    if (mScore)
        mScore->PlaceListener(row.listener, kFacing);
}

// ---- Rigs -------------------------------------------------------------------------------------------------

bool CakLightRigDefault::GetMirrorCorners(s32 index, f32 (*corners)[3]) const
{
    return CopyCorners(index, kDefaultCorners, corners);
}

bool CakLightRigConsole::GetMirrorCorners(s32 index, f32 (*corners)[3]) const
{
    return CopyCorners(index, kConsoleCorners, corners);
}

bool CakLightRigPersonal::GetMirrorCorners(s32 index, f32 (*corners)[3]) const
{
    // Shares the console rig's corners; the two rigs differ in the rig name, and through it in the
    // light records they load.
    return CopyCorners(index, kConsoleCorners, corners);
}
