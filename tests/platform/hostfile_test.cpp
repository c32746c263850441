// The host file service: absent until it has a folder; names confined to that folder; reads, writes and
// seeks on what it opens.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "scratch_dir.h"
#include "sdk_hostfile.h"

namespace hostfile_test {

// Points the service at one scratch folder and keeps a second one beside the test that the service
// must not reach. The folder setting outlives a case, so TearDown takes it away again and the next
// case does not inherit it.
class HostFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchDir("hostfiles");
        outside = MakeScratchDir("outside");
        SubSetHostFileFolder(folder);
    }
    void TearDown() override { SubSetHostFileFolder(""); }

    std::string folder;
    std::string outside;
};

TEST(HostFileAbsent, EveryOperationFailsUntilTheServiceHasAFolder)
{
    // Set here rather than assumed, so the result does not depend on which cases ran earlier in
    // the same process.
    SubSetHostFileFolder("");
    u8 byte = 0;
    EXPECT_EQ(HostFileInit(), -1);
    EXPECT_EQ(HostFileOpen("a.bin", FALSE), -1);
    EXPECT_EQ(HostFileCreate("a.bin"), -1);
    // No open has succeeded, so 0 is no live handle. The answer has to be -1 and not 0, which a
    // caller could take for a read at the end of the file.
    EXPECT_EQ(HostFileRead(0, &byte, 1), -1);
    EXPECT_EQ(HostFileWrite(0, &byte, 1), -1);
    EXPECT_EQ(HostFileSeek(0, 0, 0), -1);
    EXPECT_EQ(HostFileClose(0), -1);
}

TEST_F(HostFileTest, WrittenBytesReadBackAndSeeksStayInsideTheFile)
{
    EXPECT_EQ(HostFileInit(), 0);
    const s32 h = HostFileCreate("copy.arc");
    ASSERT_GE(h, 0);
    EXPECT_EQ(HostFileWrite(h, "abcdef", 6), 6);
    // Whence 0 counts from the start, 1 from the current position and 2 from the end. A seek
    // returns the new position, so seeking 0 from the end also gives the length, here 6.
    EXPECT_EQ(HostFileSeek(h, 0, 2), 6);
    EXPECT_EQ(HostFileSeek(h, 2, 0), 2);
    char text[8] = {};
    // From position 2 only 4 of the 8 bytes asked for are left. The buffer starts zeroed, which
    // ends the string after "cdef" for the comparison below.
    EXPECT_EQ(HostFileRead(h, text, 8), 4) << "a read stops at the end";
    EXPECT_STREQ(text, "cdef");
    EXPECT_EQ(HostFileSeek(h, -1, 0), -1) << "before the start";
    // The short read left the position at 6, so 3 back gives 3. Had the refused seek moved it to
    // the start, this one would fail too.
    EXPECT_EQ(HostFileSeek(h, -3, 1), 3) << "the failed seek left the position alone";
    EXPECT_EQ(HostFileSeek(h, 0, 7), -1) << "no such whence";
    EXPECT_EQ(HostFileClose(h), 0);
    EXPECT_EQ(HostFileClose(h), -1) << "closed once";
    EXPECT_EQ(ReadHostFile(folder + "/copy.arc"), std::vector<unsigned char>({'a', 'b', 'c', 'd', 'e', 'f'}));

    // Open keeps the bytes; Create empties the file.
    const s32 again = HostFileOpen("copy.arc", FALSE);
    ASSERT_GE(again, 0);
    EXPECT_EQ(HostFileWrite(again, "x", 1), -1) << "opened for reading only";
    // Still 6 bytes long, so the refused write added nothing.
    EXPECT_EQ(HostFileSeek(again, 0, 2), 6);
    EXPECT_EQ(HostFileClose(again), 0);
    const s32 emptied = HostFileCreate("copy.arc");
    ASSERT_GE(emptied, 0);
    EXPECT_EQ(HostFileSeek(emptied, 0, 2), 0);
    EXPECT_EQ(HostFileClose(emptied), 0);
    EXPECT_EQ(HostFileOpen("missing.bin", TRUE), -1) << "open does not make a file";
}

