// The Resource Loader: its thread, the order of requests, waiting, cancelling, pausing, caller streams,
// archives and the drive, raw transfers and the operations over all sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "io/e_resourceheader.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "text/e_log.h"

using namespace restest;
using disctest::IndexFile;

namespace resourceloader_test {

// A set "words" whose archive holds the words 1001, 1002, 1003 for ids 1, 2, 3, and 1005 for id 5. The
// drive lists its files once, so every archive a test opens is on the disc from the start.
class LoaderTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        // Each word takes 4 bytes, so ids 1, 2, 3 and 5 lie at offsets 0, 4, 8 and 12. Id 4 is
        // left out, which gives the cases an id that the index does not list between two that it
        // does.
        disctest::Archive archive = WordArchive({{1, 1001}, {2, 1002}, {3, 1003}, {5, 1005}});
        disc.Put("DATA/INDEX.IND", IndexFile({{"words", archive.Table()}}));
        // The same bytes serve under three names, so a set without a table of its own can borrow
        // that of "words" and find every offset right.
        for (const char* name : {"DATA/WORDS.ARC", "DATA/DATASETS.ARC", "DATA/PLAIN.ARC"})
            disc.Put(name, archive.bytes);
        // These two are only opened, never read for resources, so their content does not matter.
        disc.Put("DATA/AUDIOSTR.ARC", Bytes(8, 0));
        disc.Put("DATA/MOVIES.ARC", Bytes(8, 0));
        StartLoader();
        words.Init("words");
    }
    void TearDown() override
    {
        // A case may have left this thread above the loader, so its usual priority is restored
        // before the resources are let go.
        RunAt(kApplication);
        words.Drain();
    }

    // Null becomes 0, a value no archived word has, so a failed load shows as a wrong value and
    // not as a crash.
    static u32 ValueOf(EResource* r) { return r ? static_cast<RecordedResource*>(r)->value : 0; }

    RecordingSet words;
};

TEST_F(LoaderTest, TheThreadRunsAboveTheApplicationWithItsOwnQueue)
{
    const EThread& thread = gResourceLoader->GetThread();
    EXPECT_STREQ(thread.GetName(), "Resource Loader");
    EXPECT_EQ(thread.GetPriority(), 17);
    EXPECT_EQ(thread.GetStackSize(), 32768u);
    EXPECT_FALSE(gResourceLoader->IsLoaderThread());
    // The starting values differ from the expected ones, so a result that is not written fails the
    // check. Null may be passed for figures that are not wanted.
    s32 count = -1, capacity = 0;
    gResourceLoader->GetQueueStats(&count, nullptr, nullptr, &capacity);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(capacity, 1500);
    EXPECT_EQ(gResourceLoader->FindSet("WORDS"), &words) << "found without regard to case";
    // Case is ignored but the whole name must agree: a leading part is not enough.
    EXPECT_EQ(gResourceLoader->FindSet("word"), nullptr);
}

// A waiting load posts its load and then a flush, and blocks until the loader has reached the
// flush. As requests are served in order, the two plain gets are done by then too.
TEST_F(LoaderTest, AWaitingLoadReturnsAfterEveryEarlierRequest)
{
    // Above the loader, requests stay queued until the poster waits.
    RunAt(kAboveLoader);
    EXPECT_EQ(words.Get(1), nullptr);
    EXPECT_EQ(words.Get(2), nullptr);
    EXPECT_TRUE(gResourceLoader->IsLoadPending(&words, 1));
    EXPECT_EQ(gResourceLoader->GetQueueCount(), 2);
    EXPECT_TRUE(gResourceLoader->IsBusy());
    EXPECT_TRUE(words.calls.empty());

    EResource* third = words.GetAndWait(3);
    EXPECT_EQ(ValueOf(third), 1003u);
    EXPECT_EQ(words.Ids(), (std::vector<u32>{1, 2, 3})) << "in posting order";
    EXPECT_TRUE(words.calls[0].onLoader);
    EXPECT_EQ(ValueOf(words.FindById(1)), 1001u) << "the plain get's reference is the caller's";
    EXPECT_EQ(words.FindById(1)->GetRefCount(), 1);
    EXPECT_FALSE(gResourceLoader->IsLoadPending(&words, 1));
    EXPECT_EQ(words.GetAndWait(9), nullptr) << "an id the index does not list";
    // Loads 1, 2 and 3 stood in the queue together, so its highest fill is at least 3. The refused
    // id 9 also went through the queue, which brings the total to six.
    u32 high = 0, total = 0;
    gResourceLoader->GetQueueStats(nullptr, &high, &total, nullptr);
    EXPECT_GE(high, 3u);
    EXPECT_GE(total, 6u) << "three loads, a flush, a load and a flush";
}

