// The game program as a user runs it, on the sample disc with the virtual clock: the path through the main
// machine's states, the summary line (also where a frame limit or SIGINT ends a run part way), two runs giving
// the same log, a resource, an archive or a default neighbourhood the disc cannot give ending the run with
// one line naming it, corrupt resources on the disc met without a fault, a wrong -lot refused, the usage line,
// and a player's press of START replayed from a pad log taking the run from the start screen into the main
// menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/e_endian.h"
#include "game_log.h"
#include "input/e_controller.h"
#include "program_run.h"
#include "sample_objects.h"
#include "sample_disc_support.h"
#include "sample_camera.h"
#include "sample_catalog.h"
#include "sample_hud.h"
#include "sample_wants.h"
#include "sub_padlog.h"
#include "tree_paths.h"

namespace game_test {

using sampletest::ArchivePath;
using sampletest::ReadFile;
using sampletest::SampleResources;
namespace fs = std::filesystem;
using gamelog::AfterShot;
using gamelog::AfterShotText;
using gamelog::StateEntries;
using gamelog::WithoutHostTime;
using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Outcome;
using sampledisc::Bytes;
using treepaths::SampleDisc;

// Long enough for the boot states to run their course on the virtual clock (the platform notice, the boot
// and intro movies and the logo take about 15 s of console time) and reach the start screen.
constexpr int kFrames = 450;
constexpr int kInteractionFrames = 1200;   // long enough for the people to choose and run interactions
// The order of the main machine's states on the way from power-on to the main menu; a state may pass within
// one frame (the vector UI's switch-on changes on at once) and so not be seen.
const std::vector<int> kBootPath = {0, 1, 2, 3, 4, 5, 6, 7};

Outcome RunGame(const std::string& disc, const std::string& cards, int frames = kFrames,
                const std::vector<std::string>& console = {"-lot", "1"}, const std::vector<std::string>& host = {})
{
    std::vector<std::string> args = {"--frames", std::to_string(frames), "--virtual-clock", "--disc", disc,
                                     "--cards", cards};
    args.insert(args.end(), host.begin(), host.end());
    args.push_back("--");
    args.insert(args.end(), console.begin(), console.end());
    // A hang, not a time check: the sanitizer build runs the game several times slower.
    programtest::Launch launch;
    launch.limitSeconds = 600;
    return programtest::RunProgram(treepaths::GameProgram(), args, launch);
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int> StatePath(const std::string& log)
{
    std::vector<int> path;
    for (const auto& [state, frame] : StateEntries(log))
        path.push_back(state);
    return path;
}

// A change the game logged in what a controller port shows: its held buttons (-1: the pad was taken out).
struct PortChange {
    int port;
    s64 buttons;
    int frame;
    bool operator==(const PortChange&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PortChange& c)
{
    return out << "port " << c.port << " buttons " << c.buttons << " at frame " << c.frame;
}

std::vector<PortChange> PortChanges(const std::string& log)
{
    std::vector<PortChange> changes;
    static const std::regex line("game: controller ([0-3]) (?:buttons ([0-9A-F]{6})|removed) at frame ([0-9]+)\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        changes.push_back(PortChange{std::stoi(m[1]), m[2].matched ? s64(std::stoll(m[2], nullptr, 16)) : -1,
                                     std::stoi(m[3])});
    }
    return changes;
}

// Where in the index file the id word of `id` stands (the first such word past the header), 0 when absent.
size_t IdWordAt(const Bytes& index, u32 id)
{
    for (size_t at = 8; at + 4 <= index.size(); at += 4)
        if (EBE::Read32(index.data() + at) == id)
            return at;
    return 0;
}

// Where the archive keeps resource `id` of `set`, by the index's directory and the set's table (M, the ids,
// then {offset, size} pairs); false when the index does not list it.
bool ArchiveEntry(const Bytes& index, const std::string& set, u32 id, u32* offset, u32* size)
{
    auto word = [&](size_t at) { return at + 4 <= index.size() ? EBE::Read32(index.data() + at) : 0u; };
    const u32 pairs = word(0) / 2;
    for (u32 p = 0; p < pairs; ++p) {
        const u32 name = word(4 + 8 * p), table = word(8 + 8 * p);
        if (name >= index.size() || std::string(reinterpret_cast<const char*>(index.data() + name)) != set)
            continue;
        const u32 count = word(table);
        for (u32 i = 0; i < count; ++i) {
            if (word(table + 4 + 4 * i) != id)
                continue;
            *offset = word(table + 4 + 4 * count + 8 * i);
            *size = word(table + 8 + 4 * count + 8 * i);
            return true;
        }
    }
    return false;
}

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/game-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        cards = scratch + "/cards";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // A copy of the sample disc to change.
    std::string CopyDisc(const std::string& name)
    {
        const std::string root = scratch + "/" + name;
        fs::copy(treepaths::SampleDisc(), root, fs::copy_options::recursive);
        return root;
    }

    std::string scratch, cards;
};

TEST_F(Game, RunsOnTheSampleDiscThroughTheMainMachineAndEndsWithTheSummaryWhereverItsLimitFalls)
{
    const Outcome run = RunGame(SampleDisc(), cards);
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("is not on the disc"), std::string::npos) << run.out;
    ExpectInOrder(run.out, {"game: game init", "game: lot 1, neighbourhood \"DEFAULT.NGH\"",
                            "game: main machine state 0 at frame 1\n"});
    const std::vector<int> path = StatePath(run.out);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), 0);
    // Each state seen follows the one before it on the boot path.
    auto next = kBootPath.begin();
    for (int state : path) {
        next = std::find(next, kBootPath.end(), state);
        ASSERT_NE(next, kBootPath.end()) << "state " << state << " is not next on the boot path\n" << run.out;
        ++next;
    }
    const std::string summary = LastLine(run.out);
    EXPECT_TRUE(std::regex_search(summary, std::regex("^game: " + std::to_string(kFrames)
                                                      + " frames, [0-9.]+ s console time, [0-9.]+ s host time; "
                                                        "heap peaks \\(KB used of KB\\): RootHeap [0-9]+/[0-9]+")))
        << summary;
    EXPECT_TRUE(std::regex_search(summary, std::regex("; main machine state " + std::to_string(path.back())
                                                      + "; (no lot|lot 1 not loaded|lot 1; day [0-9]+ [0-9]{2}:[0-9]{2})")))
        << summary;

    // A frame limit that falls just after a state of the boot path has begun (the boot and intro movies play
    // then, with the resource loader held for them) ends the run with its summary like any other: the movie
    // is ended before the game's shutdown flushes the loader. A run ends two frames into each state, the
    // frame its movie (if any) has started in.
    for (const auto& [state, frame] : StateEntries(run.out)) {
        if (frame + 2 >= kFrames)
            continue;
        SCOPED_TRACE("state " + std::to_string(state) + " entered at frame " + std::to_string(frame));
        const Outcome ended = RunGame(SampleDisc(), cards, frame + 2);
        ASSERT_TRUE(ended.exited) << (ended.timedOut ? "hung\n" : "killed\n") << ended.out;
        EXPECT_EQ(ended.code, 0) << ended.out;
        EXPECT_EQ(LastLine(ended.out).rfind("game: " + std::to_string(frame + 2) + " frames, ", 0), 0u) << ended.out;
        EXPECT_NE(LastLine(ended.out).find("; main machine state " + std::to_string(state) + ";"), std::string::npos)
            << LastLine(ended.out);
    }
}

// SIGINT at points across a run (the boot movie, the intro movie, the house loading behind the loading
// screen) ends it with status 130 and its summary line, whatever the console's threads hold.
TEST_F(Game, SigintAtPointsAcrossARunEndsItWithStatus130AndItsSummary)
{
    const struct {
        bool        toTheLot;
        const char* after;
    } points[] = {
        {false, "game: main machine state 2 at frame "},
        {false, "game: main machine state 4 at frame "},
        {true, "game: main machine state 16 at frame "},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.after);
        std::vector<std::string> args = {"--frames", "unlimited", "--virtual-clock", "--disc", treepaths::SampleDisc(),
                                         "--cards", cards};
        if (point.toTheLot)
            for (const std::string& word : gamelog::ToTheLot())
                args.push_back(word);
        args.insert(args.end(), {"--", "-lot", "1"});
        programtest::Launch launch;
        launch.limitSeconds = 600;
        launch.interruptAfter = point.after;
        const Outcome run = programtest::RunProgram(treepaths::GameProgram(), args, launch);
        ASSERT_TRUE(run.exited) << (run.timedOut ? "hung\n" : "killed\n") << run.out;
        EXPECT_EQ(run.code, 130) << run.out;
        EXPECT_TRUE(std::regex_search(LastLine(run.out),
                                      std::regex("^game: [0-9]+ frames, [0-9.]+ s console time, [0-9.]+ s host time; "
                                                 "heap peaks \\(KB used of KB\\): RootHeap [0-9]+/[0-9]+.*; main "
                                                 "machine state [0-9]+[;]")))
            << run.out;
    }
}

TEST_F(Game, TwoRunsOnTheVirtualClockPrintTheSameLog)
{
    Outcome first = RunGame(SampleDisc(), cards);
    Outcome second = RunGame(SampleDisc(), cards);
    ASSERT_TRUE(first.exited && second.exited);
    first.out = WithoutHostTime(first.out);
    second.out = WithoutHostTime(second.out);
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find("frame " + std::to_string(kFrames) + " "), std::string::npos);
}

