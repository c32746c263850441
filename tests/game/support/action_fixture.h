// Objects with one interaction table for the tests of actions and action queues: a person, two targets and an
// object without an icon, all recording objects offering the same table; the 2D HUD stand-in published; an
// icon lookup that gives every object the icon 1000 + its id (none for `kNoIconId`); the unique-id counter
// at 0. Interactions by id (the table is sorted by id):
//   10 Eat   (no repeats; tree 4100; own attenuation 0.5)   11 Chat  (repeatable)
//   12 Keep  (repeatable, kept)                             13 Now   (runs at once; tree 4200)
//   14 Own   (repeatable, own property)                     15 Sit   (joined by 16)
//   16 Join  (tree 4300; own property; attenuation 0.25)    17 !Debug (hidden, repeatable)
//   18 Lonely (joined by 99, which the table lacks)         33 Idle  (repeatable; the person's idle interaction)
#pragma once

#include <vector>

#include "interaction_builders.h"
#include "objectdata_test_support.h"
#include "recording_object.h"
#include "simulator/action.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/people/actionqueue.h"
#include "recording_hud_link.h"

namespace actiontest {

enum : s32 {
    kEat = 10, kChat = 11, kKeep = 12, kNow = 13, kOwn = 14, kSit = 15, kJoin = 16, kDebug = 17, kLonely = 18,
    kIdle = 33,
};
constexpr s16 kEatTree = 4100;
constexpr s16 kNowTree = 4200;
constexpr s16 kJoinTree = 4300;
constexpr s16 kPersonId = 1;
constexpr s16 kTargetId = 2;
constexpr s16 kOtherId = 3;
constexpr s16 kNoIconId = 4;
constexpr u32 kRepeatable = 0x8;
constexpr u32 kRunsAtOnce = 0x4;
constexpr u32 kOwnProperty = 0x100;
constexpr u32 kKept = 0x800;

inline std::vector<objtest::InteractionTableSpec> Tables()
{
    using objtest::EntrySpec;
    auto entry = [](s16 id, const char16_t* name, u32 flags, s16 tree = 0, f32 attenuation = 0.0f, s16 followUp = -1) {
        EntrySpec e;
        e.id = id;
        e.name = name;
        e.flags = flags;
        e.secondTree = tree;
        e.attenuation = attenuation;
        e.code = 0;   // the own attenuation value
        e.followUp = followUp;
        return e;
    };
    return {{7, 0, 0, {entry(kEat, u"Eat", 0, kEatTree, 0.5f), entry(kChat, u"Chat", kRepeatable),
                       entry(kKeep, u"Keep", kRepeatable | kKept), entry(kNow, u"Now", kRunsAtOnce, kNowTree),
                       entry(kOwn, u"Own", kRepeatable | kOwnProperty), entry(kSit, u"Sit", kRepeatable, 0, 0.0f, kJoin),
                       entry(kJoin, u"Join", kOwnProperty, kJoinTree, 0.25f), entry(kDebug, u"!Debug", kRepeatable),
                       entry(kLonely, u"Lonely", kRepeatable, 0, 0.0f, 99), entry(kIdle, u"Idle", kRepeatable)}}};
}

inline u32 TestIcon(WorldObjectImpl* object, ERShader** icon)
{
    if (icon)
        *icon = nullptr;
    return object->GetObjectId() == kNoIconId ? 0 : 1000u + u32(object->GetObjectId());
}

class ActionFixture : public objtest::ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        objtest::Kins kins;
        objtest::Source global;
        global.definitions = {{0x11110005, 1, 4}};
        objtest::Source objects;
        objects.definitions = {{0x100, 2, 4}};
        objects.extra = [](objtest::Area& image, u32 record) { objtest::AddInteractions(image, record, Tables()); };
        kins.sources = {global, objects};
        Load(kins);
        ObjectDataObject* object = nullptr;
        ASSERT_EQ(ObjectResourceFactory::Instance()->CreateFor(0x6BF32230, ResourceKey{1, 7}, &object), 1);
        table = static_cast<InteractionTableView*>(object);
        ASSERT_EQ(table->Load(ResourceKey{1, 7}), 1);
        const struct {
            RecordingObject* object;
            s16 id;
        } all[] = {{&person, kPersonId}, {&target, kTargetId}, {&other, kOtherId}, {&noIcon, kNoIconId}};
        for (const auto& one : all) {
            one.object->interactionTable = table;
            one.object->SetObjectId(one.id);
        }
        person.treeContext = &context;
        context.contextObject = &person;
        gHUDLink = &hud;
        ActionQueue::SetIconLookup(&TestIcon);
        Action::SetUniqueIdCounter(0);
    }
    void TearDown() override
    {
        ActionQueue::SetIconLookup(nullptr);
        gHUDLink = nullptr;
        if (table)
            table->Release();
        ObjectDataFixture::TearDown();
    }

    // The HUD's action-queue calls of one kind, in order.
    std::vector<RecordingHUDLink::QueueCall> Calls(RecordingHUDLink::QueueCall::Kind kind) const
    {
        std::vector<RecordingHUDLink::QueueCall> calls;
        for (const RecordingHUDLink::QueueCall& call : hud.queueCalls)
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }

    InteractionTableView* table = nullptr;
    RecordingObject person;
    RecordingObject target;
    RecordingObject other;
    RecordingObject noIcon;
    TreeContext context;
    RecordingHUDLink hud;
};

} // namespace actiontest