// Posting from a lower priority switches to the loader at once, so the load is finished before Get
// returns. Get answers null all the same, but the reference it asked for has been taken, and the
// caller has to release it.
TEST_F(LoaderTest, TheLoaderPreemptsTheApplication)
{
    RunAt(kApplication);
    EXPECT_EQ(words.Get(1), nullptr) << "a plain get that had to load answers null";
    EResource* r = words.FindById(1);
    ASSERT_NE(r, nullptr) << "loaded before the get returned";
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_TRUE(r->IsFromLoader());
    EXPECT_EQ(r->GetSize(), 4u);
    EXPECT_EQ(words.Get(1), r) << "resident: answered at once";
    EXPECT_EQ(r->GetRefCount(), 2);
    EXPECT_FALSE(gResourceLoader->IsBusy());
}

// Nothing merges equal requests in the queue. The second one finds the resource resident when its
// turn comes and only adds a reference, so each Get still has its own release.
TEST_F(LoaderTest, TwoQueuedLoadsOfOneIdDeliverTwoReferences)
{
    RunAt(kAboveLoader);
    words.Get(5);
    words.Get(5);
    gResourceLoader->Flush();
    ASSERT_NE(words.FindById(5), nullptr);
    EXPECT_EQ(words.FindById(5)->GetRefCount(), 2);
    EXPECT_EQ(words.calls.size(), 1u) << "the second load finds the first";
}

// Releasing an id that is not loaded yet works on the queued request. The request keeps its place
// in the queue, hence the count of 1, but the loader passes over it without reading.
TEST_F(LoaderTest, AReleaseOfAQueuedLoadCancelsOneRepetition)
{
    RunAt(kAboveLoader);
    words.Get(5);
    words.ReleaseById(5);
    EXPECT_FALSE(gResourceLoader->IsLoadPending(&words, 5)) << "the request became a cancelled one";
    EXPECT_EQ(gResourceLoader->GetQueueCount(), 1);
    gResourceLoader->Flush();
    EXPECT_FALSE(words.IsLoaded(5));
    EXPECT_TRUE(words.calls.empty()) << "nothing was read";

    // Two loads and one release: the oldest loses its repetition, the other still delivers.
    words.Get(2);
    words.Get(2);
    words.ReleaseById(2);
    gResourceLoader->Flush();
    ASSERT_NE(words.FindById(2), nullptr);
    EXPECT_EQ(words.FindById(2)->GetRefCount(), 1);
}

TEST_F(LoaderTest, APausedLoaderHoldsRequestsUntilResume)
{
    RunAt(kApplication);
    gResourceLoader->Pause();
    EXPECT_TRUE(gResourceLoader->IsPaused());
    // At this priority the get would normally load before it returned, so finding nothing
    // afterwards can only come from the pause.
    words.Get(1);
    EXPECT_FALSE(words.IsLoaded(1));
    gResourceLoader->Resume();
    EXPECT_FALSE(gResourceLoader->IsPaused());
    EXPECT_TRUE(words.IsLoaded(1)) << "runs as soon as the loader is resumed";

    // A resume with nothing held must not let a later pause slip.
    gResourceLoader->Pause();
    gResourceLoader->Resume();
    gResourceLoader->Pause();
    words.Get(2);
    EXPECT_FALSE(words.IsLoaded(2));
    gResourceLoader->Resume();
    EXPECT_TRUE(words.IsLoaded(2));
}

