// The loader: loaded-file records found by folded names, requested from the host, linked once their imported
// movies are, shown in the targets waiting for them, and unloaded; all through the player's entry points and
// a host that answers from movies written with the movie builder.
#include "JotLinker.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "jot_character_records.h"
#include "jot_movie_builder.h"
#include "jot_movie_source.h"
#include "jot_test_host.h"
#include "movie/JotLoadedFile.h"
#include "movie/JotStreamFixup.h"
#include "movie/JotStreamLayout.h"
#include "sdk_memory.h"
#include "tree_paths.h"

namespace jotloader_test {

using namespace jotmovie;

u32 Get32(const u8* b, u32 at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }

// The host: movies by name; a request is answered when the test says so. Handles count from 100; a released
// image is kept as bytes and its block freed.
struct Host {
    std::map<std::string, MovieFiles>        movies;
    std::vector<std::string>                 requests;
    std::map<std::string, JotLoadedFile*>    waiting;        // the reference each request handed over
    std::map<u32, u8*>                       images;         // by handle
    std::map<u32, std::string>               names;          // by handle
    std::vector<std::string>                 released;       // movie names, in order
    std::map<std::string, std::vector<u8>>   releasedBytes;
    std::vector<std::string>                 notified;       // "movie -> level 1 type" at each notify
    std::vector<std::string>                 traces;
    u32                                      nextHandle = 100;
};
Host& TheHost()
{
    static Host host;
    return host;
}

void RequestFile(const char* movie, JotLoadedFile* record)
{
    TheHost().requests.push_back(movie);
    TheHost().waiting[movie] = record;
}
void ReleaseFile(u32 handle)
{
    Host& host = TheHost();
    const std::string name = host.names.count(handle) ? host.names[handle] : "?";
    host.released.push_back(name);
    if (u8* image = host.images[handle]) {
        host.releasedBytes[name].assign(image, image + host.movies[name].image.size());
        JotFree(image);
    }
    host.images.erase(handle);
}
void FileLoadedNotify(const char* movie, const char*)
{
    JotValue* level1 = JotGetLevel(1);
    TheHost().notified.push_back(std::string(movie) + " " + std::to_string(level1->GetType()));
}
void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheHost().traces.push_back(line);
}

// Answers the pending request for the movie with its files (the constant file is only read).
void Deliver(const std::string& name)
{
    Host& host = TheHost();
    ASSERT_TRUE(host.waiting.count(name)) << name;
    JotLoadedFile* record = host.waiting[name];
    host.waiting.erase(name);
    MovieFiles& files = host.movies[name];
    const u32 handle = host.nextHandle++;
    u8* image = static_cast<u8*>(JotAlloc(u32(files.image.size())));
    std::memcpy(image, files.image.data(), files.image.size());
    host.images[handle] = image;
    host.names[handle] = name;
    JotFileLoaded(record, image, u32(files.image.size()), reinterpret_cast<JotConstFile*>(files.constFile.data()),
                  u32(files.constFile.size()), handle);
}

Movie Root()
{
    Movie m;
    m.frames = {{}};
    return m;
}
// A library exporting a shape as "box".
Movie Library()
{
    Movie m;
    m.frames = {{}};
    Character shape;
    shape.type = 1;
    m.characters = {shape};
    m.exports = {{"box", 1}};
    return m;
}
// A movie importing "box" from the library at index 1.
Movie Importer()
{
    Movie m;
    m.frames = {{}};
    m.characters = {Character{}};
    m.imports = {{"lib", "box", 1}};
    return m;
}

