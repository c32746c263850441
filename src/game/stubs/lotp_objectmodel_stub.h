// Stand-in for what the behaviour trees and the camera primitive ask of an object's model
// (`ObjectAnimationModel`), until the object models (objectmodels/objectmodel.h) play animations: the
// presentation handle of an object drawn from a model. The behaviour trees play and prepare the model's
// animations through it (kAnimateObject) and the camera-control primitive reads its parts: 26 part slots, each empty or a part with an optional
// bounds record (minimum and maximum corners) and an optional record of named frame nodes, and the model's
// transform matrix (the model's operation 44).
//
// Playing an animation answers 0 when an animation event is pending (its id is written to the event local
// and the event is taken off the queue), otherwise writes -1 to the local and answers 2 while the animation
// is being loaded or still runs and 1 once it has ended or there is none; without an event local one pending
// event is dropped instead. Preparing answers 1 when the animation is ready and 0 while it loads, after the
// load has been requested.
//
// A frame node names a point of the model and holds one transform record whose matrix places it; the real
// node is an 88-byte record, name first, inside the model's data, which the lot presentation reads.
// Until the real model comes, a test builds the parts in memory and hands the model to an object as its
// presentation; an animation is ready once a test marks it so (`MarkReady`), a ready animation runs for the
// number of plays a test gives (`runsLeft`), and every load request, play and prepare is recorded.
// Application thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "simulator/interpreter/treerunner.h"
#include "base/e_ring.h"

struct ModelFrameNode {
    std::string name;
    EMatrix4    matrix;   // of the node's transform record
};

struct ModelBounds {
    f32 minimum[3];
    f32 maximum[3];
};

struct ModelPart {
    bool                        hasBounds = false;
    ModelBounds                 bounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    bool                        hasFrameNodes = false;
    std::vector<ModelFrameNode> frameNodes;
};

class ObjectAnimationModel : public TreePresentation {
public:
    static constexpr u32 kPartSlots = 26;
    static constexpr s64 kPlayEvent = 0, kPlayEnded = 1, kPlayRunning = 2;
    static constexpr s64 kPrepareLoading = 0, kPrepareReady = 1;
    static constexpr s16 kNoEvent = -1;

    ObjectAnimationModel* GetObjectModel() override { return this; }
    s32               Query(s32) override { return 0; }
    const ModelPart*  GetPart(u32 slot) const { return slot < kPartSlots && present[slot] ? &parts[slot] : nullptr; }
    const EMatrix4&   GetTransformMatrix() const { return transform; }   // operation 44

    virtual s64       PlayAnimation(s32 index, s16* eventLocal);   // null local: no event local
    virtual s64       PrepareAnimation(s32 index);

    // Stand-in only: the parts (a slot counts when `present` is set) and the transform matrix.
    ModelPart         parts[kPartSlots];
    bool              present[kPartSlots] = {};
    EMatrix4          transform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    // Stand-in only: the animations.
    void              MarkReady(s32 index) { ready.push_back(index); }
    bool              IsReady(s32 index) const;
    std::deque<s16>   events;             // pending animation events, oldest first
    u32               runsLeft = 0;       // plays that still find a ready animation running
    std::vector<s32>  ready;              // animations loaded
    ERing<s32>        loadRequests;       // every load requested, in order
    ERing<s32>        plays;              // every play, in order
    ERing<s32>        prepares;           // every prepare, in order
};