TEST_F(LoaderTest, ACallersStreamIsLeftBehindTheResourceButAKindDataStreamWhereTheReaderStopped)
{
    RunAt(kApplication);
    // Five words make 20 bytes, with the word to be read at offset 8. The reader takes 4 bytes
    // from there and stops at 12, while the load covers 12 bytes and so ends at 20; the two
    // positions tell the rules apart.
    ByteStream stream(BE().u32v(0).u32v(0).u32v(4242).u32v(0).u32v(0).bytes);
    stream.Seek(8, 0);
    // Id 40 is not in the index. A load from the caller's stream goes by the stream's position and
    // the given size.
    EResource* r = words.GetAndWait(40, &stream, 12);
    EXPECT_EQ(ValueOf(r), 4242u);
    EXPECT_EQ(words.calls.back().position, 8u) << "read from where the stream stood";
    EXPECT_EQ(stream.Tell(), 20u) << "start + size, whatever the reader consumed";

    // The game's kind data: the loader positions the stream and leaves it where the reader stopped.
    class KindDataSet : public RecordingSet {
    public:
        // Sets up by hand what the load needs, without calling Init, since Init would put the set
        // on the loader's list.
        KindDataSet()
        {
            mName = "kindatas";
            mInitialised = 1;
            GetTable().Reserve(4);
        }
    } kindatas;
    stream.Seek(0, 0);
    // The stream was put back to 0, so reading at 8 shows that the loader itself seeks to the
    // given offset. The size of 100 is larger than the stream, yet the stream stays at 12, where
    // the reader stopped, and not at 108.
    EResource* k = gResourceLoader->RequestLoad(&kindatas, 41, &stream, 8, 100, true);
    EXPECT_EQ(ValueOf(k), 4242u);
    EXPECT_EQ(kindatas.calls.back().position, 8u);
    EXPECT_EQ(stream.Tell(), 12u);
    EXPECT_EQ(gResourceLoader->FindSet("kindatas"), nullptr) << "never registered";
    kindatas.Drain();
}

// A reader runs in the middle of a request, so the queue cannot move until it returns. Waiting for
// a queued load from there would block for good; on its own thread the loader serves the nested
// get and the nested archive read directly.
TEST_F(LoaderTest, ReadersLoadTheirDependenciesOnTheLoaderThreadAtOnce)
{
    RunAt(kApplication);
    RecordingSet other;
    other.Init("other");
    u32 rawWord = 0;
    EResource* dependency = nullptr;
    // Captures by reference are sound because the waiting get below returns only after the reader
    // has run.
    other.reader = [&](EStream*, u32, u32) {
        // A waiting get on the loader thread itself must not wait for the queue.
        dependency = words.GetAndWait(3);
        u8 bytes[4] = {};
        EXPECT_EQ(words.ReadArchiveBytes(bytes, 4, 4), 4u);
        rawWord = streamtest::ReadBE32At(Bytes(bytes, bytes + 4), 0);
        EXPECT_TRUE(gResourceLoader->IsLoaderThread());
    };
    ByteStream stream(BE().u32v(7).bytes);
    EXPECT_NE(other.GetAndWait(70, &stream, 4), nullptr);
    EXPECT_EQ(ValueOf(dependency), 1003u);
    EXPECT_EQ(rawWord, 1002u) << "id 2's word lies at offset 4";
    other.Drain();
}

TEST_F(LoaderTest, RawTransfersRunOnTheLoaderThread)
{
    RunAt(kAboveLoader);
    u8 buffer[8] = {};
    // Eight bytes from offset 8 cover the words of ids 3 and 5, so the second word in the buffer
    // is 1005.
    EXPECT_EQ(gResourceLoader->ReadSetArchive(&words, buffer, 8, 8, true, nullptr), 8u);
    EXPECT_EQ(streamtest::ReadBE32At(Bytes(buffer, buffer + 8), 4), 1005u);

    // Without wait the count comes through the completion record.
    EResourceLoadResult result = {};
    // Cleared so that bytes from the first transfer cannot pass for the result of the second.
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(gResourceLoader->ReadSetArchive(&words, buffer, 0, 4, false, &result), 0u);
    // This thread runs above the loader and has not waited yet, so the request cannot have been
    // served. The 0 returned by the call is therefore no sign of a failure.
    EXPECT_EQ(result.done, 0u) << "still queued";
    gResourceLoader->Flush();
    EXPECT_EQ(result.done, 1u);
    EXPECT_EQ(result.size, 4u);
    // The words are big-endian, so the last byte holds the low bits of 1001, 0xE9.
    EXPECT_EQ(buffer[3], u8(1001 & 0xFF));

    ByteStream target(Bytes(6, 0));
    const u8 bytes[2] = {0xAB, 0xCD};
    EXPECT_EQ(gResourceLoader->WriteStream(&target, bytes, 3, 2, true, nullptr), 2u);
    EXPECT_EQ(target.Data(), (Bytes{0, 0, 0, 0xAB, 0xCD, 0}));
    u8 back[2] = {};
    // A waiting transfer may have a record as well; the count then comes both ways. Reading 2
    // bytes from offset 4 gives 0xCD and the untouched 0 behind it.
    EXPECT_EQ(gResourceLoader->ReadStream(&target, back, 4, 2, true, &result), 2u);
    EXPECT_EQ(back[0], 0xCD);
    EXPECT_EQ(result.size, 2u);
}

