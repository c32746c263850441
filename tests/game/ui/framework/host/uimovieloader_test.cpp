// Movie loading: a request takes the base name's package out of the "flashes" set and hands its files to the
// player, the geometry's shapes fill the character index, bitmaps load into shared entries through the
// pair cache, links reach every item of a shared entry, and requests that cannot be served are refused.
// The packages are real flash resources read by the set's reader; a recording player stands in for the
// player's entry points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/e_bigfile.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "material_test_support.h"
#include "resource_test_support.h"
#include "sdk_memory.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui_geometry_bytes.h"

namespace uimovieloader_test {

// One fileLoaded call as the player would receive it. The constant file is kept as an untyped
// pointer so that it compares directly with what the package's GetEntry returns. A null image
// marks a refused request, and the handle means nothing then.
struct Delivery {
    JotLoadedFile* record;
    void*          image;
    u32            imageSize;
    void*          constants;
    u32            constSize;
    u32            handle;
};

// Everything the loader tells the player. The strings keep the order of calls across the different
// entry points, and the deliveries keep the arguments. It is global because the recording lambdas
// capture nothing, so it outlives a test and SetUp has to clear it.
struct Recorded {
    std::vector<std::string> calls;
    std::vector<Delivery>    deliveries;
} gRecorded;

JotPlayerEntries RecordingPlayer()
{
    // Value-initialised, so the entries not assigned below do not hold garbage.
    JotPlayerEntries e{};
    e.flushInput = [] { gRecorded.calls.push_back("flush"); };
    e.fileLoaded = [](JotLoadedFile* record, void* image, u32 imageSize, JotConstFile* constFile, u32 constSize,
                      u32 movie) {
        gRecorded.calls.push_back(image ? "files" : "no files");
        gRecorded.deliveries.push_back({record, image, imageSize, constFile, constSize, movie});
    };
    // The arguments are quoted so that their bounds show: name handleSWFLoadComplete, target
    // _level0 and the one argument cak1/LATE give "call handleSWFLoadComplete _level0
    // 'cak1/LATE'". The unnamed second parameter is not recorded.
    e.callFunction = [](const char* name, char*, const char* target, u32 count, const char* const* args) {
        std::string call = std::string("call ") + name + " " + target;
        for (u32 i = 0; i < count; ++i)
            call += std::string(" '") + args[i] + "'";
        gRecorded.calls.push_back(call);
    };
    return e;
}

// A distinct, non-null address for each n, such as 0x1030 for 3. No object lives there, so a
// record may be passed along and compared but not dereferenced.
JotLoadedFile* FakeRecord(u32 n) { return reinterpret_cast<JotLoadedFile*>(uintptr_t(0x1000 + 16 * n)); }

// The shapes are out of character order on purpose of the index checks: the highest character, 6,
// comes first, and the index still needs places 0 to 6. The differing line counts and start values
// tell the two records apart.
geotest::Layout ShapesSixAndTwo()
{
    geotest::Layout layout;
    layout.shapes.push_back({6, {geotest::Lines(45, 2.0f)}});
    layout.shapes.push_back({2, {geotest::Lines(1, 0.0f)}});
    return layout;
}

class MovieLoaderTest : public mattest::MaterialTest {
protected:
    // The reader has to be installed before a test creates a package, since Create goes through
    // the set's reader. The player's entries are replaced before the first request, so no test
    // here reaches the real player.
    void SetUp() override
    {
        MaterialTest::SetUp();
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        gRecorded = {};
        JotViewer::SetPlayerEntries(RecordingPlayer());
    }
    // The slots own the packages they took, so they are released while the set and the heaps still
    // stand. The player's entries are static and are put back for the tests that follow.
    void TearDown() override
    {
        UIMovieLoader::ReleaseAll();
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        gFlashSet.Shutdown();
        MaterialTest::TearDown();
    }

    // A resident package named `name` with its movie files, the geometry (when given) and the bitmaps.
    static void AddPackage(const std::string& name, const geotest::Bytes* geometry,
                           const std::vector<u32>& bitmaps = {}, bool withImage = true, bool withConstants = true)
    {
        // The package is registered under the id of its bare name, which is the id a request
        // reaches after dropping the directories. Calling this again with the same name would need
        // the earlier package to have left the set.
        streamtest::ByteStream stream(PackageBytes(name, geometry, bitmaps, withImage, withConstants));
        const u32 id = EResourceNameToId(name.c_str());
        EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
        ASSERT_NE(flash, nullptr);
        gFlashSet.AddResource(flash, id);
    }