TEST_F(Game, AResourceTheDiscLacksEndsTheRunWithOneLineNamingIt)
{
    // Each kind of resource start-up asks for, taken off the index in turn (its id changed to one nothing asks for).
    for (const auto& [set, id] : std::vector<std::pair<std::string, u32>>{
             {"shaders", 0x41A71754u}, {"animations", 0xC63F9C7Du}, {"datasets", 0xD6870C58u}}) {
        SCOPED_TRACE(set);
        const std::string disc = CopyDisc("lacks-" + set);
        Bytes index = ReadFile(disc + "/data/index.ind");
        const size_t at = IdWordAt(index, id);
        ASSERT_NE(at, 0u);
        EBE::Write32(index.data() + at, id + 1);
        WriteFile(disc + "/data/index.ind", index);

        const Outcome run = RunGame(disc, cards, 600);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 1) << run.out;
        char line[96];
        std::snprintf(line, sizeof line, "game: resource %08X of set \"%s\" is not on the disc\n", id, set.c_str());
        const size_t found = run.out.find(line);
        ASSERT_NE(found, std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("is not on the disc", found + std::strlen(line)), std::string::npos) << "more than one line";
        // Within a second of console time, long before its frames would have run out.
        std::smatch seconds;
        const std::string summary = LastLine(run.out);
        ASSERT_TRUE(std::regex_search(summary, seconds, std::regex("([0-9.]+) s console time"))) << summary;
        EXPECT_LT(std::stod(seconds[1]), 1.0) << summary;
    }
}

TEST_F(Game, AResourceItsReaderRefusesEndsTheRunWithOneLineNamingItAndWhy)
{
    // The first model start-up asks for, its header's signature overwritten with bytes that are not text.
    constexpr u32 kModel = 0x6D1F0956;
    const std::string disc = CopyDisc("refused-model");
    u32 offset = 0, size = 0;
    ASSERT_TRUE(ArchiveEntry(ReadFile(disc + "/data/index.ind"), "models", kModel, &offset, &size));
    const std::string path = ArchivePath(disc, "models");
    Bytes archive = ReadFile(path);
    ASSERT_GE(archive.size(), size_t(offset) + 8);
    ASSERT_EQ(EBE::Read32(archive.data() + offset + 4), 0x4D4F444Cu) << "MODL, after the version word";
    const u8 planted[4] = {0x00, 0x01, 'A', 0xFF};
    std::copy(planted, planted + 4, archive.begin() + offset + 4);
    WriteFile(path, archive);

    const Outcome run = RunGame(disc, cards, 600);
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 1) << run.out;
    const std::string line = "game: resource 6D1F0956 of set \"models\" was refused: its header's signature is "
                             "\"\\x00\\x01A\\xFF\" where MODL was expected\n";
    const size_t found = run.out.find(line);
    ASSERT_NE(found, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("was refused", found + line.size()), std::string::npos) << "more than one line";
    EXPECT_EQ(run.out.find("is not on the disc"), std::string::npos) << run.out;
    // The log quotes the signature's bytes as escapes, never as themselves.
    EXPECT_NE(run.out.find("Expected MODL but got \\x00\\x01A\\xFF\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x01'), std::string::npos);
    std::smatch seconds;
    const std::string summary = LastLine(run.out);
    ASSERT_TRUE(std::regex_search(summary, seconds, std::regex("([0-9.]+) s console time"))) << summary;
    EXPECT_LT(std::stod(seconds[1]), 1.0) << summary;
}

TEST_F(Game, CorruptResourcesOnTheDiscAreMetWithoutAFault)
{
    // Every entry of every archive the generator fills cut short, then bytes flipped in every entry. Each archive
    // is read once, changed in memory entry by entry (found through the index) and written back once.
    for (const bool truncate : {true, false}) {
        SCOPED_TRACE(truncate ? "truncated" : "flipped");
        const std::string disc = CopyDisc(truncate ? "truncated" : "flipped");
        const Bytes index = ReadFile(disc + "/data/index.ind");
        std::map<std::string, Bytes> archives;
        size_t changed = 0, resources = 0;
        for (const sampledisc::Resource& r : SampleResources()) {
            ++resources;
            auto archiveOf = archives.find(r.set);
            if (archiveOf == archives.end()) {
                archiveOf = archives.emplace(r.set, ReadFile(ArchivePath(disc, r.set))).first;
                ASSERT_EQ(archiveOf->second.size(), ReadFile(ArchivePath(treepaths::SampleDisc(), r.set)).size());
            }
            Bytes& archive = archiveOf->second;
            u32 offset = 0, size = 0;
            ASSERT_TRUE(ArchiveEntry(index, r.set, r.id, &offset, &size)) << r.set << " " << r.id;
            ASSERT_LE(size_t(offset) + r.bytes.size(), archive.size()) << r.set << " " << r.id;
            const auto begin = archive.begin() + offset;
            if (!std::equal(r.bytes.begin(), r.bytes.end(), begin))
                continue;   // already changed through an entry of the same bytes
            if (truncate) {
                // The entry keeps its size in the index; what follows its first half is zeros.
                std::fill(begin + r.bytes.size() / 2, begin + r.bytes.size(), 0);
            } else {
                for (size_t i = 0; i < r.bytes.size(); i += 3)
                    begin[i] ^= 0xA5;
            }
            ++changed;
        }
        // Only entries whose bytes an earlier entry shares are left as they are.
        EXPECT_GT(changed, resources / 2) << changed << " of " << resources;
        for (const auto& [set, archive] : archives)
            WriteFile(ArchivePath(disc, set), archive);
        const Outcome run = RunGame(disc, cards, 20);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_TRUE(run.code == 0 || run.code == 1) << run.out;
        EXPECT_EQ(run.out.find("runtime error"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Sanitizer"), std::string::npos) << run.out;
        EXPECT_NE(LastLine(run.out).find("game: "), std::string::npos) << run.out;
    }
}

TEST_F(Game, ADebugOptionTheGameLacksOrAValueNotOfItsTypeEndsTheProgramAtOnceWithOneLine)
{
    const struct {
        const char* given;
        const char* wrong;
    } cases[] = {
        {"no_such_option=1", "the game has no debug option no_such_option"},
        {"Skip_To_Lot=1", "the game has no debug option Skip_To_Lot"},
        {"skip_to_lot=256", "not a value of skip_to_lot"},
        {"skip_to_lot=one", "not a value of skip_to_lot"},
        {"skip_startup_movies=yes", "not a value of skip_startup_movies"},
        {"skip_to_lot", "not NAME=VALUE"},
        {"=1", "not NAME=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const Outcome run = RunGame(SampleDisc(), cards, 10, {}, {"--debug-option", c.given});
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 2) << run.out;
        const std::string line = std::string("game: --debug-option ") + c.given + ": " + c.wrong + "; accepted: ";
        EXPECT_EQ(run.out.rfind(line, 0), 0u) << run.out;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line and nothing else:\n" << run.out;
    }
}

// The console argument -lot is checked with the host options: a lot the game cannot start on (which it would
// ignore, playing lot 9) and a lot other than the one the debug option skip_to_lot takes the game to are
// refused at once with one line and status 2.
TEST_F(Game, AWrongLotEndsTheProgramAtOnceWithOneLine)
{
    const std::string accepted = "; accepted: -lot N, N a whole number from 1 to 16\n";
    const struct {
        std::vector<std::string> host, console;
        std::string              says;
    } cases[] = {
        {{}, {"-lot", "-1"}, "game: -lot -1: not a lot from 1 to 16" + accepted},
        {{}, {"-lot", "0"}, "game: -lot 0: not a lot from 1 to 16" + accepted},
        {{}, {"-lot", "17"}, "game: -lot 17: not a lot from 1 to 16" + accepted},
        {{}, {"-lot", "abc"}, "game: -lot abc: not a lot from 1 to 16" + accepted},
        {{}, {"-lot", "99999999999999999999"}, "game: -lot 99999999999999999999: not a lot from 1 to 16"
                                                   + accepted},
        {{}, {"-lot", "3x"}, "game: -lot 3x: not a lot from 1 to 16" + accepted},
        {{}, {"-lot", ""}, "game: -lot \"\": no lot follows it" + accepted},
        {{}, {"-lot"}, "game: -lot \"\": no lot follows it" + accepted},
        {{}, {"-LOT 20"}, "game: -LOT 20: not a lot from 1 to 16" + accepted},
        {{"--debug-option", "skip_to_lot=1"}, {"-lot", "2"},
         "game: -lot 2: the debug option skip_to_lot=1 takes the game to lot 1 instead; accepted: the lot skip_to_lot "
         "names, or skip_to_lot naming this lot\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Outcome run = RunGame(SampleDisc(), cards, 1, c.console, c.host);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_EQ(run.out, c.says);
        EXPECT_FALSE(fs::exists(cards)) << "nothing of the console started";
    }
    // The lots that are, given as the game reads them: the value in the same argument or the next; a value
    // that -ngh takes is no option of its own.
    for (const std::vector<std::string>& console : std::vector<std::vector<std::string>>{
             {"-lot", "16"}, {"-ngh", "-lot"}, {"-ngh FAMILY.NGH -lot 2"}}) {
        const Outcome run = RunGame(SampleDisc(), cards, 1, console, {"--debug-option", "skip_to_lot=255"});
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 0) << console.front() << "\n" << run.out;
    }
}

// A run onto lot 1 on the disc given, as make run takes it there (its frames).
Outcome RunOntoTheLot(const std::string& disc, const programtest::Launch& launch)
{
    std::vector<std::string> args = {"--frames", AfterShotText(720), "--virtual-clock", "--disc", disc,
                                     "--cards", disc + "-cards"};
    for (const std::string& word : gamelog::ToTheLot())
        args.push_back(word);
    args.insert(args.end(), {"--", "-lot", "1"});
    return programtest::RunProgram(treepaths::GameProgram(), args, launch);
}

// An archive the disc's index names that the disc cannot give (removed, or unreadable for the user running
// the game) ends the run with one line naming it, its set and the host's reason, and status 1, instead of
// leaving the game behind its loading screen for ever.
TEST_F(Game, AnArchiveTheDiscCannotGiveEndsTheRunWithOneLineNamingIt)
{
    fs::permissions(scratch, fs::perms::all);   // the user "nobody" runs the game below
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "removed" : "unreadable");
        const std::string disc = CopyDisc(remove ? "no-datasets" : "locked-datasets");
        const std::string archive = disc + "/data/datasets.arc";
        if (remove)
            fs::remove(archive);
        else
            fs::permissions(archive, fs::perms::none);
        programtest::Launch launch;
        launch.limitSeconds = 600;
        launch.unprivileged = !remove;
        const Outcome run = RunOntoTheLot(disc, launch);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 1) << run.out;
        const std::string says = "game: archive DATA/DATASETS.ARC of set \"datasets\" cannot be opened: "
                               + (remove ? std::string("not on the disc") : archive + ": Permission denied") + "\n";
        const size_t at = run.out.find(says);
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("cannot be opened", at + says.size()), std::string::npos) << "said once:\n" << run.out;
        EXPECT_EQ(LastLine(run.out).rfind("game: ", 0), 0u) << "the summary ends the log:\n" << run.out;
        EXPECT_EQ(LastLine(run.out).find("game: 600 frames"), std::string::npos) << "it ended at once";
    }
}