// No name, however written, reaches a file outside the folder or the card images beside it.
TEST_F(HostFileTest, ANameNeverLeavesTheFolderNorTouchesTheCardImages)
{
    // The card image and the file the links lead to really exist, so refusing them cannot be put
    // down to a missing file.
    WriteHostFile(outside + "/secret.bin", {1, 2, 3});
    WriteHostFile(folder + "/slot0.card", {9, 9});
    std::filesystem::create_directories(folder + "/sub");
    // One link stands as the last part of a name and the other as a folder on the way. Checking
    // only the final part would let dirlink/secret.bin through.
    std::filesystem::create_symlink(outside + "/secret.bin", folder + "/filelink");
    std::filesystem::create_symlink(outside, folder + "/dirlink");
    const std::string relativeOut = std::filesystem::relative(outside + "/secret.bin", folder).string();
    // A name of exactly HOSTFILE_NAME_MAX characters is already too long; the longest one accepted
    // is shorter.
    const std::string longName(HOSTFILE_NAME_MAX, 'n');

    // The rule judges how a name is written, not only where it leads: "sub/../copy.bin" and
    // "./copy.bin" would end inside the folder and are still refused. A backslash counts as a
    // separator, card names are caught in capitals and with .tmp added, and a missing folder is
    // not made.
    const std::string refused[] = {
        "",          "/etc/passwd",      "\\secret.bin",     "c:secret.bin", "..",        "../secret.bin",
        "sub/../..", "sub/../copy.bin",  "./copy.bin",       "sub//copy.bin", "sub/",     "sub\\..\\x",
        "filelink",  "dirlink/secret.bin", "slot0.card",     "SLOT1.CARD",   "slot0.card.tmp", "missing/x.bin",
        relativeOut, outside + "/secret.bin", longName,
    };
    for (const std::string& name : refused) {
        EXPECT_EQ(HostFileOpen(name.c_str(), TRUE), -1) << name;
        EXPECT_EQ(HostFileOpen(name.c_str(), FALSE), -1) << name;
        EXPECT_EQ(HostFileCreate(name.c_str()), -1) << name;
    }
    // Create empties what it opens, so a -1 alone proves too little: a check made after the
    // opening would have destroyed these bytes already.
    EXPECT_EQ(ReadHostFile(outside + "/secret.bin"), std::vector<unsigned char>({1, 2, 3}));
    EXPECT_EQ(ReadHostFile(folder + "/slot0.card"), std::vector<unsigned char>({9, 9}));
    EXPECT_FALSE(std::filesystem::exists(outside + "/x.bin"));

    // A name inside the folder, also through a folder of its own, is taken.
    for (const char* name : {"copy.bin", "sub/copy.bin", "sub\\other.bin", "cards.bin"}) {
        const s32 h = HostFileCreate(name);
        EXPECT_GE(h, 0) << name;
        EXPECT_EQ(HostFileClose(h), 0) << name;
    }
    // The backslash in "sub\\other.bin" was taken as a separator. Passed on unchanged, a POSIX
    // host would have made a file in the top folder with a backslash in its name.
    EXPECT_TRUE(std::filesystem::exists(folder + "/sub/other.bin"));
}