class Loader : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheHost() = Host();
        gJotCallbacks.RequestFile = RequestFile;
        gJotCallbacks.ReleaseFile = ReleaseFile;
        gJotCallbacks.FileLoadedNotify = FileLoadedNotify;
        gJotCallbacks.Trace = Trace;
        TheHost().movies["root"] = WriteMovie(Root());
        TheHost().movies["lib"] = WriteMovie(Library());
        TheHost().movies["a"] = WriteMovie(Importer());
        TheHost().movies["b"] = WriteMovie(Importer());
    }
    void TearDown() override
    {
        // Requests never answered hand their references back, as a host does when it gives up.
        for (auto& [name, record] : TheHost().waiting)
            JotFileLoaded(record, nullptr, 0, nullptr, 0, 0);
        TheHost().waiting.clear();
        jottest::PlayerTest::TearDown();
        EXPECT_TRUE(TheHost().images.empty()) << TheHost().images.size() << " images never released";
    }

    static JotLoadedFile* Find(const char* name)
    {
        JotLoadedFile* record = JotLoadedFile::Lookup(name);
        if (record)
            record->Release();
        return record;
    }
    static JotCIH* Level(int n) { return static_cast<JotCIH*>(JotGetLevel(n)); }
};

TEST_F(Loader, NamesAreComparedWithoutCaseAndWithEitherSlash)
{
    struct Case {
        const char* a;
        const char* b;
        bool        equal;
    };
    const Case cases[] = {
        {"ui/Menu", "UI\\MENU", true}, {"ui/menu", "ui/menu", true}, {"a\\b", "A/B", true},
        {"ui/menu", "ui/menus", false}, {"ui/menu", "ui-menu", false}, {"", "", true}, {"a", "", false},
        {"[", "{", false},   // only the letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(JotLoadedFile::NamesEqual(c.a, u32(std::strlen(c.a)), c.b, u32(std::strlen(c.b))), c.equal)
            << c.a << " " << c.b;

    JotLoadedFile* first = nullptr;
    JotLoadedFile* second = nullptr;
    JotGetLoadedFile(&first, "ui/Menu");
    JotGetLoadedFile(&second, "UI\\MENU");
    EXPECT_EQ(first, second);
    EXPECT_EQ(JotLoadedFile::ListCount(), 1u);
    EXPECT_EQ(first->Count(), 2u);
    EXPECT_EQ(first->GetState(), JotLoadedFile::kRequested);
    EXPECT_EQ(JotIsFileLinked(second), 0);   // drops the reference given
    EXPECT_EQ(first->Count(), 1u);
    JotUnloadFile("ui/menu");
    EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
}

TEST_F(Loader, ARootMovieIsRequestedRelocatedLinkedAndShownOnItsLevel)
{
    JotLoadMovie("root", "_level0");
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    EXPECT_TRUE(TheHost().requests.empty());   // asked at the update

    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"root"}));
    JotLoadedFile* record = Find("root");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLoading);
    JotUpdateLoader();   // nothing happens while the host has not answered
    EXPECT_EQ(TheHost().requests.size(), 1u);

    Deliver("root");
    EXPECT_EQ(record->GetState(), JotLoadedFile::kPresent);
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeLevelPlaceholder));
    JotUpdateLoader();
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLinked);
    JotCIH* level = Level(0);
    EXPECT_EQ(level->GetType(), u32(kJotTypeMovie));
    EXPECT_TRUE(level->IsDefined());
    auto* data = static_cast<JotTimelineInst*>(level->Data());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->file, record);
    EXPECT_EQ(data->character, record->MovieAddress());
    EXPECT_EQ(data->currentFrame, 0);   // its first advance ran frame 0
    EXPECT_FALSE(data->flags & kJotTimelineLoadPending);   // and its load event cleared the pending load
    EXPECT_EQ(TheHost().notified, (std::vector<std::string>{"root 19"}));
    EXPECT_EQ(JotGetScriptVersion(), 7);
    // Held by the pending load and by the level's instance data.
    EXPECT_EQ(record->Count(), 2u);
    EXPECT_EQ(JotLinker::ActivationCount(), 0u);

    JotUpdateLoader();   // done loads are not shown again
    EXPECT_EQ(TheHost().notified.size(), 1u);
}

