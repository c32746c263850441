// Pictures on the host: PNG and PPM files written and read back, the reader on bytes that are not a sound
// picture, the frame dump of the frames the video interface shows, and the picture-test comparer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "picture_compare.h"
#include "scratch_dir.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_test.h"
#include "sdk_vi.h"

namespace fs = std::filesystem;

namespace picture_test {

// One step of simulated time, the length of a field at 50 Hz. Tests advance by it after VIFlush so
// that a retrace puts the flushed buffer on screen.
constexpr OSTime Retrace() { return OSMillisecondsToTicks(20); }

// A picture in which every channel of every pixel can be told apart from its neighbours'.
SubPicture Gradient(u32 width, u32 height)
{
    // Values wrap at 256: pixel (1, 0) holds 7, 108, 209 and pixel (0, 1) holds 13, 114, 215, so
    // swapped channels, rows or columns change the bytes.
    SubPicture p;
    p.width = width;
    p.height = height;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            for (u32 c = 0; c < 3; ++c)
                p.rgb.push_back(u8(x * 7 + y * 13 + c * 101));
    return p;
}

// The formats this build can write. PPM is there in any build, PNG only with libpng, so tests that
// loop over the list need no skip of their own.
std::vector<SubPictureFormat> Formats()
{
    std::vector<SubPictureFormat> formats = {SubPictureFormat::Ppm};
    if (SubPngAvailable())
        formats.push_back(SubPictureFormat::Png);
    return formats;
}

// Hands over the string's own size, so the terminating zero is not part of the input and a
// truncated picture really ends where its text does.
SubPictureError Decode(const std::string& bytes, SubPicture* out)
{
    return SubDecodePicture(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), out);
}

TEST(PictureFiles, WhatIsWrittenReadsBackExactlyInEitherFormat)
{
    const std::string dir = MakeScratchDir("pictures");
    for (SubPictureFormat format : Formats()) {
        SCOPED_TRACE(SubPictureExtension(format));
        // The smallest picture, one whose rows of 37 * 3 = 111 bytes are not a multiple of four,
        // and one with long rows of 1920 bytes: places where row padding or stride mistakes would
        // show.
        for (auto [w, h] : {std::pair<u32, u32>{1, 1}, {37, 5}, {640, 3}}) {
            const SubPicture written = Gradient(w, h);
            const std::string path = dir + "/p." + SubPictureExtension(format);
            ASSERT_EQ(SubWritePicture(written, path, format), SubPictureError::None);
            SubPicture read;
            ASSERT_EQ(SubReadPicture(path, &read), SubPictureError::None);
            EXPECT_EQ(read.width, w);
            EXPECT_EQ(read.height, h);
            EXPECT_EQ(read.rgb, written.rgb);
            // SubReadPicture is not told the format, so a file written in the wrong one could
            // still read back well; the signature settles it. In a PNG the letters follow a first
            // byte that is not text, hence the offset of 1.
            const std::vector<unsigned char> bytes = ReadHostFile(path);
            if (format == SubPictureFormat::Png)
                EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
            else
                EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "P6");
        }
    }
}

TEST(PictureFiles, WritingRefusesWhatCannotBeWrittenAndLeavesNoFileBehind)
{
    const std::string dir = MakeScratchDir("pictures");
    SubPicture picture = Gradient(4, 4);
    EXPECT_EQ(SubWritePicture(picture, dir + "/missing/p.ppm", SubPictureFormat::Ppm), SubPictureError::Open);
    // The size still says 4 x 4, which needs 48 bytes, but 47 are left. This must be refused
    // before a file is created, as the check for the file shows.
    picture.rgb.pop_back();
    EXPECT_EQ(SubWritePicture(picture, dir + "/short.ppm", SubPictureFormat::Ppm), SubPictureError::Corrupt);
    EXPECT_FALSE(fs::exists(dir + "/short.ppm"));
    EXPECT_EQ(SubWritePicture(SubPicture{}, dir + "/empty.ppm", SubPictureFormat::Ppm), SubPictureError::Corrupt);
    // Asking for PNG in a build without libpng is an error, not a silent change to PPM; the
    // default format is what adapts to the build.
    if (!SubPngAvailable()) {
        EXPECT_EQ(SubWritePicture(Gradient(2, 2), dir + "/p.png", SubPictureFormat::Png), SubPictureError::NoPng);
        EXPECT_EQ(SubDefaultPictureFormat(), SubPictureFormat::Ppm);
    } else {
        EXPECT_EQ(SubDefaultPictureFormat(), SubPictureFormat::Png);
    }
}