// A default neighbourhood file the developer entry cannot use (unreadable, or with bytes of its data changed;
// one that is not on the disc meets the same end as an unreadable one, and the file's own tests give each
// reason) leaves the lot asked for without a house: the run ends with status 1 and one line naming the lot,
// the file and why, instead of playing an empty lot.
TEST_F(Game, ADefaultNeighbourhoodThatCannotBeUsedEndsARunAskedForALot)
{
    fs::permissions(scratch, fs::perms::all);
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"unreadable", "it cannot be opened (the host: "},
        {"flipped", "its first part is refused (a block's checksum, version or size is wrong)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string disc = CopyDisc(std::string("ngh-") + c.name);
        const std::string file = disc + "/DEFAULT.NGH";
        const std::string name = c.name;
        if (name == "unreadable") {
            fs::permissions(file, fs::perms::none);
        } else {
            Bytes bytes = ReadFile(file);
            for (size_t i = 0; i < 16; ++i)
                bytes[24576 + 64 + i] ^= 0xFF;   // inside the first part's block
            WriteFile(file, bytes);
        }
        programtest::Launch launch;
        launch.limitSeconds = 600;
        launch.unprivileged = name == "unreadable";
        const Outcome run = RunOntoTheLot(disc, launch);
        ASSERT_TRUE(run.exited) << run.out;
        EXPECT_EQ(run.code, 1) << run.out;
        const std::string says = "game: lot 1 cannot be played: the default neighbourhood DEFAULT.NGH cannot be used: "
                               + c.why;
        const size_t at = run.out.find(says);
        ASSERT_NE(at, std::string::npos) << run.out;
        if (name == "unreadable") {
            EXPECT_EQ(run.out.find(file + ": Permission denied)\n", at), at + says.size()) << run.out;
        }
        EXPECT_EQ(run.out.find("cannot be played", at + says.size()), std::string::npos) << "said once:\n" << run.out;
        EXPECT_EQ(LastLine(run.out).rfind("game: ", 0), 0u) << "the summary ends the log:\n" << run.out;
        EXPECT_EQ(LastLine(run.out).find("game: 600 frames"), std::string::npos) << "it ended at once";
    }
}

// The game's usage line names every option, its own (--debug-option, --frame-costs) among them.
TEST_F(Game, HelpNamesEveryOptionInTheUsageLine)
{
    const Outcome run = programtest::RunProgram(treepaths::GameProgram(), {"--help"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    const std::string usage = run.out.substr(0, run.out.find('\n'));
    for (const char* option : {"[--frames N|unlimited]", "[--disc DIR]", "[--cards DIR]", "[--virtual-clock]",
                               "[--arena-mib N]", "[--raster]", "[--dump-frames DIR]", "[--dump-format png|ppm]",
                               "[--dump-only LIST]", "[--record-input FILE]", "[--replay-input FILE]", "[--wav FILE]", "[--window]",
                               "[--frame-costs FILE]", "[--debug-option NAME=VALUE]", "[--help]",
                               "-- [console arguments]"})
        EXPECT_NE(usage.find(option), std::string::npos) << option << "\n" << usage;
    EXPECT_NE(run.out.find("\n  --debug-option NAME=VALUE\n"), std::string::npos) << run.out;
}

TEST_F(Game, DebugOptionsAndTheRecordedRoadThroughTheMainMenuTakeTheRunIntoLivePlay)
{
    const Outcome run = RunGame(SampleDisc(), cards, AfterShot(720), {"-lot", "1"},
                                gamelog::ToTheLot());
    ASSERT_TRUE(run.exited) << run.out;
    ExpectInOrder(run.out, {"game: debug option skip_startup_movies=1\n", "game: debug option enable_development_menu=1\n",
                            "game: main machine state 0 at frame 1\n"});
    // The sample root movie's first frame traces its title card's width and height (its panel, 240 by 56 in
    // q7x_root.txt) once, as one line of the log, then an upper-cased label with the two's ratio rounded
    // (through the script String and Math members) an XML text's node (below), and the
    // year of a fixed Date and the colour a Color reads back from the card once set (0x3366CC); the card's own script traces the
    // text of its caption field, bound to a variable the field defines with its initial text; the card's clip
    // actions trace two more (further below); the main menu's movie one as it loads, and the HUD's movie two
    // more once live play has begun (below), and the message box's movie one as it loads with the HUD's host.
    const std::regex trace("JotTrace: [^\n]*\n");
    const auto traceLines =
        std::distance(std::sregex_iterator(run.out.begin(), run.out.end(), trace), std::sregex_iterator());
    EXPECT_EQ(traceLines, 11) << run.out;
    EXPECT_NE(run.out.find("\nJotTrace: message box movie loaded\n"), std::string::npos) << run.out;
    // The XML text is parsed by the game's reader, which the host installs as the player's XML provider.
    ExpectInOrder(run.out, {"\nJotTrace: 240x56\n", "JotTrace: TITLE CARD RATIO 4\n", "JotTrace: card w=240\n",
                            "JotTrace: Date 2010, Color 3368652\n"});
    EXPECT_NE(run.out.find("\nJotTrace: caption SAMPLE LOT\n"), std::string::npos) << run.out;
    // Neither movie state is entered; the recorded START takes the start screen on to the main menu, whose
    // movie the root movie loads from the menu's data set (no request refused); the recorded presses open its
    // development menu and choose "DEFAULT.NGH" and lot 1, which starts a new game on the lot through the
    // developer entry (16), which loads the default neighbourhood and the house and enters the in-game state
    // (13); that pushes the live-mode start (18) and comes back. The start screen's "MainMenu" and the menu's
    // "HUD_" reach the main machine as a movie's "flowGoto" does, through the root dispatcher and the
    // machine's flow target: nothing answers flows in their place.
    const std::vector<std::pair<int, int>> entries = StateEntries(run.out);
    EXPECT_EQ(StatePath(run.out), (std::vector<int>{0, 3, 5, 6, 7, 16, 13, 18, 13})) << run.out;
    EXPECT_EQ(run.out.find("UI: the movie"), std::string::npos) << "no movie request refused\n" << run.out;
    ExpectInOrder(run.out, {"game: screen MMUTarget made at frame", "JotTrace: main menu movie loaded\n",
                            "game: screen MMUTarget destroyed at frame"});
    // The live-mode start (18) makes the HUD and its 2D host, once each, and live play keeps them to the end.
    {
        const std::regex made("game: screen (HUDTarget|H2DTarget) made at frame ([0-9]+)\n");
        std::vector<std::pair<std::string, int>> huds;
        for (auto m = std::sregex_iterator(run.out.begin(), run.out.end(), made); m != std::sregex_iterator(); ++m)
            huds.push_back({(*m)[1].str(), std::stoi((*m)[2].str())});
        ASSERT_EQ(huds.size(), 2u) << run.out;
        EXPECT_EQ(huds[0].first, "HUDTarget");
        EXPECT_EQ(huds[1].first, "H2DTarget") << "the HUD makes its host";
        int liveStart = -1;
        for (const auto& [state, frame] : entries)
            if (state == 18)
                liveStart = frame;
        ASSERT_GE(liveStart, 0) << run.out;
        EXPECT_GE(huds[0].second, liveStart);
        EXPECT_EQ(huds[1].second, huds[0].second);
        EXPECT_EQ(run.out.find("game: screen HUDTarget destroyed"), std::string::npos) << run.out;
        // The UI's root dispatcher is made before the targets it routes to and goes after them, under its own
        // name in both lines.
        ExpectInOrder(run.out, {"game: screen UIRootTarget made at frame 0\n", "game: screen UIQDTarget made at frame",
                                "game: screen UIQDTarget destroyed at frame",
                                "game: screen UIRootTarget destroyed at frame"});
        // The root movie loads the HUD's movie once the HUD exists, from the global UI package the HUD brings
        // in (so no request is refused, above); the movie reports itself hidden, and the HUD, active in live
        // play, shows it through its "showHud" at once, a few frames later, with the game's clock (the UI
        // variables the HUD writes) in its panel: the family's morning, a little before noon.
        const size_t loadedAt = run.out.find("\nJotTrace: HUD movie loaded\n");
        ASSERT_NE(loadedAt, std::string::npos) << run.out;
        const size_t frameLine = run.out.rfind("\nframe ", loadedAt);
        ASSERT_NE(frameLine, std::string::npos) << run.out;
        const int loadFrame = std::atoi(run.out.c_str() + frameLine + 7);
        EXPECT_GT(loadFrame, huds[0].second);
        EXPECT_LE(loadFrame, huds[0].second + 30);
        ExpectInOrder(run.out, {"game: screen HUDTarget made at frame", "JotTrace: HUD movie loaded\n",
                                "JotTrace: HUD shown at "});
        EXPECT_TRUE(std::regex_search(run.out, std::regex("\nJotTrace: HUD shown at 11:[0-5][0-9] am\n"))) << run.out;
        EXPECT_EQ(run.out.find("JotTrace: HUD hidden"), std::string::npos) << run.out;
    }
    // The root movie's title card runs its clip actions: its load traces once, its enterFrame counts frames and
    // traces once, at the 50th.
    auto tracesOf = [&](const std::string& text) {
        std::vector<size_t> at;
        for (size_t p = run.out.find(text); p != std::string::npos; p = run.out.find(text, p + 1))
            if (run.out.rfind("JotTrace: ", p) != std::string::npos &&
                run.out.find('\n', run.out.rfind("JotTrace: ", p)) > p)
                at.push_back(p);
        return at;
    };
    const std::vector<size_t> loaded = tracesOf("title card loaded\n");
    const std::vector<size_t> fifty = tracesOf("title card shown for 50 frames\n");
    ASSERT_EQ(loaded.size(), 1u) << run.out;
    ASSERT_EQ(fifty.size(), 1u) << run.out;
    EXPECT_LT(loaded[0], fifty[0]);
    ASSERT_GE(entries.size(), 6u) << run.out;
    // The menu leaves soon after the recording's last press (frame 460, lot 1), behind its loading screen.
    EXPECT_GT(entries[5].second, 460) << run.out;
    EXPECT_LE(entries[5].second, 460 + 30) << "the menu leaves behind its loading screen\n" << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("the default neighbourhood did not load"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("load job load house"), std::string::npos) << run.out;
    // The sample family lives on lot 1: the house loads, and the game makes its two people as it does.
    const std::string person = "; person [0-9]+ action \"[^\"]*\" lowest [a-z]+ -?[0-9.]+ highest [a-z]+ -?[0-9.]+ "
                               "chose [0-9]+ last \"[^\"]*\"";
    EXPECT_TRUE(std::regex_search(LastLine(run.out),
                                  std::regex("; main machine state 13; camera zoom [0-9.]+ yaw -?[0-9.]+; lot 1; day "
                                             "[0-9]+ [0-9]{2}:[0-9]{2}; funds [0-9]+ objects [0-9]+ inventory [0-9]+" + person + person +
                                             "; paused 0 dialogs 0; handheld 0 ringtone [0-9A-F]{8} skin [0-9]+ "
                                             "inbox [0-9]+$")))
        << LastLine(run.out);

    // Each person chose one of the house's objects on its own and went to run its interaction, while its
    // motives ran down below where every motive starts (0). (Its interaction raises a motive once the person has
    // walked there and the object is free: checked on the longer run below.)
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    std::set<std::string> interactions;
    for (const sampledisc::ObjectSource& object : objects)
        interactions.insert(std::string(object.interaction.begin(), object.interaction.end()));
    const std::string summary = LastLine(run.out);
    const std::regex people("; person [0-9]+ action \"[^\"]*\" lowest [a-z]+ (-?[0-9.]+) highest [a-z]+ (-?[0-9.]+) "
                            "chose ([0-9]+) last \"([^\"]*)\"");
    int seen = 0;
    std::vector<std::string> days;   // what each person's day came to, without its object id
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), people); it != std::sregex_iterator(); ++it) {
        const std::smatch& entry = *it;
        ++seen;
        days.push_back(std::string(entry[1]) + " " + std::string(entry[2]) + " " + std::string(entry[3]) + " " +
                       std::string(entry[4]));
        EXPECT_GE(std::stoi(entry[3]), 1) << summary;
        EXPECT_EQ(interactions.count(entry[4]), 1u) << entry[4] << " is not an interaction of objects.txt";
        EXPECT_LT(std::stod(entry[1]), 0.0) << summary;
    }
    EXPECT_EQ(seen, 2) << summary;
    // The two are different people (neighborhood.txt gives each its own personality and starting motives):
    // their days do not come out the same.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_NE(days[0], days[1]) << summary;

    // A second run on the virtual clock prints the very same log.
    const Outcome again = RunGame(SampleDisc(), cards, AfterShot(720), {"-lot", "1"},
                                  gamelog::ToTheLot());
    ASSERT_TRUE(again.exited) << again.out;
    EXPECT_EQ(WithoutHostTime(again.out), WithoutHostTime(run.out));

    // The people's trees run without an error, so every tick runs to its end and the game clock moves: a run
    // 300 frames longer ends later in the game's day.
    EXPECT_EQ(run.out.find("TREEASSERT"), std::string::npos) << run.out;
    // The people's descriptions load with the neighbourhood and are validated against the catalogue without a
    // report (a report line ends with the person's two names).
    sampledisc::NeighborhoodSource residents;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &residents, &problem)) << problem;
    for (const auto& resident : residents.people)
        EXPECT_EQ(run.out.find("  " + resident.name + "\n"), std::string::npos) << run.out;
    // The registry's factory makes each person's character instance, and the loader thread builds its body
    // from the description: a log line per body with the person and its parts, for each of the lot's people.
    const std::regex built("kin: built the body of ([^\n]+) \\(person ([0-9]+)\\) with ([0-9]+) parts\n");
    std::map<std::string, std::set<int>> bodies;   // each resident's persons whose body was built
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), built); it != std::sregex_iterator(); ++it) {
        EXPECT_GE(std::stoi((*it)[3]), 1) << (*it)[0];
        bodies[(*it)[1]].insert(std::stoi((*it)[2]));
    }
    ASSERT_FALSE(residents.people.empty());
    for (const auto& resident : residents.people)
        EXPECT_FALSE(bodies[resident.name].empty()) << resident.name << "\n" << run.out;
    std::set<int> lotPersons;
    const std::regex personId("; person ([0-9]+) ");
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), personId);
         it != std::sregex_iterator(); ++it)
        lotPersons.insert(std::stoi((*it)[1]));
    ASSERT_EQ(lotPersons.size(), 2u) << summary;
    for (const int id : lotPersons) {
        bool seenBody = false;
        for (const auto& [name, ids] : bodies)
            seenBody = seenBody || ids.count(id) != 0;
        EXPECT_TRUE(seenBody) << "person " << id << " has no body built\n" << run.out;
    }
    const Outcome longer = RunGame(SampleDisc(), cards, AfterShot(1020), {"-lot", "1"},
                                   gamelog::ToTheLot());
    ASSERT_TRUE(longer.exited) << longer.out;
    auto minutes = [](const std::string& line) {
        std::smatch clock;
        if (!std::regex_search(line, clock, std::regex("; day ([0-9]+) ([0-9]{2}):([0-9]{2});")))
            return -1;
        return (std::stoi(clock[1]) * 24 + std::stoi(clock[2])) * 60 + std::stoi(clock[3]);
    };
    ASSERT_GE(minutes(LastLine(run.out)), 0) << LastLine(run.out);
    EXPECT_GT(minutes(LastLine(longer.out)), minutes(LastLine(run.out)))
        << LastLine(run.out) << "\n" << LastLine(longer.out);
    // By then each person has walked to an object and run its interaction, which raised a motive above 0.
    const std::string later = LastLine(longer.out);
    int raised = 0;
    for (auto it = std::sregex_iterator(later.begin(), later.end(), people); it != std::sregex_iterator(); ++it) {
        ++raised;
        EXPECT_GT(std::stod((*it)[2]), 0.0) << later;
    }
    EXPECT_EQ(raised, 2) << later;
}