TEST_F(Loader, AMovieAlreadyLinkedLoadsIntoASecondTargetAtTheNextUpdateWithoutARequest)
{
    JotLoadMovie("root", "_level0");
    JotUpdateLoader();
    Deliver("root");
    JotUpdateLoader();
    ASSERT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));

    JotLoadMovie("ROOT", "_level1");
    EXPECT_EQ(JotLinker::ActivationCount(), 1u);
    EXPECT_EQ(Level(1)->GetType(), u32(kJotTypeLevelPlaceholder));
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests.size(), 1u);
    EXPECT_EQ(Level(1)->GetType(), u32(kJotTypeMovie));
    EXPECT_EQ(static_cast<JotTimelineInst*>(Level(1)->Data())->file, Find("root"));
    EXPECT_EQ(TheHost().notified, (std::vector<std::string>{"root 19", "root 18"}));
}

TEST_F(Loader, AnEmptyMovieNameClearsTheTargetAndLeavesNoPendingLoad)
{
    JotLoadMovie("root", "_level0");
    JotUpdateLoader();
    Deliver("root");
    JotUpdateLoader();
    ASSERT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));

    JotLoadMovie("", "_level0");
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_EQ(Level(0)->Data(), nullptr);
    EXPECT_EQ(JotLinker::PendingCount(), 0u);
    // Nobody holds the movie now: it went back to the host restored.
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root"}));
    EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
}

TEST_F(Loader, TargetsThatNameNothingOrNoInstanceLoadNothing)
{
    const char* targets[] = {"_level0.nothing", "nothing", "_global", "_level0."};
    for (const char* target : targets) {
        JotLoadMovie("root", target);
        EXPECT_EQ(JotLinker::PendingCount(), 0u) << target;
        EXPECT_EQ(JotLoadedFile::ListCount(), 0u) << target;
    }
    // A trailing separator still names the level.
    JotLoadMovie("root", "/");
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
}

TEST_F(Loader, TwoPendingLoadsOfOneMovieCompleteInOneUpdateTheNewerFirst)
{
    JotLoadMovie("root", "_level0");
    JotLoadMovie("root", "_level1");
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"root"}));
    Deliver("root");
    JotUpdateLoader();
    // The first notify comes after level 1 (the newer load) was shown.
    EXPECT_EQ(TheHost().notified, (std::vector<std::string>{"root 18", "root 18"}));
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));
    EXPECT_EQ(Level(1)->GetType(), u32(kJotTypeMovie));
}

TEST_F(Loader, ALoadReplacingAnotherOnTheSameTargetDropsTheOlder)
{
    JotLoadMovie("root", "_level0");
    JotLoadMovie("lib", "_level0");
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    // Nothing waits for "root" any more: its record went with the older load, before any request.
    EXPECT_EQ(JotLoadedFile::ListCount(), 1u);
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"lib"}));
    Deliver("lib");
    JotUpdateLoader();
    EXPECT_EQ(TheHost().notified, (std::vector<std::string>{"lib 19"}));
}