TEST(PictureFiles, ThePpmReaderRefusesEachFaultWithItsErrorAndReadsCommentsAndSpacing)
{
    // The pixel bytes of a 2 x 1 picture, the size the sound entries declare.
    const std::string six = "\x01\x02\x03\x04\x05\x06";
    // The entries also fix which error wins. A bare "P" is not a picture, while "P6" is one cut
    // short. The TooLarge entries carry no pixels, so the size must be judged before the data's
    // length, or they would come out as Short. 9999999999 does not fit 32 bits and must not wrap
    // to a smaller width. The last entry shows that comments, tabs and carriage returns may
    // separate the numbers and that bytes after the pixels are ignored.
    struct Case { std::string bytes; SubPictureError error; } cases[] = {
        {"", SubPictureError::Short},
        {"P", SubPictureError::NotAPicture},
        {"GIF89a", SubPictureError::NotAPicture},
        {"P3\n1 1\n255\n1 2 3\n", SubPictureError::NotAPicture},
        {"P6", SubPictureError::Short},
        {"P6\n2 1", SubPictureError::Short},
        {"P6\n2 1\n255", SubPictureError::Short},
        {"P6\n2 1\n255\n" + six.substr(0, 5), SubPictureError::Short},
        {"P6\n2 x\n255\n" + six, SubPictureError::Corrupt},
        {"P6\n0 1\n255\n", SubPictureError::Corrupt},
        {"P6\n2 1\n0\n" + six, SubPictureError::Corrupt},
        {"P6\n2 1\n255x" + six, SubPictureError::Corrupt},
        {"P6\n2 1\n15\n" + six, SubPictureError::Unsupported},
        {"P6\n2 1\n65535\n" + six + six, SubPictureError::Unsupported},
        {"P6\n9999999999 1\n255\n", SubPictureError::TooLarge},
        {"P6\n4097 1\n255\n", SubPictureError::TooLarge},
        {"P6\n4096 4096\n255\n", SubPictureError::TooLarge},
        {"P6\n2 1\n255\n" + six, SubPictureError::None},
        {"P6 # a comment\n# and another\n\t2\r1 255 " + six + "extra", SubPictureError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        SubPicture p;
        p.width = 9;   // a failure leaves the picture empty
        // The decode inside the message runs only when the check fails, to put the error into
        // words.
        EXPECT_EQ(Decode(c.bytes, &p), c.error) << SubPictureErrorText(Decode(c.bytes, &p));
        if (c.error == SubPictureError::None) {
            EXPECT_EQ(p.width, 2u);
            EXPECT_EQ(p.height, 1u);
            EXPECT_EQ(std::string(p.rgb.begin(), p.rgb.end()), six);
        } else {
            EXPECT_TRUE(p.Empty());
            EXPECT_TRUE(p.rgb.empty());
        }
    }
    SubPicture p;
    // The folder is newly made and holds no such file, so opening is the step that fails.
    EXPECT_EQ(SubReadPicture(MakeScratchDir("pictures") + "/none.ppm", &p), SubPictureError::Open);
}

TEST(PictureFiles, EveryShortenedOrDamagedPngIsRefused)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "built without libpng";
    const std::string path = MakeScratchDir("pictures") + "/p.png";
    ASSERT_EQ(SubWritePicture(Gradient(9, 7), path, SubPictureFormat::Png), SubPictureError::None);
    const std::vector<unsigned char> whole = ReadHostFile(path);
    // Tries each length from nothing to one byte short of the whole, so even a file lacking only
    // its last byte must be refused.
    for (size_t size = 0; size < whole.size(); ++size) {
        SubPicture p;
        // An exact-size copy: a read past the end shows under the sanitizers.
        std::vector<u8> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        EXPECT_NE(SubDecodePicture(cut.data(), cut.size(), &p), SubPictureError::None) << size << " bytes";
        EXPECT_TRUE(p.Empty());
    }
    // Each byte after the signature flipped: the chunks' checksums catch it, and nothing crashes.
    u32 refused = 0;
    // The signature is the first 8 bytes; the damage starts at the first chunk. XOR with a nonzero
    // value changes the byte whatever it was.
    for (size_t at = 8; at < whole.size(); ++at) {
        std::vector<u8> damaged(whole.begin(), whole.end());
        damaged[at] ^= 0x5A;
        SubPicture p;
        if (SubDecodePicture(damaged.data(), damaged.size(), &p) != SubPictureError::None)
            ++refused;
        else
            EXPECT_EQ(p.rgb.size(), size_t(p.width) * p.height * 3);
    }
    // Damage that still decodes is tolerated, provided the picture's size and its pixel data
    // agree; more than half of the flips must be refused.
    EXPECT_GT(refused, (whole.size() - 8) / 2);
}

