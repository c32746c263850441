// The memory-card manager over the card substitute: result codes, the operation frame and each operation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory/e_heap.h"
#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsaveimage.h"
#include "ngc_fixture.h"
#include "sdk_card.h"
#include "sdk_test.h"

namespace memorycard_test {

// Exercises the card manager and checks each outcome from two sides: the bytes and status read
// back through the card library, and the log of library calls kept by the substitute. A typical
// case prepares a file with a fixture helper, clears the log, calls the manager, then compares the
// result code, the log and the file. That order matters, because the helpers call the library too
// and would put their own mounts and transfers into the log. The helpers also leave the channel
// unmounted, so that the manager can do its own mount.
constexpr u32 kSector = CARD_SECTOR_SIZE;
// The library keeps using this area for as long as a card is mounted, and all the helpers share
// it, so a helper must unmount before another one mounts.
alignas(32) u8 gWork[CARD_WORKAREA_SIZE];

// The values start 3, 10, 17 and repeat after 256 bytes. As 7 is odd, no value occurs twice within
// one period, so data displaced by less than 256 bytes shows up as a mismatch.
u8 Pattern(u32 at) { return u8(at * 7 + 3); }

class MemoryCard : public NgcFixture {
protected:
    // A file made through the card library itself, filled with Pattern.
    static void MakeFile(s32 chan, const char* name, u32 size)
    {
        // A failed ASSERT returns from this helper only, and the calling test goes on. ASSERT also
        // needs a void function, which is why the helpers that return a value use EXPECT.
        ASSERT_EQ(CARDMount(chan, gWork, nullptr), CARD_RESULT_READY);
        CARDFileInfo info;
        // A successful create leaves the file open in info, so it can be written at once and has
        // to be closed afterwards.
        ASSERT_EQ(CARDCreate(chan, name, size, &info), CARD_RESULT_READY);
        std::vector<u8> bytes(size);
        for (u32 i = 0; i < size; ++i)
            bytes[i] = Pattern(i);
        // The library writes whole sectors only, so size must be a multiple of kSector, as it is
        // for every caller here.
        ASSERT_EQ(CARDWrite(&info, bytes.data(), s32(size), 0), CARD_RESULT_READY);
        CARDClose(&info);
        ASSERT_EQ(CARDUnmount(chan), CARD_RESULT_READY);
    }

    // A file that cannot be opened gives an empty vector and no test failure of its own. The
    // delete test relies on this to see that a file is gone, and other callers check the size
    // before they index the bytes.
    static std::vector<u8> FileBytes(s32 chan, const char* name)
    {
        std::vector<u8> bytes;
        EXPECT_EQ(CARDMount(chan, gWork, nullptr), CARD_RESULT_READY);
        CARDFileInfo info;
        if (CARDOpen(chan, name, &info) == CARD_RESULT_READY) {
            bytes.resize(u32(info.length));
            EXPECT_EQ(CARDRead(&info, bytes.data(), info.length, 0), CARD_RESULT_READY);
            CARDClose(&info);
        }
        CARDUnmount(chan);
        return bytes;
    }

    // If the file cannot be opened the result stays all zero, so a missing file shows up in the
    // caller's comparisons of nonzero fields.
    static CARDStat FileStatus(s32 chan, const char* name)
    {
        CARDStat status{};
        EXPECT_EQ(CARDMount(chan, gWork, nullptr), CARD_RESULT_READY);
        CARDFileInfo info;
        if (CARDOpen(chan, name, &info) == CARD_RESULT_READY)
            CARDGetStatus(chan, info.fileNo, &status);
        CARDUnmount(chan);
        return status;
    }

    // The calls logged since the last clear, as "function offset length" words.
    static std::vector<std::string> Calls(bool withRange = false)
    {
        std::vector<std::string> calls;
        // Only reads and writes carry a range, and only on request: a read of the second sector
        // becomes "CARDRead 8192 8192". All other entries stay bare function names.
        for (const SubCardCall& c : SubCardCallLog())
            calls.push_back(withRange && (c.function == "CARDRead" || c.function == "CARDWrite")
                                ? c.function + " " + std::to_string(c.offset) + " " + std::to_string(c.length)
                                : c.function);
        return calls;
    }

    // Compares whole strings, so it needs a list made without ranges: "CARDWrite 0 8192" would not
    // count as "CARDWrite".
    static int Count(const std::vector<std::string>& calls, const std::string& function)
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == function;
        return n;
    }