    // The bytes of a movie package named `name`, as the "flashes" set's archive holds them.
    static datatest::Bytes PackageBytes(const std::string& name, const geotest::Bytes* geometry,
                                        const std::vector<u32>& bitmaps = {}, bool withImage = true,
                                        bool withConstants = true)
    {
        // Either flag leaves one of the two required files out, which builds the packages that a
        // request must refuse. The sizes differ, 64 and 20 bytes, so swapped size arguments would
        // show.
        std::vector<datatest::ArchiveEntry> entries;
        if (withImage)
            entries.push_back({name + ".jot", datatest::Counting(64, 1)});
        if (withConstants)
            entries.push_back({name + ".const", datatest::Counting(20, 9)});
        if (geometry)
            entries.push_back({name + ".geo", *geometry});
        for (u32 b : bitmaps) {
            // Bitmap files are named by number with at least three digits: 3 becomes 003.tgq and
            // 20 becomes 020.tgq. The width is 4 + b % 4, so bitmap 20 is 4 wide and bitmap 3 is 7
            // wide.
            char file[16];
            std::snprintf(file, sizeof(file), "%03u.tgq", b);
            entries.push_back({file, datatest::FlashBitmap(u16(4 + b % 4), 4, 0, b, 0)});
        }
        return datatest::FlashFile(datatest::BigArchive(entries));
    }