TEST_F(Loader, AMovieLinksOnlyOnceTheMovieItImportsFromIsLinked)
{
    JotLoadedFile* a = nullptr;
    JotGetLoadedFile(&a, "a");
    JotUpdateLoader();
    Deliver("a");
    // Relocation made the library's record; it is asked for at the next update.
    JotLoadedFile* lib = Find("lib");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->GetState(), JotLoadedFile::kRequested);
    EXPECT_EQ(a->ImportedFile(0), lib);
    EXPECT_FALSE(a->ImportsReady());
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"a", "lib"}));
    EXPECT_EQ(a->GetState(), JotLoadedFile::kPresent);
    Deliver("lib");
    JotUpdateLoader();
    EXPECT_EQ(lib->GetState(), JotLoadedFile::kLinked);
    EXPECT_EQ(a->GetState(), JotLoadedFile::kLinked);
    // The import's table word holds the library's shape record.
    const MovieFiles& af = TheHost().movies["a"];
    const MovieFiles& lf = TheHost().movies["lib"];
    EXPECT_EQ(Get32(a->Image(), af.at.characterTable + 4), ToAddr32(lib->Image()) + lf.at.characters[1]);

    // At the release the import word and the table word are 0 again and the library goes with the movie
    // (while the movie is restored, before the movie's own files go back).
    JotUnloadFile("a");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"lib", "a"}));
    const std::vector<u8>& bytes = TheHost().releasedBytes["a"];
    const u32 imports = Get32(bytes.data(), af.at.movieRecord + 0x2c);
    EXPECT_EQ(Get32(bytes.data(), imports + 12), 0u);
    EXPECT_EQ(Get32(bytes.data(), af.at.characterTable + 4), 0u);
    EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
}

TEST_F(Loader, UnloadingAMovieUnloadsWhatItImportsOnlyWhenNoOtherMovieImportsIt)
{
    JotLoadedFile* a = nullptr;
    JotLoadedFile* b = nullptr;
    JotLoadedFile* lib = nullptr;
    JotGetLoadedFile(&a, "a");
    JotGetLoadedFile(&b, "b");
    JotGetLoadedFile(&lib, "lib");   // the host loads the library itself too
    JotUpdateLoader();
    Deliver("a");
    Deliver("b");
    Deliver("lib");
    JotUpdateLoader();
    ASSERT_TRUE(a->IsLinked() && b->IsLinked() && lib->IsLinked());
    EXPECT_EQ(lib->Count(), 3u);   // the host's load and two import words

    JotUnloadFile("a");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"a"}));
    EXPECT_EQ(lib->Count(), 2u);   // b still imports it: the host's load stays
    JotUnloadFile("b");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"a", "lib", "b"}));
    EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
}

TEST_F(Loader, UnloadingANameTwiceDestroysTheRecordOnce)
{
    JotLoadedFile* root = nullptr;
    JotGetLoadedFile(&root, "root");
    JotUpdateLoader();
    Deliver("root");
    JotUpdateLoader();
    JotUnloadFile("root");
    JotUnloadFile("root");
    JotUnloadFile("Root");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root"}));
}

TEST_F(Loader, UnloadingALibraryAMovieStillImportsKeepsItForThatMovie)
{
    JotLoadedFile* a = nullptr;
    JotGetLoadedFile(&a, "a");
    JotUpdateLoader();
    Deliver("a");
    JotUpdateLoader();
    Deliver("lib");
    JotUpdateLoader();
    // Only a's import holds the library: unloading it by name takes no reference that is not a load's.
    JotUnloadFile("lib");
    EXPECT_TRUE(TheHost().released.empty());
    EXPECT_EQ(Find("lib")->Count(), 1u);
    JotUnloadFile("a");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"lib", "a"}));
}

TEST_F(Loader, ARefusedMovieNeverLeavesLoadingAndItsFilesGoBackAtOnce)
{
    MovieFiles& root = TheHost().movies["root"];
    root.image[root.at.movieRecord + 0x1b] = 0xF1;   // the character table points past the image
    JotLoadMovie("root", "_level0");
    JotUpdateLoader();
    Deliver("root");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root"}));
    EXPECT_EQ(TheHost().traces.size(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        JotUpdateLoader();
    EXPECT_EQ(Find("root")->GetState(), JotLoadedFile::kLoading);
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_EQ(TheHost().requests.size(), 1u);
}

TEST_F(Loader, FilesDeliveredForARecordThatHasItsFilesGoBackUntouched)
{
    JotLoadedFile* root = nullptr;
    JotGetLoadedFile(&root, "root");
    JotUpdateLoader();
    JotLoadedFile* hostReference = TheHost().waiting["root"];
    root->AddRef();                 // a second answer needs a reference of its own
    Deliver("root");
    TheHost().waiting["root"] = hostReference;
    const u8* image = root->Image();
    Deliver("root");                // the same answer again
    EXPECT_EQ(root->Image(), image);
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root"}));
    EXPECT_EQ(root->GetState(), JotLoadedFile::kPresent);
}

TEST_F(Loader, RemovingATargetCancelsItsPendingLoad)
{
    JotLoadMovie("root", "_level0");
    JotLoadMovie("lib", "_level1");
    EXPECT_EQ(JotLinker::PendingCount(), 2u);
    JotLinker::CancelFor(Level(0));
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"lib"}));
}

