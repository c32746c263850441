// The pad log: its byte layout, every way a file can be malformed (refused at the first wrong byte), and
// recording and replaying through PADRead, the console's read point.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "scratch_dir.h"
#include "sdk_pad.h"
#include "sub_padlog.h"

namespace padlog_test {

// Arguments follow the log's field order: buttons, stick, substick, triggers, analog buttons, then
// the error code, which defaults to a working pad.
PADStatus Pad(u16 buttons, s8 x, s8 y, s8 cx, s8 cy, u8 l, u8 r, u8 a, u8 b, s8 err = PAD_ERR_NONE)
{
    PADStatus s{};
    s.button = buttons;
    s.stickX = x;
    s.stickY = y;
    s.substickX = cx;
    s.substickY = cy;
    s.triggerL = l;
    s.triggerR = r;
    s.analogA = a;
    s.analogB = b;
    s.err = err;
    return s;
}

// A port without a controller has zero in every other field, so the bytes of an absent port are
// fully determined and whole logs can be compared.
PADStatus Missing() { return Pad(0, 0, 0, 0, 0, 0, 0, 0, 0, PAD_ERR_NO_CONTROLLER); }

// Ports 2 and 3 are absent in each read built here; a test that needs something there must change
// it by byte or through the pad script.
SubPadRead Read(const PADStatus& port0, const PADStatus& port1 = Missing())
{
    return SubPadRead{{port0, port1, Missing(), Missing()}};
}

// Builds a whole log in memory: the header, then one record a read, in order. An empty list gives
// a bare header. It uses the writer under test, so the literal bytes in the first test below are
// what pin the layout itself.
std::vector<u8> LogOf(const std::vector<SubPadRead>& reads)
{
    std::vector<u8> bytes;
    SubPadLogWriteHeader(bytes);
    for (const SubPadRead& r : reads)
        SubPadLogWriteRecord(r, bytes);
    return bytes;
}

// Compares by field, so a failure names the field that differs and padding in the struct plays no
// part.
void ExpectSame(const PADStatus& a, const PADStatus& b)
{
    EXPECT_EQ(a.button, b.button);
    EXPECT_EQ(a.stickX, b.stickX);
    EXPECT_EQ(a.stickY, b.stickY);
    EXPECT_EQ(a.substickX, b.substickX);
    EXPECT_EQ(a.substickY, b.substickY);
    EXPECT_EQ(a.triggerL, b.triggerL);
    EXPECT_EQ(a.triggerR, b.triggerR);
    EXPECT_EQ(a.analogA, b.analogA);
    EXPECT_EQ(a.analogB, b.analogB);
    EXPECT_EQ(a.err, b.err);
}

TEST(PadLog, FieldsAreWrittenBigEndianInTheDocumentedOrder)
{
    // The fields hold different values, so two swapped fields would show. The buttons 0x1000 and
    // 0x0001 combine to 0x1001, written high byte first; -1 and -3 become 0xFF and 0xFD.
    const std::vector<u8> bytes = LogOf({Read(Pad(PAD_BUTTON_START | PAD_BUTTON_LEFT, -1, 2, -3, 4, 5, 6, 7, 8))});
    // 8 header bytes and 4 ports of 11 bytes make 52.
    ASSERT_EQ(bytes.size(), SUB_PADLOG_HEADER + SUB_PADLOG_RECORD);
    // The magic, the version 1 as two bytes, then the port count and the bytes a port takes.
    const std::vector<u8> header = {'P', 'A', 'D', 'L', 0, 1, 4, 11};
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 8), header);
    const std::vector<u8> port0 = {0x10, 0x01, 0xFF, 2, 0xFD, 4, 5, 6, 7, 8, 0};
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 8, bytes.begin() + 19), port0);
    // Port 1 starts at 8 + 11 = 19, and the error code is the last of its 11 bytes.
    EXPECT_EQ(bytes[19 + 10], u8(PAD_ERR_NO_CONTROLLER));   // port 1's status
}

TEST(PadLog, RecordsReadBackAsWritten)
{
    // Covers the ends of the signed and unsigned ranges, all the known buttons at once, and the
    // error codes besides success.
    const std::vector<SubPadRead> reads = {
        Read(Pad(PAD_BUTTON_A, 127, -128, 0, 0, 255, 0, 200, 0)),
        Read(Missing(), Pad(SUB_PAD_KNOWN_BUTTONS, -90, 90, 45, -45, 0, 255, 0, 200)),
        Read(Pad(0, 0, 0, 0, 0, 0, 0, 0, 0, PAD_ERR_NOT_READY), Pad(0, 0, 0, 0, 0, 0, 0, 0, 0, PAD_ERR_TRANSFER)),
    };
    const std::vector<u8> bytes = LogOf(reads);
    std::vector<SubPadRead> back;
    const SubPadLogError error = SubPadLogParse(bytes.data(), bytes.size(), &back);
    ASSERT_FALSE(error.failed) << error.what;
    ASSERT_EQ(back.size(), reads.size());
    for (size_t r = 0; r < reads.size(); ++r)
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p)
            ExpectSame(back[r].port[p], reads[r].port[p]);
    // Writing the parsed reads again must give the same bytes, which ties the reader and the
    // writer to one format.
    std::vector<u8> again = LogOf(back);
    EXPECT_EQ(again, bytes);
}