// The default run (make run's recording and frames) opens live play on lot 1 with the lot's arrival shot: the
// sample family has its intro pending and the development menu's new game lets it play. The arrival sequence
// logs its steps in order: the wait for the first player's person under the loading screen (1), the flight of
// camera_shots.txt's "cam_intro_lot02_story_part01" on player 1's director (2, 3: the director plays the
// animation, state 6), the ten-second hold of its last view (4: the director holds, state 2) and the hand-over
// (5, 6, then 0: the director lets go, state 0, and the lot camera is the player's again). The flight lasts as
// long as the disc's shot and the hold ten seconds of console time; the recorded snack is chosen after it all.
TEST_F(Game, TheDefaultRunPlaysTheLotsArrivalShotAndThenHandsTheCameraToThePlayer)
{
    std::vector<sampledisc::CameraShot> shots;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCameraShots(treepaths::SampleDiscSources(), &shots, &problem)) << problem;
    const auto flight = std::find_if(shots.begin(), shots.end(), [](const sampledisc::CameraShot& shot) {
        return shot.name == "cam_intro_lot02_story_part01";
    });
    ASSERT_NE(flight, shots.end());
    ASSERT_GT(flight->framesPerSecond, 0.0f);

    const Outcome run = RunGame(SampleDisc(), cards, AfterShot(720), {"-lot", "1"}, gamelog::ToTheLot());
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    struct Step {
        int step, frame, director;
    };
    std::vector<Step> steps;
    const std::regex line("Arrival: camera step (-?[0-9]+) at frame ([0-9]+), director state (-?[0-9]+)\n");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line); it != std::sregex_iterator(); ++it)
        steps.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
    ASSERT_EQ(steps.size(), 7u) << run.out;
    const std::vector<int> order = {1, 2, 3, 4, 5, 6, 0};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].step, order[i]);
        if (i > 0) {
            EXPECT_GT(steps[i].frame, steps[i - 1].frame);
        }
    }
    EXPECT_LT(steps[0].frame, gamelog::kLivePlayFrame + 5) << "the sequence starts as live play does";
    EXPECT_EQ(steps[1].frame, gamelog::kArrivalFlightFrame);
    EXPECT_EQ(steps[3].frame, gamelog::kArrivalHoldFrame);
    EXPECT_EQ(steps[6].frame, gamelog::kArrivalEndFrame);
    EXPECT_EQ(steps[2].director, 6) << "the flight plays on player 1's director";
    EXPECT_EQ(steps[3].director, 2) << "its last view held";
    for (size_t i = 4; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].director, 0) << "the camera handed back, step " << steps[i].step;
    const std::vector<double> starts = gamelog::FrameStartTimes(run.out);
    ASSERT_GT(starts.size(), size_t(steps[6].frame)) << run.out;
    const double frameTime = starts[steps[1].frame + 1] - starts[steps[1].frame];
    const double flightSeconds = starts[steps[3].frame] - starts[steps[1].frame];
    EXPECT_NEAR(flightSeconds, flight->frames / flight->framesPerSecond, 2.0 * frameTime) << "the disc's shot";
    EXPECT_NEAR(starts[steps[4].frame] - starts[steps[3].frame], 10.0, 2.0 * frameTime) << "the hold";
    // No interaction menu opens while the shot plays; the recorded road to the fridge comes after it.
    const size_t handedOver = run.out.find("Arrival: camera step 0 at frame");
    ExpectInOrder(run.out, {"Arrival: camera step 0 at frame", "HUD: player 0 menu opened: \"Have a snack\"\n"});
    EXPECT_EQ(run.out.rfind("HUD: player 0 menu opened", handedOver), std::string::npos) << run.out;
    EXPECT_NE(LastLine(run.out).find("; person 16 action \"Have a snack\" "), std::string::npos) << LastLine(run.out);
}

