// The flow-test harness: the real UI host and player running the sample disc's root movie, driven by recorded
// pad rows, with what crosses between the game and the movies written down frame by frame.
//
//   uiflow::Harness flow;                      // in a fixture over heaptest::WithMainHeap
//   ASSERT_TRUE(flow.Start(&problem));          // root movie written from tools/sample_disc/movies, linked
//   flow.Run({{1, 0, PAD_BUTTON_A}}, 3);        // frames 1..3: rows to the pads, controllers, keys, update
//   flow.TakeCalls(), flow.TakeWrites(), flow.TakeKeys()
//
// Each frame: the rows of that frame go to the pad substitute (`SubPadSetStatus`), the controllers read them,
// the controllers' keys are translated for the movie (posted keys are recorded and reach the player, as the
// game posts them), then the host runs its update (the frame callbacks and one player step), and a flow
// request made in the frame (by a movie's write of "flowGoto" or game code's `UIRequestFlowChange`) is
// recorded and acknowledged, as the main game machine does. Calls of movie functions ("cmdProc" and others) are recorded and reach the real movie; variable
// writes of the movie reach the root dispatcher (`UIRootTarget`), as in the game, and are recorded.
//
// For a screen whose movie the disc does not hold yet, `UseDouble` puts a movie double in front of the root
// movie: "cmdProc" calls then stop at the double, which answers as the movies do, one frame later: "Tween"
// by writing its "<cb>" name, "RemoveScreen" by writing "USM_screen_unloaded" with the name; a screen loaded
// with "LoadCustomScreen" or "LoadWidget" is asked for its "<name>_exists"; and the keys posted for a player
// become the screen's button writes ("<digit><PFX>_X_BUTTON", ...; the digit is the key's player, and the
// value written is that digit too, as the movies write it).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotNativeHash.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "input/e_controllermanager.h"
#include "jot_movie_source.h"
#include "resource/e_resourcesets.h"
#include "ngc/e_ngctimer.h"
#include "sdk_pad.h"
#include "sdk_test.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/input/jotcontrollerkeys.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"
#include "tree_paths.h"

namespace uiflow {

struct Call {
    u32                      frame;
    std::string              function;
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
};
struct Write {
    u32         frame;
    std::string name;
    std::string value;
    bool operator==(const Write&) const = default;
};
struct FlowRequest {
    u32 frame;
    s32 code;   // FlowGotoTarget's request codes
    bool operator==(const FlowRequest&) const = default;
};
struct Key {
    u32 frame;
    s32 code;
    s32 source;   // player + 2
    bool operator==(const Key&) const = default;
};
// One recorded row: the buttons a port's pad answers from that frame on.
struct PadRow {
    u32 frame;
    s32 port;
    u16 buttons;
};

// Readable in a test's failure text.
inline std::ostream& operator<<(std::ostream& out, const Call& c)
{
    out << "{" << c.frame << ", " << c.function;
    for (const std::string& a : c.args)
        out << ", \"" << a << "\"";
    return out << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Write& w)
{
    return out << "{" << w.frame << ", " << w.name << " = \"" << w.value << "\"}";
}
inline std::ostream& operator<<(std::ostream& out, const FlowRequest& r)
{
    return out << "{" << r.frame << ", flow " << r.code << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Key& k)
{
    return out << "{" << k.frame << ", " << k.code << ", " << k.source << "}";
}

class Harness;

namespace detail {

inline Harness*& Current()
{
    static Harness* harness = nullptr;
    return harness;
}

// Writes every variable write of the movie down (a listener beside the root dispatcher).
class WriteRecorder : public UITarget {
public:
    explicit WriteRecorder(std::vector<Write>* writes, const u32* frame)
        : UITarget("uiflow"), mWrites(writes), mFrame(frame)
    {
        registered = 0;
    }
    void SetVariable(const char* name, const char* value) override
    {
        mWrites->push_back({*mFrame, name ? name : "", value ? value : ""});
    }

private:
    std::vector<Write>* mWrites;
    const u32*          mFrame;
};

} // namespace detail

class Harness {
public:
    // Key codes the double turns into button writes, and the word each write ends with.
    static constexpr s32 kButtonKeys[] = {300, 301, 14, 15, 1, 2};
    static constexpr const char* kButtonWords[] = {"_X_BUTTON", "_CANCEL_BUTTON", "_DPAD_UP",
                                                   "_DPAD_DOWN", "_DPAD_LEFT", "_DPAD_RIGHT"};

    static constexpr f32 kMovieFrame = 0.034f;   // a little over one frame of the 30-frame root movie

    // The movies' packages also hold their bitmaps ("NNN.tgq", as the sample disc packs them), which the host
    // loads as textures: for a harness that draws through the console frame device. Set before `Start`.
    bool serveBitmaps = false;

