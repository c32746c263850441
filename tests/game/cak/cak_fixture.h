// What the create-a-character tests share: the sample disc's body-parts catalogue (bodyparts.txt, as the
// generator writes it, perhaps with a test's own parts added) entered in the quick-data set where the edit
// controller opens it, the people's descriptions of neighborhood.txt, the UI variable database, and a
// listener that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/cak_stage_loaders.h"
#include "cak/cakdispatcher.h"
#include "cak/cakeditcontroller.h"
#include "cak/cakevents.h"
#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "heap_test_support.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_bodyparts.h"
#include "sample_neighborhood.h"
#include "stream_test_support.h"
#include "ui/base/uidb.h"
#include "tree_paths.h"

namespace caktest {

namespace kp = kinpartstest;

// One heard event, by its fields.
struct Heard {
    s32 type;
    s32 a = 0, b = 0, c = 0, d = 0;   // the event's first four payload words, as they apply
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << "{" << h.type << ": " << h.a << ", " << h.b << ", " << h.c << ", " << h.d << "}";
}

// Records every event it hears through the base's dispatch (`OnMessage`, then the handler), and its owners.
class RecordingListener : public CakListener {
public:
    void OnMessage(const CakEvent& event) override
    {
        messages.push_back(event.type);
        CakListener::OnMessage(event);
    }
    void SetOwner(CakEventDispatcher* dispatcher) override
    {
        owners.push_back(dispatcher);
        CakListener::SetOwner(dispatcher);
    }
    void OnChangeFocus(const CakEventChangeFocus& e) override { heard.push_back({e.type, e.newFocus, e.control}); }
    void OnChangeKin(const CakEventChangeKin& e) override
    {
        heard.push_back({e.type, e.part, e.changeType, e.newIndex, e.oldIndex});
        // What the description being edited holds as this listener hears the change.
        if (owner && owner->GetDescription())
            seenWhileChanging.push_back(*owner->GetDescription());
    }
    void OnInitKin(const CakEventInitKin& e) override { heard.push_back({e.type, s32(e.description.isMale)}); }
    void OnResetKin(const CakEventResetKin& e) override { heard.push_back({e.type, e.male}); }
    void OnStoreKin(const CakEventStoreKin& e) override { heard.push_back({e.type}); }
    void OnMorphKin(const CakEventMorphKin& e) override { heard.push_back({e.type, e.part, s32(e.value * 100.0f)}); }
    void OnResetKinDraw(const CakEventResetKinDraw& e) override { heard.push_back({e.type, e.genderChanged}); }

    std::vector<s32>                 messages;
    std::vector<Heard>               heard;
    std::vector<CakEventDispatcher*> owners;
    std::vector<KinDescription>      seenWhileChanging;
};

// Player 0's pad in port 0, as the stage and the previews read it: a frame of buttons and the C-stick.
struct CakPad {
    void Connect()
    {
        ASSERT_NE(gControllerManager, nullptr);
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EPlayerPorts::Assign(0, 0);
        pad = EPlayerPorts::GetController(0);
        ASSERT_NE(pad, nullptr);
        pad->SetFlagBits(kControllerConnected);
        Frame(0, 0.0f, 0.0f);
        Frame(0, 0.0f, 0.0f);
    }
    void Frame(u32 buttons, f32 stickX, f32 stickY)
    {
        pad->BeginSample(true);
        pad->UpdateButtons(buttons);
        pad->RecordAxis(0, 0, 0.0f);
        pad->RecordAxis(0, 1, 0.0f);
        pad->RecordAxis(1, 0, stickX);
        pad->RecordAxis(1, 1, stickY);
        pad->Update();
    }
    void Release()
    {
        if (pad)
            EPlayerPorts::Release(0);
        pad = nullptr;
    }

    EController* pad = nullptr;
};

class CakFixture : public testing::Test {
protected:
    // The fixtures built on this one make their stages and previews as they are made, before `SetUp`:
    // MainHeap has its memory first (a case run alone would otherwise make them out of nothing).
    struct MainHeapFirst {
        MainHeapFirst() { heaptest::GiveMainHeap(); }
    } mainHeapFirst;

    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        UIDB::Create();
        gQuickDataSet.Init("quickdatas");
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem))
            << problem;
    }
    void TearDown() override
    {
        gQuickDataSet.PurgeAll();
        DestroyTableResources(gQuickDataSet);
        gQuickDataSet.Shutdown();
        UIDB::Destroy();
    }

    // The catalogue of `source` (changed by the test or not) entered as the create-a-character quick data,
    // in place of any entered before.
    void EnterCatalogue()
    {
        gQuickDataSet.PurgeAll();
        DestroyTableResources(gQuickDataSet);
        ERQuickData* data = new ERQuickData();
        streamtest::ByteStream stream(sampledisc::BodyPartsQuickData(source));
        data->Read(&stream, 0);
        gQuickDataSet.AddResource(data, KinParts::kQuickDataId);
    }

    // The description of the sample neighbourhood's person `index` (0: the woman, 1: the man).
    KinDescription Person(u32 index) const { return CakStageLoaders::Person(neighborhood, index); }

    kp::Gender& Female() { return source.genders[0]; }
    kp::Gender& Male() { return source.genders[1]; }

    sampledisc::BodyPartsSource    source;
    sampledisc::NeighborhoodSource neighborhood;
};

} // namespace caktest
