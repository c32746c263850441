// The sample disc's recorded inputs (tools/sample_disc/NAME_input.txt): rows of frame, port, held buttons and
// the main stick, read and written as the pad log the game replays, read back through the platform's own pad-log parser.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sample_input.h"
#include "sub_padlog.h"
#include "tree_paths.h"

namespace sample_input_test {

// Checks how rows of recorded input become a pad log, by writing a text file, reading it with
// ReadInputSource, turning the rows into bytes with InputPadLog and parsing those with
// SubPadLogParse. Frames count from 1 and reads from 0, so frame n is found at reads[n - 1]
// throughout. The fixture holds one source file in a scratch directory made for each test; Read
// rewrites it on each call, so a test can try many texts in turn. The last test leaves the scratch
// file aside and compares the sample disc's own recordings with the logs built from them.
class SampleInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so the array must be writable.
        char pattern[] = "/tmp/sample-input-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The directory must be empty before rmdir can remove it.
        std::remove(Path().c_str());
        rmdir(dir.c_str());
    }
    // Shared by Read and TearDown, so the file written is also the file removed.
    std::string Path() const { return dir + "/x_input.txt"; }
    bool Read(const std::string& text, std::vector<sampledisc::InputRow>* rows, std::string* problem)
    {
        // The stream is a temporary: it is flushed and closed at the semicolon, before the reader
        // opens the same path.
        std::ofstream(Path()) << text;
        return sampledisc::ReadInputSource(Path(), rows, problem);
    }
    std::string dir;
};

TEST_F(SampleInput, RowsBecomeOneReadAFrameWithEachPortHoldingItsLastRowsButtons)
{
    std::vector<sampledisc::InputRow> rows;
    std::string problem;
    // Frame 3 has a row for two ports, which is allowed, and frames 1, 2 and 4 have none, so the
    // log has to fill them in.
    ASSERT_TRUE(Read("# comment\n3\t0\tR\n3\t2\tA+START\n5\t0\tnone\n6\t0\tL+UP\n", &rows, &problem)) << problem;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].buttons, u16(PAD_BUTTON_A | PAD_BUTTON_START));

    const std::vector<u8> log = sampledisc::InputPadLog(rows);
    std::vector<SubPadRead> reads;
    const SubPadLogError error = SubPadLogParse(log.data(), log.size(), &reads);
    ASSERT_FALSE(error.failed) << error.what << " at " << error.offset;
    ASSERT_EQ(reads.size(), 6u) << "frames 1 to 6, one read each";
    // Port 0 traced: nothing is held in reads 0 and 1, R from frame 3 (read 2) stays through read
    // 3 though frame 4 has no row, "none" at frame 5 releases it, and L+UP comes at frame 6 (read
    // 5). Port 2 has no row after frame 3, so A+START lasts to the end. L and R set their button
    // bit and also the analogue trigger to 255.
    const struct {
        u32 read;
        u32 port;
        u16 buttons;
        u8  triggerL, triggerR;
    } cases[] = {{0, 0, 0, 0, 0},
                 {1, 0, 0, 0, 0},
                 {2, 0, PAD_TRIGGER_R, 0, 255},
                 {3, 0, PAD_TRIGGER_R, 0, 255},
                 {4, 0, 0, 0, 0},
                 {5, 0, PAD_TRIGGER_L | PAD_BUTTON_UP, 255, 0},
                 {1, 2, 0, 0, 0},
                 {2, 2, PAD_BUTTON_A | PAD_BUTTON_START, 0, 0},
                 {5, 2, PAD_BUTTON_A | PAD_BUTTON_START, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("read " + std::to_string(c.read) + " port " + std::to_string(c.port));
        const PADStatus& status = reads[c.read].port[c.port];
        EXPECT_EQ(status.err, PAD_ERR_NONE) << "a port some row names is plugged in from the first read";
        EXPECT_EQ(status.button, c.buttons);
        EXPECT_EQ(status.triggerL, c.triggerL);
        EXPECT_EQ(status.triggerR, c.triggerR);
    }
    // No row names ports 1 and 3, so they are reported as unplugged in all reads, not as idle
    // pads.
    for (const SubPadRead& read : reads) {
        EXPECT_EQ(read.port[1].err, PAD_ERR_NO_CONTROLLER);
        EXPECT_EQ(read.port[3].err, PAD_ERR_NO_CONTROLLER);
    }
    EXPECT_EQ(sampledisc::InputPadLog({}).size(), SUB_PADLOG_HEADER) << "no rows, no reads";
}