TEST_F(Loader, AtShutdownTheHostGetsEveryMovieBackRestored)
{
    JotLoadMovie("a", "_level0");
    JotUpdateLoader();
    Deliver("a");
    JotUpdateLoader();
    Deliver("lib");
    JotUpdateLoader();
    ASSERT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));
    JotShutdown(0);
    EXPECT_EQ(TheHost().released.size(), 2u);
    for (const char* name : {"a", "lib"}) {
        const MovieFiles& files = TheHost().movies[name];
        const std::vector<u8>& bytes = TheHost().releasedBytes[name];
        ASSERT_EQ(bytes.size(), files.image.size()) << name;
        for (u32 at = 0; at + 4 <= bytes.size(); at += 4) {
            const u32 word = Get32(bytes.data(), at);
            const u32 stored = Get32(files.image.data(), at);
            bool movieWord = false;
            for (u32 record : files.at.characters)
                movieWord |= record && at == record + 4;
            bool handleWord = false;
            for (size_t i = 1; i < files.at.characters.size(); ++i)
                handleWord |= files.at.characters[i] && at == files.at.characters[i] + 0x18;
            if (movieWord)
                EXPECT_EQ(word, 0x09876543u) << name << " " << at;
            else if (handleWord)
                EXPECT_EQ(word, 1u) << name << " " << at;   // the shape's index
            else
                EXPECT_EQ(word, stored) << name << " word at " << at;
        }
    }
}

u32 SampleGeometry(u32, int character) { return 0x5000u + u32(character); }