// A player's press of START on the first pad, as the pad log's own writer writes it: the pad plugged in with
// nothing held, START held for kPressReads reads from read kPressRead on, then let go; the other ports empty.
// The game reads the pads once a frame. Left alone it enters the start screen (state 5) near frame 380 on the
// sample disc, after the platform notice, the two start-up movies and the logo; read 500 leaves more than 100
// frames (4 s of console time) for the start screen to come up and take input, and for the boot to grow longer
// before the press would fall ahead of the screen and be lost (the test checks that it came after). Held for a
// few reads it is one press, as a thumb gives it, not a one-read blip.
constexpr int kPressRead = 500;
constexpr int kPressReads = 4;
// Enough for the menu entry (state 6) to finish and the main menu (state 7) to be running.
constexpr int kPressFrames = 800;

std::vector<u8> StartPressLog(int reads)
{
    PADStatus none{}, plugged{}, start{};
    none.err = PAD_ERR_NO_CONTROLLER;
    start.button = PAD_BUTTON_START;
    std::vector<u8> bytes;
    SubPadLogWriteHeader(bytes);
    for (int read = 0; read < reads; ++read) {
        const bool held = read >= kPressRead && read < kPressRead + kPressReads;
        SubPadLogWriteRecord(SubPadRead{{held ? start : plugged, none, none, none}}, bytes);
    }
    return bytes;
}

// The people's interactions on the sample lot play their animations (animations.txt's "kin-" animations, which the
// objects' action trees of trees.txt name through the global "glob" table) through the animate primitive: an
// animation not yet held is asked for without waiting, "Async load started" then "Async load ended" once each
// for it, and the action tree goes on to raise its motive once the animation has played. Only a load asked for
// in the run's last frame is left unfinished, aborted by the shutdown's reset.
TEST_F(Game, EachInteractionPlaysItsAnimationLoadedWithoutWaitingBeforeItRaisesItsMotive)
{
    std::set<std::string> interactionAnimations;
    {
        std::ifstream kin(treepaths::SampleDiscSources() + "/animations.txt");
        const std::regex line("animation\t([0-9A-F]{8})\t[0-9]+\t[0-9.]+\tkin-[^\n]*");
        std::smatch m;
        for (std::string text; std::getline(kin, text);)
            if (std::regex_match(text, m, line))
                interactionAnimations.insert(m[1].str());
    }
    ASSERT_EQ(interactionAnimations.size(), 7u) << "one a sample object";
    const Outcome run = RunGame(SampleDisc(), cards, kInteractionFrames, {"-lot", "1"}, gamelog::ToTheLot());
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    const std::regex startedLine("Async load started: ([0-9A-F]{8})\n");
    std::map<std::string, int> starts;
    size_t interactions = 0;
    std::string cutByTheEnd;
    for (auto m = std::sregex_iterator(run.out.begin(), run.out.end(), startedLine); m != std::sregex_iterator(); ++m) {
        const std::string id = (*m)[1].str();
        ++starts[id];
        if (!interactionAnimations.count(id))
            continue;
        const size_t at = size_t(m->position());
        // A load asked for in the run's last frame is cut short by the shutdown's reset: it has no end to wait for.
        const std::string aborted = "Async load aborted due to reset: " + id + "\n";
        if (run.out.find("\nframe ", at) == std::string::npos && run.out.find(aborted, at) != std::string::npos) {
            cutByTheEnd = aborted;
            continue;
        }
        ++interactions;
        const size_t ended = run.out.find("Async load ended: " + id + "\n", at);
        ASSERT_NE(ended, std::string::npos) << id << "\n" << run.out;
        EXPECT_EQ(run.out.find("Async load started: " + id + "\n", at + 1) < ended, false)
            << "asked for once until it came: " << id;
        EXPECT_NE(run.out.find("Starting skill: " + id + "\n", ended), std::string::npos) << id;
    }
    EXPECT_GE(interactions, 1u) << "a person ran an interaction\n" << run.out;
    const size_t abort = run.out.find("Async load aborted");
    EXPECT_TRUE(abort == std::string::npos || (run.out.compare(abort, cutByTheEnd.size(), cutByTheEnd) == 0 &&
                                               run.out.find("Async load aborted", abort + 1) == std::string::npos))
        << run.out;
}

// `make run INPUT=hud_speed` replays the pad log the generator writes of tools/sample_disc/hud_speed_input.txt
// beside the disc: the game sees the first pad plugged in from its first read, the presses of the road through
// the main menu, and R go down at the recording's frame 543 of live play (after the lot's arrival shot), with the
// HUD up.
TEST_F(Game, TheRecordedHudSpeedInputReplaysIntoLivePlay)
{
    const Outcome run = RunGame(SampleDisc(), cards, AfterShot(553), {"-lot", "1"}, gamelog::Replaying("hud_speed"));
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("input replay ended"), std::string::npos) << run.out;
    const std::vector<PortChange> seen = PortChanges(run.out);
    ASSERT_EQ(seen.size(), 10u) << run.out;
    EXPECT_EQ(seen[0].port, 0);
    EXPECT_EQ(seen[0].buttons, 0);
    EXPECT_EQ(seen[0].frame, 1);
    EXPECT_EQ(seen[9].port, 0);
    EXPECT_NE(seen[9].buttons, 0);
    EXPECT_EQ(seen[9].frame, AfterShot(543));
    EXPECT_LT(gamelog::kArrivalEndFrame, seen[9].frame);
    ExpectInOrder(run.out, {"game: screen HUDTarget made at frame", "JotTrace: HUD shown at ",
                            "game: controller 0 buttons"});
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
}

// The game clock the summary line ends a run with, in minutes from the first day's midnight ("day D HH:MM").
int SummaryClockMinutes(const std::string& summary)
{
    std::smatch clock;
    if (!std::regex_search(summary, clock, std::regex("; day ([0-9]+) ([0-9]{2}):([0-9]{2});")))
        return -1;
    return std::stoi(clock[1]) * 24 * 60 + std::stoi(clock[2]) * 60 + std::stoi(clock[3]);
}

// R held on the first pad (the recorded hud_speed input, from frame 543 on) lets the HUD run the lot fast once
// the sample family's person is available: the run ends later in the game day than the same run without it
// (the recorded road of make run), which keeps the normal speed all along.
TEST_F(Game, TheRecordedHudSpeedInputEndsTheRunLaterInTheGameDay)
{
    constexpr int kSpeedFrames = AfterShot(720);
    const Outcome plain = RunGame(SampleDisc(), cards, kSpeedFrames, {"-lot", "1"}, gamelog::ToTheLot());
    const Outcome fast = RunGame(SampleDisc(), cards, kSpeedFrames, {"-lot", "1"}, gamelog::Replaying("hud_speed"));
    ASSERT_TRUE(plain.exited && fast.exited) << plain.out << fast.out;
    ASSERT_EQ(plain.code, 0) << plain.out;
    ASSERT_EQ(fast.code, 0) << fast.out;
    ASSERT_EQ(StatePath(plain.out).back(), 13) << "the plain run reaches live play\n" << plain.out;
    const int plainClock = SummaryClockMinutes(LastLine(plain.out));
    const int fastClock = SummaryClockMinutes(LastLine(fast.out));
    ASSERT_GE(plainClock, 0) << LastLine(plain.out);
    ASSERT_GE(fastClock, 0) << LastLine(fast.out);
    // The normal speed: the family's day starts at 11:58 and some twenty game minutes pass in live play, the
    // lot's arrival shot and the recorded road after it.
    EXPECT_LT(plainClock, 12 * 60 + 30) << LastLine(plain.out);
    EXPECT_GT(fastClock, plainClock + 5) << LastLine(plain.out) << "\n" << LastLine(fast.out);
}

// A run that held the game still for a while (a screen that pauses it was open) ends in live play, earlier in
// the game day than the plain run of as many frames on the road of make run.
void ExpectStoodStillInLivePlay(const Outcome& plain, const Outcome& run)
{
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
    const int plainClock = SummaryClockMinutes(LastLine(plain.out));
    const int clock = SummaryClockMinutes(LastLine(run.out));
    ASSERT_GE(clock, 0) << LastLine(run.out);
    EXPECT_LT(clock, plainClock) << LastLine(plain.out) << "\n" << LastLine(run.out);
}

// `make run INPUT=pda` (tools/sample_disc/pda_input.txt): in live play X, which the HUD's movie turns into the
// flow "PDA_Main", opens the handheld (its shell made, its movie loaded by the HUD's), and B, which the shell's
// movie turns into the flow "ingame", closes it. The simulation stands still while it is open: the run ends
// earlier in the game day than the same run on the road of make run.
TEST_F(Game, TheRecordedPdaInputOpensAndClosesTheHandheldAndTheClockStandsStillBetween)
{
    constexpr int kFrames = AfterShot(720);
    const Outcome plain = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::ToTheLot());
    const Outcome run = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::Replaying("pda"));
    ASSERT_TRUE(plain.exited && run.exited) << plain.out << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made, gone;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen PDATarget made at frame ([0-9]+)\n")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, gone, std::regex("game: screen PDATarget destroyed at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), AfterShot(580)) << "the recorded X";
    EXPECT_EQ(std::stoi(gone[1]), AfterShot(700)) << "the recorded B";
    ExpectInOrder(run.out, {"JotTrace: HUD shown at ", "JotTrace: HUD: the handheld asked for\n",
                            "game: screen PDATarget made at frame", "JotTrace: PDA movie loaded\n",
                            "JotTrace: PDA: back to the HUD\n", "game: screen PDATarget destroyed at frame"});
    ExpectStoodStillInLivePlay(plain, run);
}