// The optional fourth column holds the main stick until the port's next row; a row without it centres it.
TEST_F(SampleInput, TheStickColumnHoldsTheMainStickUntilThePortsNextRow)
{
    std::vector<sampledisc::InputRow> rows;
    std::string problem;
    // Port 1's stick takes both ends of the signed byte, -128 and 127, which must survive the trip
    // through the log.
    ASSERT_TRUE(Read("1\t0\tnone\t40,-12\n1\t1\tA\t-128,127\n3\t0\tA\n4\t0\tnone\t0,7\n", &rows, &problem))
        << problem;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].stickX, 40);
    EXPECT_EQ(rows[0].stickY, -12);
    EXPECT_EQ(rows[2].stickX, 0) << "no column: the stick is centred";

    const std::vector<u8> log = sampledisc::InputPadLog(rows);
    std::vector<SubPadRead> reads;
    const SubPadLogError error = SubPadLogParse(log.data(), log.size(), &reads);
    ASSERT_FALSE(error.failed) << error.what << " at " << error.offset;
    ASSERT_EQ(reads.size(), 4u);
    // Read 1 is frame 2, which has no row, so port 0 still holds 40,-12. Its row at frame 3 has no
    // column and centres the stick, while port 1 keeps its values to read 3, untouched by the
    // other port's rows.
    const struct {
        u32 read;
        u32 port;
        u16 buttons;
        s8  x, y;
    } cases[] = {{0, 0, 0, 40, -12},           {1, 0, 0, 40, -12}, {2, 0, PAD_BUTTON_A, 0, 0},
                 {3, 0, 0, 0, 7},              {0, 1, PAD_BUTTON_A, -128, 127},
                 {3, 1, PAD_BUTTON_A, -128, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE("read " + std::to_string(c.read) + " port " + std::to_string(c.port));
        const PADStatus& status = reads[c.read].port[c.port];
        EXPECT_EQ(status.button, c.buttons);
        EXPECT_EQ(status.stickX, c.x);
        EXPECT_EQ(status.stickY, c.y);
        EXPECT_EQ(status.substickX, 0) << "the column is the main stick's alone";
        EXPECT_EQ(status.substickY, 0);
    }
}

