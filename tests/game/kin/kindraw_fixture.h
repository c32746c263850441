// The fixture of the person's draw tests: a person of its own type with an initialised instance in a real
// level, drawn into a recording device, the view given through the draw's view hook and the marker routine
// recording what it was called for. The skeleton of rig 0 has `SkeletonBones()` bones (one unless a test's
// fixture asks for more).
#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "../../support/data_bytes.h"
#include "../../support/recording_render_device.h"
#include "../../support/resource_set_drain.h"
#include "../../support/resource_test_support.h"
#include "../../support/kinanim_double.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_ranim.h"
#include "data/e_rcharacter.h"
#include "e_system.h"
#include "graphics/e_rendercommand.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kindraw.h"
#include "kin/kinmarker.h"
#include "marker/beacon.h"
#include "marker/beaconmodel.h"
#include "marker/playermarker.h"
#include "marker/beacontuning.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "simulator/people/person.h"
#include "../support/registry_selection_double.h"
#include "simulator/world/gameflowflags.h"

namespace kindraw_test {

using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;

constexpr u32 kTypeId = 0x1A2B;

// The hook is installed as a plain function pointer, so its answer sits in namespace variables
// that tests edit between draws. They outlive a fixture object, which is why SetUp resets them.
inline KinDrawView gView;
inline bool gHasView = false;
// The view is copied out even when the result is false, so `gHasView` alone tells the draw whether
// there is one.
inline bool ViewHook(s32, KinDrawView* out)
{
    *out = gView;
    return gHasView;
}
inline std::vector<EKin*> gMarkerDraws;
inline void MarkerDrawn(ERenderContext*, EKin* kin) { gMarkerDraws.push_back(kin); }

class KinDrawTest : public persontest::PersonTest {
protected:
    // SetUp calls this after construction, so a derived fixture's override takes effect. The root
    // bone is added regardless: 0 and 1 both give one bone, and 3 gives root, bone1 and bone2.
    virtual u32 SkeletonBones() const { return 1; }
    void SetUp() override
    {
        PersonTest::SetUp();
        // Persons made from here on get the real controller, which poses the bones the draw
        // submits; TearDown installs the double again.
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        EKin::SetHooks({.modeFlag = [] { return true; }, .rememberedPersonId = [](s32) { return -1; }});
        gView = KinDrawView{};
        gHasView = false;
        gMarkerDraws.clear();
        KinDrawing::SetViewHook(&ViewHook);
        KinDrawing::SetMarkerRoutine(&MarkerDrawn);
        KinDrawing::SetPass(0);
        // The fade tests rely on this step: one draw moves the view alpha by 4/60.
        ESystem::sFrameTime = 1.0f / 60.0f;
        disctest::Archive characters;   // rig 0's skeleton only
        std::vector<datatest::BoneSpec> bones = {{.name = "root", .word0 = 0xFFFFFFFFu}};
        for (u32 i = 1; i < SkeletonBones(); ++i)
            bones.push_back({.name = "bone" + std::to_string(i), .word0 = 0xFFFFFFFFu});
        // The skeleton goes in before the bytes and the table are taken, so that the archive and
        // its index entry agree.
        characters.Add(EKin::kSkeletonRig0, datatest::CharacterFile(datatest::CharacterBody(bones)));
        disc.Put("DATA/CHARACTE.ARC", characters.bytes);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"characters", characters.Table()},
                                                         {"animations", disctest::Archive().Table()},
                                                         {"models", disctest::Archive().Table()},
                                                         {"datasets", disctest::Archive().Table()},
                                                         {"effectsAttachments", disctest::Archive().Table()}}));
        disc.Put("DATA/EFFECTSA.ARC", disctest::Archive().bytes);
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        // A failure here leaves SetUp early with `level` still null, and TearDown runs all the
        // same.
        ASSERT_TRUE(gResourceLoader->Start());
        for (EResourceSet* set : Sets())
            set->Init(set->GetKindName());
        // The animation, model and dataset tables are empty, so lookups there can miss; the empty
        // handler ignores them.
        EResourceLoader::sMissingResource = [](const char*, u32) {};
        RunAt(kApplication);
        NewLevel();
        context.device = &device;
    }
    void TearDown() override
    {
        KinDrawing::SetViewHook(nullptr);
        KinDrawing::SetMarkerRoutine(nullptr);
        EInstance::SetActiveView(0);
        // Queued records point at their instances, so they are drawn out while `kins` and the
        // level still exist. Instances go next, then the level they joined, and the resource sets
        // are emptied only after the jobs have ended.
        if (level)
            level->FlushOrderTable();
        KinAnimDouble::Install();
        RunAt(kApplication);
        kins.clear();
        level.reset();
        EKin::FreeCachedBodies();
        gKinDataSet.WaitForJobs();
        EResourceLoader::sMissingResource = nullptr;
        for (EResourceSet* set : Sets()) {
            DestroyTableResources(*set);
            set->Shutdown();
        }
        EKin::SetHooks({});
        PersonTest::TearDown();
    }
    static std::vector<EResourceSet*> Sets()
    {
        return {&gCharacterSet, &gAnimationSet, &gModelSet, &gDatasetSet, &gEffectsAttachmentSet};
    }

    // An initialised instance of a started person, in the test's level, past its first skipped draw.
    EKin* ReadyKin(s16 id = 1)
    {
        person = MakePerson(id, kTypeId);
        // Null stands for any failed step, so callers assert on the result. The instance belongs
        // to `kins` and the pointer is good until that is cleared, while `person` is overwritten
        // by each call.
        if (!person)
            return nullptr;
        person->SetFlags(WorldObjectImpl::kFlagStarted, true);
        RunAt(kAboveLoader);
        kins.push_back(std::make_unique<EKin>(person));
        EKin* kin = kins.back().get();
        // The jobs must end before Update, because the initialised state is checked straight after
        // it.
        gKinDataSet.WaitForJobs();
        kin->Update();
        RunAt(kApplication);
        if (!kin->IsInitialised() || !kin->JoinLevel(level.get(), 0.5f, 0.5f))
            return nullptr;
        KinDrawing::Draw(*kin, &context);   // the first draw after initialisation is skipped
        // Even the skipped draw queues a marker record, which would otherwise count in the test's
        // first real draw.
        Forget();
        return kin;
    }
    // Records still held by the old level go with it. Clear `kins` first, since those instances
    // have joined the old level.
    void NewLevel()
    {
        level = std::make_unique<ERLevel>();
        // The level's context and the fixture's share one recorder, so records drawn at once and
        // records flushed later land in the same call list.
        level->renderContext.device = &device;
    }
    // Draws what the level queued and forgets what the device saw so far.
    void Forget()
    {
        // Flushing runs the queued routines, which add device calls and marker entries, so the
        // clearing has to follow it.
        level->FlushOrderTable();
        device.ClearCalls();
        gMarkerDraws.clear();
    }

    // Callbacks come out in list order, and a null list gives an empty vector. The level's queue
    // has its newest record at the head, so compare it reversed.
    static std::vector<EOrderDrawFn> Routines(const EOrderRecord* list)
    {
        std::vector<EOrderDrawFn> out;
        for (; list; list = list->next)
            out.push_back(list->callback);
        return out;
    }
    // Counts the palettes sent since the last Forget and expects each to be this instance's bones,
    // so use it only when no other instance has drawn. A mismatch fails the test but is still
    // counted.
    u32 Palettes(const EKin* kin) const
    {
        u32 n = 0;
        for (size_t i = 0; i < device.GetCalls().size(); ++i) {
            const RecordedCall& call = device.GetCalls()[i];
            if (call.op == RecordedCall::kSetMatrixPalette) {
                EXPECT_EQ(call.object, kin->animPlayer.GetBoneMatrices());
                EXPECT_EQ(call.value, kin->animPlayer.GetBoneCount());
                ++n;
            }
        }
        return n;
    }
    // Counts light loads since the last Forget: an opaque person gives 2, one for the body and one
    // for the attachments.
    u32 LightLoads() const
    {
        u32 n = 0;
        for (size_t i = 0; i < device.GetCalls().size(); ++i)
            n += device.GetCalls()[i].op == RecordedCall::kSetLights ? 1 : 0;
        return n;
    }

    streamtest::ScratchDisc            disc;
    std::unique_ptr<ERLevel>           level;
    RecordingRenderDevice              device;
    ERenderContext                     context;
    Person*                            person = nullptr;
    std::vector<std::unique_ptr<EKin>> kins;
};

} // namespace kindraw_test