// `make run INPUT=pause_career` (tools/sample_disc/pause_career_input.txt): in live play Y selects Ada, then
// START, which the HUD's movie turns into "H2D_PAUSE", opens the pause menu; right twice and A pick its career
// tab, which takes the menu away and opens the career panel (the root movie loads its movie); B leaves the
// panel for the pause menu again, and B leaves the menu for live play. The game stands still while they are
// open: the run ends earlier in the game day than the same run on the road of make run.
TEST_F(Game, TheRecordedPauseCareerInputOpensTheCareerPanelFromThePauseMenuAndGoesBack)
{
    constexpr int kPauseFrames = AfterShot(720);
    const Outcome plain = RunGame(SampleDisc(), cards, kPauseFrames, {"-lot", "1"}, gamelog::ToTheLot());
    const Outcome run =
        RunGame(SampleDisc(), cards, kPauseFrames, {"-lot", "1"}, gamelog::Replaying("pause_career"));
    ASSERT_TRUE(plain.exited && run.exited) << plain.out << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    // A screen's frames of making or destroying, in the order of the log.
    const auto frames = [&run](const std::string& screen, const std::string& what) {
        std::vector<int> found;
        const std::regex line("game: screen " + screen + " " + what + " at frame ([0-9]+)\n");
        for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line); it != std::sregex_iterator(); ++it)
            found.push_back(std::stoi((*it)[1]));
        return found;
    };
    EXPECT_EQ(frames("0PAZTarget", "made"), (std::vector<int>{AfterShot(640), AfterShot(700)}))
        << "START, then B on the panel\n" << run.out;
    EXPECT_EQ(frames("0PAZTarget", "destroyed"), (std::vector<int>{AfterShot(676), AfterShot(712)}))
        << "A on the career tab, then B";
    EXPECT_EQ(frames("CSPTarget", "made"), std::vector<int>{AfterShot(676)});
    EXPECT_EQ(frames("CSPTarget", "destroyed"), std::vector<int>{AfterShot(700)});
    ExpectInOrder(run.out, {"JotTrace: HUD shown at ", "game: screen 0PAZTarget made at frame",
                            "game: screen 0PAZTarget destroyed at frame", "game: screen CSPTarget made at frame",
                            "JotTrace: CSP movie loaded\n", "game: screen CSPTarget destroyed at frame",
                            "game: screen 0PAZTarget made at frame", "game: screen 0PAZTarget destroyed at frame"});
    EXPECT_EQ(run.out.find("its package is not loaded"), std::string::npos) << "every movie in at its first request";
    ExpectStoodStillInLivePlay(plain, run);
}

// `make run INPUT=wants` (tools/sample_disc/wants_input.txt): in live play d-pad right opens the wants and fears
// bar of the person the first player has taken; as it comes on screen the log names its seven slots' texts. They
// are the database's (wants.txt): four wants, then three fears, each the short text of its category from the
// want and fear object on the lot, its placeholders filled (the skill's name of hud_tables.txt, the amount).
TEST_F(Game, TheRecordedWantsInputShowsTheSelectedPersonsWantsAndFearsFromTheDisc)
{
    sampledisc::WantsSource wants;
    sampledisc::HudTablesSource hud;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadWantsSource(treepaths::SampleDiscSources(), &wants, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadHudTables(treepaths::SampleDiscSources(), &hud, &problem)) << problem;
    std::string skills;
    for (const sampledisc::WantNameSource& name : hud.wantNames)
        if (name.category == 3)
            skills += (skills.empty() ? "" : "|") + name.text;
    // A category's short text as a pattern: "$skill" any skill's name, "$int" a number.
    const auto pattern = [&skills](std::string text) {
        text = std::regex_replace(text, std::regex("\\$skill"), "(" + skills + ")");
        return std::regex(std::regex_replace(text, std::regex("\\$int"), "[0-9]+"));
    };
    const Outcome run = RunGame(SampleDisc(), cards, AfterShot(660), {"-lot", "1"}, gamelog::Replaying("wants"));
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(run.out, shown, std::regex("HUD: player 0 wants and fears shown: (.*)\n")))
        << run.out;
    const std::string line = shown[1];
    std::vector<std::string> texts;
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    ASSERT_EQ(texts.size(), 7u) << line;
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        SCOPED_TRACE(texts[slot]);
        bool matched = false;
        for (const wftest::Category& category : wants.database.categories) {
            const bool fear = category.kind == 128;
            const auto list = std::find_if(wants.texts.begin(), wants.texts.end(),
                                           [&category](const auto& l) { return l.first == category.textList; });
            if (fear == (slot >= 4) && list != wants.texts.end() && std::regex_match(texts[slot], pattern(list->second[1])))
                matched = true;
        }
        EXPECT_TRUE(matched) << "slot " << slot << " holds a " << (slot >= 4 ? "fear" : "want") << " of the disc";
    }
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size()) << "each shown once";
}

// Each pattern's first match in the log names the frame given (the pattern's group 1).
void ExpectMoments(const std::string& log, const std::vector<std::pair<const char*, int>>& moments)
{
    for (const auto& [pattern, frame] : moments) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(log, found, std::regex(pattern))) << pattern << "\n" << log;
        EXPECT_EQ(std::stoi(found[1]), frame) << pattern;
    }
}

// A handheld run: the moments, the lines in order, every page within the movie player's memory (no script
// stopped at its ceiling), and back in live play at the end.
void ExpectHandheldRun(const Outcome& run, const std::vector<std::pair<const char*, int>>& moments,
                       const std::vector<std::string>& lines)
{
    ExpectMoments(run.out, moments);
    ExpectInOrder(run.out, lines);
    EXPECT_EQ(run.out.find("memory passed its ceiling"), std::string::npos) << run.out;
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
}

// `make run INPUT=pda_messages` (tools/sample_disc/pda_messages_input.txt): as the day starts each person's tree
// has put the welcome message into the players' inboxes; in live play X opens the handheld, A asks for its
// messages (the flow "PDA_Messaging": the inbox screen made beside the shell), A opens the first message and B
// closes the inbox and the handheld together.
TEST_F(Game, TheRecordedMessagesInputOpensTheInboxAndAMessageAndClosesThemWithTheHandheld)
{
    const Outcome run = RunGame(SampleDisc(), cards, AfterShot(740), {"-lot", "1"}, gamelog::Replaying("pda_messages"));
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    const std::vector<std::pair<const char*, int>> moments = {
        {"game: screen PDATarget made at frame ([0-9]+)\n", AfterShot(580)},
        {"game: screen MSGTarget made at frame ([0-9]+)\n", AfterShot(620)},
        {"game: screen MSGTarget destroyed at frame ([0-9]+)\n", AfterShot(720)},
        {"game: screen PDATarget destroyed at frame ([0-9]+)\n", AfterShot(720)},
    };
    ExpectMoments(run.out, moments);
    ExpectInOrder(run.out, {"game: screen PDATarget made at frame", "JotTrace: PDA movie loaded\n",
                            "JotTrace: PDA: the messages asked for\n", "game: screen MSGTarget made at frame",
                            "JotTrace: PDA: the first message opened\n", "JotTrace: PDA: back to the HUD\n",
                            "game: screen MSGTarget destroyed at frame", "game: screen PDATarget destroyed at frame"});
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
}

// `make run INPUT=pda_ringtones` (tools/sample_disc/pda_ringtones_input.txt): with the handheld open on its
// messages, Y goes round the phone, the relationships and the map on to the ringtones (the shell's change of
// application), down and A choose a ringtone, Y goes on to the skins and B closes the handheld. Every page
// fits in the movie player's memory: no script is stopped at its ceiling.
TEST_F(Game, TheRecordedRingtonesInputGoesRoundToTheRingtonesAndSkinsOnTheHandheld)
{
    const Outcome run =
        RunGame(SampleDisc(), cards, AfterShot(940), {"-lot", "1"}, gamelog::Replaying("pda_ringtones"));
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    ExpectHandheldRun(run,
                      {{"game: screen RGTTarget made at frame ([0-9]+)\n", AfterShot(790)},
                       {"game: screen RGTTarget destroyed at frame ([0-9]+)\n", AfterShot(880)},
                       {"game: screen SKNTarget made at frame ([0-9]+)\n", AfterShot(880)},
                       {"game: screen SKNTarget destroyed at frame ([0-9]+)\n", AfterShot(920)},
                       {"game: screen PDATarget destroyed at frame ([0-9]+)\n", AfterShot(920)}},
                      {"game: screen MSGTarget made at frame " + AfterShotText(620),
                       "game: screen FONTarget made at frame " + AfterShotText(700),
                       "game: screen RELTarget made at frame " + AfterShotText(730),
                       "game: screen GOLTarget made at frame " + AfterShotText(760),
                       "game: screen RGTTarget made at frame " + AfterShotText(790),
                       "JotTrace: PDA: a ringtone chosen\n",
                       "game: screen SKNTarget made at frame " + AfterShotText(880),
                       "JotTrace: PDA: back to the HUD\n"});
}

// The run's summary against a plain run's of as many frames: the household funds and the lot's objects moved by
// the given amounts.
void ExpectFundsAndObjectsMoved(const Outcome& plain, const Outcome& run, int funds, int objects)
{
    const std::regex lot("; funds ([0-9]+) objects ([0-9]+)");
    std::smatch before, after;
    const std::string plainSummary = LastLine(plain.out), summary = LastLine(run.out);
    ASSERT_TRUE(std::regex_search(plainSummary, before, lot)) << plainSummary;
    ASSERT_TRUE(std::regex_search(summary, after, lot)) << summary;
    EXPECT_EQ(std::stoi(after[1]), std::stoi(before[1]) + funds) << summary;
    EXPECT_EQ(std::stoi(after[2]), std::stoi(before[2]) + objects) << summary;
}

// The household's inventory units in the run's summary against a plain run's.
void ExpectInventoryMoved(const Outcome& plain, const Outcome& run, int units)
{
    const std::regex inventory("; funds [0-9]+ objects [0-9]+ inventory ([0-9]+)");
    std::smatch before, after;
    const std::string plainSummary = LastLine(plain.out), summary = LastLine(run.out);
    ASSERT_TRUE(std::regex_search(plainSummary, before, inventory)) << plainSummary;
    ASSERT_TRUE(std::regex_search(summary, after, inventory)) << summary;
    EXPECT_GT(std::stoi(before[1]), 0) << "the sample family carries an inventory\n" << plainSummary;
    EXPECT_EQ(std::stoi(after[1]), std::stoi(before[1]) + units) << summary;
}

