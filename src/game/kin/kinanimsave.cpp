// The animation controller's saved state (see kin/kinanimsave.h).
#include "kin/kinanimsave.h"

#include "description/kindescription.h"
#include "foundation/refstring.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/recon.h"

// The state owns its attached models and an optional saved description, and moves them through a
// stream together with the progress of the running animation. Stream uses one sequence of calls
// for both directions, so the order of the fields is the save's layout. A load leaves the
// animation's values in the resume fields and flags for the controller to pick up.
KinAnimSaveState::KinAnimSaveState() = default;

KinAnimSaveState::~KinAnimSaveState() { ReleaseModels(); }

void KinAnimSaveState::ReleaseModels()
{
    for (KinAttachedModel& m : models)
        if (m.model && gModelSet.IsInitialised())
            gModelSet.Release(m.model, true);
    models.clear();
}

bool KinAnimSaveState::AddModel(u32 id, u32 flag)
{
    // An id the set neither has loaded nor contains is refused here, before the waiting call.
    if (!gModelSet.IsInitialised() || (!gModelSet.IsLoaded(id) && !gModelSet.Contains(id)))
        return false;
    EResource* model = gModelSet.GetAndWait(id);
    if (!model)
        return false;
    models.push_back(KinAttachedModel{id, flag, model});
    return true;
}

void KinAnimSaveState::RemoveModelAt(u32 index)
{
    if (index >= models.size())
        return;
    if (models[index].model && gModelSet.IsInitialised())
        gModelSet.Release(models[index].model, true);
    // Later models move down by one, so a caller walking upwards must look at the same index
    // again.
    models.erase(models.begin() + index);
}

void KinAnimSaveState::GiveBackDescription(KinDescription* everyday)
{
    if (!savedDescription)
        return;
    if (everyday)
        *everyday = *savedDescription;
    // The saved copy is dropped even when there is no description to receive it.
    savedDescription.reset();
}

void KinAnimSaveState::StreamModels(Recon& stream)
{
    const bool loading = stream.GetMode() == Recon::kLoad;
    s16 count = s16(loading ? 0 : models.size());
    stream.StreamShorts(&count, 1);
    if (!loading) {
        for (KinAttachedModel& m : models) {
            stream.StreamBool(m.flag);
            stream.StreamWords(&m.id, 1);
        }
        return;
    }
    // The count comes from a memory card: a negative one reads nothing, and the records stop at the end of
    // the data rather than adding models the save never held.
    for (s32 i = 0; i < count && stream.GetError() == 0; ++i) {
        u32 flag = 0, id = 0;
        stream.StreamBool(flag);
        stream.StreamWords(&id, 1);
        // The error is tested again because the data may have ended inside this record, leaving
        // the flag or id incomplete.
        if (stream.GetError() == 0)
            AddModel(id, flag);
    }
}

void KinAnimSaveState::SkipOlderRecord(Recon& stream)
{
    // The values are read only to move the stream past the old record, so each count and type must
    // match its layout; none of them is kept.
    u32 words[2] = {0, 0};
    stream.StreamWords(words, 2);
    RefString text;
    for (u32 i = 0; i < 10; ++i)
        stream.StreamString(text);
    u32 pairs = 0;
    stream.StreamWords(&pairs, 1);
    if (stream.GetMode() != Recon::kLoad)
        pairs = 0;
    for (u32 i = 0; i < pairs && stream.GetError() == 0; ++i) {
        stream.StreamString(text);
        stream.StreamString(text);
    }
    for (u32 i = 0; i < 3; ++i)
        stream.StreamString(text);
    u32 mode = 0;
    stream.StreamWords(&mode, 1);
    f32 values[9] = {};
    stream.StreamFloats(values, 9);
}

void KinAnimSaveState::Stream(Recon& stream, s32 version)
{
    // An older record returns before any field is set, so loadedFromSave is left as it was.
    if (version < kFirstVersion) {
        SkipOlderRecord(stream);
        return;
    }
    const bool loading = stream.GetMode() == Recon::kLoad;
    StreamModels(stream);

    // Locals carry the values: a save writes the fields through them, while a load can read
    // everything before deciding what to keep.
    u32 midRun = animateInProgress;
    stream.StreamBool(midRun);
    f32 remainder = eventRemainder;
    stream.StreamFloats(&remainder, 1);
    s32 cursor = mainEventCursor;
    stream.StreamLongs(&cursor, 1);
    u32 animId = runningMainAnimId;
    stream.StreamWords(&animId, 1);
    s32 returned = eventsReturned;
    stream.StreamLongs(&returned, 1);

    u32 hasDescription = savedDescription ? 1u : 0u;
    // A load from a version before kDescriptionVersion must not read this flag, or it would take
    // the data that follows for it. A save writes it whatever the version.
    if (!loading || version >= kDescriptionVersion) {
        stream.StreamBool(hasDescription);
        if (loading && hasDescription) {
            savedDescription = std::make_unique<KinDescription>(KinDescription::Create());
            savedDescription->Serialize(stream);
        } else if (!loading && hasDescription) {
            savedDescription->Serialize(stream);
        }
    }
    if (!loading)
        return;

    resumeAnimId = animId;
    // The cursor, remainder and returned events mean something only for an animation that was
    // under way. Otherwise they keep their present values and the id just stored is cleared again.
    if (midRun) {
        eventRemainder = remainder;
        mainEventCursor = cursor;
        eventsReturned = returned;
        resumePending = 1;
    } else {
        resumeAnimId = 0;
    }
    loadedFromSave = 1;
}