// ---- The frame dump ----------------------------------------------------------------------------------

struct FrameDump : ::testing::Test {
    // Starts each case with fresh graphics and video state and its own folder. No dump is set
    // here, so a test can prepare the frame buffer before choosing the folder. If GXInit fails,
    // the ASSERT keeps the test body from running.
    void SetUp() override
    {
        SubResetGx();
        SubResetVideoFrames();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        dir = MakeScratchDir("frames");
    }
    void TearDown() override
    {
        // The dump setting outlives the fixture object, so it is switched off here; otherwise
        // frames shown later would still be written to this folder.
        SubSetFrameDump("", SubPictureFormat::Ppm);
        SubResetGx();
    }

    // Shows a frame of w x h: the display copy of the EFB into `xfb`, flushed and put on screen by a retrace.
    void Show(std::vector<u8>& xfb, u16 w, u16 h, const u8 taps[7] = nullptr)
    {
        // Only the sizes are set, the rest of the mode stays zero. The copy has as many lines as
        // the source, which is why the vertical scale below is 1.
        GXRenderModeObj mode{};
        mode.fbWidth = w;
        mode.efbHeight = mode.xfbHeight = h;
        VIConfigure(&mode);
        VIInit();
        GXSetDispCopySrc(0, 0, w, h);
        GXSetDispCopyDst(w, h);
        GXSetDispCopyYScale(1.0f);
        // Without taps the vertical filter is off and lines are copied unblended, so flat blocks
        // keep sharp edges.
        GXSetCopyFilter(GX_FALSE, nullptr, taps ? GX_TRUE : GX_FALSE, taps);
        // The display buffer is YUV 4:2:2, two bytes a pixel: 64 x 32 takes 4096. The caller owns
        // it and must keep it alive while it is on screen, because the video interface is given
        // its address. It is sized before the copy, since assign may move the storage.
        xfb.assign(size_t(w) * h * 2, 0);
        GXCopyDisp(xfb.data(), GX_FALSE);
        VISetNextFrameBuffer(xfb.data());
        // The new buffer and mode wait for the flush, and then for the retrace that the time step
        // brings.
        VIFlush();
        SubAdvanceTime(Retrace());
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no set order; sorting lets them be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Memory handed to GXInit. As a member it lasts until after TearDown has reset the graphics
    // state.
    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
    std::string dir;
};

TEST_F(FrameDump, EachShownFrameDecodesBackToTheCopiedPictureWithinTwoPerChannel)
{
    const u16 w = 64, h = 32;
    // Edges fall on even columns because 4:2:2 shares colour between two neighbouring pixels; an
    // edge inside such a pair would blend the two colours and go past the tolerance. Later blocks
    // may lie on earlier ones, as the last does on the red one.
    struct Block { u32 x, y, w, h; u8 r, g, b; } blocks[] = {
        {0, 0, 32, 16, 255, 0, 0}, {32, 0, 32, 16, 0, 255, 0}, {0, 16, 32, 16, 0, 0, 255},
        {40, 20, 16, 8, 255, 255, 255}, {2, 2, 6, 4, 127, 63, 0},
    };
    Picture reference = Picture::Solid(w, h, 0, 0, 0);
    SubGxFillEfb(0, 0, w, h, 0xFF000000u);
    for (const Block& b : blocks) {
        // The same block goes into both pictures, so they agree before the copy. The colour is
        // packed with alpha on top: 127, 63, 0 becomes 0xFF7F3F00.
        SubGxFillEfb(b.x, b.y, b.w, b.h, 0xFF000000u | u32(b.r) << 16 | u32(b.g) << 8 | b.b);
        reference.Fill(b.x, b.y, b.w, b.h, b.r, b.g, b.b);
    }
    for (SubPictureFormat format : Formats()) {
        SCOPED_TRACE(SubPictureExtension(format));
        // Setting the dump restarts its counter, so the frame is number 0 for each format.
        SubSetFrameDump(dir, format);
        std::vector<u8> xfb;
        Show(xfb, w, h);
        ASSERT_EQ(SubFrameDumpCount(), 1u);
        const std::string path = dir + "/frame-000000." + SubPictureExtension(format);
        EXPECT_EQ(SubFrameDumpPath(0), path);
        EXPECT_TRUE(PicturesMatch(ReadPicture(path), reference, std::string("dump-") + SubPictureExtension(format)));
        fs::remove(path);
    }
}

TEST_F(FrameDump, NamesComeFromTheCounterAndOnlyNewlyShownFramesAreWritten)
{
    SubSetFrameDump(dir, SubPictureFormat::Ppm);
    std::vector<u8> first, second;
    SubGxFillEfb(0, 0, 8, 4, 0xFFFF0000u);
    Show(first, 8, 4);
    SubAdvanceTime(Retrace());   // the same frame stays on screen: nothing new to write
    SubAdvanceTime(Retrace());
    SubGxFillEfb(0, 0, 8, 4, 0xFF0000FFu);
    Show(second, 8, 4);
    VISetBlack(GX_TRUE);          // a blanked screen shows black, whatever the buffer holds
    VIFlush();
    SubAdvanceTime(Retrace());
    // Five retraces have passed, but only three changed what is on screen: red, blue, then black.
    EXPECT_EQ(SubFrameDumpCount(), 3u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"frame-000000.ppm", "frame-000001.ppm", "frame-000002.ppm"}));
    const Picture expected[] = {Picture::Solid(8, 4, 255, 0, 0), Picture::Solid(8, 4, 0, 0, 255),
                                Picture::Solid(8, 4, 0, 0, 0)};
    for (u32 n = 0; n < 3; ++n)
        EXPECT_TRUE(PicturesMatch(ReadPicture(SubFrameDumpPath(n)), expected[n], "counter-" + std::to_string(n)));

    // Setting the folder again starts the count again; an empty folder stops the dump.
    SubSetFrameDump(dir, SubPictureFormat::Ppm);
    // The count is back to 0 although the earlier files are still in the folder.
    EXPECT_EQ(SubFrameDumpCount(), 0u);
    SubSetFrameDump("", SubPictureFormat::Ppm);
    // Takes effect with the flush inside Show, so a visible frame really is shown while the dump
    // is off.
    VISetBlack(GX_FALSE);
    Show(first, 8, 4);
    EXPECT_EQ(SubFrameDumpCount(), 0u);
    // The three files from before remain: neither setting the folder again nor stopping the dump
    // removes them.
    EXPECT_EQ(Files().size(), 3u);
}