// `make run INPUT=pda_inventory` (tools/sample_disc/pda_inventory_input.txt): X opens the handheld on its main
// menu, X again asks for its inventory, which the shell makes as the inventory application over the sample
// family's inventory; A chooses the first cell (the chairs the family carries): the place tool takes one in
// hand, the main stick carries it off and A places it; the tool offers the next, which B gives back, and B
// closes the inventory and the handheld together, back to live play with one object more on the lot and one
// unit fewer in the family's inventory.
TEST_F(Game, TheRecordedInventoryInputPlacesAnObjectFromTheHandheldsInventory)
{
    constexpr int kFrames = AfterShot(900);
    const Outcome plain = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::ToTheLot());
    const Outcome run = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::Replaying("pda_inventory"));
    ASSERT_TRUE(plain.exited && run.exited) << plain.out << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    ExpectHandheldRun(run,
                      {{"game: screen PDATarget made at frame ([0-9]+)\n", AfterShot(580)},
                       {"game: screen INVTarget made at frame ([0-9]+)\n", AfterShot(640)},
                       {"game: screen INVTarget destroyed at frame ([0-9]+)\n", AfterShot(860)},
                       {"game: screen PDATarget destroyed at frame ([0-9]+)\n", AfterShot(860)}},
                      {"JotTrace: PDA movie loaded\n", "JotTrace: PDA: the inventory asked for\n",
                       "game: screen INVTarget made at frame " + AfterShotText(640),
                       "JotTrace: PDA: an inventory item chosen\n",
                       "Interactors: player 0 tool 6 ", "Interactors: player 0 tool -1 ",
                       "JotTrace: PDA: back to the HUD\n",
                       "game: screen INVTarget destroyed at frame " + AfterShotText(860)});
    ExpectFundsAndObjectsMoved(plain, run, 0, 1);
    ExpectInventoryMoved(plain, run, -1);
}

// `make run INPUT=camera` (tools/sample_disc/camera_input.txt): in live play START opens the pause menu, whose
// camera tab makes the camera-capture panel. This console has no camera: the panel raises its unplugged
// message at once (the dialog box takes the pad); confirming it has the panel's movie shut the panel down,
// back to the pause menu, which B closes.
TEST_F(Game, TheRecordedCameraInputOpensTheCapturePanelWhichFindsNoCameraAndShutsDown)
{
    constexpr int kFrames = AfterShot(820);
    const Outcome run = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::Replaying("camera"));
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made, gone;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen E2ETarget made at frame ([0-9]+)\n")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, gone, std::regex("game: screen E2ETarget destroyed at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), AfterShot(670)) << "the recorded A on the camera tab";
    EXPECT_GT(std::stoi(gone[1]), AfterShot(730)) << "after the recorded A on the message";
    ExpectInOrder(run.out, {"game: screen 0PAZTarget made at frame " + AfterShotText(580),
                            "game: screen 0PAZTarget destroyed at frame " + AfterShotText(670),
                            "game: screen E2ETarget made at frame " + AfterShotText(670), "str:<E2ETarget>",
                            "str:<0G2DTarget>",
                            "JotTrace: E2E movie loaded\n", "JotTrace: E2E: shut down\n",
                            "game: screen E2ETarget destroyed at frame", "game: screen 0PAZTarget made at frame",
                            "game: screen 0PAZTarget destroyed at frame " + AfterShotText(790)});
    EXPECT_EQ(run.out.find("its package is not loaded"), std::string::npos) << "every movie in at its first request";
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
}

// `make run INPUT=buy` (tools/sample_disc/buy_input.txt): in live play START opens the pause menu, whose buy tab
// opens the buy catalogue on seating (its cheapest entry selected); A buys it and the place tool takes it in
// hand, the main stick carries it out of the living room onto the grass beside the house and A places it. The
// place tool offers another at once, which B gives back; B closes the catalogue (back to the pause menu) and B
// the pause menu. The run ends with one object more on the lot than the same run on the road of make run, and
// the household's funds lowered by the price of the cheapest seat of catalog.txt.
TEST_F(Game, TheRecordedBuyInputBuysTheCheapestSeatAndPlacesItBesideTheHouse)
{
    constexpr int kFrames = AfterShot(1020);
    const int cheapest = sampletest::CheapestSeatPrice();
    ASSERT_GT(cheapest, 0) << "a seat with a price";

    const Outcome plain = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::ToTheLot());
    const Outcome run = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::Replaying("buy"));
    ASSERT_TRUE(plain.exited && run.exited) << plain.out << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    ExpectInOrder(run.out, {"game: screen 0PAZTarget made at frame " + AfterShotText(640),
                            "game: screen 0PAZTarget destroyed at frame " + AfterShotText(770),
                            "game: screen PCTTarget made at frame " + AfterShotText(770),
                            "game: screen 0BBH made at frame " + AfterShotText(770), "str:<PCTTarget>",
                            "Interactors: player 0 tool 6 ", "Interactors: player 0 tool -1 ",
                            "game: screen 0BBH destroyed at frame " + AfterShotText(940),
                            "game: screen PCTTarget destroyed at frame " + AfterShotText(940),
                            "game: screen 0PAZTarget made at frame " + AfterShotText(940),
                            "game: screen 0PAZTarget destroyed at frame " + AfterShotText(970)});
    // The build and buy HUD's and the fire-code meter's movies are loaded once the catalogue asks for them, each
    // at the first request, and the HUD shows when the place tool starts.
    ExpectInOrder(run.out, {"game: screen 0BBH made at frame " + AfterShotText(770),
                            "JotTrace: build and buy HUD movie loaded\n", "JotTrace: fire-code meter movie loaded\n",
                            "Interactors: player 0 tool 6 ", "JotTrace: build and buy HUD shown\n",
                            "game: screen 0BBH destroyed at frame " + AfterShotText(940)});
    EXPECT_EQ(run.out.find("its package is not loaded"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("memory passed its ceiling"), std::string::npos) << run.out;
    EXPECT_EQ(StatePath(run.out).back(), 13) << run.out;
    ExpectFundsAndObjectsMoved(plain, run, -cheapest, 1);
}

// `make run INPUT=pda_options` (tools/sample_disc/pda_options_input.txt): with the handheld open on its main
// menu, up asks for the flow "Options": the game makes the options screen of play and the handheld's movie
// loads the options movie, whose left presses lower the music volume a step each through the screen, as the
// game answers it.
TEST_F(Game, TheRecordedOptionsInputOpensTheOptionsScreenAndLowersTheMusicVolumeTwice)
{
    constexpr int kFrames = AfterShot(840);
    const Outcome run = RunGame(SampleDisc(), cards, kFrames, {"-lot", "1"}, gamelog::Replaying("pda_options"));
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen OPTTarget made at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), AfterShot(640)) << "the recorded up";
    ExpectInOrder(run.out, {"game: screen PDATarget made at frame", "JotTrace: PDA: the options asked for\n",
                            "game: screen OPTTarget made at frame", "JotTrace: options movie loaded\n",
                            "JotTrace: Options: music volume 0.900000\n",
                            "JotTrace: Options: music volume 0.800000\n",
                            "game: screen PDATarget destroyed at frame " + AfterShotText(800)});
    // The main menu's movie went with its screen: the handheld's movies fit in the player's memory beside the HUD's.
    EXPECT_EQ(run.out.find("memory passed its ceiling"), std::string::npos) << run.out;
}

TEST_F(Game, StartPressedInAReplayedPadLogTakesTheRunFromTheStartScreenToTheMainMenuAndRecordsAsItRan)
{
    // More reads than the run makes, so that the replay never runs dry and hands the pads back mid-run.
    const std::vector<u8> script = StartPressLog(kPressFrames + 100);
    const std::string in = scratch + "/start.padlog", recorded = scratch + "/recorded.padlog";
    WriteFile(in, script);
    const Outcome run = RunGame(SampleDisc(), cards, kPressFrames, {"-lot", "1"},
                                {"--replay-input", in, "--record-input", recorded});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("input replay ended"), std::string::npos) << run.out;

    // Every state from power-on to the main menu, the menu entry after the press.
    const std::vector<std::pair<int, int>> entries = StateEntries(run.out);
    ASSERT_EQ(StatePath(run.out), (std::vector<int>{0, 2, 3, 4, 5, 6, 7})) << run.out;
    const int startScreenFrame = entries[4].second, menuEntryFrame = entries[5].second;

    // The game saw the pad plugged in at its first read, START go down at read kPressRead and come up
    // kPressReads reads later, and nothing else on any port.
    const std::vector<PortChange> seen = PortChanges(run.out);
    ASSERT_FALSE(seen.empty()) << run.out;
    const int firstRead = seen.front().frame;
    EXPECT_GE(firstRead, 1);
    const int pressFrame = firstRead + kPressRead;
    const std::vector<PortChange> expected = {{0, 0, firstRead},
                                              {0, s64(kButtonStart), pressFrame},
                                              {0, 0, pressFrame + kPressReads}};
    EXPECT_EQ(seen, expected) << run.out;
    EXPECT_LT(startScreenFrame, pressFrame) << "the press came before the start screen was up";
    EXPECT_GE(menuEntryFrame, pressFrame) << "the start screen went on before the press";
    EXPECT_NE(LastLine(run.out).find("; main machine state 7; no lot"), std::string::npos) << run.out;

    // The recording is what the run read: the script's first reads, one a frame, the press among them.
    const Bytes written = ReadFile(recorded);
    ASSERT_EQ(written.size(), SUB_PADLOG_HEADER + size_t(kPressFrames) * SUB_PADLOG_RECORD);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), script.begin()));

    // Replayed, the recording gives the same run, line for line.
    const Outcome again = RunGame(SampleDisc(), cards, kPressFrames, {"-lot", "1"}, {"--replay-input", recorded});
    ASSERT_TRUE(again.exited) << again.out;
    EXPECT_EQ(again.code, 0) << again.out;
    EXPECT_EQ(WithoutHostTime(again.out), WithoutHostTime(run.out));
}