TEST_F(Loader, TheSampleRootMovieBecomesTheRootOfLevelZeroAndGoesBackRestoredAtShutdown)
{
    // The sample disc's root movie, written from its source as the generator writes the disc's package.
    std::ifstream file(treepaths::SampleDiscSources() + "/movies/q7x_root.txt");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(text.str(), &parsed, &problem)) << problem;
    TheHost().movies["q7x_root"] = jotsource::WriteMovie(parsed.source);
    gJotCallbacks.GetShapeGeometry = SampleGeometry;

    JotLoadMovie("q7x_root", "_level0");
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"q7x_root"}));
    Deliver("q7x_root");
    EXPECT_TRUE(TheHost().traces.empty());
    JotUpdateLoader();
    JotLoadedFile* record = Find("q7x_root");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLinked);
    ASSERT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));
    EXPECT_EQ(Level(0)->Data()->character, record->MovieAddress());
    // Every shape holds the geometry the host gave for its index.
    const MovieFiles& files = TheHost().movies["q7x_root"];
    for (size_t i = 1; i < files.at.characters.size(); ++i) {
        if (parsed.source.movie.characters[i - 1].type == 1) {
            EXPECT_EQ(Get32(record->Image(), files.at.characters[i] + 0x18), 0x5000u + u32(i));
        }
    }

    JotShutdown(0);
    ASSERT_EQ(TheHost().released, (std::vector<std::string>{"q7x_root"}));
    std::vector<u8> expected = files.image;
    auto put = [&expected](u32 at, u32 v) {
        for (int b = 0; b < 4; ++b)
            expected[at + u32(b)] = u8(v >> (24 - 8 * b));
    };
    for (size_t i = 0; i < files.at.characters.size(); ++i) {
        if (!files.at.characters[i])
            continue;
        put(files.at.characters[i] + 4, 0x09876543u);
        if (i > 0 && parsed.source.movie.characters[i - 1].type == 1)
            put(files.at.characters[i] + 0x18, u32(i));
        if (i > 0 && parsed.source.movie.characters[i - 1].type == 7)   // a bitmap's host word: its index again
            put(files.at.characters[i] + 0x08, u32(i));
    }
    // What unrelocation leaves of the scripts: the functions' two run-time words hold their markers, and the
    // Push and ConstantPool item arrays running numbers from the counter, which are taken as they came back
    // (their count and place are still checked).
    const std::vector<u8>& back = TheHost().releasedBytes["q7x_root"];
    ASSERT_EQ(back.size(), expected.size());
    size_t lists = 0;
    for (u32 at : files.at.actions) {
        const u8 opcode = files.image.at(at);
        const u32 words = JotStream::WordStart(at);
        if (opcode == 0x9B) {
            put(words + 16, kJotFunctionMarkerFirst);
            put(words + 20, kJotFunctionMarkerSecond);
        } else if (opcode == 0x8E) {
            put(words + 20, kJotFunctionMarkerFirst);
            put(words + 24, kJotFunctionMarkerSecond);
        } else if (opcode == 0x96 || opcode == 0x88) {
            const u32 count = Get32(files.image.data(), words);
            const u32 list = Get32(files.image.data(), words + 4);
            if (!count)
                continue;
            ASSERT_LT(lists, files.at.lists.size());
            EXPECT_EQ(list, files.at.lists[lists++]);
            ASSERT_LE(u64(list) + 4 * u64(count), u64(expected.size()));
            std::copy(back.begin() + list, back.begin() + list + 4 * count, expected.begin() + list);
        }
    }
    EXPECT_EQ(lists, files.at.lists.size());
    EXPECT_EQ(back, expected);
}

TEST_F(Loader, AResetGivesEveryMovieBackAndTheNextLoadStartsAfresh)
{
    JotLoadMovie("root", "_level0");
    JotLoadMovie("lib", "_level1");
    JotUpdateLoader();
    Deliver("root");
    JotUpdateLoader();
    ASSERT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));
    JotReset();
    // The shown movie went back; the one still loading waits for its host's answer, which comes late.
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root"}));
    EXPECT_EQ(JotLinker::PendingCount(), 0u);
    EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
    Deliver("lib");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"root", "lib"}));

    JotLoadMovie("root", "_level0");
    JotUpdateLoader();
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"lib", "root", "root"}));
    Deliver("root");
    JotUpdateLoader();
    EXPECT_EQ(Level(0)->GetType(), u32(kJotTypeMovie));
}

TEST_F(Loader, AMovieImportingFromItselfLinksAgainstItsOwnExportsAndStillGoesBack)
{
    Movie self;
    self.frames = {{}};
    Character shape;
    shape.type = 1;
    self.characters = {shape, Character{}};
    self.exports = {{"box", 1}};
    self.imports = {{"SELF", "box", 2}};
    TheHost().movies["self"] = WriteMovie(self);
    JotLoadedFile* record = nullptr;
    JotGetLoadedFile(&record, "self");
    JotUpdateLoader();
    Deliver("self");
    EXPECT_EQ(record->ImportedFile(0), nullptr);
    EXPECT_EQ(record->Count(), 1u);   // the host's load only
    JotUpdateLoader();
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLinked);
    const MovieFiles& files = TheHost().movies["self"];
    EXPECT_EQ(Get32(record->Image(), files.at.characterTable + 8), ToAddr32(record->Image()) + files.at.characters[1]);
    JotUnloadFile("self");
    EXPECT_EQ(TheHost().released, (std::vector<std::string>{"self"}));
    EXPECT_EQ(TheHost().requests, (std::vector<std::string>{"self"}));
}