    ENgcMemoryCard& card = gNgcMemoryCard;
};

TEST_F(MemoryCard, EveryLibraryResultMapsToOneManagerCode)
{
    // Several library results share one code: both a lack of space and LIMIT become kCardNoSpace,
    // and results without a code of their own become kCardFailed. The value -42 stands for no
    // library result and checks that default.
    struct Case { s32 result; s32 code; } cases[] = {
        {CARD_RESULT_READY, kCardOk},          {CARD_RESULT_BUSY, kCardFailed},
        {CARD_RESULT_WRONG_DEVICE, kCardWrongDevice}, {CARD_RESULT_NO_CARD, kCardNoCard},
        {CARD_RESULT_NO_FILE, kCardNoFile},    {CARD_RESULT_IOERROR, kCardIoError},
        {CARD_RESULT_BROKEN, kCardBroken},     {CARD_RESULT_EXIST, kCardFailed},
        {CARD_RESULT_NOENT, kCardFailed},      {CARD_RESULT_INSSPACE, kCardNoSpace},
        {CARD_RESULT_NOPERM, kCardFailed},     {CARD_RESULT_LIMIT, kCardNoSpace},
        {CARD_RESULT_NAME_TOO_LONG, kCardFailed}, {CARD_RESULT_ENCODING, kCardWrongEncoding},
        {CARD_RESULT_CANCELED, kCardCancelled}, {CARD_RESULT_FATAL, kCardFailed},
        {-42, kCardFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ENgcMemoryCard::MapResult(c.result), c.code) << "library result " << c.result;
}

TEST_F(MemoryCard, ABusyProbeIsRepeatedUntilTheCardAnswers)
{
    SubCardSetBusy(0, 3);
    SubCardClearCallLog();
    u32 size = 0;
    EXPECT_EQ(card.GetSectorSize(0, &size), kCardOk);
    EXPECT_EQ(size, kSector);
    // Three busy answers and then the one that succeeds make four probes.
    EXPECT_EQ(Count(Calls(), "CARDProbeEx"), 4);
}

TEST_F(MemoryCard, PresenceAndDeviceQueries)
{
    // FindCard looks for a device and not for a usable card: in the third row it settles on
    // channel 0 although IsWrongDevice is true there. A caller still has to ask about the device
    // kind.
    struct Case { SubCardDevice slot0, slot1; bool present0, wrong0; bool found; s32 channel; } cases[] = {
        {SubCardDevice::MemoryCard, SubCardDevice::MemoryCard, true, false, true, 0},   // channel 0 wins
        {SubCardDevice::None, SubCardDevice::MemoryCard, false, false, true, 1},
        {SubCardDevice::OtherDevice, SubCardDevice::None, true, true, true, 0},         // present, not a card
        {SubCardDevice::None, SubCardDevice::None, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SubCardSetDevice(0, c.slot0);
        SubCardSetDevice(1, c.slot1);
        EXPECT_EQ(card.IsCardPresent(0), c.present0);
        EXPECT_EQ(card.IsWrongDevice(0), c.wrong0);
        // Starts at a value that is no channel, so the last row proves that a failed search stores
        // -1 instead of leaving the variable alone.
        s32 channel = 99;
        EXPECT_EQ(card.FindCard(&channel), c.found);
        EXPECT_EQ(channel, c.channel);
    }
}

// A write that does not cover whole sectors reads each partly covered sector, patches it and writes it
// back; whole sectors are written without a read.
TEST_F(MemoryCard, PartialWritesGoSectorBySector)
{
    // The second case covers bytes 8000 to 16999: the last 192 bytes of sector 0, all of sector 1
    // and the first 616 bytes of sector 2. Only the two outer sectors need a read, to keep the
    // bytes around the new data.
    struct Case { u32 offset, length; std::vector<std::string> transfers; } cases[] = {
        {8200, 100, {"CARDRead 8192 8192", "CARDWrite 8192 8192"}},
        {8000, 9000, {"CARDRead 0 8192", "CARDWrite 0 8192", "CARDWrite 8192 8192", "CARDRead 16384 8192",
                      "CARDWrite 16384 8192"}},
        {8192, 8192, {"CARDWrite 8192 8192"}},   // whole sectors: one call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " length " + std::to_string(c.length));
        // Removes the file of the preceding case so that MakeFile can create it again. In the
        // first round there is nothing to delete, which the manager accepts.
        card.DeleteFile("save", 0);
        MakeFile(0, "save", 3 * kSector);
        std::vector<u8> data(c.length);
        for (u32 i = 0; i < c.length; ++i)
            data[i] = u8(0xA0 + i % 7);
        // Cleared after MakeFile, whose own write would otherwise stand first in the transfers.
        SubCardClearCallLog();
        EXPECT_EQ(card.WriteFile("save", 0, c.length, c.offset, data.data()), kCardOk);

        std::vector<std::string> transfers;
        // A search with rfind limited to position 0 is a prefix test. It drops mounts, opens and
        // the like, leaving the transfers in the order they were made.
        for (const std::string& call : Calls(true))
            if (call.rfind("CARDRead", 0) == 0 || call.rfind("CARDWrite", 0) == 0)
                transfers.push_back(call);
        EXPECT_EQ(transfers, c.transfers);
        EXPECT_EQ(Calls().back(), "CARDUnmount");

        std::vector<u8> bytes = FileBytes(0, "save");
        ASSERT_EQ(bytes.size(), 3 * kSector);
        for (u32 at = 0; at < bytes.size(); ++at) {
            // Bytes outside the written range must still hold the pattern, which catches a sector
            // written back without having been read first.
            bool written = at >= c.offset && at < c.offset + c.length;
            ASSERT_EQ(bytes[at], written ? data[at - c.offset] : Pattern(at)) << "byte " << at;
        }
    }
}

// Whole sectors from the virtual-memory window, which the card hardware cannot read (the neighbourhood save's
// scratch buffers live there), go through a sector of main memory, one write a sector.
TEST_F(MemoryCard, WholeSectorsFromVirtualMemoryAreWrittenThroughMainMemory)
{
    MakeFile(0, "save", 3 * kSector);
    u8* vm = static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(2 * kSector, 32));
    ASSERT_NE(vm, nullptr);
    // Cached main memory starts at 0x80000000 on the console. A lower address confirms the
    // precondition of this case, that the buffer lies in the virtual-memory window.
    ASSERT_LT(ToAddr32(vm), 0x80000000u);
    for (u32 i = 0; i < 2 * kSector; ++i)
        vm[i] = u8(i ^ 0x3C);
    SubCardClearCallLog();
    EXPECT_EQ(card.WriteFile("save", 0, 2 * kSector, kSector, vm), kCardOk);
    std::vector<std::string> transfers;
    for (const std::string& call : Calls(true))
        if (call.rfind("CARDRead", 0) == 0 || call.rfind("CARDWrite", 0) == 0)
            transfers.push_back(call);
    EXPECT_EQ(transfers, (std::vector<std::string>{"CARDWrite 8192 8192", "CARDWrite 16384 8192"}));
    const std::vector<u8> bytes = FileBytes(0, "save");
    ASSERT_EQ(bytes.size(), 3 * kSector);
    // The write began at the second sector, so the first must be untouched and the source index
    // runs from at - kSector.
    for (u32 at = 0; at < bytes.size(); ++at)
        ASSERT_EQ(bytes[at], at < kSector ? Pattern(at) : u8((at - kSector) ^ 0x3C)) << "byte " << at;
    EHeap::GetVMHeap()->Free(vm);
}

TEST_F(MemoryCard, ReadFileReadsAndAlwaysUnmounts)
{
    MakeFile(0, "save", 2 * kSector);
    std::vector<u8> buffer(1024);
    // The library reads in units of 512 bytes, so both the offset and the length are multiples of
    // 512 here.
    EXPECT_EQ(card.ReadFile("save", 0, 1024, 512, buffer.data()), kCardOk);
    for (u32 i = 0; i < 1024; ++i)
        ASSERT_EQ(buffer[i], Pattern(512 + i));
    EXPECT_EQ(card.ReadFileStart("save", 0, 512, buffer.data()), kCardOk);
    EXPECT_EQ(buffer[0], Pattern(0));

    // Failures leave no card mounted: the read past the end and the missing file both end in an unmount.
    struct Case { const char* name; u32 offset; s32 code; } cases[] = {
        {"save", 2 * kSector, kCardNoSpace},
        {"other", 0, kCardNoFile},
    };
    // The first case starts reading exactly at the end of the file. The library answers that with
    // its LIMIT result, which MapResult turns into kCardNoSpace, so this code can come from a read
    // as well as from a full card.
    for (const Case& c : cases) {
        SubCardClearCallLog();
        EXPECT_EQ(card.ReadFile(c.name, 0, 512, c.offset, buffer.data()), c.code);
        EXPECT_EQ(Calls().back(), "CARDUnmount") << c.name;
        // The busy state has to end on the failure path too, or the manager would go on looking
        // occupied after the call has returned.
        EXPECT_FALSE(card.IsBusy());
    }
}

TEST_F(MemoryCard, CreateFileWritesTheHeaderAndItsStatus)
{
    EXPECT_EQ(card.CreateFile("save", 0, 3 * kSector), kCardOk);
    std::vector<u8> bytes = FileBytes(0, "save");
    ASSERT_EQ(bytes.size(), 3 * kSector);
    EXPECT_EQ(std::memcmp(bytes.data(), ESaveHeaderImage::Bytes(), ESaveHeaderImage::kSize), 0);
    for (u32 at = ESaveHeaderImage::kSize; at < ESaveHeaderImage::kHeaderArea; ++at)
        ASSERT_EQ(bytes[at], 0) << "the rest of the header area is zero";

    CARDStat status = FileStatus(0, "save");
    EXPECT_EQ(status.bannerFormat & CARD_STAT_BANNER_MASK, CARD_STAT_BANNER_RGB5A3);
    EXPECT_EQ(status.bannerFormat & CARD_STAT_ANIM_MASK, CARD_STAT_ANIM_LOOP);
    // The two comment lines take the first 64 bytes of the file, which is why the comment address
    // is 0 and the picture data starts at 64.
    EXPECT_EQ(status.iconAddr, 64u);
    EXPECT_EQ(CARDGetIconFormat(&status, 0), CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(CARDGetIconSpeed(&status, 0), CARD_STAT_SPEED_SLOW);
    EXPECT_EQ(CARDGetIconSpeed(&status, 1), CARD_STAT_SPEED_END);
    EXPECT_EQ(status.commentAddr, 0u);
}

TEST_F(MemoryCard, HeaderWriteKeepsTheStatusBitsItDoesNotOwn)
{
    MakeFile(0, "save", 2 * kSector);
    ASSERT_EQ(CARDMount(0, gWork, nullptr), CARD_RESULT_READY);
    CARDFileInfo info;
    ASSERT_EQ(CARDOpen(0, "save", &info), CARD_RESULT_READY);
    CARDStat status{};
    // Every format and speed bit is set beforehand, so a bit the header write clears can be told
    // from one it leaves alone. The two addresses get values that must be replaced outright.
    status.bannerFormat = 0xFF;
    status.iconFormat = 0xFFFF;
    status.iconSpeed = 0xFFFF;
    status.iconAddr = 1234;
    status.commentAddr = 5678;
    ASSERT_EQ(CARDSetStatus(0, info.fileNo, &status), CARD_RESULT_READY);
    // The card is released here because WriteHeader mounts the channel itself.
    CARDUnmount(0);

    EXPECT_EQ(card.WriteHeader("save", 0), kCardOk);
    status = FileStatus(0, "save");
    // The header owns the low three bits: two for the banner format and one for the animation
    // kind. 0xFF with these cleared is 0xF8, and format 2 with the looping bit at 0 makes 0xFA.
    EXPECT_EQ(status.bannerFormat, 0xFA);   // RGB5A3, looping, the other bits kept
    // Each icon has two bits. Icons 0 to 4 are the low ten, cleared to leave 0xFC00, and then icon
    // 0 gets format 2.
    EXPECT_EQ(status.iconFormat, 0xFC02);   // icon 0 RGB5A3, icons 1 to 4 none, 5 to 7 kept
    // The speeds also take two bits an icon: icon 0 keeps the value 3 for slow, and icon 1 becomes
    // 0, which clears bits 2 and 3.
    EXPECT_EQ(status.iconSpeed, 0xFFF3);    // icon 0 slow, icon 1 ends the animation, the rest kept
    EXPECT_EQ(status.iconAddr, 64u);
    EXPECT_EQ(status.commentAddr, 0u);
}

TEST_F(MemoryCard, AnUnchangedHeaderWritesOnlyTheStatus)
{
    // CreateFile has already stored the current header image, so the WriteHeader that follows
    // finds the same bytes on the card and can leave out the data write.
    ASSERT_EQ(card.CreateFile("save", 0, 2 * kSector), kCardOk);
    SubCardClearCallLog();
    EXPECT_EQ(card.WriteHeader("save", 0), kCardOk);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Count(calls, "CARDWrite"), 0);
    EXPECT_EQ(Count(calls, "CARDSetStatus"), 1);

    // Changes only the image in memory. The card still holds the old comment, and that difference
    // makes the next WriteHeader write the data.
    ENgcMemoryCard::SetComment(u"Another household", u"Day 3");
    SubCardClearCallLog();
    EXPECT_EQ(card.WriteHeader("save", 0), kCardOk);
    EXPECT_EQ(Count(Calls(), "CARDWrite"), 1);
    // 18 bytes are the 17 characters and the terminator, so leftovers of a longer earlier comment
    // directly behind the text would be noticed.
    EXPECT_EQ(std::memcmp(FileBytes(0, "save").data(), "Another household", 18), 0);
}

TEST_F(MemoryCard, CreateFileKeepsAnExistingFileOfTheSameSize)
{
    MakeFile(0, "save", 3 * kSector);
    SubCardClearCallLog();
    EXPECT_EQ(card.CreateFile("save", 0, 3 * kSector), kCardOk);
    EXPECT_EQ(Count(Calls(), "CARDDelete"), 0);
    std::vector<u8> bytes = FileBytes(0, "save");
    ASSERT_EQ(bytes.size(), 3 * kSector);
    EXPECT_EQ(std::memcmp(bytes.data(), ESaveHeaderImage::Bytes(), ESaveHeaderImage::kSize), 0);
    // Starts at kHeaderArea and not at kSize, because the whole header area belongs to the header
    // and only the data behind it has to survive.
    for (u32 at = ESaveHeaderImage::kHeaderArea; at < bytes.size(); ++at)
        ASSERT_EQ(bytes[at], Pattern(at)) << "the data after the header is kept";
}

TEST_F(MemoryCard, CreateFileRemakesAFileOfAnotherSize)
{
    MakeFile(0, "save", 2 * kSector);
    SubCardClearCallLog();
    EXPECT_EQ(card.CreateFile("save", 0, 4 * kSector), kCardOk);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Count(calls, "CARDDelete"), 1);
    // The first create is refused because the name exists. After the old file is deleted, a second
    // one makes the file with the new size.
    EXPECT_EQ(Count(calls, "CARDCreate"), 2);
    EXPECT_EQ(FileBytes(0, "save").size(), 4 * kSector);
}