TEST_F(FrameDump, NothingIsWrittenWithoutAFolderOrBeforeAModeIsConfigured)
{
    std::vector<u8> xfb(64);
    // The interface is started without VIConfigure. The rest of the sequence is the one that shows
    // a frame elsewhere, so the missing mode is the one thing that holds the dump back.
    VIInit();
    SubSetFrameDump(dir, SubPictureFormat::Ppm);
    VISetNextFrameBuffer(xfb.data());
    VIFlush();
    SubAdvanceTime(Retrace());
    EXPECT_EQ(SubFrameDumpCount(), 0u) << "no mode: no frame size";
    EXPECT_TRUE(Files().empty());
}

// The generator's model of the display copy (the device's vertical filter, then YUV 4:2:2 and back) against
// the substitute's: its frame-buffer picture copied and dumped gives its shown picture.
TEST_F(FrameDump, TheDisplayCopyOfTheGeneratorsScenePictureGivesItsShownPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Picture efb = ReferencePicture("raster-scene-efb");
    const Picture shown = ReferencePicture("raster-scene-shown");
    ASSERT_EQ(efb.width, 640u) << ReferencePicturePath("raster-scene-efb");
    ASSERT_EQ(efb.height, 512u);
    // Loads the picture into the frame buffer one pixel at a time, 640 * 512 = 327680 fills, since
    // a fill takes a single colour.
    for (u32 y = 0; y < efb.height; ++y)
        for (u32 x = 0; x < efb.width; ++x) {
            const u8* p = efb.At(x, y);
            SubGxFillEfb(x, y, 1, 1, 0xFF000000u | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2]);
        }
    SubSetFrameDump(dir, SubPictureFormat::Png);
    // The seven weights add up to 64, the filter's full weight, so flat areas keep their
    // brightness and only changes between lines are softened.
    const u8 deviceTaps[7] = {4, 4, 16, 16, 16, 4, 4};
    std::vector<u8> xfb;
    Show(xfb, 640, 512, deviceTaps);
    ASSERT_EQ(SubFrameDumpCount(), 1u);
    EXPECT_TRUE(PicturesMatch(ReadPicture(SubFrameDumpPath(0)), shown, "raster-scene-copy"));
}

