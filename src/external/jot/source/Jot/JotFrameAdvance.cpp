// The per-frame advance of timeline instances and their frame jumps (see JotCIH.h): a playing sprite or
// movie steps to its next frame (wrapping to frame 0 through a jump), runs the frame's items and queues its
// actions, then its children advance after it. A button only advances its children.
#include "JotCIH.h"

#include "Jot.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotTimeline.h"

namespace jotframeadvance {

JotTimelineInst* LiveTimeline(JotCIH* instance)
{
    if (!instance->IsDefined() || !instance->Data())
        return nullptr;
    const u32 type = instance->GetType();
    return type == kJotTypeSprite || type == kJotTypeMovie ? static_cast<JotTimelineInst*>(instance->Data())
                                                            : nullptr;
}

// How deep timelines may nest and still advance. A sprite whose frame places its own character (directly or
// through others) would otherwise nest one level deeper at every advance, and the advance of each level
// runs inside its parent's: the native stack would overflow. Deeper instances stay where they are.
constexpr u32 kMaxNesting = 64;
// A timeline-flag bit of an instance that stayed still for its depth: its one diagnostic was given.
constexpr u32 kNestingReported = 0x10;

bool TooDeep(JotCIH* instance)
{
    u32 depth = 0;
    for (const JotCIH* i = instance; i; i = i->Parent())
        ++depth;
    if (depth <= kMaxNesting)
        return false;
    JotTimelineInst* data = LiveTimeline(instance);
    if (data && !(data->flags & kNestingReported)) {
        data->flags |= kNestingReported;
        JotTraceText("Jot: a timeline nests too deep to advance; it stays still");
    }
    return true;
}

// A frame entered by a step queues its actions with the queued-frame word holding the negated frame, so
// that each queued block runs only while the instance is still at that frame.
void QueueActions(JotCIH* instance, JotTimelineInst* data, s32 frame)
{
    data->lastQueuedFrame = -frame;
    JotTimeline::QueueFrameActions(data->character, frame, instance);
    data->lastQueuedFrame = frame;
}

}   // namespace jotframeadvance

void JotCIH::Tick()
{
    if (!IsDefined() || !mData || jotframeadvance::TooDeep(this))
        return;
    AddRef(JOT_HERE);   // a frame's items may remove the instance from its parent
    if (JotTimelineInst* data = jotframeadvance::LiveTimeline(this)) {
        data->lastQueuedFrame = 0;
        if (data->flags & kJotTimelinePlaying) {
            const s32 count = JotTimeline::FrameCount(data->character);
            const s32 next = data->createdEmpty ? 0 : data->currentFrame + 1;
            data->currentFrame = next;
            if (count == 1 && next == 1) {
                data->currentFrame = 0;
            } else if (next >= count) {
                GotoFrame(0);
            } else {
                JotTimeline::ExecuteFrame(data->character, data->list, this, next);
                if (mData == data && (data->flags & kJotTimelinePlaying))
                    jotframeadvance::QueueActions(this, data, next);
            }
        }
        // The frame and load events: a sprite waits for its load before it sees frames, a movie does not.
        if (mData == data && IsDefined()) {
            const bool loadPending = data->flags & kJotTimelineLoadPending;
            if ((!loadPending || GetType() == kJotTypeMovie) && HasEventHandler(0x2))
                queueClipEvents(0x2);
            if (mData == data && IsDefined() && (data->flags & kJotTimelineLoadPending)) {
                queueClipEvents(0x1);
                data->flags &= ~kJotTimelineLoadPending;
            }
        }
    }
    if (mData && IsDefined() && (GetType() == kJotTypeSprite || GetType() == kJotTypeMovie ||
                                 GetType() == kJotTypeButton))
        mData->DisplayList()->Advance();
    Release(JOT_HERE);
}

void JotCIH::GotoFrame(s32 frame)
{
    JotTimelineInst* data = jotframeadvance::LiveTimeline(this);
    if (!data)
        return;
    const s32 current = data->currentFrame;
    if (frame < 0 || frame >= JotTimeline::FrameCount(data->character) || frame == current)
        return;
    AddRef(JOT_HERE);
    data->currentFrame = frame;
    if (frame == current + 1)
        JotTimeline::ExecuteFrame(data->character, data->list, this, frame);
    else
        JotTimeline::JumpToFrame(this, current, frame);
    // A jump's actions run whatever frame the instance is at by then (only the step's are tied to theirs).
    if (mData == data) {
        data->lastQueuedFrame = frame;
        JotTimeline::QueueFrameActions(data->character, frame, this);
    }
    Release(JOT_HERE);
}

void JotDisplayList::Advance()
{
    if (!mState)
        return;
    JotCIH* instance = mState->First();
    if (instance)
        instance->AddRef(JOT_HERE);
    while (instance) {
        // The neighbour is held across the advance, which may remove this instance (and unlink it).
        JotCIH* after = instance->Next();
        if (after)
            after->AddRef(JOT_HERE);
        const u32 type = instance->GetType();
        if (instance->IsDefined() && (type == kJotTypeSprite || type == kJotTypeMovie || type == kJotTypeButton))
            instance->Tick();
        JotCIH* next = instance->IsDefined() ? instance->Next() : (after && after->IsDefined() ? after : nullptr);
        if (next)
            next->AddRef(JOT_HERE);
        if (after)
            after->Release(JOT_HERE);
        instance->Release(JOT_HERE);
        instance = next;
    }
}