TEST_F(MemoryCard, CreateFileReportsAFullCard)
{
    SubCardSetBlankSectors(0, 8);   // three free sectors after the card's own five
    // Four sectors are one more than the three that are free.
    EXPECT_EQ(card.CreateFile("big", 0, 4 * kSector), kCardNoSpace);
    EXPECT_EQ(Calls().back(), "CARDUnmount");
    EXPECT_FALSE(card.IsBusy());
}

TEST_F(MemoryCard, CreateAndWriteFileWritesOnceOrThroughMainMemory)
{
    std::vector<u8> host(2 * kSector);
    for (u32 i = 0; i < host.size(); ++i)
        host[i] = u8(i ^ 0x5A);
    SubCardClearCallLog();
    EXPECT_EQ(card.CreateAndWriteFile("plain", 0, 2 * kSector, host.data()), kCardOk);
    // A buffer in main memory goes out in a single write, although it spans two sectors.
    EXPECT_EQ(Count(Calls(), "CARDWrite"), 1);
    EXPECT_EQ(FileBytes(0, "plain"), host);

    // The card hardware cannot read the virtual-memory window: such a buffer goes sector by sector.
    u8* vm = static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(2 * kSector, 32));
    ASSERT_NE(vm, nullptr);
    ASSERT_LT(ToAddr32(vm), 0x80000000u);
    // The processor can use the window like ordinary memory, so a plain copy fills it. Only the
    // card transfer needs the detour.
    std::memcpy(vm, host.data(), host.size());
    SubCardClearCallLog();
    EXPECT_EQ(card.CreateAndWriteFile("virtual", 0, 2 * kSector, vm), kCardOk);
    // One write for each of the two sectors, against the single write above for the same data.
    EXPECT_EQ(Count(Calls(), "CARDWrite"), 2);
    EXPECT_EQ(FileBytes(0, "virtual"), host);
    EXPECT_EQ(card.CreateAndWriteFile("virtual", 0, 2 * kSector, host.data()), kCardOk) << "an existing file is reused";
    EHeap::GetVMHeap()->Free(vm);
}

