// The host's delivery of a movie: checked before relocation, relocated and kept in state 3 when sound,
// handed back at once with one diagnostic when refused, restored and handed back when the last reference
// goes.
#include "movie/JotLoadedFile.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Jot.h"
#include "jot_sample_movies.h"
#include "movie/JotMovieCheck.h"
#include "movie/JotRelocate.h"
#include "jot_test_host.h"
#include "sdk_memory.h"

namespace jotloadedfile_test {

using namespace jotmovie;

// What the callbacks were given, in call order, so a test can check both the values and how often
// the player called.
struct Host {
    std::vector<u32>         released;
    std::vector<const void*> constDone;
    std::vector<std::string> traces;
};
// The callbacks are plain functions with no context argument, so they and the tests share this one
// static object. It outlives a test, which is why SetUp clears it.
Host& TheHost()
{
    static Host host;
    return host;
}

void ReleaseFile(u32 file) { TheHost().released.push_back(file); }
void ConstFileDone(JotConstFile* constFile) { TheHost().constDone.push_back(constFile); }
// A line longer than 511 characters is cut by vsnprintf, not written past the buffer.
void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheHost().traces.push_back(line);
}

class Delivery : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        TheHost() = Host();
        gJotCallbacks.ReleaseFile = ReleaseFile;
        gJotCallbacks.ConstFileDone = ConstFileDone;
        gJotCallbacks.Trace = Trace;
    }
};

// Reads a big-endian word whatever the byte order of the machine running the test: bytes 12 34 56
// 78 (hex) give 0x12345678.
u32 Get32(const u8* b, u32 at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }
// The inverse of Get32: i = 0 stores the top byte (shift 24) and i = 3 the lowest (shift 0). The
// four bytes from at must already exist, as the vector is not grown.
void Put32(std::vector<u8>& b, u32 at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + u32(i)] = u8(v >> (24 - 8 * i));
}

// The files in console memory, the image `shift` bytes past a multiple of 4.
struct Files {
    // Copies both files, so the caller's vectors stay as the reference to compare with after a
    // delivery. The image block has 4 spare bytes, which leaves room for a shift of up to 4; an
    // empty constant file still gets a block of 1 byte.
    Files(const std::vector<u8>& imageBytes, const std::vector<u8>& constBytes, u32 shift = 0)
        : size(u32(imageBytes.size())), constSize(u32(constBytes.size()))
    {
        block = static_cast<u8*>(JotAlloc(size + 4));
        image = block + shift;
        std::memcpy(image, imageBytes.data(), size);
        constBlock = static_cast<u8*>(JotAlloc(constSize ? constSize : 1));
        std::memcpy(constBlock, constBytes.data(), constSize);
    }
    // Frees block and not image, which may point inside it. A record that holds the image must be
    // released before this runs, since its last Release writes to the image.
    ~Files()
    {
        JotFree(block);
        JotFree(constBlock);
    }
    JotConstFile* Const() const { return reinterpret_cast<JotConstFile*>(constBlock); }

    u32 size, constSize;
    u8* block;
    u8* image;
    u8* constBlock;
};

TEST_F(Delivery, ASoundMovieIsRelocatedAndGoesBackRestoredWithItsLastReference)
{
    const MovieFiles written = WriteMovie(EveryConstructMovie());
    Files files(written.image, written.constFile);
    JotLoadedFile* record = JotLoadedFile::Create("menus/q7x_root");
    // Two references are taken and the delivery uses up the host's, so the count expected
    // afterwards is 1.
    record->AddRef();                         // the loader's
    record->SetState(JotLoadedFile::kLoading);
    record->AddRef();                         // the host's, from RequestFile
    JotFileLoaded(record, files.image, files.size, files.Const(), files.constSize, 77);
    EXPECT_EQ(record->Count(), 1u);
    EXPECT_EQ(record->GetState(), JotLoadedFile::kPresent);
    EXPECT_EQ(record->Handle(), 77u);
    EXPECT_EQ(record->Image(), files.image);
    EXPECT_EQ(record->MovieRecord(), written.at.movieRecord);
    // In the file this word is the table's offset from the image start; relocated, it is the
    // image's address plus that offset.
    EXPECT_EQ(Get32(files.image, written.at.movieRecord + 0x18), ToAddr32(files.image) + written.at.characterTable);
    // The constant file is finished with during the delivery itself, while the image stays with
    // the record.
    EXPECT_EQ(TheHost().constDone, (std::vector<const void*>{files.constBlock}));
    EXPECT_TRUE(TheHost().released.empty());
    EXPECT_TRUE(TheHost().traces.empty());
    // The constant file is only read.
    EXPECT_EQ(std::memcmp(files.constBlock, written.constFile.data(), files.constSize), 0);

    // The callback just notes the handle and frees nothing, so the image can still be read below
    // to see what was restored.
    record->Release();
    EXPECT_EQ(TheHost().released, (std::vector<u32>{77}));
    EXPECT_EQ(Get32(files.image, written.at.movieRecord + 0x18), written.at.characterTable);
    // The word at +4 does not get its file value back but a marker for a released movie.
    EXPECT_EQ(Get32(files.image, written.at.movieRecord + 4), kJotReleasedMovieMarker);
}

