// Stand-in for the object model of the lot presentation (`IKinsObjectModel`): the presentation of an object
// drawn from a model, which plays and prepares the model's animations for the behaviour trees.
//
// Playing an animation answers 0 when an animation event is pending (its id is written to the event local
// and the event is taken off the queue), otherwise writes -1 to the local and answers 2 while the animation
// is being loaded or still runs and 1 once it has ended or there is none; without an event local one pending
// event is dropped instead. Preparing answers 1 when the animation is ready and 0 while it loads, after the
// load has been requested.
//
// The real model comes with the lot presentation; until then an animation is ready once a test marks it so
// (`MarkReady`), a ready animation runs for the number of plays a test gives (`runsLeft`), and every load
// request, play and prepare is recorded. Application thread only.
#pragma once

#include <deque>
#include <vector>

#include "base/e_types.h"
#include "simulator/interpreter/treerunner.h"

class IKinsObjectModel : public TreePresentation {
public:
    static constexpr s64 kPlayEvent = 0, kPlayEnded = 1, kPlayRunning = 2;
    static constexpr s64 kPrepareLoading = 0, kPrepareReady = 1;
    static constexpr s16 kNoEvent = -1;

    IKinsObjectModel* GetObjectModel() override { return this; }
    s32               Query(s32) override { return 0; }

    virtual s64       PlayAnimation(s32 index, s16* eventLocal);   // null local: no event local
    virtual s64       PrepareAnimation(s32 index);

    void              MarkReady(s32 index) { ready.push_back(index); }
    bool              IsReady(s32 index) const;

    std::deque<s16>   events;             // pending animation events, oldest first
    u32               runsLeft = 0;       // stand-in: plays that still find the animation running
    std::vector<s32>  ready;              // stand-in: animations loaded
    std::vector<s32>  loadRequests;       // stand-in: every load requested, in order
    std::vector<s32>  plays;              // stand-in: every play, in order
    std::vector<s32>  prepares;           // stand-in: every prepare, in order
};