    ~Harness() { Stop(); }

    // Gives the player its heaps, writes the root movie from its source into the "flashes" set, starts the
    // host with the real player and the root dispatcher, loads the root movie and runs the frames that link
    // it (frame 0). False with the problem. `root` names another movie source of the sample disc to run as
    // the root movie (a screen's movie on its own).
    bool Start(std::string* problem, const std::string& root = "q7x_root")
    {
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        mFlashes = true;
        mRootName = root;
        if (!AddMovie(root, problem))
            return false;

        if (!gTimer)
            mTimer = std::make_unique<ENgcTimer>();
        detail::Current() = this;
        mPlayer = JotPlayerEntries::Player();
        JotPlayerEntries entries = mPlayer;
        entries.callFunction = &CallFunction;
        JotViewer::SetPlayerEntries(entries);
        UIInstallFramework();
        UIInstallDispatch();   // game code's flow requests travel through the root dispatcher
        mKeys = JotControllerKeys::Hooks();
        JotControllerKeys::Hooks().postKey = &PostKey;
        mHost = UIFrameworkCalls().startHost();
        if (!mHost) {
            *problem = "no host";
            return false;
        }
        mRoot = new UIRootTarget();
        mFlow = new FlowGotoTarget();
        mRecorder = new detail::WriteRecorder(&mWrites, &mFrame);
        mHost->AddVariableListener(mRecorder);
        mHost->LoadRootMovie(root.c_str(), 0);
        mHost->Update();   // the loader serves the files
        mHost->Update();   // linked: the first frame's script has run
        if (!mHost->movieLoaded) {
            *problem = "the root movie did not load";
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (!detail::Current())
            return;
        if (mHost) {
            mHost->RemoveVariableListener(mRecorder);
            mHost->UnloadRootMovie();
        }
        delete mRecorder;
        delete mFlow;
        delete mRoot;
        mRecorder = nullptr;
        mFlow = nullptr;
        mRoot = nullptr;
        JotViewer::Destroy();
        mHost = nullptr;
        JotControllerKeys::Hooks() = mKeys;
        JotViewer::SetPlayerEntries(mPlayer);
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        if (mFlashes)
            gFlashSet.Shutdown();
        mTimer.reset();
        mFlashes = false;
        detail::Current() = nullptr;
    }

    // Writes a movie of the sample disc from its source (tools/sample_disc/movies/SOURCE.txt) into the "flashes"
    // set, resident, as the game's data sets bring movies in, so that the host's loader finds it by name (the
    // root movie; the movies it loads: the HUD's, the main menu's "q7x_mmu", the dialog box's "q7x_g2d", a
    // create-a-character screen's under the screen's name, `as`, as the disc writes them). False with the
    // problem.
    bool AddMovie(const std::string& source, std::string* problem, const std::string& as = "")
    {
        const std::string name = as.empty() ? source : as;
        std::ifstream file(treepaths::SampleDiscSources() + "/movies/" + source + ".txt");
        std::stringstream text;
        text << file.rdbuf();
        jotsource::Parsed parsed;
        if (!file.good() || !jotsource::Parse(text.str(), &parsed, problem))
            return false;
        const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
        std::vector<datatest::ArchiveEntry> entries = {{name + ".jot", files.image},
                                                       {name + ".const", files.constFile},
                                                       {name + ".geo", jotsource::Geometry(parsed.source)}};
        if (serveBitmaps)
            for (auto& [bitmap, bytes] : jotsource::BitmapFiles(parsed.source))
                entries.push_back({bitmap, bytes});
        const u32 id = EResourceNameToId(name.c_str());
        mPackages[id] = datatest::FlashFile(datatest::BigArchive(entries));
        if (!PutInSet(id)) {
            *problem = "the package of " + name + " was not made";
            return false;
        }
        return true;
    }

    // A movie's load takes its package out of the set, as the disc's would; unloaded, the movie is read again
    // from the disc the next time a script asks for it. Each added movie is put back before every frame.
    bool PutInSet(u32 id)
    {
        streamtest::ByteStream stream(mPackages[id]);
        EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
        if (!flash)
            return false;
        gFlashSet.AddResource(flash, id);
        return true;
    }
    void RestorePackages()
    {
        for (const auto& [id, bytes] : mPackages)
            if (!gFlashSet.IsLoaded(id))
                PutInSet(id);
    }

    // Whether the player runs a movie's scripts (the actions the root movie's scripts use are in): until then
    // the root movie answers nothing.
    static bool PlayerRunsScripts()
    {
        // push, getVariable, setVariable, getMember, setMember, equals2, stringEquals, stringLength,
        // stringExtract, less, add2, subtract, defineLocal, pop, jump, if, branchIfFalse
        const u8 used[] = {0x96, 0x1C, 0x1D, 0x4E, 0x4F, 0x49, 0x13, 0x14, 0x15, 0x0F,
                           0x47, 0x0B, 0x3C, 0x17, 0x99, 0x9D, 0xB8};
        for (u8 op : used)
            if (!JotActionInterpreter::GetHandler(op))
                return false;
        return true;
    }

    // Puts the movie double in front of the root movie, for the screen prefix `prefix` ("MMU", ...).
    void UseDouble(const std::string& prefix) { mDouble = prefix; }

    // Frames mFrame+1 .. mFrame+frames (see the top of this file); `gap` is each frame's gap in seconds, by
    // which the console clock moves on before the frame (by default one frame of the root movie).
    void Run(const std::vector<PadRow>& rows, u32 frames, f32 gap = kMovieFrame)
    {
        for (u32 i = 0; i < frames; ++i) {
            ++mFrame;
            SubAdvanceTime(OSTime(f64(gap) * f64(OS_TIMER_CLOCK)));
            for (const PadRow& row : rows)
                if (row.frame == mFrame)
                    Pad(row.port, row.buttons);
            if (gControllerManager)
                gControllerManager->Update();
            JotControllerKeys::TranslateInput(*mHost, gap);
            std::vector<Write> answers;
            answers.swap(mDue);
            for (const Write& answer : answers)
                mHost->OnSetMember(answer.name.c_str(), answer.value.c_str());
            RestorePackages();
            mHost->Update();
            TakeFlow();
        }
    }

    // A request made since the last frame: recorded and acknowledged.
    void TakeFlow()
    {
        if (mFlow->request != mFlow->current) {
            mRequests.push_back({mFrame, mFlow->request});
            mFlow->current = mFlow->request;
        }
    }
    void Frames(u32 frames) { Run({}, frames); }

    static void Pad(s32 port, u16 buttons)
    {
        PADStatus status = {};
        status.button = buttons;
        status.err = PAD_ERR_NONE;
        SubPadSetStatus(port, status);
    }

    // Calls a function of the root movie as the game does (recorded like the game's own calls).
    void CallRoot(const char* function, std::vector<const char*> args)
    {
        mHost->CallMovieFunctionArray(function, nullptr, nullptr, u32(args.size()), args.data());
    }

    std::vector<uiflow::Call> TakeCalls() { return Take(mCalls); }
    std::vector<Write>        TakeWrites() { return Take(mWrites); }
    std::vector<Key>          TakeKeys() { return Take(mPosted); }
    std::vector<FlowRequest>  TakeFlowRequests() { return Take(mRequests); }
    // The codes of the flow requests taken.
    std::vector<s32> TakeFlowCodes()
    {
        std::vector<s32> codes;
        for (const FlowRequest& r : Take(mRequests))
            codes.push_back(r.code);
        return codes;
    }
    JotViewer*                Host() const { return mHost; }
    UIRootTarget*             Root() const { return mRoot; }
    u32                       Frame() const { return mFrame; }
    const std::vector<std::string>& Reads() const { return mReads; }

private:
    template <typename T> static std::vector<T> Take(std::vector<T>& list)
    {
        std::vector<T> taken;
        taken.swap(list);
        return taken;
    }

    static void CallFunction(const char* name, char* result, const char* target, u32 count, const char* const* args)
    {
        Harness* h = detail::Current();
        h->mCalls.push_back({h->mFrame, name, std::vector<std::string>(args, args + count)});
        if (!h->mDouble.empty() && std::strcmp(name, "cmdProc") == 0) {
            h->Answer(std::vector<std::string>(args, args + count));
            return;
        }
        h->mPlayer.callFunction(name, result, target, count, args);
    }

    static void PostKey(s32 code, s32 state, s32 source)
    {
        Harness* h = detail::Current();
        h->mPosted.push_back({h->mFrame, code, source});
        JotInputEvent(code, state, source);   // the player takes it, as the game's own posting does
        if (h->mDouble.empty() || state != 0)
            return;
        for (u32 i = 0; i < sizeof kButtonKeys / sizeof kButtonKeys[0]; ++i)
            if (kButtonKeys[i] == code) {
                const std::string digit = source == 3 ? "1" : "0";
                h->mHost->OnSetMember((digit + h->mDouble + kButtonWords[i]).c_str(), digit.c_str());
            }
    }

    // The double's answers to one "cmdProc" call, written at the start of the next frame.
    void Answer(const std::vector<std::string>& args)
    {
        if (args.empty())
            return;
        const std::string& verb = args[0];
        if (verb == "RemoveScreen" && args.size() > 1) {
            mDue.push_back({mFrame + 1, "USM_screen_unloaded", args[1]});
        } else if (verb == "Tween" && args.size() > 1) {
            const size_t open = args[1].find("<cb>");
            const size_t close = args[1].find("</cb>");
            if (open != std::string::npos && close != std::string::npos && close > open)
                mDue.push_back({mFrame + 1, args[1].substr(open + 4, close - open - 4), "1"});
        } else if ((verb == "LoadCustomScreen" || verb == "LoadWidget") && args.size() > 1) {
            std::string screen = args[1];
            if (verb == "LoadWidget") {
                const size_t open = screen.find("<scrnid>");
                const size_t close = screen.find("</scrnid>");
                screen = open != std::string::npos && close != std::string::npos
                             ? screen.substr(open + 8, close - open - 8) : std::string();
            }
            const std::string exists = screen + "_exists";
            mReads.push_back(exists);
            if (char* answer = mRoot->GetVariable(exists.c_str()))
                JotViewer::Free(answer);
        }
    }

    std::unique_ptr<ENgcTimer> mTimer;
    JotViewer*              mHost = nullptr;
    UIRootTarget*           mRoot = nullptr;
    FlowGotoTarget*         mFlow = nullptr;
    detail::WriteRecorder*  mRecorder = nullptr;
    JotPlayerEntries        mPlayer{};
    JotControllerKeys::Conditions mKeys{};
    bool                    mFlashes = false;
    u32                     mFrame = 0;
    std::string             mDouble;
    std::map<u32, std::vector<u8>> mPackages;   // each added movie's package, by its name's id
    std::string             mRootName = "q7x_root";   // the movie Start runs as the root
    std::vector<uiflow::Call> mCalls;
    std::vector<Write>      mWrites;
    std::vector<Write>      mDue;
    std::vector<Key>        mPosted;
    std::vector<FlowRequest> mRequests;
    std::vector<std::string> mReads;
};

// A flow test's pads: the controllers started with the test's action map, ports 0 and 1 bound to players 0 and
// 1, the movie's keys reset, then the harness started. False (and why) when the controllers or the harness
// do not start.
inline bool StartWithPads(Harness& flow, EControllerAction* actions, u32 count, std::string* problem,
                          const std::string& root = "q7x_root")
{
    if (!gControllerManager || gControllerManager->Init() != 1u) {
        *problem = "the controllers did not start";
        return false;
    }
    EControllerManager::SetActionMapAll(actions, count);
    EPlayerPorts::Assign(0, 0);
    EPlayerPorts::Assign(1, 1);
    JotControllerKeys::Reset();
    return flow.Start(problem, root);
}

// Screens that navigate: the movie's keys translate directions, and no loading screen holds them back.
inline void AllowDirections()
{
    JotControllerKeys::Hooks().directionsAllowed = [] { return true; };
    JotControllerKeys::Hooks().loadingScreenShowing = [] { return false; };
}

// Undoes `StartWithPads`: the harness stopped, the ports released, the action map gone and every pad let go.
inline void StopWithPads(Harness& flow)
{
    flow.Stop();
    EPlayerPorts::Release(0);
    EPlayerPorts::Release(1);
    EControllerManager::SetActionMapAll(nullptr, 0);
    for (s32 port = 0; port < kControllerPorts; ++port)
        Harness::Pad(port, 0);
    gControllerManager->Update();
}

// A variable of the root movie (level 0) as text ("" when it has none).
inline std::string RootVariable(const char* name)
{
    JotValue* root = JotGetLevel(0);
    JotNativeHash* hash = root ? root->GetNativeHash() : nullptr;
    JotValue* value = hash ? hash->Lookup(JotNativeString(name)) : nullptr;
    if (!value)
        return "";
    JotNativeString text;
    value->toString(text);
    return text.c_str();
}

// A property or variable of an instance by its path ("_level12.0FCM.FCM_fullbar._height") as the player
// formats it ("" when there is none).
inline std::string Property(const std::string& path)
{
    char buffer[64] = {};
    JotGetInternalVariable(path.c_str(), buffer, sizeof buffer);
    return buffer;
}

// Runs `frames` frames, each through `step`, reading `moment` after each: the moments that differ from the one
// before, in order. Each change must come within `within` frames of `at` (a later one fails the case).
template <typename Step, typename Moment>
std::vector<std::string> ChangesWithin(const Harness& flow, u32 at, u32 within, int frames, Step step, Moment moment)
{
    std::vector<std::string> changes;
    std::string last = moment();
    for (int frame = 0; frame < frames; ++frame) {
        step();
        std::string now = moment();
        if (now != last) {
            EXPECT_LE(flow.Frame(), at + within) << "a change " << flow.Frame() - at << " frames on: " << now;
            changes.push_back(now);
        }
        last = std::move(now);
    }
    return changes;
}

} // namespace uiflow