TEST_F(LoaderTest, AnArchiveIsRetriedWhileTheDriveReportsAnError)
{
    RunAt(kApplication);
    // The file stays hidden for three attempts, matched by three error states of the drive, so the
    // fourth attempt succeeds. Three pauses of 10 ms make up the 30 ms checked below.
    SubDvdHideFile("DATA/WORDS.ARC", 3);
    SubDvdScriptDriveStatus({DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN, DVD_STATE_RETRY, DVD_STATE_END});
    OSTime before = OSGetTime();
    EResource* r = words.GetAndWait(2);
    EXPECT_EQ(ValueOf(r), 1002u) << "opened once the drive gave it";
    EXPECT_GE(OSGetTime() - before, OSMillisecondsToTicks(30)) << "10 ms between attempts";
    EXPECT_TRUE(words.IsArchiveOpen());
}

// Unlike a drive that reports an error, a ready drive without the file is final. The load must
// fail rather than retry, or the loader would hold up every request behind it.
TEST_F(LoaderTest, AnArchiveMissingFromAReadyDriveFailsTheLoadWithOneLogLine)
{
    RunAt(kApplication);
    RecordingSet gone;
    gone.Init("gone");
    // Without a borrowed table the load would already end at the index and never try the archive.
    gone.SetIndexTable(words.GetIndexTable());   // listed, but the disc has no DATA/GONE.ARC
    heaptest::LogCapture log;
    EXPECT_EQ(gone.GetAndWait(1), nullptr);
    std::string text = log.Text();
    size_t first = text.find("cannot open archive DATA/GONE.ARC");
    EXPECT_NE(first, std::string::npos) << text;
    // The second search begins one character after the first hit, so it finds only another
    // message.
    EXPECT_EQ(text.find("cannot open archive", first + 1), std::string::npos) << "one line";
    EXPECT_TRUE(gone.calls.empty());
    u8 buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(gone.ReadArchiveBytes(buffer, 0, 4), 0u) << "a read of it delivers nothing";
    EXPECT_EQ(ValueOf(words.GetAndWait(1)), 1001u) << "the loader goes on with the next request";
    gone.Drain();
}

// Asking the loader to close a streamed set's archive has no effect, while an ordinary set's
// archive is closed and can be opened again later.
TEST_F(LoaderTest, StreamedSetsKeepTheirArchiveOpen)
{
    RunAt(kApplication);
    gAudioStreamSet.Init("audiostreams");
    gMovieSet.Init("movies");
    for (EResourceSet* set : {static_cast<EResourceSet*>(&gAudioStreamSet), static_cast<EResourceSet*>(&gMovieSet)}) {
        ASSERT_NE(set->OpenArchive(), nullptr);
        gResourceLoader->CloseArchive(set);
        EXPECT_TRUE(set->IsArchiveOpen()) << set->GetName();
        EXPECT_EQ(set->OpenArchive()->GetVariant(), 1u) << "opened as a kept stream";
    }
    ASSERT_NE(words.OpenArchive(), nullptr);
    gResourceLoader->CloseArchive(&words);
    EXPECT_FALSE(words.IsArchiveOpen());
    // Opens the archive of "words" again, which the close just before had shut.
    gResourceLoader->OpenAllArchives();
    EXPECT_TRUE(words.IsArchiveOpen());
}