TEST_F(MemoryCard, DeleteAndFormatReportAMountThatFailed)
{
    MakeFile(0, "save", kSector);
    EXPECT_EQ(card.DeleteFile("save", 0), kCardOk);
    EXPECT_TRUE(FileBytes(0, "save").empty());
    // The library's missing-file result is turned into success here, whereas ReadFile and FindFile
    // report it as kCardNoFile.
    EXPECT_EQ(card.DeleteFile("save", 0), kCardOk) << "deleting what is not there is done";

    // The probe answers but the mount cannot read the card: nothing is deleted or formatted, and the
    // answer says so instead of reporting success.
    std::filesystem::create_directories(SubCardImagePath(1));
    SubCardClearCallLog();
    // A directory now stands where the image file of channel 1 belongs, so the mount fails to read
    // it. Both calls must pass on the mount's code and stop before they touch the card.
    EXPECT_EQ(card.DeleteFile("save", 1), kCardIoError);
    EXPECT_EQ(card.FormatCard(1), kCardIoError);
    EXPECT_EQ(Count(Calls(), "CARDDelete"), 0);
    EXPECT_EQ(Count(Calls(), "CARDFormat"), 0);

    // With another kind of device in the slot the same two calls have to report the device, not an
    // I/O error.
    SubCardSetDevice(1, SubCardDevice::OtherDevice);
    EXPECT_EQ(card.DeleteFile("save", 1), kCardWrongDevice);
    EXPECT_EQ(card.FormatCard(1), kCardWrongDevice);
}

