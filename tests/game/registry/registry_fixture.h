// The registry test fixture: a scratch disc whose "quickdatas" archive holds the quick data given (by
// resource name), the loader started on it, the stand-ins' records cleared, and a registry made for the test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/recording_sound_controller.h"
#include "../support/registry_builders.h"
#include "case_reset.h"
#include "graphics/e_debugitemlist.h"
#include "registry/zodiac.h"
#include "simulator/interpreter/treeprofiling.h"
#include "simulator/people/autonomy.h"
#include "data/e_quickdata.h"
#include "disc_index_test_support.h"
#include "heap_test_support.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"
#include "call_trace.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/world/unlockregistry.h"
#include "interactor_tools.h"
#include "recording_tool.h"

namespace registrytest {

// What the registry keeps for the process, put back as a fresh process has it after each case: the zodiac
// names, text tokens and unlock table loaded once a run, the UI singletons a start makes and its shutdown keeps, the debug
// menu entries of option registries a case did not shut down, the game registry's lot level, and the
// simulation settings the options edit.
inline void ResetRegistryProcessState()
{
    ForgetZodiacTexts();
    GameRegistry::RemoveTextTokens();
    UnlockRegistry::ForgetResFileTable();
    gDebugItemList.Reset();
    gTheGameRegistry.DestroyLotLevel();
    tree_kin_prim_profiling_on = 0;
    tree_kin_prim_threshhold = 20.0f;
    tree_kin_tick_threshold = 50.0f;
    tree_kin_prim_trace_only = 1;
    use_scaled_interaction_choices = 1;
    dump_person_interaction_scores = 0;
    dump_person_interaction_count = 10;
    number_prims_per_tick_before_error = 25000;
}
inline const bool kRegistryProcessStateReset = casereset::AfterEachCase(&ResetRegistryProcessState);

class RegistryFixture : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ResetStandIns();
        CallTraceLog().clear();
        SetSoundControllerMaker(&RecordingSoundController::Maker);   // the start-up's controller keeps records
    }
    void TearDown() override
    {
        if (registry)
            registry->Shutdown();
        registry.reset();
        gGameRegistry = nullptr;
        SetSoundControllerMaker(nullptr);
        ResetStandIns();
    }

    // The cursor tools tests set.
    static void ResetStandIns()
    {
        interactor_tools::ShutdownTools();
    }

    // Writes the disc with the quick data given by name and starts the loader on it.
    void PutDisc(const std::map<std::string, Bytes>& quickData = {})
    {
        disctest::Archive archive;
        for (const auto& [name, bytes] : quickData)
            archive.Add(EResourceNameToId(name.c_str()), bytes);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
    }

    // A registry initialised over a disc whose UI text set holds the elements given.
    GameRegistry& WithUIText(const std::vector<Element>& elements, const std::map<std::string, Bytes>& more = {})
    {
        std::map<std::string, Bytes> quickData = more;
        quickData[GameRegistry::kUITextName] = Resource(elements);
        PutDisc(quickData);
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        return *registry;
    }

    std::unique_ptr<GameRegistry> registry;
    streamtest::ScratchDisc disc;
};

inline std::u16string Str(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

} // namespace registrytest
