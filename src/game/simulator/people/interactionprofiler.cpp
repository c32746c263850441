// The interaction profiling log: tracking runs per person and writing the table.
#include "simulator/people/interactionprofiler.h"

#include <cstring>

#include "foundation/debugstream.h"
#include "simulator/action.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "text/e_format.h"

InteractionProfiler gInteractionProfiler;

namespace {

// Run::motives uses this order, not the motive indices, and Dump writes the changes in array
// order. The headings from Energy to Fun in kColumns must therefore keep the same sequence.
constexpr u32 kMotiveIndices[InteractionProfiler::kMotiveCount] = {
    Motives::kEnergy, Motives::kComfort, Motives::kHunger, Motives::kHygiene,
    Motives::kBladder, Motives::kRoom, Motives::kSocial, Motives::kFun,
};

constexpr const char* kColumns[] = {
    "Object", "Interaction", "Start Time", "Total Ticks", "Anim Ticks", "Routing Ticks", "Result", "Mood",
    "Energy", "Comfort", "Hunger", "Hygiene", "Bladder", "Room", "Social", "Fun", "Person Running",
};

void CopyNarrow(char* out, const char* text)
{
    // A null text is stored as an empty string, because %s must not be handed a null pointer.
    ESnprintf(out, InteractionProfiler::kNameCapacity, "%s", text ? text : "");
}

// UTF-16 narrowed the way the game's strings narrow it: the low byte of each unit.
void CopyWide(char* out, const char16_t* text)
{
    u32 i = 0;
    // The copy also stops at a unit whose low byte is 0, such as 0x0100, since that would narrow
    // to a terminator. The bound leaves the last byte free, so at most 63 characters are kept.
    for (; text && text[i] && u8(text[i]) && i + 1 < InteractionProfiler::kNameCapacity; ++i)
        out[i] = char(u8(text[i]));
    out[i] = 0;
}

void WriteField(const char* text)
{
    gDebugStream.Write(text);
    gDebugStream.Write("\t");
}

void WriteField(u32 value)
{
    char text[16];
    ESnprintf(text, sizeof(text), "%u", value);
    WriteField(text);
}

void WriteField(f32 value)
{
    // The longest f32 needs a sign, 39 digits, the point and 6 decimals: 47 characters, which with
    // the terminator just fills the 48 bytes.
    char text[48];
    ESnprintf(text, sizeof(text), "%f", double(value));
    WriteField(text);
}

} // namespace

InteractionProfiler::Sample InteractionProfiler::Observe(Person& person)
{
    Sample s;
    // Going through s32 keeps the sign of the id, so LookUpPersonName and Dump get the same number
    // back when they cast.
    s.personId = u32(s32(person.GetObjectId()));
    if (Action* action = person.GetRunningAction()) {
        ObjectType* type = action->target ? action->target->GetObjectType() : nullptr;
        // An action without a typed target keeps type id 0 and the default names, but its
        // interaction and unique id still enter the key, so two such actions in a row count as
        // separate runs.
        s.key.objectTypeId = type ? type->GetTypeId() : 0;
        s.key.interactionId = action->interaction;
        s.key.slot = action->uniqueId;
        if (type) {
            CopyNarrow(s.objectName, type->GetName());
            CopyWide(s.interactionName, action->GetName().CStr());
        }
    }
    s.mood = person.GetMotive(Motives::kMood);
    for (u32 i = 0; i < kMotiveCount; ++i)
        s.motives[i] = person.GetMotive(kMotiveIndices[i]);
    s.routing = person.GetCurrentRoute() != nullptr;
    s.opcode = person.GetCurrentOpcode();
    s.now = gWorldGlobals ? gWorldGlobals->GetTickCount() : 0;
    return s;
}

bool InteractionProfiler::LookUpPersonName(u32 personId, char* out, u32 capacity)
{
    WorldObjectImpl* object = gObjectModule ? gObjectModule->GetObjectById(s32(personId)) : nullptr;
    // False is answered only when no object has the id. An object without a type name gives an
    // empty text and true, so Dump does not fall back to the number for it.
    if (!object)
        return false;
    ObjectType* type = object->GetObjectType();
    ESnprintf(out, capacity, "%s", type && type->GetName() ? type->GetName() : "");
    return true;
}