    // Requests the movie; its slot handle, or 0 when refused.
    static u32 Request(const char* name, u32 n = 0)
    {
        // Exactly one delivery is expected for each request, refused or served. The returned value
        // is taken from the newest delivery, and a null image turns it into 0, which is no valid
        // slot handle.
        const size_t before = gRecorded.deliveries.size();
        UIMovieLoader::OnLoadMovieRequest(name, FakeRecord(n));
        EXPECT_EQ(gRecorded.deliveries.size(), before + 1) << "the record always goes back to the player";
        return gRecorded.deliveries.back().image ? gRecorded.deliveries.back().handle : 0;
    }
};

TEST_F(MovieLoaderTest, ARequestTakesTheBaseNamesPackageHandsItsFilesOverAndTellsTheRoot)
{
    const geotest::Bytes geometry = geotest::Write(ShapesSixAndTwo());
    AddPackage("FAM", &geometry);
    const u32 id = EResourceNameToId("FAM");
    ASSERT_TRUE(gFlashSet.IsLoaded(id));

    // Both kinds of slash separate directories, so the package looked up is FAM. The script call
    // still carries the name as it was asked for, and it comes after the files have been handed
    // over.
    const u32 handle = Request("menus\\front/FAM", 3);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(gRecorded.calls,
              (std::vector<std::string>{"flush", "files", "call handleSWFLoadComplete _level0 'menus\\front/FAM'"}));
    const UIMovieLoader::Slot* slot = UIMovieLoader::GetSlot(handle);
    ASSERT_NE(slot, nullptr);
    const Delivery& d = gRecorded.deliveries[0];
    EXPECT_EQ(d.record, FakeRecord(3));
    // The player gets pointers into the package itself, not copies, so the package has to live in
    // the slot until the file is released.
    EXPECT_EQ(d.image, slot->package->GetEntry("FAM.jot"));
    EXPECT_EQ(d.imageSize, 64u);
    EXPECT_EQ(d.constants, slot->package->GetEntry("FAM.const"));
    EXPECT_EQ(d.constSize, 20u);
    EXPECT_EQ(slot->movieImage, d.image);
    EXPECT_NE(slot->geometry, nullptr);
    EXPECT_FALSE(gFlashSet.IsLoaded(id)) << "the package left its set with the resource";

    UIMovieLoader::OnReleaseFile(handle);
    EXPECT_EQ(UIMovieLoader::GetSlot(handle), nullptr);
    EXPECT_EQ(UIMovieLoader::SlotsInUse(), 0u);
    // Handles run from 1 to 48, so 0 and 49 are the values just outside the range on either side.
    UIMovieLoader::OnReleaseFile(handle);   // a second release of a free slot does nothing
    UIMovieLoader::OnReleaseFile(0);
    UIMovieLoader::OnReleaseFile(49);
}

TEST_F(MovieLoaderTest, TheShapesFillTheCharacterIndexAndAnswerTheirRecords)
{
    const geotest::Bytes geometry = geotest::Write(ShapesSixAndTwo());
    AddPackage("FAM", &geometry);
    const u32 handle = Request("FAM");
    const UIMovieLoader::Slot* slot = UIMovieLoader::GetSlot(handle);
    // The index reaches from 0 to the highest character, 6, which makes seven places. Characters
    // without a shape keep kNone.
    ASSERT_EQ(slot->characterIndex.size(), 7u);
    for (u32 c : {0u, 1u, 3u, 4u, 5u})
        EXPECT_EQ(slot->characterIndex[c].kind, UIMovieLoader::kNone) << c;
    EXPECT_EQ(slot->characterIndex[2].kind, UIMovieLoader::kShape);
    UIShapeRecord* six = UIMovieLoader::FindShape(handle, 6);
    ASSERT_NE(six, nullptr);
    ASSERT_EQ(six->itemCount, 1u);
    EXPECT_EQ(six->items[0].kind, 6u);
    EXPECT_EQ(six->items[0].count, 45u);
    // 45 lines of four floats make 180 values, so 179 is the last one: 2 + 0.5 * 179 = 91.5. A
    // wrong count or a short read would show here first.
    EXPECT_EQ(six->items[0].vertices[179], 2.0f + 0.5f * 179.0f);
    // The geometry is answered as a 32-bit address, which has to convert back to the very same
    // record.
    EXPECT_EQ(UIMovieLoader::GetShapeGeometry(handle, 6), ToAddr32(six));
    EXPECT_EQ(FromAddr32(UIMovieLoader::GetShapeGeometry(handle, 6)), six);
    // Character 9 lies past the seven places, 0 is inside them but has no shape, and -1 and 70000
    // check both ends of the signed argument.
    for (s32 absent : {9, 0, -1, 70000})
        EXPECT_EQ(UIMovieLoader::GetShapeGeometry(handle, absent), 0u) << absent;
    EXPECT_EQ(UIMovieLoader::GetShapeGeometry(handle + 1, 6), 0u) << "a free slot";
}

TEST_F(MovieLoaderTest, AMovieWhoseGeometryHeaderDiffersLoadsWithoutGeometry)
{
    geotest::Bytes geometry = geotest::Write(ShapesSixAndTwo());
    // Changing the first byte spoils the header. Only the geometry is dropped: the movie is still
    // served, and shape lookups answer 0.
    geometry[0] = 'j';
    AddPackage("FAM", &geometry);
    const u32 handle = Request("FAM");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(UIMovieLoader::GetSlot(handle)->geometry, nullptr);
    EXPECT_EQ(UIMovieLoader::GetShapeGeometry(handle, 6), 0u);
}

TEST_F(MovieLoaderTest, PairedBitmapsShareOneCachedEntryAndUnpairedOnesLoadEachTime)
{
    geotest::Layout layout;
    layout.shapes.push_back({30, {geotest::BitmapFill(12)}});
    layout.shapes.push_back({31, {geotest::BitmapFill(13), geotest::Lines(1, 0.0f)}});
    // Characters 12 and 13 both map to bitmap 3, so they must share an entry. Character 20 has no
    // pair and is loaded by its own number.
    layout.pairs = {{12, 3}, {13, 3}};
    const geotest::Bytes geometry = geotest::Write(layout);
    AddPackage("FAM", &geometry, {3, 20});
    const u32 handle = Request("FAM");
    const EFlashPackage* package = UIMovieLoader::GetSlot(handle)->package;
    ERTexture* bitmap3 = package->GetBitmap("003.tgq", nullptr, nullptr);
    ERTexture* bitmap20 = package->GetBitmap("020.tgq", nullptr, nullptr);
    ASSERT_NE(bitmap3, nullptr);
    // The baseline is read after the test has fetched the bitmap itself, so the later checks count
    // only the references that entries take.
    const u16 refs3 = bitmap3->GetRefCount();

    EXPECT_EQ(UIMovieLoader::LoadBitmap(handle, 12), 0u);
    EXPECT_EQ(UIMovieLoader::GetBitmap(0)->texture, bitmap3);
    // A used entry's id is positive, here 1 for entry 0, while a free entry has -1.
    EXPECT_EQ(UIMovieLoader::GetBitmap(0)->id, 1);
    EXPECT_EQ(bitmap3->GetRefCount(), refs3 + 1);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(handle, 13), 0u) << "the cached entry of bitmap 3";
    EXPECT_EQ(bitmap3->GetRefCount(), refs3 + 1) << "nothing loaded again";
    EXPECT_EQ(UIMovieLoader::LoadBitmap(handle, 20), 1u);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(handle, 20), 2u) << "no pair: loaded again into a new entry";
    EXPECT_EQ(UIMovieLoader::GetBitmap(2)->texture, bitmap20);
    EXPECT_EQ(UIMovieLoader::GetBitmap(2)->width, 4.0f);

    // Releasing the entry must also clear the cached answer for bitmap 3. Otherwise the next load
    // would return entry 0 while it is free and holds no reference. Entries 1 and 2 are still in
    // use, so the fresh load lands in 0 again.
    UIMovieLoader::ReleaseBitmap(0);
    EXPECT_EQ(UIMovieLoader::GetBitmap(0)->id, -1);
    EXPECT_EQ(bitmap3->GetRefCount(), refs3);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(handle, 12), 0u);
    EXPECT_EQ(UIMovieLoader::GetBitmap(0)->id, 1) << "loaded again, not answered from a stale cache word";
    EXPECT_EQ(UIMovieLoader::GetBitmap(0)->texture, bitmap3);

    // The two characters link to the same entry, and the fill of each shape must end up with it.
    // The line item of shape 31 uses no bitmap and keeps kNoEntry.
    UIMovieLoader::LinkBitmap(handle, 12, 0);
    UIMovieLoader::LinkBitmap(handle, 13, 0);
    EXPECT_EQ(UIMovieLoader::FindShape(handle, 30)->items[0].linkedEntry, 0u);
    EXPECT_EQ(UIMovieLoader::FindShape(handle, 31)->items[0].linkedEntry, 0u);
    EXPECT_EQ(UIMovieLoader::FindShape(handle, 31)->items[1].linkedEntry, UIShapeGeometry::kNoEntry);
    EXPECT_EQ(UIMovieLoader::GetSlot(handle)->characterIndex[12].kind, UIMovieLoader::kBitmap);
    // These give back the references the test took through GetBitmap, before TearDown shuts the
    // set down.
    bitmap3->Release();
    bitmap20->Release();
}