TEST_F(LoaderTest, OperationsOverAllSets)
{
    RunAt(kApplication);
    RecordingSet datasets, plain(false);
    datasets.Init("datasets");
    plain.Init("plain");
    // Neither name is in the index file, so both sets borrow the table of "words"; their archives
    // hold the same bytes.
    datasets.SetIndexTable(words.GetIndexTable());
    plain.SetIndexTable(words.GetIndexTable());

    // Every set but "datasets" is read whole and purged again.
    gResourceLoader->LoadAndUnloadAllSets();
    EXPECT_EQ(words.Ids(), (std::vector<u32>{1, 2, 3, 5}));
    EXPECT_EQ(plain.Ids(), (std::vector<u32>{1, 2, 3, 5}));
    EXPECT_TRUE(datasets.calls.empty());
    EXPECT_EQ(words.GetTable().Count(), 0);

    // Each resource is loaded and released at once, which leaves it cached and unused: three in
    // "words" and one in "datasets", the 4 counted below.
    for (u32 id : {1u, 2u, 3u})
        words.ReleaseById(words.GetAndWait(id)->GetId());
    datasets.ReleaseById(datasets.GetAndWait(5)->GetId());
    EXPECT_EQ(gResourceLoader->CountUnused(), 4u);
    EXPECT_EQ(gResourceLoader->CountUnusedByName("Words"), 3u);
    EXPECT_EQ(gResourceLoader->CountUnusedByName("nothing"), 0u);
    // The answer tells whether anything went, so the same call made again is false, just as it is
    // for an unknown name.
    EXPECT_TRUE(gResourceLoader->PurgeSetByName("WORDS"));
    EXPECT_FALSE(gResourceLoader->PurgeSetByName("words")) << "nothing left to purge";
    EXPECT_FALSE(gResourceLoader->PurgeSetByName("nothing"));
    // Only the resource of "datasets" is left by now, and it is enough for one true answer.
    EXPECT_TRUE(gResourceLoader->PurgeAllSets());
    EXPECT_FALSE(gResourceLoader->PurgeAllSets());
    EXPECT_EQ(gResourceLoader->CountUnused(), 0u);
    gResourceLoader->SetClientWord(77);
    EXPECT_EQ(gResourceLoader->GetClientWord(), 77u);
}

// With the loader stopped, even a waiting call has to come back at once with null or 0, since no
// thread is left to complete it.
TEST_F(LoaderTest, AfterStopNothingIsQueuedAndShutDownSetsLeaveTheList)
{
    RunAt(kApplication);
    words.Shutdown();
    EXPECT_EQ(gResourceLoader->FindSet("words"), nullptr);
    words.Init("words");
    gResourceLoader->Stop();
    EXPECT_FALSE(gResourceLoader->IsRunning());
    EXPECT_EQ(words.GetAndWait(1), nullptr) << "nothing can be loaded";
    EXPECT_EQ(words.Get(1), nullptr);
    u8 buffer[4];
    EXPECT_EQ(gResourceLoader->ReadSetArchive(&words, buffer, 0, 4, true, nullptr), 0u);
    EXPECT_TRUE(words.calls.empty());

    // A restart reads the index again.
    StartLoader();
    // Leaving the list and joining it again must also work after a restart, with the set finding
    // its table in the index just read.
    words.Shutdown();
    words.Init("words");
    EXPECT_EQ(ValueOf(words.GetAndWait(1)), 1001u);
}

// The registered sets in list order, at most `limit` of them (a list tied into a loop stops there).
std::vector<EResourceSet*> ListedSets(size_t limit = 64)
{
    std::vector<EResourceSet*> sets;
    for (EResourceSet* s = gResourceLoader->GetFirstSet(); s && sets.size() < limit; s = s->mNextSet)
        sets.push_back(s);
    return sets;
}

// Init on a set that is already listed must not link it in a second time: in a singly linked list
// that could cut off the sets behind it or tie the list into a loop.
TEST_F(LoaderTest, ASetInitialisedAgainIsListedOnceAndLeavesTheListWhenDestroyed)
{
    RunAt(kApplication);
    const std::vector<EResourceSet*> before = ListedSets();
    ASSERT_EQ(std::count(before.begin(), before.end(), &words), 1);
    {
        // The inner scope ends the set without a Shutdown, so its destructor has to take it off
        // the list.
        RecordingSet later;
        later.Init("later");
        words.Init("words");   // again, without a shutdown between
        later.Init("later");
        // "words" was initialised again after "later" joined, yet it keeps its old place and only
        // "later" is added at the end.
        std::vector<EResourceSet*> expected = before;
        expected.push_back(&later);
        EXPECT_EQ(ListedSets(), expected) << "each set once, in the order of first registration";
        EXPECT_EQ(gResourceLoader->FindSet("words"), &words);
    }
    EXPECT_EQ(ListedSets(), before) << "a destroyed set leaves no link to itself behind";
    EXPECT_EQ(ValueOf(words.GetAndWait(2)), 1002u);
    words.Shutdown();
    const std::vector<EResourceSet*> after = ListedSets();
    EXPECT_EQ(std::count(after.begin(), after.end(), &words), 0);
}