TEST_F(MemoryCard, ABrokenCardIsReportedUntilFormatted)
{
    SubCardSetBroken(0, true);
    // Starts at 1 so that the 0 expected below must have been stored by CheckCard, even though the
    // call reports an error.
    int usable = 1;
    EXPECT_EQ(card.CheckCard(0, &usable), kCardBroken);
    EXPECT_EQ(usable, 0);
    EXPECT_EQ(card.CreateFile("save", 0, kSector * 2), kCardBroken);
    // Formatting has to go ahead on a card reported as broken, since it is the way to repair one.
    // The I/O error in the preceding test, by contrast, stops it.
    EXPECT_EQ(card.FormatCard(0), kCardOk);
    EXPECT_EQ(card.CheckCard(0, &usable), kCardOk);
    EXPECT_EQ(usable, 1);
    EXPECT_EQ(card.CreateFile("save", 0, kSector * 2), kCardOk);
}

TEST_F(MemoryCard, FreeSpaceAndFileQueries)
{
    // The totals before any file exists. The three files then take 1 + 2 + 1 = 4 sectors and three
    // entries, and the later checks are relative to these totals.
    u32 bytes = 0, entries = 0;
    EXPECT_EQ(card.GetFreeBytes(0, &bytes), kCardOk);
    EXPECT_EQ(card.GetFreeFiles(0, &entries), kCardOk);
    MakeFile(0, "a", kSector);
    MakeFile(0, "b", 2 * kSector);
    MakeFile(0, "c", kSector);

    u32 after = 0;
    EXPECT_EQ(card.GetFreeBytes(0, &after), kCardOk);
    EXPECT_EQ(after, bytes - 4 * kSector);
    int enough = -1;
    // The limit is inclusive: asking for exactly what is free is enough, and one byte more is not.
    // The entry queries below test the same edge with entries - 3 and entries - 2.
    EXPECT_EQ(card.HasFreeBytes(0, after, &enough), kCardOk);
    EXPECT_EQ(enough, 1);
    EXPECT_EQ(card.HasFreeBytes(0, after + 1, &enough), kCardOk);
    EXPECT_EQ(enough, 0);
    EXPECT_EQ(card.HasFreeFiles(0, entries - 3, &enough), kCardOk);
    EXPECT_EQ(enough, 1);
    EXPECT_EQ(card.HasFreeFiles(0, entries - 2, &enough), kCardOk);
    EXPECT_EQ(enough, 0);
    // The interface's free-entries query is the same count.
    EMemoryCard& manager = card;
    EXPECT_EQ(manager.HasFreeEntries(0, entries - 3, &enough), kCardOk);
    EXPECT_EQ(enough, 1);
    EXPECT_EQ(manager.HasFreeEntries(0, entries - 2, &enough), kCardOk);
    EXPECT_EQ(enough, 0);

    // FindFile answers twice, by its result code and by the flag, and the flag is also stored when
    // the file is missing.
    int found = -1;
    EXPECT_EQ(card.FindFile("b", 0, &found), kCardOk);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(card.FindFile("zz", 0, &found), kCardNoFile);
    EXPECT_EQ(found, 0);

    char names[3][kCardNameEntrySize];
    // Three files exist and the array has room for three names, but only two are asked for. The
    // fill character shows whether the third row was touched.
    std::memset(names, '#', sizeof names);
    EXPECT_EQ(card.ListFiles(0, 0, 2, names), kCardOk);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "b");
    EXPECT_EQ(names[2][0], '#') << "no more than the maximum is stored";

    SubCardSetDevice(0, SubCardDevice::None);
    EXPECT_EQ(card.GetFreeBytes(0, &after), kCardNoCard);
    EXPECT_FALSE(card.IsBusy());
}

