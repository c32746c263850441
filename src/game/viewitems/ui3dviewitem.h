// One thing a UI screen's 3D viewport shows: an object model that turns slowly, optionally skinned and playing
// an animation.
//
// The viewport keeps its items as a singly linked list (`next`), creates them (kind 1, state 0, replay and
// isStatic set, no pending shader animation, an identity transform and an empty instance), fills in the ids,
// the placement and the flags, steps every item once a frame (`Update`), sets `start` on all of them once
// every one is loaded, frames its camera with their radius and centre, draws them and deletes them.
//
// States: 0 created (the first step requests the model, and the animation when animated, with blocking
// loads) -> 1 waiting until both are in memory, then loaded: the player bound to the skeleton with the model's
// scale, the animation started, the framing values computed -> 2 loaded, waiting for `start` -> 3 shown and
// playing (a static item stays here for good) -> 4 finished (the animation ran to its end without replay, or
// with holdAtEnd, which stops it at 0.999 of its length). Nothing happens while the model id is 0, nor while
// an animated item lacks its skeleton or animation id.
//
// A shader animation asked for (`SetAnimation`) before the model is loaded waits; once loaded it goes to the
// instance when the model has an animated shader, else it stays pending.
//
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

class EAnimPlayer;
class EIStaticModel;
class ERenderDevice;
class EResource;
class ERModel;

class UI3DViewItem {
public:
    static constexpr u32 kModelKind = 1;
    static constexpr u32 kNarrowedModel = 0xEA3318BC;   // framed by the lower fifth of its box, made symmetric
    static constexpr u32 kTrackMask = 1;                // the track the animation starts on
    static constexpr u32 kCurrentTrack = 0x10000;       // the player's current track
    static constexpr f32 kHoldFraction = 0.999f;
    static constexpr f32 kFramesPerSecond = 60.0f;      // spin is given per 1/60 s

    enum State : u32 { kCreated = 0, kWaiting = 1, kLoaded = 2, kPlaying = 3, kFinished = 4 };

    UI3DViewItem();
    virtual ~UI3DViewItem();
    UI3DViewItem(const UI3DViewItem&) = delete;
    UI3DViewItem& operator=(const UI3DViewItem&) = delete;

    virtual void Draw(ERenderDevice* device);
    virtual bool Load();
    virtual bool IsReady();

    void Update();
    bool IsShown() const { return visible != 0 && finished == 0; }
    void SetAnimation(s32 id);
    bool IsAnimated() const { return isStatic == 0; }

    UI3DViewItem*  next = nullptr;
    u32            kind = kModelKind;
    u32            state = kCreated;
    u32            visible = 0;
    EAnimPlayer*   player = nullptr;
    ERModel*       model = nullptr;
    s32            pendingAnimation = -1;
    EIStaticModel* instance = nullptr;
    EResource*     animation = nullptr;
    EMatrix4*      transform = nullptr;
    f32            radius = 0.0f;
    u32            modelId = 0;
    u32            characterId = 0;
    u32            animationId = 0;
    u32            replay = 1;
    f32            position[3] = {0.0f, 0.0f, 0.0f};
    f32            rotation[3] = {0.0f, 0.0f, 0.0f};
    f32            spin[3] = {0.0f, 0.0f, 0.0f};
    f32            centre[3] = {0.0f, 0.0f, 0.0f};
    u32            holdAtEnd = 0;
    u32            start = 0;
    u32            loaded = 0;
    u32            finished = 0;
    u32            drawn = 0;
    u32            isStatic = 1;

private:
    void Request();        // state 0
    void FinishLoading();  // state 1, once ready
    void Play();           // state 3
    void ComputeFraming();
    bool HasAnimatedShader() const;
    bool Waits() const;    // the ids leave nothing to do

    u32 mRequested = 0;    // the blocking requests of state 0 were made
};