TEST(PadLog, MalformedFilesAreRefusedAtTheirFirstWrongByte)
{
    // Two records, 8 + 2 * 44 = 96 bytes, so faults can be placed in the second record, after a
    // sound first one.
    const std::vector<u8> good = LogOf({Read(Pad(PAD_BUTTON_B, 1, 2, 3, 4, 5, 6, 7, 8)), Read(Missing())});
    struct Case {
        const char* name;
        size_t      keep;       // bytes kept of the good log (SIZE_MAX: all)
        size_t      at;         // byte changed (SIZE_MAX: none)
        u8          value;
        size_t      offset;     // the offset named
    };
    const size_t all = SIZE_MAX;
    const size_t record1 = SUB_PADLOG_HEADER + SUB_PADLOG_RECORD;
    // The offset named is the start of the unit that is wrong, which need not be the byte changed.
    // Version 2 alters byte 5 but is reported at 4, where the two-byte version begins; a low
    // button bit altered at 9 is reported at 8. A cut record is reported at its own start: 72
    // bytes are kept, and the second record begins at 52.
    const Case cases[] = {
        {"empty", 0, all, 0, 0},
        {"short magic", 3, all, 0, 3},
        {"wrong magic", all, 2, 'X', 2},
        {"header cut", 6, all, 0, 6},
        {"version 2", all, 5, 2, 4},
        {"version 256", all, 4, 1, 4},
        {"three ports", all, 6, 3, 6},
        {"twelve bytes a port", all, 7, 12, 7},
        {"record cut", record1 + 20, all, 0, record1},
        {"one byte over", all, all, 0, record1 + SUB_PADLOG_RECORD},
        {"unknown low button bit", all, 9, 0x80, 8},
        {"unknown high button bit", all, record1 + 3 * SUB_PADLOG_PORT_BYTES, 0x20,
         record1 + 3 * SUB_PADLOG_PORT_BYTES},
        {"unknown error code", all, record1 + 2 * SUB_PADLOG_PORT_BYTES + 10, 0xFC,
         record1 + 2 * SUB_PADLOG_PORT_BYTES + 10},
        {"positive error code", all, 8 + 10, 1, 8 + 10},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        if (c.keep != all)
            bytes.resize(c.keep);
        if (c.at != all)
            bytes[c.at] = c.value;
        // This case lengthens the log, which the table's columns cannot express, so it is picked
        // by name; renaming the entry would leave the log unchanged and the case failing.
        if (std::strcmp(c.name, "one byte over") == 0)
            bytes.push_back(0);
        // The list starts with one read in it, so finding it empty shows that a failed parse
        // clears it and hands over no records from before the fault.
        std::vector<SubPadRead> reads = {Read(Missing())};
        const SubPadLogError error = SubPadLogParse(bytes.data(), bytes.size(), &reads);
        EXPECT_TRUE(error.failed) << c.name;
        EXPECT_EQ(error.offset, c.offset) << c.name << ": " << error.what;
        EXPECT_FALSE(error.what.empty()) << c.name;
        EXPECT_TRUE(reads.empty()) << c.name;
    }
    std::vector<SubPadRead> none;
    // A log with no reads is valid: the header alone parses to an empty list.
    const std::vector<u8> headerOnly(good.begin(), good.begin() + SUB_PADLOG_HEADER);
    EXPECT_FALSE(SubPadLogParse(headerOnly.data(), headerOnly.size(), &none).failed);
    EXPECT_TRUE(none.empty());
}

class PadLogFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeScratchDir("padlog"); }
    std::string dir;
};