TEST_F(MemoryCard, CommentLinesKeepThirtyOneCharacters)
{
    // A line holds 31 characters and a terminator. Characters become single bytes: U+2122 is
    // special and becomes 0x99, U+00E9 keeps its value, and U+0141 is reduced to its low byte
    // 0x41, the letter A.
    struct Case { std::u16string text; std::string stored; } cases[] = {
        {u"1234567890123456789012345678901", "1234567890123456789012345678901"},            // 31: whole
        {u"1234567890123456789012345678901234567890", "1234567890123456789012345678901"},   // 40: cut
        {u"Sim\u2122 \u00E9\u0141", "Sim\x99 \xE9\x41"},   // the trademark sign, Latin-1, a low byte
        {u"", ""},
    };
    for (const Case& c : cases) {
        ENgcMemoryCard::SetComment(c.text.c_str(), u"second");
        const u8* line = ESaveHeaderImage::Bytes() + ESaveHeaderImage::kComment1;
        // The string ends at the first zero byte, so remains of a longer comment from the
        // preceding case do not enter the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line)), c.stored);
        EXPECT_STREQ(reinterpret_cast<const char*>(ESaveHeaderImage::Bytes() + ESaveHeaderImage::kComment2), "second");
    }
    // Bytes after the terminator keep their earlier values.
    ENgcMemoryCard::SetComment(u"abcdef", u"x");
    // Writing "ab" over "abcdef" replaces the first three bytes only, giving a, b, 0, d, e, f, 0.
    // The seventh byte compared is the terminator of the earlier text.
    ENgcMemoryCard::SetComment(u"ab", u"x");
    EXPECT_EQ(std::memcmp(ESaveHeaderImage::Bytes(), "ab\0def", 7), 0);
}