TEST_F(Delivery, ARefusedMovieGoesBackAtOnceWithOneLineAndStaysLoading)
{
    const MovieFiles good = WriteMovie(EveryConstructMovie());
    struct Case {
        const char*     what;
        std::vector<u8> image;
        std::vector<u8> constFile;
        u32             shift;
        // Null where the case leaves open which fault is named; the trace must still name the
        // movie.
        const char*     fault;
    };
    std::vector<u8> farTable = good.image;
    // An offset 64 bytes beyond the end: for an image of 1000 bytes the word would be 1064.
    Put32(farTable, good.at.movieRecord + 0x18, u32(good.image.size()) + 64);
    std::vector<u8> shortImage(good.image.begin(), good.image.begin() + 40);
    std::vector<u8> shortConst(good.constFile.begin(), good.constFile.begin() + 8);
    const Case cases[] = {
        {"a character table past the image", farTable, good.constFile, 0, JotMovieFaultText(JotMovieFault::kCount)},
        {"an image cut short", shortImage, good.constFile, 0, nullptr},
        {"a constant file without its header", good.image, shortConst, 0,
         JotMovieFaultText(JotMovieFault::kConstFileShort)},
        {"an image not at a multiple of 4", good.image, good.constFile, 2,
         JotMovieFaultText(JotMovieFault::kMisaligned)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because the checks below expect exactly one release and one
        // trace.
        TheHost() = Host();
        Files files(c.image, c.constFile, c.shift);
        JotLoadedFile* record = JotLoadedFile::Create("menus/broken");
        record->AddRef();
        record->SetState(JotLoadedFile::kLoading);
        record->AddRef();
        JotFileLoaded(record, files.image, files.size, files.Const(), files.constSize, 5);
        EXPECT_EQ(record->Count(), 1u);
        EXPECT_EQ(record->GetState(), JotLoadedFile::kLoading);
        EXPECT_EQ(record->Image(), nullptr);
        // The files go back inside the call, although the loader's reference still keeps the
        // record alive.
        EXPECT_EQ(TheHost().released, (std::vector<u32>{5}));
        EXPECT_TRUE(TheHost().constDone.empty());
        ASSERT_EQ(TheHost().traces.size(), 1u);
        EXPECT_NE(TheHost().traces[0].find("\"menus/broken\""), std::string::npos) << TheHost().traces[0];
        if (c.fault) {
            EXPECT_NE(TheHost().traces[0].find(c.fault), std::string::npos) << TheHost().traces[0];
        }
        EXPECT_EQ(std::memcmp(files.image, c.image.data(), files.size), 0);   // nothing was written
        record->Release();
        EXPECT_EQ(TheHost().released.size(), 1u);   // a record that never held the files gives back nothing
    }
}

TEST_F(Delivery, ADeliveryWithoutAnImageOnlyDropsTheReference)
{
    JotLoadedFile* record = JotLoadedFile::Create("menus/none");
    record->AddRef();
    record->SetState(JotLoadedFile::kLoading);
    record->AddRef();
    // With no image there is nothing to hand back, so handle 9 must not reach ReleaseFile, neither
    // now nor at the last Release.
    JotFileLoaded(record, nullptr, 0, nullptr, 0, 9);
    EXPECT_EQ(record->Count(), 1u);
    EXPECT_EQ(record->GetState(), JotLoadedFile::kLoading);
    EXPECT_TRUE(TheHost().released.empty());
    EXPECT_TRUE(TheHost().traces.empty());
    record->Release();
    EXPECT_TRUE(TheHost().released.empty());
}

}   // namespace jotloadedfile_test
