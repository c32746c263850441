// The animation controller's saved state: the input loaded into a controller at one of the versions that
// change its form (63: the older record, 64 and 96: no description, 97: with the description), saved again
// and the save loaded into another controller. The load stays inside the stream, adds only models the models
// set holds, and what it saved reads back to the same state and event cursor, ending exactly where the save
// ended.
//
// Input: one byte choosing the version (its value modulo 4), then the stream.
#include "description/kindescription.h"
#include "fuzz_recon.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimsave.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/recon.h"

namespace {

constexpr u32 kModels[2] = {0xA001, 0xB002};
constexpr s32 kVersions[4] = {63, 64, 96, 97};

void SetUp()
{
    gModelSet.Init("models");
    ERModel::InstallReader();
    for (u32 id : kModels)
        if (!fuzz::Enter<ERModel>(gModelSet, modeltest::ModelFile(modeltest::Payload(modeltest::ModelSpec{})), id))
            fuzz::Fail("the test models cannot be made");
}

bool Same(const KinAnimSaveState& a, const KinAnimSaveState& b)
{
    if (a.models.size() != b.models.size() || (a.savedDescription == nullptr) != (b.savedDescription == nullptr))
        return false;
    for (size_t i = 0; i < a.models.size(); ++i)
        if (a.models[i].id != b.models[i].id || a.models[i].flag != b.models[i].flag)
            return false;
    return a.resumeAnimId == b.resumeAnimId && a.resumePending == b.resumePending &&
           a.mainEventCursor == b.mainEventCursor && a.eventsReturned == b.eventsReturned;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const s32 version = kVersions[data[0] % 4];
    KinAnimController controller;
    fuzz::LoadByStream(controller, data + 1, size - 1, u32(version), false);
    KinAnimSaveState& state = controller.saved;
    for (const KinAttachedModel& m : state.models)
        if (m.id != kModels[0] && m.id != kModels[1])
            fuzz::Fail("a model the models set does not hold was added");

    // What was loaded saves and loads back the same. The saved state resumes what it read only when the
    // animate primitive was mid-run, so the round trip starts from a state saved mid-run.
    state.animateInProgress = state.resumePending;
    state.runningMainAnimId = state.resumeAnimId;
    const fuzz::Bytes saved = fuzz::SaveByStream(controller, u32(version), false);
    KinAnimController again;
    if (fuzz::LoadByStream(again, saved.data(), saved.size(), u32(version), false) != 0)
        fuzz::Fail("a save does not load again");
    if (version >= KinAnimSaveState::kFirstVersion && !Same(state, again.saved) &&
        !(version < KinAnimSaveState::kDescriptionVersion && state.savedDescription))
        fuzz::Fail("a saved state loads back different");
    if (version >= KinAnimSaveState::kFirstVersion && controller.events.mainCursor != again.events.mainCursor)
        fuzz::Fail("the event cursor loads back different");
}

void Seeds(const fuzz::Seeds& out)
{
    SetUp();   // the seeds hold the two models, which the harness has not set up for the seeds
    KinAnimSaveState state;
    state.AddModel(kModels[0], 1);
    state.AddModel(kModels[1], 0);
    state.animateInProgress = 1;
    state.mainEventCursor = 125;
    state.runningMainAnimId = 0xC00A15D1;
    for (u8 choice = 0; choice < 4; ++choice) {
        if (choice == 3)
            state.savedDescription = std::make_unique<KinDescription>(KinDescription::Create());
        fuzz::Bytes bytes = {choice};
        const fuzz::Bytes saved = fuzz::SaveByStream(state, u32(kVersions[choice]), false);
        bytes.insert(bytes.end(), saved.begin(), saved.end());
        out.Add("version-" + std::to_string(kVersions[choice]), bytes);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {&SetUp, &Input, &Seeds};