TEST_F(MemoryCard, InitBuildsTheImageFromTheDiscPictures)
{
    // The pointer is taken before Init and used again after it, so this test also relies on the
    // image staying at the same address.
    const u8* image = ESaveHeaderImage::Bytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(image), "D Avira Zavo\x99\n");
    EXPECT_EQ(card.Init(), 1);
    // The pictures' pixel data starts at byte 96 of each file (see tools/make_card_pictures.py).
    std::vector<u8> icon = ReadHostFile(TestData("disc/ngcicon.tpl"));
    std::vector<u8> banner = ReadHostFile(TestData("disc/ngcbanner.tpl"));
    // The sizes are asserted before the comparisons, which would otherwise read past the end of a
    // file that is too short.
    ASSERT_EQ(icon.size(), 96u + ESaveHeaderImage::kIconSize);
    ASSERT_EQ(banner.size(), 96u + ESaveHeaderImage::kBannerSize);
    EXPECT_EQ(std::memcmp(image + ESaveHeaderImage::kIcon, icon.data() + 96, ESaveHeaderImage::kIconSize), 0);
    EXPECT_EQ(std::memcmp(image + ESaveHeaderImage::kBanner, banner.data() + 96, ESaveHeaderImage::kBannerSize), 0);
    for (u32 at = ESaveHeaderImage::kIcon + ESaveHeaderImage::kIconSize; at < ESaveHeaderImage::kSize; ++at)
        ASSERT_EQ(image[at], 0);
}

} // namespace memorycard_test
