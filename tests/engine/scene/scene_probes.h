// Instances for the scene tests: a probe that answers a set culling result and update priority, counts the
// level's calls and, when drawing, writes its tag into the device's list (SetWordOption) and queues its
// order record; a locate callback that answers the room in its context; and an order-record callback that
// writes the record's first word the same way.
#pragma once

#include <string>
#include <vector>

#include "graphics/e_renderdevice.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"

namespace scenetest {

// The room is the callback's context (a context of 0xFFFF answers room -1).
inline void RoomLocate(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode != 0)
        return;
    *floor = 0;
    *room = s16(context);
}

inline void TagRecord(ERenderContext* context, EOrderRecord* record)
{
    if (context->device)
        context->device->SetWordOption(record->words[0]);
}

class Probe : public EIGameInstance {
public:
    explicit Probe(u32 tagValue = 0, std::vector<u32>* updateLog = nullptr) : tag(tagValue), log(updateLog) {}

    s32  IsCulled(const EViewCamera*) override { return culled; }
    s32  GetUpdatePriority() const override { return priority; }
    void Update() override
    {
        ++updates;
        if (log)
            log->push_back(tag);
    }
    void Draw(ERenderContext* context) override
    {
        ++draws;
        if (context->device && tag)
            context->device->SetWordOption(tag);
        if (queues)
            AddToOrderTable(record);
    }
    void DrawRoomPass(ERenderContext* context) override
    {
        if (context->device && roomPassTag)
            context->device->SetWordOption(roomPassTag);
    }
    void PreDraw() override { ++preDraws; }
    void OnAddedToLevel(ERLevel*) override { ++added; }
    void OnRemovingFromLevel(ERLevel*) override { ++removing; }
    void OnRemovedFromLevel(ERLevel*) override { ++removed; }
    void OnLevelLoaded() override { ++loaded; }
    void OnRoomAssigned() override { ++roomAssigned; }

    void InRoom(s32 roomIndex)
    {
        locate = RoomLocate;
        locateContext = u32(u16(s16(roomIndex)));
    }
    void SetTop(f32 top)
    {
        bounds[5] = top;
    }
    // Queues a record tagged `recordTag` when drawn.
    void QueueWhenDrawn(u32 recordTag)
    {
        queues = true;
        record.callback = TagRecord;
        record.words[0] = recordTag;
        record.point = bounds;
        record.instance = this;
    }

    u32  tag;
    std::vector<u32>* log;
    u32  roomPassTag = 0;
    s32  culled = 0;
    s32  priority = kDefaultUpdatePriority;
    bool queues = false;
    EOrderRecord record;
    u32  updates = 0, draws = 0, preDraws = 0, added = 0, removing = 0, removed = 0, loaded = 0, roomAssigned = 0;
};

} // namespace scenetest
