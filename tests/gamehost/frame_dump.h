// The frames a game run dumps (--dump-frames): the file of a frame, counted from 0 as the dump counts the
// frames shown, in the host's default picture format; the list of the frames a test reads (--dump-only), so
// that the run draws and writes only those; and one such run, or a pair of them, shared by a suite's cases.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "sdk_picture.h"
#include "tree_paths.h"

namespace framedump {

inline std::string DumpedFrame(const std::string& dir, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.%s", frame, SubPictureExtension(SubDefaultPictureFormat()));
    return dir + name;
}

// The --dump-only list of the frames given (each a frame, or a range "first-last").
inline std::string FrameList(std::initializer_list<std::string> frames)
{
    std::string list;
    for (const std::string& frame : frames)
        list += (list.empty() ? "" : ",") + frame;
    return list;
}
inline std::string FrameList(std::initializer_list<int> frames)
{
    std::string list;
    for (int frame : frames)
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    return list;
}

// The dumped frames' names in order.
inline std::vector<std::string> DumpedNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// How many of the named frames differ between two dumps, byte for byte; the first that does in `first`.
inline int DifferingFrames(const std::string& dir, const std::string& other, const std::vector<std::string>& names,
                           std::string* first)
{
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    int differing = 0;
    for (const std::string& name : names)
        if (read(dir + "/" + name) != read(other + "/" + name) && differing++ == 0)
            *first = name;
    return differing;
}

// One run of the game into a scratch folder of its own (made from `pattern`, a mkdtemp pattern), started by the
// first case that asks and shared by the suite's cases (they run together, as one test); its frames are dumped
// into Dump(), its cards kept in Cards(). Forget removes the folder (the suite's tear-down).
class SharedRun {
public:
    explicit SharedRun(const char* pattern) : mPattern(pattern) {}

    // The run with the arguments `makeArgs` builds from the dump's and the cards' folders; a hang, not a time
    // check, ends it after 600 s: the sanitizer build rasterises full-screen backdrops at about 0.5 s a frame.
    template <typename MakeArgs>
    const programtest::Outcome& Get(MakeArgs makeArgs)
    {
        if (!mScratch.empty())
            return mRun;
        std::string pattern = mPattern;
        if (!mkdtemp(pattern.data()))
            return mRun;
        mScratch = pattern;
        const std::vector<std::string> args = makeArgs(Dump(), Cards());
        programtest::Launch launch;
        launch.limitSeconds = 600;
        mRun = programtest::RunProgram(treepaths::GameProgram(), args, launch);
        return mRun;
    }
    std::string Dump() const { return mScratch + "/frames"; }
    std::string Cards() const { return mScratch + "/cards"; }
    void Forget()
    {
        if (!mScratch.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(mScratch, ignored);
        }
        mScratch.clear();
        mRun = programtest::Outcome{};
    }

private:
    std::string           mPattern;
    std::string           mScratch;
    programtest::Outcome  mRun;
};

// Two runs with the same arguments, made side by side by the first case that asks for either: a suite's runs
// whose logs or frames it compares for determinism.
class SharedRunPair {
public:
    explicit SharedRunPair(const char* pattern) : mFirst(pattern), mSecond(pattern) {}

    template <typename MakeArgs>
    const programtest::Outcome& First(MakeArgs makeArgs)
    {
        Make(makeArgs);
        return mFirst.Get(makeArgs);
    }
    template <typename MakeArgs>
    const programtest::Outcome& Second(MakeArgs makeArgs)
    {
        Make(makeArgs);
        return mSecond.Get(makeArgs);
    }
    std::string FirstDump() const { return mFirst.Dump(); }
    std::string SecondDump() const { return mSecond.Dump(); }
    const SharedRun& FirstRun() const { return mFirst; }
    void Forget()
    {
        mFirst.Forget();
        mSecond.Forget();
        mMade = false;
    }

private:
    template <typename MakeArgs>
    void Make(MakeArgs makeArgs)
    {
        if (mMade)
            return;
        mMade = true;
        std::thread second([this, makeArgs] { mSecond.Get(makeArgs); });
        mFirst.Get(makeArgs);
        second.join();
    }

    SharedRun mFirst;
    SharedRun mSecond;
    bool      mMade = false;
};

// The arguments of a run that draws with the rasteriser and dumps the frames `listed` (FrameList) into `dump`,
// on the sample disc with its cards in `cards`, for `frames` frames, with the host options `host` after them.
inline std::vector<std::string> RasterRunArgs(const std::string& dump, const std::string& cards, int frames,
                                              const std::string& listed, const std::vector<std::string>& host)
{
    std::vector<std::string> args = {"--frames", std::to_string(frames), "--raster", "--dump-frames", dump,
                                     "--dump-only", listed, "--disc", treepaths::SampleDisc(), "--cards", cards};
    args.insert(args.end(), host.begin(), host.end());
    return args;
}

} // namespace framedump