TEST_F(PadLogFiles, AReplayAnswersTheReadsThenTheProviderAgain)
{
    const std::vector<SubPadRead> reads = {Read(Pad(PAD_BUTTON_A, 10, 0, 0, 0, 0, 0, 0, 0)),
                                           Read(Missing(), Pad(PAD_BUTTON_X, 0, -10, 0, 0, 0, 0, 0, 0))};
    const std::string path = dir + "/in.padlog";
    WriteHostFile(path, LogOf(reads));
    ASSERT_EQ(SubPadStartReplay(path), "");
    // Set after the replay has started, yet the logged reads must win: port 3 reads as absent
    // until the log runs out, and only then shows this button.
    SubPadSetStatus(3, Pad(PAD_BUTTON_Y, 0, 0, 0, 0, 0, 0, 0, 0));   // what the pads themselves say
    PADStatus got[PAD_MAX_CONTROLLERS];
    for (const SubPadRead& r : reads) {
        PADRead(got);
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p)
            ExpectSame(got[p], r.port[p]);
    }
    // The third read is answered by the script and leaves the replay count at 2.
    EXPECT_EQ(SubPadReplayedReads(), 2u);
    PADRead(got);
    EXPECT_EQ(got[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(got[3].err, PAD_ERR_NONE);
    EXPECT_EQ(got[3].button, PAD_BUTTON_Y);
    EXPECT_EQ(SubPadReplayedReads(), 2u);
}

TEST_F(PadLogFiles, RecordingWhileReplayingWritesTheSameBytes)
{
    const std::vector<u8> original = LogOf({Read(Pad(PAD_BUTTON_START, 0, 0, 0, 0, 0, 0, 0, 0)),
                                            Read(Pad(PAD_TRIGGER_Z, -50, 50, 0, 0, 255, 0, 0, 0),
                                                 Pad(PAD_BUTTON_UP, 0, 0, 20, 0, 0, 0, 0, 0)),
                                            Read(Missing())});
    const std::string in = dir + "/in.padlog", out = dir + "/out.padlog";
    WriteHostFile(in, original);
    ASSERT_EQ(SubPadStartReplay(in), "");
    // Both run at once: the replay answers PADRead and the recording takes down that answer, so
    // the output must equal the input byte for byte.
    ASSERT_EQ(SubPadStartRecording(out), "");
    PADStatus got[PAD_MAX_CONTROLLERS];
    for (int i = 0; i < 3; ++i)
        PADRead(got);
    EXPECT_EQ(SubPadRecordedReads(), 3u);
    // The recording has not been stopped, so the bytes must already have reached the file by now.
    EXPECT_EQ(ReadHostFile(out), original);
}

TEST_F(PadLogFiles, RecordingKeepsWhatTheProviderGave)
{
    const std::string out = dir + "/out.padlog";
    // The old file is 100 bytes and the new log 8 + 2 * 44 = 96, so without the emptying four old
    // bytes would remain at the end.
    WriteHostFile(out, std::vector<u8>(100, 0xEE));   // an older file is emptied first
    ASSERT_EQ(SubPadStartRecording(out), "");
    const PADStatus pad = Pad(PAD_BUTTON_B | PAD_BUTTON_DOWN, 3, -4, 5, -6, 7, 8, 9, 10);
    SubPadSetStatus(1, pad);
    PADStatus got[PAD_MAX_CONTROLLERS];
    PADRead(got);
    SubPadDisconnect(1);
    PADRead(got);
    EXPECT_EQ(ReadHostFile(out), LogOf({Read(Missing(), pad), Read(Missing())}));
}

TEST_F(PadLogFiles, FilesThatCannotServeAreRefused)
{
    const std::string log = dir + "/good.padlog";
    WriteHostFile(log, LogOf({Read(Missing())}));
    const std::string bad = dir + "/bad.padlog";
    // A sound header followed by one byte of a record: the incomplete record begins at byte 8, the
    // offset the reason must name.
    WriteHostFile(bad, {'P', 'A', 'D', 'L', 0, 1, 4, 11, 1});
    std::filesystem::create_directory(dir + "/folder");
    std::filesystem::create_symlink(log, dir + "/link");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // replay that simply opened it would hang the test.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);

    struct Case {
        bool        replay;
        std::string path;
        const char* says;     // a part of the reason
    };
    const Case cases[] = {
        {true, "", "empty"},
        {true, dir + "/none", "cannot be opened"},
        {true, dir + "/folder", "not a regular file"},
        {true, dir + "/pipe", "not a regular file"},
        {true, bad, "byte 8"},
        {false, "", "empty"},
        {false, dir + "/folder", "cannot be opened"},
        {false, dir + "/pipe", "cannot be opened"},   // no reader: never waits for one
        {false, dir + "/link", "symbolic link"},
        {false, dir + "/none/out", "cannot be opened"},
    };
    for (const Case& c : cases) {
        // Both calls return the reason for a refusal, or an empty string on success, so a call
        // that wrongly succeeds fails the search as well.
        const std::string wrong = c.replay ? SubPadStartReplay(c.path) : SubPadStartRecording(c.path);
        EXPECT_NE(wrong.find(c.says), std::string::npos) << c.path << ": " << wrong;
    }
    // The link's target was not emptied, and a recording never empties the log being replayed.
    ASSERT_EQ(SubPadStartReplay(log), "");
    EXPECT_NE(SubPadStartRecording(log).find("the file being replayed"), std::string::npos);
    // One look at the file covers both refusals, since the link above points to this same log.
    EXPECT_EQ(ReadHostFile(log), LogOf({Read(Missing())}));
}

} // namespace padlog_test
