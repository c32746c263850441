// The UI 3D view (see ui3dview.h).
#include "ui/framework/drawing/ui3dview.h"

#include <cmath>
#include <cstring>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "math/e_vector.h"

namespace ui3dview {

UI3DView::ModelFactory gFactory = nullptr;
UI3DView::Lookup       gLookup = nullptr;

// The companions of a character: {key 1, key 2, id for a key-2 match, id for a key-1 match}. The rows are
// content ids of preview models; the disc holds no such models yet, so no description has a companion.
struct CompanionRow {
    u32 key1;
    u32 key2;
    u32 idForKey2;
    u32 idForKey1;
};
constexpr CompanionRow* kCompanions = nullptr;
constexpr u32           kCompanionCount = 0;

// The angles at which a sphere of the framed radius fills the view (62.5 and 27.5 degrees).
constexpr f32 kFramingNear = 1.0908f;
constexpr f32 kFramingFar = 0.47997f;
constexpr f32 kFieldOfView = 55.0f;

// The three values arrive by copy, so a caller may build them from the same array it passes as
// out, as Rotate does.
void Set3(f32* out, f32 x, f32 y, f32 z) { out[0] = x, out[1] = y, out[2] = z; }

f32 Length(const f32* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// In place; a zero vector stays zero.
void Normalise(f32* v)
{
    // The zero check keeps the division below from filling the vector with NaN. As an example, (3,
    // 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    const f32 length = Length(v);
    if (length == 0.0f)
        return;
    for (u32 i = 0; i < 3; ++i)
        v[i] /= length;
}

// v turned about x, then y, then z by the three angles.
void Rotate(const f32* angles, const f32* v, f32* out)
{
    // Working in a local copy lets out be the same array as v. The order x, y, z matters because
    // turns about different axes do not commute. With angles (0, 0, pi/2) the first two steps
    // change nothing and the third takes (1, 0, 0) to (0, 1, 0).
    f32 a[3] = {v[0], v[1], v[2]};
    f32 c = std::cos(angles[0]), s = std::sin(angles[0]);
    Set3(a, a[0], c * a[1] - s * a[2], s * a[1] + c * a[2]);
    c = std::cos(angles[1]), s = std::sin(angles[1]);
    Set3(a, c * a[0] + s * a[2], a[1], -s * a[0] + c * a[2]);
    c = std::cos(angles[2]), s = std::sin(angles[2]);
    Set3(out, c * a[0] - s * a[1], s * a[0] + c * a[1], a[2]);
}

}   // namespace ui3dview

using namespace ui3dview;

UI3DView::UI3DView()
{
    // The screen size is taken once, here. The view does not look at the renderer again, so a view
    // built before the renderer exists keeps 640 x 448.
    Init(gRenderer ? gRenderer->GetWidth() : 640, gRenderer ? gRenderer->GetHeight() : 448);
}

UI3DView::UI3DView(s32 screenWidth, s32 screenHeight) { Init(screenWidth, screenHeight); }

void UI3DView::Init(s32 screenWidth, s32 screenHeight)
{
    // Both sizes are divisors below and in Frame, so zero or negative values fall back to 640 and
    // 448.
    const f32 w = f32(screenWidth > 0 ? screenWidth : 640), h = f32(screenHeight > 0 ? screenHeight : 448);
    mScreen[0] = w;
    mScreen[1] = h;
    // The default rectangle is given in pixel margins and kept as screen fractions. At 640 x 448
    // it runs from 0.3 to about 0.897 across and from about 0.172 to 0.772 down. The edges are
    // written directly because the setters compare against edges that would not have values yet.
    mRect[0] = 192.0f / w;
    mRect[1] = 77.0f / h;
    mRect[2] = (w - 66.0f) / w;
    mRect[3] = (h - 102.0f) / h;
    std::memset(mLightBlock, 0, sizeof mLightBlock);
    std::memset(mLightFollow, 0, sizeof mLightFollow);
    std::memset(mLightDirection, 0, sizeof mLightDirection);
    Set3(mAmbient, 0.3f, 0.3f, 0.3f);
    const f32 colours[3][3] = {{0.95f, 0.847f, 0.712f}, {0.618f, 0.618f, 0.786f}, {0.843f, 0.843f, 0.999f}};
    const f32 directions[3][3] = {{1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, -0.5f}};
    // Going through the setters also normalises the directions and raises the light count to 3.
    // The fourth slot stays zeroed and is not sent to the device until a screen sets it.
    for (u32 i = 0; i < 3; ++i) {
        SetLightColour(i, colours[i][0], colours[i][1], colours[i][2]);
        SetLightDirection(directions[i], 0, i);
    }
    Set3(mViewOffset, -0.25f, -0.25f, 0.125f);
}

UI3DView::~UI3DView()
{
    while (mModels) {
        // The link is read before the delete, since it lives inside the model being destroyed.
        UI3DViewModel* next = mModels->next;
        delete mModels;
        mModels = next;
    }
}

// The factory and the lookup are shared by all views, not held per view. Either may be null:
// ShowCharacter then makes no model, and Find answers null.
void      UI3DView::SetModelFactory(ModelFactory factory) { gFactory = factory; }
void      UI3DView::SetLookup(Lookup lookup) { gLookup = lookup; }
UI3DView* UI3DView::Find(const char* name) { return gLookup && name ? gLookup(name) : nullptr; }

void UI3DView::AddModel(UI3DViewModel* model)
{
    if (!model)
        return;
    // Leaving mode 0 is what lets Update move out of kIdle and Draw get past its first check.
    mMode = 1;
    model->next = nullptr;
    // Appending at the tail keeps the first model first, and Frame depends on that: the head of
    // the list supplies the rotation, the eye offset and the radius for the depth range. The walk
    // uses the address of each link, so an empty list needs no separate case.
    UI3DViewModel** tail = &mModels;
    while (*tail)
        tail = &(*tail)->next;
    *tail = model;
}

void UI3DView::ShowCharacter(const Description& description, const f32* offset, const f32* rotation, const f32* third)
{
    mMode = 1;
    // There is room for the character and one companion. Each match below leaves the loop at once,
    // so count cannot pass 2.
    Description descriptions[2] = {description, {}};
    u32 count = 1;
    for (u32 row = 0; row < kCompanionCount; ++row) {
        const CompanionRow& r = kCompanions[row];
        if (description.key == r.key1) {
            descriptions[count++] = {r.key2, r.key2, r.idForKey1};
            break;
        }
        if (description.key == r.key2) {
            descriptions[count++] = {r.key1, r.key1, r.idForKey2};
            break;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        UI3DViewModel* model = gFactory ? gFactory(descriptions[i]) : nullptr;
        // A description the factory cannot serve is skipped without an error. If none gives a
        // model the list may stay empty, and Update then waits in kLoading without showing the
        // view.
        if (!model)
            continue;
        model->idA = descriptions[i].idA;
        model->key = descriptions[i].key;
        model->idB = descriptions[i].idB;
        model->missing = descriptions[i].idA == 0 || descriptions[i].idB == 0;
        // The companion gets the same offset, rotation and third vector as the character, and a
        // null argument reads as zeros.
        for (u32 k = 0; k < 3; ++k) {
            model->offset[k] = offset ? offset[k] : 0.0f;
            model->rotation[k] = rotation ? rotation[k] : 0.0f;
            model->third[k] = third ? third[k] : 0.0f;
        }
        model->framesToStart = 1;
        AddModel(model);
    }
}

void UI3DView::SetLeft(f32 value)
{
    // The new edge is checked against the opposite edge as it stands now, and a refused value
    // leaves the old one in place. With the right edge at 0.897, a left edge of 0.95 is ignored.
    // Equal edges are refused too, which keeps the width, and so the aspect in Frame, above zero.
    if (value < mRect[2])
        mRect[0] = value;
}

void UI3DView::SetTop(f32 value)
{
    if (value < mRect[3])
        mRect[1] = value;
}

void UI3DView::SetRight(f32 value)
{
    if (value > mRect[0])
        mRect[2] = value;
}

void UI3DView::SetBottom(f32 value)
{
    if (value > mRect[1])
        mRect[3] = value;
}

void UI3DView::SetViewOffset(f32 x, f32 y, f32 z) { Set3(mViewOffset, x, y, z); }
void UI3DView::SetAmbient(f32 r, f32 g, f32 b) { Set3(mAmbient, r, g, b); }

void UI3DView::SetLightColour(u32 index, f32 r, f32 g, f32 b)
{
    if (index >= kLights)
        return;
    Set3(mLightBlock[index].colour, r, g, b);
    // The count is the highest index set plus one, so setting a light also switches on the slots
    // below it. It does not go down again.
    if (mLightCount < index + 1)
        mLightCount = index + 1;
}

void UI3DView::SetLightDirection(const f32* vector, u32 follow, u32 index)
{
    if (index >= kLights || !vector)
        return;
    f32 v[3] = {vector[0], vector[1], vector[2]};
    // Stored normalised whatever it holds (a follow-1 light's three angles too, as the screens that set them
    // expect); a zero vector stays zero.
    Normalise(v);
    std::memcpy(mLightDirection[index], v, sizeof v);
    mLightFollow[index] = follow;
    if (mLightCount < index + 1)
        mLightCount = index + 1;
}

void UI3DView::Update()
{
    // Hiding stops the models' own updates but not the state machine below. The models go first,
    // so one that becomes ready in this call is already seen as ready by the loading check.
    if (!mHidden)
        for (UI3DViewModel* m = mModels; m; m = m->next)
            m->Update();
    switch (mState) {
    case kIdle:
        if (mMode != 0)
            mState = kStarting;
        break;
    case kStarting:
    case kLoading: {
        // Loading is tested again on each call until every model is ready. The radius only grows
        // here, to the largest among the models. Once all are ready the cases fall through, so
        // start, shown and the visibility check happen in the same call.
        mState = kLoading;
        bool all = true;
        for (UI3DViewModel* m = mModels; m; m = m->next) {
            if (!m->ready) {
                all = false;
                break;
            }
            if (m->radius > mRadius)
                mRadius = m->radius;
        }
        if (!all || !mModels)
            break;
        mState = kReady;
        [[fallthrough]];
    }
    case kReady:
        for (UI3DViewModel* m = mModels; m; m = m->next)
            m->start = 1;
        mShown = 1;
        mState = kShown;
        [[fallthrough]];
    case kShown:
        mAllVisible = 1;
        // The walk stops after the first model that is not done, so models behind it do not affect
        // the flag.
        for (UI3DViewModel* m = mModels; m; m = m->next) {
            if (!m->IsValid() || !m->ready)
                mAllVisible = 0;
            if (!m->done)
                break;
        }
        break;
    // Finish only sets the state. The flags that stop Draw change here, on the next Update.
    case kFinished:
        mShown = 0;
        mFinished = 1;
        break;
    default:
        break;
    }
}

// The camera's placement for the models as they stand: fills the framing, the first model's rotation and the
// direction from the centre to the eye.
void UI3DView::Frame(f32* rotation, f32* direction)
{
    // The list must not be empty, because the head is dereferenced and the count divides the
    // centre. Draw checks this before calling.
    const UI3DViewModel& first = *mModels;
    f32 centre[3] = {};
    u32 count = 0;
    for (UI3DViewModel* m = mModels; m; m = m->next, ++count)
        for (u32 k = 0; k < 3; ++k)
            centre[k] += m->position[k];
    for (u32 k = 0; k < 3; ++k)
        centre[k] /= f32(count);
    if (count > 1)
        for (UI3DViewModel* m = mModels; m; m = m->next) {
            const f32 d[3] = {m->position[0] - centre[0], m->position[1] - centre[1], m->position[2] - centre[2]};
            const f32 e = Length(d) + m->radius;
            if (e > mRadius)
                mRadius = e * 0.925f;
        }
    std::memcpy(rotation, first.rotation, 3 * sizeof(f32));
    // The view offset is turned with the first model, so the camera keeps its side of the
    // character as the character turns. Only its direction counts, since the length comes from the
    // distance below.
    Rotate(rotation, mViewOffset, direction);
    Normalise(direction);
    // The ratio of sines is the cotangent of 27.5 degrees, half the field of view. It gives the
    // distance at which the radius fills the view, one more radius clears the sphere's front, and
    // 5 percent is added as margin. For radius 1 and zoom 1 this is about 3.07; zoom 2 halves it,
    // and zoom 0 counts as 1.
    const f32 distance =
        (mRadius * std::sin(kFramingNear) / std::sin(kFramingFar) + mRadius) * 1.05f / (mZoom != 0.0f ? mZoom : 1.0f);
    Framing& f = mFraming;
    std::memcpy(f.centre, centre, sizeof centre);
    for (u32 k = 0; k < 3; ++k)
        f.eye[k] = centre[k] + direction[k] * distance - first.offset[k];
    const f32 toCentre[3] = {centre[0] - f.eye[0], centre[1] - f.eye[1], centre[2] - f.eye[2]};
    // The distance is measured again because the first model's offset has moved the eye. The depth
    // range then covers that model's radius plus a tenth on both sides: at distance 3.07 and
    // radius 1 it runs from 1.97 to 4.17.
    f.distance = Length(toCentre);
    f.nearZ = f.distance - first.radius * 1.1f;
    f.nearZ = f.nearZ < 0.0f ? 0.0f : f.nearZ;
    f.farZ = f.distance + first.radius * 1.1f;
    // A model with radius 0 would give equal planes, and the projection needs some depth between
    // them.
    if (!(f.farZ > f.nearZ))
        f.farZ = f.nearZ + 0.01f;
    f.fieldOfView = kFieldOfView * mScreen[1] / mScreen[0];
    f.aspect = (mRect[2] - mRect[0]) * mScreen[0] / ((mRect[3] - mRect[1]) * mScreen[1]);
}

void UI3DView::Draw(ERenderDevice* device)
{
    if (!mShown || mHidden || mFinished || mMode != 1 || !mModels || !device)
        return;
    // The current camera is noted before this view is applied, so that the end of the draw can put
    // it back for the rest of the movie.
    ECamera* previous = ECamera::GetCurrent();
    EViewCamera* previousView = ECamera::GetCurrentView();
    f32 rotation[3], direction[3];
    Frame(rotation, direction);
    const Framing& f = mFraming;
    SetLookAt(EVector3{f.eye[0], f.eye[1], f.eye[2]}, EVector3{f.centre[0], f.centre[1], f.centre[2]},
              EVector3{0.0f, 0.0f, 1.0f});
    SetPerspective(f.fieldOfView, f.aspect, f.nearZ, f.farZ);
    SetViewport(mRect);
    Apply(device);
    // The depth range 0..1 over the view's own rectangle: a viewport over the whole screen would spread the
    // projection, made for the rectangle's aspect, over the screen, and the camera's scissor would cut it.
    device->SetFullViewport(mRect[0], mRect[1], mRect[2], mRect[3], 1.0f);
    ELightBlock block{};
    // The ambient colour sits at the start of the block. Light i has its colour at offset 16 + 24
    // * i and its direction 12 further on, so light 1 uses 40 and 52.
    std::memcpy(block.lights, mAmbient, sizeof mAmbient);
    const f32 sight[3] = {f.centre[0] - f.eye[0], f.centre[1] - f.eye[1], f.centre[2] - f.eye[2]};
    for (u32 i = 0; i < mLightCount; ++i) {
        Light& light = mLightBlock[i];
        // The result goes to mLightBlock while the source in mLightDirection stays as set, so
        // repeated draws do not add up turns. The line of sight is as long as the camera distance,
        // which is why the result is normalised afterwards.
        if (mLightFollow[i] == 0)
            Rotate(rotation, mLightDirection[i], light.direction);
        else
            Rotate(mLightDirection[i], sight, light.direction);
        Normalise(light.direction);
        std::memcpy(block.lights + 16 + 24 * i, light.colour, 3 * sizeof(f32));
        std::memcpy(block.lights + 16 + 24 * i + 12, light.direction, 3 * sizeof(f32));
    }
    block.count = s32(mLightCount);
    device->SetLights(&block);
    for (UI3DViewModel* m = mModels; m; m = m->next)
        m->Draw(device);
    if (ECamera* back = previousView ? static_cast<ECamera*>(previousView) : previous)
        back->Apply(device);
}