// The hook is a plain function pointer and cannot carry state of its own, so its records go into a
// global that the case clears first.
std::vector<std::pair<std::string, u32>> gMissing;

void RecordMissing(const char* setName, u32 id) { gMissing.emplace_back(setName, id); }


TEST_F(LoaderTest, TheMissingResourceHookHearsOfEveryIdTheIndexDoesNotListAndOfNoOther)
{
    gMissing.clear();
    // The hook is static and outlives the case, so it is set back to null below. Id 5 is listed
    // and must not appear among the records.
    EResourceLoader::sMissingResource = &RecordMissing;
    EXPECT_EQ(words.GetAndWait(4), nullptr);
    EXPECT_EQ(ValueOf(words.GetAndWait(5)), 1005u);
    // An id with the top bit set is reported unchanged, as an unsigned value.
    EXPECT_EQ(words.GetAndWait(0x80000000u), nullptr);
    EResourceLoader::sMissingResource = nullptr;
    EXPECT_EQ(words.GetAndWait(6), nullptr) << "without a hook a missing id only yields nothing";
    EXPECT_EQ(gMissing, (std::vector<std::pair<std::string, u32>>{{"words", 4}, {"words", 0x80000000u}}));
}


// A set whose resources carry a "WORD" header of version 1 before their word; its reader refuses a header
// it does not take and, without saying why, a word of 0 and resource 6. A resource whose word is 100 + n
// first loads id n of the same set as a dependency (on the loader thread, at once) and keeps no reference.
class HeaderedSet : public EResourceSet {
public:
    static constexpr u32 kSignature = ESignature("WORD");

    // Returning null is how a reader refuses. A header that does not fit leaves a reason behind,
    // while the later refusals give none, so the loader has to word one itself.
    EResource* Create(EStream* stream, u32, u32 id) override
    {
        EResourceHeader header;
        if (!header.Read(*stream, kSignature, 1, 1))
            return nullptr;
        u32 value = 0;
        stream->ReadBE32(value);
        // A word of 102 loads id 2 and one of 7 loads nothing. A refused dependency comes back
        // null and is simply left out, so it does not decide what becomes of this resource.
        if (value > 100)
            if (EResource* dependency = GetAndWait(value - 100))
                Release(dependency, true);
        // Checked after the dependency has been loaded, so resource 6 is refused with another
        // refusal already behind it.
        if (value == 0 || id == 6)
            return nullptr;
        RecordedResource* r = new RecordedResource();
        r->SetId(id);
        r->value = value;
        return r;
    }
};

// Six words make 24 bytes, the figure that the loader's own wording of a refusal quotes.
Bytes Headered(u32 version, const Bytes& signature, u32 value)
{
    return BE().u32v(version).raw(signature).u32v(0xFFFFFFFF).u32v(0).u32v(4).u32v(value).bytes;
}

std::vector<std::tuple<std::string, u32, std::string>> gRefused;

void RecordRefused(const char* setName, u32 id, const char* reason) { gRefused.emplace_back(setName, id, reason); }

class RefusalTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        const Bytes word = {'W', 'O', 'R', 'D'};
        disctest::Archive archive;
        archive.Add(1, Headered(1, word, 7));
        archive.Add(2, Headered(1, {0x00, 0x01, 'A', 0xFF}, 7));   // a signature of bytes from nowhere
        archive.Add(3, Headered(2, word, 7));                      // a version from a later program
        archive.Add(4, Headered(1, word, 0));                      // refused, the reader says not why
        archive.Add(5, Headered(1, word, 102));                    // takes the refused 2, is itself taken
        archive.Add(6, Headered(1, word, 102));                    // takes the refused 2, then refuses itself
        disc.Put("DATA/INDEX.IND", IndexFile({{"headered", archive.Table()}}));
        disc.Put("DATA/HEADERED.ARC", archive.bytes);
        StartLoader();
        set.Init("headered");
        // Cleared before the hook goes in, so a case sees only its own refusals.
        gRefused.clear();
        EResourceLoader::sRefusedResource = &RecordRefused;
    }
    void TearDown() override
    {
        // The hook goes first, so nothing done while the set is emptied can add a record.
        EResourceLoader::sRefusedResource = nullptr;
        RunAt(kApplication);
        DestroyTableResources(set);
    }

    HeaderedSet set;
};