TEST_F(MovieLoaderTest, TwoMoviesShareNoEntriesAndAMovieWithoutGeometryLoadsByCharacterNumber)
{
    geotest::Layout layout;
    layout.pairs = {{12, 3}};
    const geotest::Bytes geometry = geotest::Write(layout);
    AddPackage("FAM", &geometry, {3});
    AddPackage("MMU", nullptr, {3, 7});
    const u32 fam = Request("FAM");
    const u32 mmu = Request("ui/MMU");
    ASSERT_NE(fam, mmu);
    // Entries are numbered across all movies, so the second movie's first bitmap gets entry 1.
    // Both load a file called 003.tgq, but from different packages, so the textures differ.
    EXPECT_EQ(UIMovieLoader::LoadBitmap(fam, 12), 0u);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(mmu, 3), 1u);
    EXPECT_NE(UIMovieLoader::GetBitmap(0)->texture, UIMovieLoader::GetBitmap(1)->texture);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(mmu, 7), 2u);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(mmu, 7), 3u) << "no geometry: no pairs, no cache";
    UIMovieLoader::LinkBitmap(mmu, 7, 3);   // no geometry: only the index changes
    EXPECT_EQ(UIMovieLoader::GetSlot(mmu)->characterIndex[7].entry, 3u);
    EXPECT_EQ(UIMovieLoader::BitmapsInUse(), 4u);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(0, 3), UIMovieLoader::kNoBitmap) << "no such slot";
}

TEST_F(MovieLoaderTest, RequestsThatCannotBeServedAreRefusedWithOneLineAndTheRecordGoesBack)
{
    AddPackage("NOJOT", nullptr, {}, false, true);
    AddPackage("NOCONST", nullptr, {}, true, false);
    struct Case {
        const char* name;
        const char* line;
    } cases[] = {
        {"menus/ABSENT", "UI: the movie menus/ABSENT is not loaded: its package is not loaded"},
        {"NOJOT", "UI: the movie NOJOT is not loaded: its package lacks the .jot or the .const file"},
        {"x\\NOCONST", "UI: the movie x\\NOCONST is not loaded: its package lacks the .jot or the .const file"},
        {"../../etc/passwd", "UI: the movie ../../etc/passwd is not loaded: its package is not loaded"},
    };
    // The log quotes the whole requested name, though the lookup uses only its last part. A new
    // capture for each case keeps an earlier line from satisfying a later check.
    for (const Case& c : cases) {
        heaptest::LogCapture log;
        EXPECT_EQ(Request(c.name, 5), 0u) << c.name;
        EXPECT_EQ(gRecorded.deliveries.back().record, FakeRecord(5));
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_EQ(UIMovieLoader::SlotsInUse(), 0u);
    }
    // The package has already left the set when its missing file is noticed, and it is not put
    // back.
    EXPECT_FALSE(gFlashSet.IsLoaded(EResourceNameToId("NOJOT"))) << "a refused package is destroyed";
}

