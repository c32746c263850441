// The build and buy screens' tests' world: the real UI host with its movie calls recorded, the screen manager
// and the UI database, the registry with a lot rating whose fire-code use a test sets, and world globals
// whose funds a test sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "lot/houserating.h"
#include "recorded_movie_calls.h"
#include "registry/gameregistry.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotflowstate.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace buildbuy_fixture {

using Calls = std::vector<std::string>;

class FundsGlobals : public WorldGlobals {
public:
    s32  GetTotalFunds() const override { return funds; }
    void SetFunds(s32 total) override { funds = total; }
    s32  funds = 0;
};

// The lot's fire-code use: the model count alone makes it (500 models are the whole limit).
inline void SetFireCodeUsage(HouseRating& rating, f32 usage)
{
    ModelStats stats;
    stats.models = s32(usage * HouseRating::kModelLimit + 0.5f);
    rating.Rate(stats, 0);
}

class BuildBuyWorld : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        recorder = std::make_unique<RecordedMovieCalls>();
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        gWorldGlobals = &globals;
        gLotFlowState.rating = &rating;
        gGameRegistry = &gTheGameRegistry;
        gTheGameRegistry.GetOptions().enable_build_past_fire_code = 0;
    }
    void TearDown() override
    {
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        gLotFlowState.rating = nullptr;
        gWorldGlobals = nullptr;
        screens.reset();
        UIDB::Destroy();
        recorder.reset();
        WithMainHeap::TearDown();
    }
    void SetUsage(f32 usage) { SetFireCodeUsage(rating, usage); }
    static Calls& MovieCalls() { return RecordedMovieCalls::Calls(); }
    Calls Take()
    {
        Calls calls;
        calls.swap(MovieCalls());
        return calls;
    }
    // The movie calls that hold every piece, in order.
    static Calls CallsWith(const Calls& calls, std::initializer_list<const char*> pieces)
    {
        Calls found;
        for (const std::string& call : calls)
            if (std::all_of(pieces.begin(), pieces.end(),
                            [&](const char* piece) { return call.find(piece) != std::string::npos; }))
                found.push_back(call);
        return found;
    }
    static std::string Ask(UITarget& target, const char* name)
    {
        char* answer = target.GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    static std::u16string Text(UITarget& target, const char* name)
    {
        char16_t* answer = target.GetLocalizable(name);
        std::u16string text = answer ? answer : u"(null)";
        JotViewer::Free(answer);
        return text;
    }

    std::unique_ptr<RecordedMovieCalls> recorder;
    std::unique_ptr<UIScreenManager>    screens;
    FundsGlobals                        globals;
    HouseRating                         rating;
};

} // namespace buildbuy_fixture