// Two movies that import from each other: each exports a shape the other imports.
Movie Mutual(const char* other, const char* exported, const char* imported)
{
    Movie m;
    m.frames = {{}};
    Character shape;
    shape.type = 1;
    m.characters = {shape, Character{}};
    m.exports = {{exported, 1}};
    m.imports = {{other, imported, 2}};
    return m;
}

TEST_F(Loader, MoviesImportingFromEachOtherDoNotHoldEachOtherAndGoBackWhenUnloaded)
{
    struct Case {
        const char*              unload;     // null: left to the shutdown
        bool                     loadPong;   // the host holds a load of pong too
        std::vector<std::string> released;   // once the movie is unloaded (ping drops pong as it goes)
    };
    const Case cases[] = {
        {"ping", false, {"pong", "ping"}},
        {"pong", true, {"ping", "pong"}},   // pong unloads ping, which only pong imports
        {nullptr, true, {"ping", "pong"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        TheHost().movies["ping"] = WriteMovie(Mutual("pong", "ball", "bat"));
        TheHost().movies["pong"] = WriteMovie(Mutual("ping", "bat", "ball"));
        JotLoadedFile* ping = nullptr;
        JotGetLoadedFile(&ping, "ping");
        JotUpdateLoader();
        Deliver("ping");
        JotUpdateLoader();   // ping's import asked for pong
        Deliver("pong");
        JotUpdateLoader();
        JotLoadedFile* pong = Find("pong");
        ASSERT_NE(pong, nullptr);
        // Neither can link before the other; ping holds pong, pong only names ping.
        EXPECT_EQ(ping->GetState(), JotLoadedFile::kPresent);
        EXPECT_EQ(pong->GetState(), JotLoadedFile::kPresent);
        EXPECT_TRUE(ping->HoldsImport(0));
        EXPECT_FALSE(pong->HoldsImport(0));
        EXPECT_EQ(pong->ImportedFile(0), ping);
        EXPECT_EQ(ping->Count(), 1u);   // the host's load
        EXPECT_EQ(pong->Count(), 1u);   // ping's import word
        if (c.loadPong)
            JotGetLoadedFile(&pong, "pong");
        if (c.unload) {
            JotUnloadFile(c.unload);
            EXPECT_EQ(TheHost().released, c.released) << c.unload;
            EXPECT_EQ(JotLoadedFile::ListCount(), 0u);
        } else {
            JotShutdown(0);
            EXPECT_EQ(TheHost().released, c.released);
        }
    }
}

TEST_F(Loader, AMovieLoadsIntoAClipAndRemovingTheClipCancelsItsLoad)
{
    JotLoadMovie("root", "_level0");
    JotUpdateLoader();
    Deliver("root");
    JotUpdateLoader();
    JotCIH* level = Level(0);
    ASSERT_EQ(level->GetType(), u32(kJotTypeMovie));
    jottest::CharacterRecords records;
    const JotNativeString name("slot");
    JotPlaceArgs args;
    args.depth = 16385;
    args.character = records.Add(5);
    args.parent = level;
    args.name = &name;
    JotCIH* slot = JotPlace(*level->Data()->DisplayList(), nullptr, args);
    ASSERT_NE(slot, nullptr);

    JotLoadMovie("lib", "_level0.slot");
    EXPECT_EQ(slot->GetType(), u32(kJotTypeLevelPlaceholder));   // it waits as a placeholder
    EXPECT_EQ(slot->Data(), nullptr);
    EXPECT_EQ(JotLinker::PendingCount(), 2u);
    level->Data()->DisplayList()->RemoveInstance(slot);
    EXPECT_EQ(JotLinker::PendingCount(), 1u);
    // Nothing waits for the library any more.
    EXPECT_EQ(JotLoadedFile::ListCount(), 1u);
}

}   // namespace jotloader_test