// The arrival mark: the rows after it are timed as the player would act with no arrival shot, and are read
// the shot's frames later; the rows before it keep their frames, and so does the pad log's read of each.
TEST_F(SampleInput, RowsAfterTheArrivalMarkAreReadTheArrivalShotsFramesLater)
{
    // Expected frames are written relative to this constant, so the test still holds if the shot's
    // length changes.
    const u32 shot = sampledisc::kArrivalShotFrames;
    // A mark moves the rows below it and adds no row of its own: with the mark last, the frames
    // stay {3}. Frame 4 on both sides of the mark is accepted and becomes 4 and 4 + shot.
    const struct {
        const char*      what;
        const char*      text;
        std::vector<u32> frames;
    } cases[] = {
        {"no mark", "2\t0\tA\n5\t0\tnone\n", {2, 5}},
        {"a mark between rows", "2\t0\tA\narrival\n5\t0\tB\n7\t0\tnone\n", {2, 5 + shot, 7 + shot}},
        {"a mark first", "arrival   # the shot plays first\n3\t0\tA\n", {3 + shot}},
        {"a mark last", "3\t0\tA\narrival\n", {3}},
        {"the same frame on both sides", "4\t0\tA\narrival\n4\t0\tnone\n", {4, 4 + shot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sampledisc::InputRow> rows;
        std::string problem;
        ASSERT_TRUE(Read(c.text, &rows, &problem)) << problem;
        std::vector<u32> frames;
        for (const sampledisc::InputRow& row : rows)
            frames.push_back(row.frame);
        EXPECT_EQ(frames, c.frames);
    }

    std::vector<sampledisc::InputRow> rows;
    std::string problem;
    ASSERT_TRUE(Read("2\t0\tA\narrival\n5\t0\tB\n6\t0\tnone\n", &rows, &problem)) << problem;
    const std::vector<u8> log = sampledisc::InputPadLog(rows);
    std::vector<SubPadRead> reads;
    const SubPadLogError error = SubPadLogParse(log.data(), log.size(), &reads);
    ASSERT_FALSE(error.failed) << error.what << " at " << error.offset;
    ASSERT_EQ(reads.size(), size_t(6 + shot)) << "one read a frame to the last row's frame, the shot's included";
    EXPECT_EQ(reads[1].port[0].button, PAD_BUTTON_A);
    // The row for B is written as frame 5 and read at 5 + shot, so frame 4 + shot is the last one
    // in which A is still held.
    EXPECT_EQ(reads[4 + shot - 1].port[0].button, PAD_BUTTON_A) << "the shot's frames hold what was held before";
    EXPECT_EQ(reads[5 + shot - 1].port[0].button, PAD_BUTTON_B);
    EXPECT_EQ(reads[6 + shot - 1].port[0].button, 0);
}

TEST_F(SampleInput, RowsTheReaderCannotTakeAreRefusedWithTheLine)
{
    const struct {
        const char* what;
        const char* text;
        const char* where;
    } cases[] = {
        {"frame 0", "0\t0\tA\n", ":1: "},
        {"a port above 3", "1\t4\tA\n", ":1: "},
        {"an unknown button", "1\t0\tA+Q\n", ":1: "},
        {"an empty button name", "1\t0\tA+\n", ":1: "},
        {"two fields", "1\t0\n", ":1: "},
        {"a falling frame", "5\t0\tA\n4\t0\tB\n", ":2: "},
        {"a stick without its comma", "1\t0\tA\t40\n", ":1: "},
        {"a stick of one value", "1\t0\tA\t40,\n", ":1: "},
        {"a stick beyond 127", "1\t0\tA\t128,0\n", ":1: "},
        {"a stick below -128", "1\t0\tA\t0,-129\n", ":1: "},
        {"a stick that is not a number", "1\t0\tA\tx,1\n", ":1: "},
        {"five fields", "1\t0\tA\t1,1\t2\n", ":1: "},
        {"a second arrival mark", "1\t0\tA\narrival\n2\t0\tB\narrival\n", ":4: "},
        {"an arrival mark with a frame", "1\t0\tA\narrival\t5\n", ":2: "},
        {"an arrival mark in capitals", "ARRIVAL\n1\t0\tA\n", ":1: "},
        {"a frame after the mark below one before it", "5\t0\tA\narrival\n4\t0\tB\n", ":3: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sampledisc::InputRow> rows;
        std::string problem;
        EXPECT_FALSE(Read(c.text, &rows, &problem));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    std::vector<sampledisc::InputRow> rows;
    std::string problem;
    EXPECT_FALSE(sampledisc::ReadInputSource(dir + "/none_input.txt", &rows, &problem));
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
}

// Every recorded input of the sample disc reads, and the build wrote its pad log beside the disc.
TEST_F(SampleInput, EveryRecordedInputOfTheSampleDiscIsWrittenBesideTheDisc)
{
    // The recordings are listed by name, so a new one is checked once it is added here.
    for (const char* name : {"hud_speed", "switch", "run", "build"}) {
        SCOPED_TRACE(name);
        std::vector<sampledisc::InputRow> rows;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadInputSource(treepaths::SampleDiscSources() + "/" + name + "_input.txt", &rows,
                                                &problem))
            << problem;
        std::ifstream built(treepaths::SampleDisc() + "/../input/" + name + ".padlog", std::ios::binary);
        ASSERT_TRUE(built) << "no pad log beside the disc";
        // The extra parentheses around the first iterator keep the compiler from reading this as a
        // function declaration.
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
        // The comparison is byte for byte, so a built log that no longer matches its text source
        // fails here.
        EXPECT_EQ(bytes, sampledisc::InputPadLog(rows));
    }
}

} // namespace sample_input_test