TEST_F(MovieLoaderTest, AFullSlotTableAndFullBitmapEntriesRefuseWithALine)
{
    // One package more than there are slots, M0 to M48. Only M0 carries a bitmap, and as the first
    // one requested it gets handle 1, which the bitmap loop below relies on.
    for (u32 m = 0; m <= UIMovieLoader::kSlots; ++m)
        AddPackage("M" + std::to_string(m), nullptr, m == 0 ? std::vector<u32>{1} : std::vector<u32>{});
    for (u32 m = 0; m < UIMovieLoader::kSlots; ++m)
        ASSERT_NE(Request(("M" + std::to_string(m)).c_str()), 0u) << m;
    {
        heaptest::LogCapture log;
        EXPECT_EQ(Request("M48"), 0u);
        EXPECT_TRUE(log.Contains("all 48 load slots are in use"));
    }
    // The search for a free slot comes before the package is taken, unlike the missing-file
    // refusal, so M48 could be requested again later.
    EXPECT_TRUE(gFlashSet.IsLoaded(EResourceNameToId("M48"))) << "a refusal for want of a slot leaves the package";
    // M0 has no geometry, hence no pair cache, so loading the same character over and over takes a
    // new entry each time until all 350 are used.
    for (u32 e = 0; e < UIMovieLoader::kBitmapEntries; ++e)
        ASSERT_EQ(UIMovieLoader::LoadBitmap(1, 1), e);
    heaptest::LogCapture log;
    EXPECT_EQ(UIMovieLoader::LoadBitmap(1, 1), UIMovieLoader::kNoBitmap);
    EXPECT_TRUE(log.Contains("all 350 bitmap entries are in use"));
    UIMovieLoader::ReleaseBitmap(UIMovieLoader::kNoBitmap);   // ignored
    // Entry 17 is now the only free one, so the next load has to find it in the middle of the
    // table.
    UIMovieLoader::ReleaseBitmap(17);
    EXPECT_EQ(UIMovieLoader::LoadBitmap(1, 1), 17u);
}

// A screen's movie the disc lists but no data set has brought in: the first request for it loads it (the
// loader thread reads it from the set's archive) and is served; a second request for the same movie, its
// package given up to the first, loads it again.
class MovieLoaderDiscTest : public MovieLoaderTest {
protected:
    // The main heap is given at construction because SetUp below starts the loader before the base
    // fixture's SetUp runs.
    MovieLoaderDiscTest() { heaptest::GiveMainHeap(); }
    void SetUp() override
    {
        // The disc's index and archive must be written before the base SetUp initialises the set,
        // which finds its listing under the name "flashes". The loader is also running by then,
        // ready for the first request.
        disctest::Archive archive;
        archive.Add(EResourceNameToId("LATE"), PackageBytes("LATE", nullptr));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"flashes", archive.Table()}}));
        disc.Put("DATA/FLASHES.ARC", archive.bytes);
        restest::RunAt(restest::kApplication);
        ASSERT_TRUE(gResourceLoader->Start());
        MovieLoaderTest::SetUp();
    }
    // The base fixture releases the slots and shuts the set down first, and only then is the
    // loader stopped.
    void TearDown() override
    {
        MovieLoaderTest::TearDown();
        restest::StopLoader();
    }

    streamtest::ScratchDisc disc;
};

TEST_F(MovieLoaderDiscTest, AListedMovieNotYetInIsLoadedAndServedAtTheFirstRequest)
{
    // Listed but not resident: the set knows the id from the index, while the package itself is
    // still only in the archive.
    ASSERT_TRUE(gFlashSet.Contains(EResourceNameToId("LATE")));
    ASSERT_FALSE(gFlashSet.IsLoaded(EResourceNameToId("LATE")));
    heaptest::LogCapture log;
    const u32 first = Request("cak1/LATE", 1);
    EXPECT_NE(first, 0u) << log.Text();
    EXPECT_EQ(gRecorded.calls.back(), "call handleSWFLoadComplete _level0 'cak1/LATE'");
    // The first request took the package out of the set, so this one has to read it from the
    // archive again. Each copy then holds its own slot.
    EXPECT_NE(Request("cak2/LATE", 2), 0u) << "loaded again for a second copy";
    EXPECT_EQ(UIMovieLoader::SlotsInUse(), 2u);
    // Checked before the ABSENT request, whose refusal is expected.
    EXPECT_FALSE(log.Contains("is not loaded")) << log.Text();
    EXPECT_EQ(Request("cak3/ABSENT", 3), 0u) << "a name the disc does not list is still refused";
}

} // namespace uimovieloader_test