// The recorded road to the credits (tools/sample_disc/credits_input.txt): the main menu's third choice opens the
// credits, whose movie the root movie loads from the menu's data set; the roll runs until the recorded B ends
// the credits, which fade out, and the menu deletes them and stays.
TEST_F(Game, TheMainMenusCreditsChoiceRollsTheCreditsUntilTheirCancelAndTheMenuStays)
{
    const Outcome run = RunGame(SampleDisc(), cards, 700, {}, gamelog::Replaying("credits"));
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    std::smatch made, gone;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen 0CRDTarget made at frame ([0-9]+)\n")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, gone, std::regex("game: screen 0CRDTarget destroyed at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), 420) << "the recorded A on the third choice";
    // B at 650: the 250 ms fade out (the tween's end at once in the sample root movie), its callback a frame
    // later, and the menu's next update.
    EXPECT_GT(std::stoi(gone[1]), 650);
    EXPECT_LT(std::stoi(gone[1]), 660);
    ExpectInOrder(run.out, {"JotTrace: main menu movie loaded\n", "JotTrace: credits movie loaded\n"});
    EXPECT_NE(LastLine(run.out).find("; main machine state 7; no lot"), std::string::npos) << run.out;
}

// The recorded new game (tools/sample_disc/newgame_input.txt): story mode, "New Game", "Yes" and one player make
// the card selector, whose silent check of slot 0 passes on the run's fresh card folder (a blank formatted card),
// so the check is accepted without a question and the game goes on to the pre-game state and create-a-character,
// entered at frame 549 (the run ends there: the genetics screen that follows needs pictures the sample disc does
// not hold yet).
TEST_F(Game, TheNewGameRoadChecksTheCardAndGoesOnToCreateACharacter)
{
    const Outcome run = RunGame(SampleDisc(), cards, 549, {}, gamelog::Replaying("newgame"));
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 0) << run.out;
    ExpectInOrder(run.out, {"game: screen 0M2MTarget made at frame 510\n", "game: screen SaveGameTarget made at frame 510\n",
                            "game: screen SaveGameTarget destroyed at frame", "game: screen 0M2MTarget destroyed at frame",
                            "game: main machine state 8 at frame", "game: main machine state 10 at frame 549\n"});
    EXPECT_EQ(run.out.find("LoadGameTarget"), std::string::npos) << "no load on a new game";
    EXPECT_NE(LastLine(run.out).find("; main machine state 10; no lot"), std::string::npos) << run.out;
}

u32 WavWord(const Bytes& b, size_t at) { return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24; }
u32 WavHalf(const Bytes& b, size_t at) { return u32(b[at]) | u32(b[at + 1]) << 8; }

// The sound the console played, written as the run goes: a 16-bit stereo 32 kHz WAV whose data covers the
// run's console time from the audio's start-up on.
TEST_F(Game, AVirtualClockRunWritesAWholeWavOfItsConsoleTime)
{
    const std::string wav = scratch + "/run.wav";
    const Outcome run = RunGame(SampleDisc(), cards, 120, {"-lot", "1"}, {"--wav", wav});
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch match;
    const std::string summary = LastLine(run.out);
    ASSERT_TRUE(std::regex_search(summary, match, std::regex("^game: 120 frames, ([0-9.]+) s console time")))
        << summary;
    const double consoleSeconds = std::stod(match[1].str());
    const Bytes bytes = ReadFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(WavWord(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(WavWord(bytes, 16), 16u);
    EXPECT_EQ(WavHalf(bytes, 20), 1u);
    EXPECT_EQ(WavHalf(bytes, 22), 2u);
    EXPECT_EQ(WavWord(bytes, 24), 32000u);
    EXPECT_EQ(WavWord(bytes, 28), 128000u);
    EXPECT_EQ(WavHalf(bytes, 32), 4u);
    EXPECT_EQ(WavHalf(bytes, 34), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(WavWord(bytes, 40), bytes.size() - 44);
    EXPECT_EQ((bytes.size() - 44) % 640, 0u) << "whole 5 ms buffers";
    const double soundSeconds = double(bytes.size() - 44) / 128000.0;
    EXPECT_LE(soundSeconds, consoleSeconds + 0.01);
    EXPECT_GE(soundSeconds, consoleSeconds - 0.5) << "the audio starts with the engine";
}

// The loudest sample of the WAV's data between two times (seconds), over both channels.
int LoudestBetween(const Bytes& wav, double from, double to)
{
    int loudest = 0;
    const size_t first = 44 + size_t(from * 32000.0) * 4;
    const size_t last = std::min(wav.size(), 44 + size_t(to * 32000.0) * 4);
    for (size_t at = first; at + 1 < last; at += 2)
        loudest = std::max(loudest, std::abs(int(s16(WavHalf(wav, at)))));
    return loudest;
}

// The game's sounds reach the WAV where the log's state lines place them: nothing sounds before the start
// screen hands over to the main menu's entry (state 5), the title track streams from the disc while the main
// menu is entered (from state 5 to the developer entry, 16), the loop drawn while the lot loads sounds once
// the in-game state (13) is entered, and two runs on the virtual clock write the same bytes.
TEST_F(Game, TheTitleTrackAndTheLoadingLoopSoundWhereTheGamePlaysThemAndTwoRunsWriteTheSameWav)
{
    const std::vector<std::string> skip = gamelog::ToTheLot();
    Bytes wavs[2];
    std::string out;
    for (int i = 0; i < 2; ++i) {
        const std::string wav = scratch + "/loop" + std::to_string(i) + ".wav";
        std::vector<std::string> host = skip;
        host.insert(host.end(), {"--wav", wav});
        const Outcome run = RunGame(SampleDisc(), cards, 553, {"-lot", "1"}, host);
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        wavs[i] = ReadFile(wav);
        out = run.out;
    }
    ASSERT_GT(wavs[0].size(), 44u + 128000u * 12);
    EXPECT_TRUE(wavs[0] == wavs[1]) << "two runs on the virtual clock wrote different sound";

    const std::vector<double> starts = gamelog::FrameStartTimes(out);
    const double end = double(wavs[0].size() - 44) / 128000.0;
    // When the run first entered a state of the main machine (seconds), -1 when it never did.
    auto firstEntry = [&](int wanted) {
        for (const auto& [state, frame] : gamelog::StateEntries(out))
            if (state == wanted && size_t(frame) < starts.size())
                return starts[size_t(frame)];
        return -1.0;
    };
    const double menuEntry = firstEntry(5), lotEntry = firstEntry(16), inGame = firstEntry(13);
    ASSERT_GT(menuEntry, 0.0) << out;
    ASSERT_GT(lotEntry, menuEntry) << out;
    ASSERT_GT(inGame, lotEntry) << out;
    EXPECT_EQ(LoudestBetween(wavs[0], 0.0, menuEntry), 0) << "nothing sounds before the main menu's entry";
    EXPECT_GT(LoudestBetween(wavs[0], menuEntry, lotEntry), 1000) << "the title track sounds\n" << out;
    // The title fades out as the load begins; half a second into the in-game state only the loop sounds.
    EXPECT_GT(LoudestBetween(wavs[0], inGame + 0.5, end), 1000) << "the loading loop sounds\n" << out;
}

// How strongly a tone of `hertz` sounds in the WAV between two times (seconds): the magnitude of its
// frequency component (Goertzel) in each channel, in sample units per sample, the two channels added.
double ToneBetween(const Bytes& wav, double hertz, double from, double to)
{
    const size_t first = size_t(from * 32000.0), last = std::min((wav.size() - 44) / 4, size_t(to * 32000.0));
    if (last <= first)
        return 0.0;
    const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979 * hertz / 32000.0);
    double both = 0.0;
    for (size_t channel = 0; channel < 2; ++channel) {
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = first; i < last; ++i) {
            const double s = double(s16(WavHalf(wav, 44 + i * 4 + channel * 2))) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        both += std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(last - first);
    }
    return both;
}

// The lot's ambient score (tools/sample_disc/ambience.txt) sounds in live play: its birds (a 2000 Hz tone) are
// heard through the last three seconds of a run of 600 frames, long after the loading loop and the arrival
// jingle have ended, and neither ambient sound (the crickets are 3000 Hz) is heard before the in-game state;
// two runs on the virtual clock write the same bytes.
TEST_F(Game, TheLotsAmbienceSoundsInLivePlayAndTwoRunsWriteTheSameWav)
{
    Bytes wavs[2];
    std::string out;
    for (int i = 0; i < 2; ++i) {
        const std::string wav = scratch + "/ambience" + std::to_string(i) + ".wav";
        std::vector<std::string> host = gamelog::ToTheLot();
        host.insert(host.end(), {"--wav", wav});
        const Outcome run = RunGame(SampleDisc(), cards, 720, {"-lot", "1"}, host);
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        wavs[i] = ReadFile(wav);
        out = run.out;
    }
    ASSERT_GT(wavs[0].size(), 44u + 128000u * 20);
    EXPECT_TRUE(wavs[0] == wavs[1]) << "two runs on the virtual clock wrote different sound";

    const std::vector<double> starts = gamelog::FrameStartTimes(out);
    const double end = double(wavs[0].size() - 44) / 128000.0;
    double inGame = -1.0;
    for (const auto& [state, frame] : gamelog::StateEntries(out))
        if (state == 13 && inGame < 0.0 && size_t(frame) < starts.size())
            inGame = starts[size_t(frame)];
    ASSERT_GT(inGame, 0.0) << out;
    ASSERT_LT(inGame + 5.0, end - 3.0) << out;
    EXPECT_LT(ToneBetween(wavs[0], 2000.0, 0.0, inGame), 20.0) << "no birds before live play";
    EXPECT_LT(ToneBetween(wavs[0], 3000.0, 0.0, inGame), 20.0) << "no crickets before live play";
    for (double from = end - 3.0; from + 0.5 <= end; from += 0.5) {
        EXPECT_GT(ToneBetween(wavs[0], 2000.0, from, from + 0.5), 200.0) << "the birds at " << from << " s";
        EXPECT_LT(ToneBetween(wavs[0], 3000.0, from, from + 0.5), 20.0) << "the crickets ended at " << from << " s";
    }
}

TEST_F(Game, AWavPathThatCannotBeMadeEndsTheRunAtOnceWithOneLine)
{
    const Outcome run = RunGame(SampleDisc(), cards, 10, {"-lot", "1"}, {"--wav", scratch + "/no/such/folder/x.wav"});
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("--wav"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("frame"), std::string::npos) << "nothing ran: " << run.out;
}

} // namespace game_test