void InteractionProfiler::Tick(Person* person)
{
    if (!mActive || !person)
        return;
    // TickSample tests the switch again because it can also be called directly with a prepared
    // sample.
    TickSample(Observe(*person));
}

InteractionProfiler::Tracker& InteractionProfiler::FindTracker(u32 personId)
{
    for (Tracker& t : mTrackers)
        if (t.personId == personId)
            return t;
    // Adding a tracker can move the others in the vector, so a reference from an earlier call must
    // not be kept across this one.
    Tracker& t = mTrackers.emplace_back();
    t.personId = personId;
    return t;
}

InteractionProfiler::Statistics& InteractionProfiler::FindStatistics(const Tracker& tracker)
{
    // Entries are told apart by object type and interaction; the slot separates runs only.
    for (Statistics& s : mStatistics)
        if (s.key.objectTypeId == tracker.key.objectTypeId && s.key.interactionId == tracker.key.interactionId)
            return s;
    Statistics& s = mStatistics.emplace_back();
    s.key = tracker.key;
    CopyNarrow(s.objectName, tracker.objectName);
    CopyNarrow(s.interactionName, tracker.interactionName);
    return s;
}

void InteractionProfiler::CloseRun(Tracker& tracker, const Sample& sample)
{
    Statistics& entry = FindStatistics(tracker);
    Run& run = tracker.run;
    // Until here the run holds the values from its start, and the subtraction turns them into
    // changes in place: a mood of 20 at the start and 35 now leaves 15. The sample is the first
    // one of the next interaction.
    run.mood = sample.mood - run.mood;
    for (u32 i = 0; i < kMotiveCount; ++i)
        run.motives[i] = sample.motives[i] - run.motives[i];
    run.result = entry.key.objectTypeId == 0 ? 1u : 0u;
    if (run.totalTicks != 0)
        entry.runs.push_back(run);
}

void InteractionProfiler::TickSample(const Sample& sample)
{
    if (!mActive)
        return;
    Tracker& tracker = FindTracker(sample.personId);
    if (!tracker.started || !(tracker.key == sample.key)) {
        // The old run must be closed before the key and names are overwritten, because
        // FindStatistics files it under what the tracker still holds.
        if (tracker.started)
            CloseRun(tracker, sample);
        tracker.started = true;
        tracker.key = sample.key;
        CopyNarrow(tracker.objectName, sample.objectName);
        CopyNarrow(tracker.interactionName, sample.interactionName);
        tracker.run = Run{};
        tracker.run.personId = sample.personId;
        tracker.run.mood = sample.mood;
        std::memcpy(tracker.run.motives, sample.motives, sizeof(sample.motives));
        tracker.run.startTime = sample.now;
    }
    Run& run = tracker.run;
    // The sample that opens a run is counted as its first tick, so a run seen once has a total of
    // 1.
    ++run.totalTicks;
    // Routing takes precedence over the opcode, so no tick is counted in both columns; total minus
    // routing minus animation is the time spent on neither.
    if (sample.routing)
        ++run.routingTicks;
    else if (sample.opcode == kAnimateNew || sample.opcode == kIdleAnimate)
        ++run.animationTicks;
}

void InteractionProfiler::Dump()
{
    for (const char* column : kColumns)
        WriteField(column);
    gDebugStream.Write("\n");
    // Runs reach the statistics only through CloseRun, so the table holds finished runs; one still
    // open in a tracker goes when the trackers are cleared below.
    for (const Statistics& entry : mStatistics) {
        for (const Run& run : entry.runs) {
            WriteField(entry.objectName);
            WriteField(entry.interactionName);
            WriteField(run.startTime);
            WriteField(run.totalTicks);
            WriteField(run.animationTicks);
            WriteField(run.routingTicks);
            WriteField(run.result ? "failed" : "");
            WriteField(run.mood);
            for (f32 change : run.motives)
                WriteField(change);
            char name[kNameCapacity];
            // Names are looked up now, not when the run was recorded, so a person who has gone
            // since then is shown by id.
            if (!mNameLookup || !mNameLookup(run.personId, name, sizeof(name)))
                ESnprintf(name, sizeof(name), "%d", s32(run.personId));
            WriteField(name);
            gDebugStream.Write("\n");
        }
    }
    mStatistics.clear();
    mTrackers.clear();
    mActive = 0;
}
