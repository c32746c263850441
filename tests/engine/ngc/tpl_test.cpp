// Texture palette files: the reader's bounds checks, the version stop, and loading the card pictures from
// the disc.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsaveimage.h"
#include "ngc/e_tpl.h"
#include "ngc_fixture.h"
#include "sdk_test.h"

namespace tpl_test {

// Builds small texture palette files in memory, damages one field at a time, and reads them
// directly or from a disc made for the case. MakeTpl lays out a 12-byte header, one table entry at
// 12, the image header at 32 and the pixels at 96, and View lends those bytes to the reader. An
// image that lies outside its file gives null or false and lets the program go on. A wrong version
// ends the program with status 1, so those cases run as death tests.
constexpr u32 kImageHeader = 32;
constexpr u32 kData        = 96;

// A file of one image without a palette whose pixel data is `pixels` bytes of i & 0xFF.
std::vector<u8> MakeTpl(u32 pixels, u32 version = kTplVersion)
{
    // Fields not written below stay zero, so the image header carries nothing but its pixel
    // offset.
    std::vector<u8> b(kData + pixels, 0);
    EBE::Write32(&b[0], version);
    EBE::Write32(&b[4], 1);
    // The table follows the header directly. Its entry is two offsets, the image header's at 12
    // and the palette header's at 16, where 0 stands for no palette.
    EBE::Write32(&b[8], 12);
    EBE::Write32(&b[12], kImageHeader);
    EBE::Write32(&b[16], 0);
    EBE::Write32(&b[kImageHeader + 8], kData);
    for (u32 i = 0; i < pixels; ++i)
        b[kData + i] = u8(i);
    return b;
}

// The result points into the vector, so it has to be taken after any resize and must not outlive
// the bytes.
ETplFile View(std::vector<u8>& bytes) { return ETplFile{bytes.data(), u32(bytes.size())}; }

TEST(Tpl, TheReaderRefusesWhatLiesOutsideTheFile)
{
    // The file is 96 + 512 = 608 bytes. A pixel offset of 97 ends at 609, one byte too far. The
    // offsets near 4 GiB catch sums that wrap: 0xFFFFFFF0 + 512 is 496 in 32 bits, which looks
    // like a position inside the file. The huge count still finds image 0, since only the entry
    // asked for has to lie inside.
    struct Case {
        const char*                          what;
        std::function<void(std::vector<u8>&)> change;
        bool                                 found;
    } cases[] = {
        {"a sound file", [](std::vector<u8>&) {}, true},
        {"no images", [](std::vector<u8>& b) { EBE::Write32(&b[4], 0); }, false},
        {"table past the end", [](std::vector<u8>& b) { EBE::Write32(&b[8], u32(b.size()) - 4); }, false},
        {"table offset near 4 GiB", [](std::vector<u8>& b) { EBE::Write32(&b[8], 0xFFFFFFFCu); }, false},
        {"no image header", [](std::vector<u8>& b) { EBE::Write32(&b[12], 0); }, false},
        {"image header past the end", [](std::vector<u8>& b) { EBE::Write32(&b[12], u32(b.size()) - 20); }, false},
        {"pixels past the end", [](std::vector<u8>& b) { EBE::Write32(&b[kImageHeader + 8], kData + 1); }, false},
        {"pixel offset near 4 GiB", [](std::vector<u8>& b) { EBE::Write32(&b[kImageHeader + 8], 0xFFFFFFF0u); }, false},
        {"file cut in the image header", [](std::vector<u8>& b) { b.resize(kImageHeader + 10); }, false},
        {"file cut in the pixels", [](std::vector<u8>& b) { b.resize(b.size() - 1); }, false},
        {"huge image count", [](std::vector<u8>& b) { EBE::Write32(&b[4], 0xFFFFFFFFu); }, true},
    };
    for (const Case& c : cases) {
        // A fresh file for each case keeps one change from carrying over into the next.
        std::vector<u8> bytes = MakeTpl(512);
        c.change(bytes);
        const u8* pixels = ETpl::GetImageData(View(bytes), 0, 512);
        EXPECT_EQ(pixels != nullptr, c.found) << c.what;
        if (pixels) {
            EXPECT_EQ(pixels, bytes.data() + kData) << c.what;
        }
    }
    std::vector<u8> bytes = MakeTpl(512);
    EXPECT_EQ(ETpl::GetImageData(View(bytes), 1, 16), nullptr) << "only one image";
    ETplFile empty{nullptr, 0};
    // Even a request for zero bytes finds nothing in an empty file.
    EXPECT_EQ(ETpl::GetImageData(empty, 0, 0), nullptr);
}

TEST(Tpl, UnpackingChecksWithoutChangingTheFile)
{
    std::vector<u8> bytes = MakeTpl(64);
    std::vector<u8> before = bytes;
    ETplFile file = View(bytes);
    ENgcMemoryCard::UnpackTpl(file, "test.tpl");
    // The second pass would go wrong if the first had replaced offsets in the file with resolved
    // ones.
    ENgcMemoryCard::UnpackTpl(file, "test.tpl");
    EXPECT_EQ(bytes, before) << "offsets are resolved at use, never written into the file";
    ETplImageEntry entry{};
    ASSERT_TRUE(ENgcMemoryCard::GetTplImage(file, 0, &entry));
    EXPECT_EQ(entry.imageHeader, kImageHeader);
    EXPECT_EQ(entry.paletteHeader, 0u) << "no palette";
    EXPECT_FALSE(ENgcMemoryCard::GetTplImage(file, 1, &entry));
    EXPECT_TRUE(ETpl::Validate(file, "test.tpl"));

    // A palette header that lies outside the file is reported.
    EBE::Write32(&bytes[16], u32(bytes.size()));
    // The view sees the changed bytes without being made again. An offset equal to the file's size
    // is already outside, since the last byte is at size - 1.
    EXPECT_FALSE(ETpl::Validate(file, "test.tpl"));
}

TEST(TplDeathTest, AWrongVersionStopsTheProgram)
{
    std::vector<u8> wrong = MakeTpl(64, kTplVersion + 1);
    // One line naming the file and what is wrong with it, and status 1: the fault is the file's.
    struct Case { std::vector<u8> bytes; const char* says; } cases[] = {
        {wrong, "wrong.tpl: invalid version number for texture palette: 2142001, expected 2142000\n$"},
        {{0x00, 0x20}, "wrong.tpl: 2 bytes, too short for a texture palette file\n$"},
        {{}, "wrong.tpl: the file is empty; a texture palette file is needed\n$"},
        {{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}, "wrong.tpl: invalid version number for texture palette: 3735928559"},
    };
    // The two-byte file starts like a correct version, 0x0020AF30, so its length has to be checked
    // before the number is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<u8> bytes = c.bytes;
        // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test
        // run, and matches the text against what the child wrote to the error stream.
        EXPECT_EXIT(ENgcMemoryCard::UnpackTpl(View(bytes), "wrong.tpl"), testing::ExitedWithCode(1), c.says);
    }
}