TEST_F(RefusalTest, AResourceItsReaderRefusesIsToldWithTheReasonTheReaderGaveAndKept)
{
    RunAt(kApplication);
    EXPECT_EQ(gResourceLoader->LastRefusal(), nullptr);
    ASSERT_NE(set.GetAndWait(1), nullptr);
    EXPECT_TRUE(gRefused.empty()) << "an accepted resource is no refusal";

    // Id 2 fails on the signature, whose unprintable bytes are shown as \x escapes while the A
    // stays readable. Id 3 has the right signature but version 2. Id 4 passes the header and fails
    // on its word of 0, so the loader supplies the reason.
    struct Case {
        u32         id;
        const char* reason;
    } cases[] = {
        {2, "its header's signature is \"\\x00\\x01A\\xFF\" where WORD was expected"},
        {3, "its WORD header's version 2 is newer than 1"},
        {4, "its reader refused its 24 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gRefused.clear();
        heaptest::LogCapture log;
        EXPECT_EQ(set.GetAndWait(c.id), nullptr);
        EXPECT_FALSE(set.IsLoaded(c.id));
        ASSERT_EQ(gRefused.size(), 1u);
        EXPECT_EQ(gRefused[0], std::make_tuple(std::string("headered"), c.id, std::string(c.reason)));
        char kept[200];
        // The id is written as eight hex digits, so id 2 appears as 00000002. The same sentence
        // must be both kept by the loader and logged.
        std::snprintf(kept, sizeof kept, "resource %08X of set \"headered\": %s", c.id, c.reason);
        ASSERT_NE(gResourceLoader->LastRefusal(), nullptr);
        EXPECT_STREQ(gResourceLoader->LastRefusal(), kept);
        EXPECT_TRUE(log.Contains(kept)) << log.Text();
    }
}

// A nested load must not leave its reason where the outer load would pick it up. Resource 5 is
// accepted although its dependency was refused, and resource 6 is refused with the loader's
// wording and not with the signature message of resource 2.
TEST_F(RefusalTest, ADependencyRefusedInsideALoadIsToldAsItselfAndItsReasonStaysWithIt)
{
    RunAt(kApplication);
    EResource* taken = set.GetAndWait(5);
    ASSERT_NE(taken, nullptr) << "the dependency's refusal is not the resource's own";
    set.Release(taken, true);
    ASSERT_EQ(gRefused.size(), 1u);
    EXPECT_EQ(std::get<1>(gRefused[0]), 2u);

    // A resource refused after its dependency was, without a reason of its own: the dependency's is not
    // taken for it.
    gRefused.clear();
    EXPECT_EQ(set.GetAndWait(6), nullptr);
    // Resource 2 was refused before but is not remembered as such, so it is read and reported
    // again. It comes first because the nested load ends before the reader of 6 returns.
    ASSERT_EQ(gRefused.size(), 2u);
    EXPECT_EQ(std::get<1>(gRefused[0]), 2u);
    EXPECT_EQ(gRefused[1], std::make_tuple(std::string("headered"), 6u, std::string("its reader refused its 24 bytes")));
}

// The hook and the kept sentence are for resources that the index promised and the reader then
// refused. Data from the caller's own stream and ids that are not listed stay out of both.
TEST_F(RefusalTest, AResourceRefusedFromTheCallersStreamOrLackingFromTheIndexIsNoRefusal)
{
    RunAt(kApplication);
    // Version 2 makes the header unacceptable in the same way as archived resource 3, so only the
    // source of the bytes differs.
    const Bytes refused = Headered(2, {'W', 'O', 'R', 'D'}, 7);
    ByteStream stream(refused);
    EXPECT_EQ(set.GetAndWait(9, &stream, u32(refused.size())), nullptr) << "its caller sees the refusal itself";
    EXPECT_EQ(set.GetAndWait(77), nullptr);
    EXPECT_TRUE(gRefused.empty());
    EXPECT_EQ(gResourceLoader->LastRefusal(), nullptr);

    // Without a hook a refusal is still kept.
    EResourceLoader::sRefusedResource = nullptr;
    // The refusal is kept whether or not a hook is set. LastRefusal was still null just before, so
    // the sentence can only come from this load.
    EXPECT_EQ(set.GetAndWait(4), nullptr);
    ASSERT_NE(gResourceLoader->LastRefusal(), nullptr);
    EXPECT_NE(std::string(gResourceLoader->LastRefusal()).find("resource 00000004"), std::string::npos);
}

} // namespace resourceloader_test