// ---- The comparer ------------------------------------------------------------------------------------

TEST(PictureCompare, ADifferenceBeyondTheToleranceFailsAndWritesTheThreePictures)
{
    Picture reference = Picture::Solid(6, 4, 10, 20, 30);
    Picture actual = reference;
    // 22 against 20 is exactly the tolerance and still matches, so no pictures are written for it.
    actual.At(1, 2)[1] = 22;   // within 2
    EXPECT_TRUE(PicturesMatch(actual, reference, "compare-close"));
    const std::string ext = std::string(".") + SubPictureExtension(SubDefaultPictureFormat());
    EXPECT_FALSE(fs::exists(PictureOutputDir() + "/compare-close-actual" + ext));

    // One step past the tolerance in blue, and 10 in red on the next pixel of the same row. The
    // message must name the first of them and count both, but not the earlier difference of 2.
    actual.At(4, 3)[2] = 33;   // 3 off
    actual.At(5, 3)[0] = 0;
    const testing::AssertionResult result = PicturesMatch(actual, reference, "compare-far");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("pixel (4, 3) channel B is 33, expected 30"), std::string::npos) << message;
    EXPECT_NE(message.find("2 channels differ by more than 2"), std::string::npos) << message;
    const std::string prefix = PictureOutputDir() + "/compare-far-";
    for (const char* what : {"actual", "reference", "difference"})
        EXPECT_NE(message.find(prefix + what + ext), std::string::npos) << what << "\n" << message;
    EXPECT_EQ(ReadPicture(prefix + "actual" + ext).rgb, actual.rgb);
    EXPECT_EQ(ReadPicture(prefix + "reference" + ext).rgb, reference.rgb);
    const Picture difference = ReadPicture(prefix + "difference" + ext);
    ASSERT_EQ(difference.width, 6u);
    // The difference picture is scaled so that small errors can be seen. It is not cut off at the
    // tolerance: the accepted difference of 2 shows as 16, and the one of 10 as 80.
    EXPECT_EQ(difference.At(4, 3)[2], 24) << "3 scaled up 8 times";
    EXPECT_EQ(difference.At(5, 3)[0], 80);
    EXPECT_EQ(difference.At(1, 2)[1], 16);
    EXPECT_EQ(difference.At(0, 0)[0], 0);
}

TEST(PictureCompare, ASizeThatDiffersOrAMissingPictureFails)
{
    const std::string dir = MakeScratchDir("compare");
    const Picture reference = Picture::Solid(4, 4, 1, 2, 3);
    // Pictures of different sizes have no matching pixels to subtract, so the actual and reference
    // pictures are written but no difference picture.
    std::string verdict = ComparePictures(Picture::Solid(4, 5, 1, 2, 3), reference, 2, dir + "/size");
    // rfind with position 0 asks whether the text starts with the phrase; what follows it is left
    // open.
    EXPECT_EQ(verdict.rfind("size 4 x 5, expected 4 x 4", 0), 0u) << verdict;
    const std::string ext = std::string(".") + SubPictureExtension(SubDefaultPictureFormat());
    EXPECT_TRUE(fs::exists(dir + "/size-actual" + ext));
    EXPECT_TRUE(fs::exists(dir + "/size-reference" + ext));
    EXPECT_FALSE(fs::exists(dir + "/size-difference" + ext));
    // Reading a file that is not there gives an empty picture, not a stop, and the comparison then
    // reports it as no picture.
    verdict = ComparePictures(ReadPicture(dir + "/none.png"), reference, 2, dir + "/missing");
    EXPECT_EQ(verdict.rfind("size no picture, expected 4 x 4", 0), 0u) << verdict;
    // A verdict with text means failure. Were two empty pictures to match, a test whose reference
    // and output were both missing would pass.
    EXPECT_FALSE(ComparePictures(Picture{}, Picture{}, 2, dir + "/both").empty()) << "two empty pictures never match";
}

} // namespace picture_test