TEST_F(HostFileTest, OnlyRegularFilesOpenAndHandlesRunOut)
{
    std::filesystem::create_directories(folder + "/sub");
    EXPECT_EQ(HostFileOpen("sub", FALSE), -1);
    EXPECT_EQ(HostFileCreate("sub"), -1);
    s32 handles[HOSTFILE_MAX_OPEN];
    for (s32 i = 0; i < HOSTFILE_MAX_OPEN; ++i) {
        handles[i] = HostFileCreate(("f" + std::to_string(i)).c_str());
        ASSERT_GE(handles[i], 0) << i;
    }
    EXPECT_EQ(HostFileCreate("one.more"), -1);
    EXPECT_EQ(HostFileClose(handles[3]), 0);
    // The table was full but for the handle just closed, so the new file must get that number. A
    // stale copy of a closed handle can therefore come to mean another file.
    EXPECT_EQ(HostFileCreate("one.more"), handles[3]) << "a closed handle is given again";
    SubSetHostFileFolder("");
    EXPECT_EQ(HostFileClose(handles[0]), -1) << "taking the folder away closed every handle";
}

// A rename moves a regular file inside the folder in one step, replacing a regular file under the new name;
// it refuses what an open refuses, and anything that is not a regular file, changing nothing.
TEST_F(HostFileTest, ARenameReplacesAFileInOneStepAndNeverLeavesTheFolder)
{
    // The two files differ in length and content, so the check after the rename shows which one
    // survived.
    WriteHostFile(folder + "/live.ngh", {1, 1, 1});
    WriteHostFile(folder + "/live.ngh.tmp", {2, 2});
    EXPECT_EQ(HostFileRename("live.ngh.tmp", "live.ngh"), 0);
    EXPECT_EQ(ReadHostFile(folder + "/live.ngh"), std::vector<unsigned char>({2, 2}));
    EXPECT_FALSE(std::filesystem::exists(folder + "/live.ngh.tmp"));
    EXPECT_EQ(HostFileRename("live.ngh.tmp", "live.ngh"), -1) << "the source is gone";
    EXPECT_EQ(ReadHostFile(folder + "/live.ngh"), std::vector<unsigned char>({2, 2}));

    std::filesystem::create_directories(folder + "/sub");
    EXPECT_EQ(HostFileRename("live.ngh", "sub/moved.ngh"), 0) << "into a folder of its own";
    EXPECT_EQ(ReadHostFile(folder + "/sub/moved.ngh"), std::vector<unsigned char>({2, 2}));

    WriteHostFile(outside + "/secret.bin", {7});
    WriteHostFile(folder + "/slot0.card", {9});
    std::filesystem::create_symlink(outside + "/secret.bin", folder + "/filelink");
    // Each pair has one bad side and one acceptable side, so a refusal can be traced to a single
    // rule. The source sub/moved.ngh must survive each refusal, or the later pairs would fail
    // merely because it is gone.
    const struct {
        const char* from;
        const char* to;
    } refused[] = {
        {"sub/moved.ngh", "../escaped.ngh"}, {"sub/moved.ngh", "/tmp/escaped.ngh"}, {"sub/moved.ngh", "slot0.card"},
        {"sub/moved.ngh", "sub"},            {"sub/moved.ngh", "filelink"},         {"filelink", "stolen.bin"},
        {"slot0.card", "card.bin"},          {"sub", "folder.bin"},                 {"sub/moved.ngh", ""},
        {"sub/moved.ngh", "missing/x.ngh"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(HostFileRename(r.from, r.to), -1) << r.from << " -> " << r.to;
    EXPECT_EQ(ReadHostFile(folder + "/sub/moved.ngh"), std::vector<unsigned char>({2, 2}));
    EXPECT_EQ(ReadHostFile(outside + "/secret.bin"), std::vector<unsigned char>({7}));
    EXPECT_EQ(ReadHostFile(folder + "/slot0.card"), std::vector<unsigned char>({9}));
    // A plain POSIX rename onto a link replaces the link itself and leaves its target alone, so
    // the unchanged secret.bin would not reveal it.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/filelink"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/stolen.bin"));
    SubSetHostFileFolder("");
    EXPECT_EQ(HostFileRename("sub/moved.ngh", "back.ngh"), -1) << "without the service";
}

} // namespace hostfile_test