using CardPictures = NgcFixture;

TEST_F(CardPictures, AMissingFileIsWaitedForAndLoggedOnce)
{
    SubDvdHideFile("ngcicon.tpl", 5);
    ETplFile file;
    // LoadFile keeps trying until the file can be opened and only then returns 1; the failed tries
    // together leave a single log line.
    ASSERT_EQ(ENgcMemoryCard::LoadFile(&file, "ngcicon.tpl"), 1);
    EXPECT_EQ(file.size, 96u + ESaveHeaderImage::kIconSize);
    EXPECT_EQ(EBE::Read32(file.data), kTplVersion);
    EXPECT_EQ(CountLog("ngcicon.tpl cannot be opened yet"), 1);
    ENgcMemoryCard::FreeFile(&file);

    // The same rule for the second stage: the file opens, but its reads fail at first.
    SubDvdFailReads(3);
    ASSERT_EQ(ENgcMemoryCard::LoadFile(&file, "ngcbanner.tpl"), 1);
    EXPECT_EQ(EBE::Read32(file.data), kTplVersion);
    EXPECT_EQ(CountLog("ngcbanner.tpl cannot be read yet"), 1);
    ENgcMemoryCard::FreeFile(&file);
}

TEST_F(CardPictures, APictureTooSmallOrOutsideItsFileLeavesZeros)
{
    std::vector<u8> shortIcon = MakeTpl(512);   // 16 x 16 pixels: not the 2048 bytes of an icon
    std::vector<u8> badBanner = MakeTpl(ESaveHeaderImage::kBannerSize);
    // This offset plus 6144 does not wrap in 32 bits, so the plain bounds check has to refuse it.
    EBE::Write32(&badBanner[kImageHeader + 8], 0x7FFFFFF0u);
    MakeDisc({{"ngcicon.tpl", shortIcon}, {"ngcbanner.tpl", badBanner}});
    // Unusable pictures do not make Init fail, unlike a wrong version.
    EXPECT_EQ(gNgcMemoryCard.Init(), 1);
    const u8* image = ESaveHeaderImage::Bytes();
    for (u32 at = ESaveHeaderImage::kBanner; at < ESaveHeaderImage::kSize; ++at)
        ASSERT_EQ(image[at], 0) << "byte " << at;
    EXPECT_EQ(CountLog("ngcicon.tpl: the first image does not hold 2048 bytes"), 1);
    EXPECT_EQ(CountLog("ngcbanner.tpl: the first image does not hold 6144 bytes"), 1);
    // The banner logs two lines, one for the bad offset and one for the picture it therefore
    // lacks; the icon is merely too small.
    EXPECT_EQ(CountLog("ngcbanner.tpl: image 0 lies outside the file"), 1);
}

TEST_F(CardPictures, APictureFileOfTheWrongVersionStopsStartUp)
{
    // Only the icon has the wrong version, and the valid banner beside it does not keep the
    // program going.
    MakeDisc({{"ngcicon.tpl", MakeTpl(2048, 1)}, {"ngcbanner.tpl", MakeTpl(6144)}});
    EXPECT_EXIT(gNgcMemoryCard.Init(), testing::ExitedWithCode(1),
                "ngcicon.tpl: invalid version number for texture palette: 1, expected 2142000");
}

} // namespace tpl_test
