// A small lit 3D scene inside a movie: the camera, lights and preview models of a UI 3D view.
//
// A movie's "CCR3D" rectangle gives the view its viewport (fractions of the screen) and draws it. The view is a
// camera of its own with an ambient colour and up to four directional lights, and owns a list of preview
// models (a character and its companion). It frames them itself: it looks at the mean of their positions from
// a direction tied to the first model's rotation, from the distance at which a sphere round them fills a
// 55-degree field, divided by the zoom. Lights follow the first model (their direction turns with it) or the
// view (their direction is given as three angles turning the line of sight).
//
// `Update` runs once a frame: the models update, and the view waits for every model to be ready before it is
// shown; a view whose models never become ready is never drawn. Zero vectors (the view offset, light
// directions) are never normalised. Views are found by name through the lookup the 3D-view registry installs.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"

class ERenderDevice;

// One preview model as the view drives it; the characters' preview model fills it in.
class UI3DViewModel {
public:
    virtual ~UI3DViewModel() = default;
    virtual void Update() = 0;
    virtual void Draw(ERenderDevice* device) = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsLoading() const = 0;

    UI3DViewModel* next = nullptr;
    f32            radius = 0.0f;
    f32            position[3] = {};
    f32            offset[3] = {};     // subtracted from the eye position
    f32            rotation[3] = {};   // radians about x, then y, then z
    f32            third[3] = {};
    u32            key = 0;
    u32            idA = 0;
    u32            idB = 0;
    u32            missing = 0;        // either id is 0
    s32            framesToStart = 1;
    u32            start = 0;
    u32            ready = 0;
    u32            done = 0;
};

class UI3DView : public EViewCamera {
public:
    enum State : s32 { kIdle = 0, kStarting = 1, kLoading = 2, kReady = 3, kShown = 4, kFinished = 5 };
    static constexpr u32 kLights = 4;

    struct Description {
        u32 idA;
        u32 key;
        u32 idB;
    };
    // Makes the preview model of a description (null: none can be made).
    using ModelFactory = UI3DViewModel* (*)(const Description& description);
    using Lookup = UI3DView* (*)(const char* name);

    // What the last draw set the camera to.
    struct Framing {
        f32 centre[3];
        f32 eye[3];
        f32 distance;
        f32 nearZ;
        f32 farZ;
        f32 fieldOfView;   // degrees
        f32 aspect;
    };

    UI3DView();                                   // the renderer's screen (640 x 448 without one)
    UI3DView(s32 screenWidth, s32 screenHeight);
    ~UI3DView() override;

    static void      SetModelFactory(ModelFactory factory);
    static void      SetLookup(Lookup lookup);
    static UI3DView* Find(const char* name);       // null without a lookup or view

    void ShowCharacter(const Description& description, const f32* offset, const f32* rotation, const f32* third);
    void AddModel(UI3DViewModel* model);           // owned from now; appended; the view shows a character

    void SetLeft(f32 value);     // each edge moves only when the rectangle stays non-empty
    void SetTop(f32 value);
    void SetRight(f32 value);
    void SetBottom(f32 value);
    void SetViewOffset(f32 x, f32 y, f32 z);
    void SetZoom(f32 value) { mZoom = value; }
    void SetAmbient(f32 r, f32 g, f32 b);
    void SetLightColour(u32 index, f32 r, f32 g, f32 b);        // index above 3 ignored
    void SetLightDirection(const f32* vector, u32 follow, u32 index);
    void SetHidden(u32 flag) { mHidden = flag; }
    void Finish() { mState = kFinished; }

    void Update();
    void Draw(ERenderDevice* device);

    s32            GetState() const { return mState; }
    u32            IsShown() const { return mShown; }
    u32            AllVisible() const { return mAllVisible; }
    f32            GetRadius() const { return mRadius; }
    const f32*     GetRect() const { return mRect; }       // left, top, right, bottom
    u32            GetLightCount() const { return mLightCount; }
    const Framing& GetFraming() const { return mFraming; }
    const f32*     GetDrawnLightDirection(u32 index) const { return mLightBlock[index].direction; }
    UI3DViewModel* FirstModel() const { return mModels; }

private:
    struct Light {
        f32 colour[3];
        f32 direction[3];
    };
    void Init(s32 screenWidth, s32 screenHeight);
    void Frame(f32* rotation, f32* direction);

    f32            mScreen[2];
    f32            mAmbient[3];
    Light          mLightBlock[kLights];
    u32            mLightCount = 0;
    s32            mState = kIdle;
    s32            mMode = 0;
    u32            mAllVisible = 0;
    u32            mShown = 0;
    u32            mHidden = 0;
    u32            mFinished = 0;
    f32            mRadius = 0.0f;
    UI3DViewModel* mModels = nullptr;
    f32            mRect[4];
    f32            mZoom = 1.0f;
    f32            mViewOffset[3];
    u32            mLightFollow[kLights];
    f32            mLightDirection[kLights][3];
    Framing        mFraming{};
};
