// Settings files: keys and lines as read, typed values, changes, sorting, the entry walk and saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "io/e_settingsfile.h"
#include "sdk_dvd.h"
#include "stream_test_support.h"

using namespace streamtest;

namespace settingsfile_test {

// Fixture for tests that run a settings text through ESettingsFile and back. A test gives Load a
// text, compares the lines and typed values, and where it registers WriteCapture it also checks
// the bytes that a save or a close sends out. The scratch disc is a member, so it exists before
// SetUp runs and outlives the ESettingsFile objects local to a test body.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        // A fatal failure here makes gtest skip the test body, so no test opens a file on a file
        // system that did not start.
        ASSERT_EQ(gFileSystem.Init(kStreamKeyUnset), 1);
    }

    // Puts the text on the disc, has the drive index the disc again, and opens the file.
    void Load(ESettingsFile& file, const std::string& text)
    {
        // Put comes first because DVDInit indexes what is on the disc at that moment. The path is
        // the same each time, so a later Load in one test replaces the earlier text. A failed
        // ASSERT leaves Load but not the calling test, which then goes on with an unopened file.
        disc.Put("cfg/test.ini", Bytes(text.begin(), text.end()));
        DVDInit();
        ASSERT_EQ(file.Open("cfg/test.ini"), 1);
    }

    // Walks the list from head to tail and copies each line into a std::string, so a result stays
    // valid when the file later changes or frees its lines.
    static std::vector<std::string> Lines(const ESettingsFile& file)
    {
        std::vector<std::string> lines;
        for (const EListNode* n = file.GetLines().head; n; n = n->next)
            lines.push_back(ESettingsFile::LineOf(n).CStr());
        return lines;
    }

    ScratchDisc disc;
};

// The split is at the first "=" and neither side is trimmed: "b = x" gives the key "b " and the
// value " x", and "=z" gives the empty key. Lines without "=", such as "c" and the note, have no
// key but keep their place in the list.
TEST_F(SettingsFile, KeysAreTheUntrimmedTextBeforeTheFirstEqualsAndEveryLineIsSavedBack)
{
    WriteCapture::Register();
    ESettingsFile file;
    Load(file, "a=1\n# note\nb = x\nc\n=z\n");
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"a=1", "# note", "b = x", "c", "=z"}))
        << "a final line feed gives no extra line";
    EXPECT_STREQ(file.GetString("a", nullptr), "1");
    EXPECT_STREQ(file.GetString("b ", nullptr), " x");
    EXPECT_STREQ(file.GetString("", nullptr), "z");
    EXPECT_EQ(file.GetString("b", nullptr), nullptr) << "the space belongs to the key";
    EXPECT_EQ(file.GetString("c", nullptr), nullptr);
    EXPECT_EQ(file.GetString("# note", nullptr), nullptr);
    EXPECT_FALSE(file.IsDirty());

    // Save writes although nothing was changed; the check for changes belongs to Close. Line ends
    // come out as CR LF whatever was read.
    EXPECT_EQ(file.Save(), 1);
    EXPECT_EQ(AsText(WriteCapture::Written()["cfg/test.ini"]), "a=1\r\n# note\r\nb = x\r\nc\r\n=z\r\n");
}

// The limit counts bytes read, not characters kept. In the fifth case 4093 letters and the first
// carriage return make 4094 bytes, so the line ends there with 4093 letters; the second carriage
// return is dropped from the next line, which leaves "z".
TEST_F(SettingsFile, LineReadingDropsCarriageReturnsAndSplitsOverlongLines)
{
    struct Case {
        const char*              what;
        std::string              text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF ends and no final line feed", "x=1\r\ny=2", {"x=1", "y=2"}},
        {"a lone carriage return is dropped", "p\rq=3\n", {"pq=3"}},
        {"empty lines stay", "\n\nk=v\n", {"", "", "k=v"}},
        {"4094 bytes make a line", std::string(4094, 'w') + "z\n", {std::string(4094, 'w'), "z"}},
        {"carriage returns count toward the 4094", std::string(4093, 'w') + "\r\rz", {std::string(4093, 'w'), "z"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        ESettingsFile file;
        Load(file, c.text);
        EXPECT_EQ(Lines(file), c.lines) << c.what;
    }
}

// Both lines stay in the file, but a look-up ignores case and answers from the later one, so "k"
// and "K" both give 2. A key that is not there gives the caller's default unchanged.
TEST_F(SettingsFile, TheLastLineOfAKeyCountsWhateverTheCase)
{
    ESettingsFile file;
    Load(file, "k=1\nK=2\n");
    EXPECT_EQ(file.GetInt("k", 0), 2);
    EXPECT_EQ(file.GetInt("missing", -7), -7);
    EXPECT_FLOAT_EQ(file.GetFloat("K", 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(file.GetFloat("missing", 1.5f), 1.5f);
}

// The comparison is exact: "True" with a capital T or "1". The defaults are the opposite of the
// expected answers, so falling back to the default would fail the test. In particular "f4=" has an
// empty value but is present, and reads as 0 rather than as the default 1.
TEST_F(SettingsFile, OnlyTrueAndOneReadAsTrue)
{
    ESettingsFile file;
    Load(file, "t1=True\nt2=1\nf1=true\nf2=yes\nf3=2\nf4=\n");
    for (const char* key : {"t1", "t2"})
        EXPECT_EQ(file.GetBool(key, 0), 1) << key;
    for (const char* key : {"f1", "f2", "f3", "f4"})
        EXPECT_EQ(file.GetBool(key, 1), 0) << key;
    // The default comes back as given, not reduced to 0 or 1.
    EXPECT_EQ(file.GetBool("absent", 5), 5);
}

// SetString answers nonzero when the stored line changed and 0 when it did not. What counts is the
// whole text "key=value": "NAME" finds the line of "name", but the text differs, so the line is
// rewritten in place with the new spelling and no second line appears.
TEST_F(SettingsFile, SettingTheSameTextAgainChangesNothing)
{
    ESettingsFile file;
    Load(file, "name=old\n");
    EXPECT_NE(file.SetString("name", "new"), 0);
    EXPECT_TRUE(file.IsDirty());
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"name=new"}));

    ESettingsFile clean;
    Load(clean, "name=new\n");
    EXPECT_EQ(clean.SetString("name", "new"), 0);
    EXPECT_FALSE(clean.IsDirty()) << "dirty is left as it was";
    EXPECT_NE(clean.SetString("NAME", "new"), 0) << "the key's case is part of the text";
    EXPECT_EQ(Lines(clean), (std::vector<std::string>{"NAME=new"}));
}

// New keys go after the existing lines in the order they were set, so the comment stays on top.
// Floats are written with six decimals, and booleans as 1 and 0, the digit form that GetBool
// understands.
TEST_F(SettingsFile, TypedSettersFormatTheirValuesAndNewKeysAppendALine)
{
    ESettingsFile file;
    Load(file, "# head\n");
    file.SetInt("count", -12);
    file.SetBool("on", 1);
    file.SetBool("off", 0);
    file.SetFloat("scale", 0.5f);
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"# head", "count=-12", "on=1", "off=0", "scale=0.500000"}));
    EXPECT_EQ(file.GetInt("count", 0), -12);
}

// The longest pair accepted is 4095 characters including "=": 1 + 1 + 4093. One more value
// character makes 4096 and is refused. Refusal answers 0, the same as an unchanged value, so a
// caller cannot tell the two apart by the result alone.
TEST_F(SettingsFile, APairThatDoesNotFitALineIsRefusedWhole)
{
    ESettingsFile file;
    Load(file, "");
    const std::string longest(4094 - 1, 'v');   // key "k" + value: 4094 characters, with "=" 4095
    EXPECT_NE(file.SetString("k", longest.c_str()), 0);
    EXPECT_EQ(file.GetString("k", nullptr), longest);

    const std::string tooLong(4094, 'v');
    EXPECT_EQ(file.SetString("k", tooLong.c_str()), 0);
    EXPECT_EQ(file.GetString("k", nullptr), longest) << "the old value stays";
    EXPECT_EQ(file.SetString("new", tooLong.c_str()), 0);
    EXPECT_EQ(file.GetString("new", nullptr), nullptr) << "no line was added for the refused key";
    // One line after three calls: the refused ones neither replaced the value of "k" nor appended
    // anything.
    EXPECT_EQ(file.GetLines().Count(), 1u);
}

// The text fills a line exactly and has no line feed of its own; saving adds the CR LF. Comparing
// inside EXPECT_TRUE keeps a failure from printing both 4096-byte texts.
TEST_F(SettingsFile, ALineReadAtFullLengthIsSavedWhole)
{
    WriteCapture::Register();
    ESettingsFile file;
    const std::string line(4094, 'q');
    Load(file, line);
    EXPECT_EQ(file.Save(), 1);
    EXPECT_TRUE(AsText(WriteCapture::Written()["cfg/test.ini"]) == line + "\r\n") << "no byte lost, none added";
}

// Sorting rebuilds the list from the keyed lines, so comments, blank lines, plain lines and
// superseded duplicates disappear. Keys compare in lower case: "_" is 0x5F and "a" is 0x61, so
// "_u" comes before "A", whereas upper case (0x41) would reverse them.
TEST_F(SettingsFile, SortKeepsTheCurrentLineOfEachKeyInCaseFreeOrder)
{
    ESettingsFile small;
    Load(small, "b=2\n# x\nA=1\n");
    small.Sort();
    EXPECT_EQ(Lines(small), (std::vector<std::string>{"A=1", "b=2"}));

    ESettingsFile file;
    Load(file, "b=2\n# x\nA=1\n\nplain\nb=3\n=e\n_u=4\n");
    file.Sort();
    // The older b=2 goes; "_" (0x5F) sorts before the lower-case letters; the empty key first.
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"=e", "_u=4", "A=1", "b=3"}));
    EXPECT_TRUE(file.IsDirty());
    EXPECT_EQ(file.GetInt("a", 0), 1) << "the keys point at the new lines";
    EXPECT_EQ(file.GetInt("B", 0), 3);

    // With no keys there is nothing to sort, and the lines are left alone; otherwise this file
    // would be emptied.
    ESettingsFile noKeys;
    Load(noKeys, "# only\ncomments\n");
    noKeys.Sort();
    EXPECT_EQ(Lines(noKeys), (std::vector<std::string>{"# only", "comments"}));
    EXPECT_FALSE(noKeys.IsDirty());
}

// Remove ignores case and answers whether a line went, so the second call gives 0. AddComment puts
// "# " before the text itself; callers pass the bare words.
TEST_F(SettingsFile, RemoveCommentAndClear)
{
    ESettingsFile file;
    Load(file, "a=1\nb=2\n");
    EXPECT_EQ(file.Remove("A"), 1);
    EXPECT_EQ(file.Remove("A"), 0);
    EXPECT_NE(file.AddComment("tuned"), nullptr);
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"b=2", "# tuned"}));
    EXPECT_EQ(file.GetString("a", "gone"), std::string("gone"));
    file.Clear();
    EXPECT_TRUE(file.GetLines().IsEmpty());
    EXPECT_EQ(file.GetString("b", nullptr), nullptr);
    EXPECT_STREQ(file.GetPath().CStr(), "cfg/test.ini") << "the path stays";
}

// The walk skips lines without a key. It gives the node of a keyed line only while more lines
// follow: "y=2" is returned because "# tail" comes after it.
TEST_F(SettingsFile, TheEntryWalkVisitsKeyedLinesAndEndsAtTheLastLine)
{
    ESettingsFile file;
    Load(file, "# c\nx=1\nplain\ny=2\n# tail\n");
    EString key, value;
    EListNode* n = file.FirstEntry(key, value);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(key.CStr(), "x");
    EXPECT_STREQ(value.CStr(), "1");
    n = file.NextEntry(n, key, value);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(key.CStr(), "y");
    EXPECT_STREQ(value.CStr(), "2");
    EXPECT_EQ(file.NextEntry(n, key, value), nullptr);

    // A keyed last line is copied, and the walk still answers null.
    ESettingsFile last;
    Load(last, "# c\nz=9");
    EXPECT_EQ(last.FirstEntry(key, value), nullptr);
    EXPECT_STREQ(key.CStr(), "z");
    EXPECT_STREQ(value.CStr(), "9");
}

// A failed Open answers 0 but remembers the path, which gives the later save its target. SetInt
// marks the file changed, and the Open inside Load closes it first, which writes "level=3". After
// that the new contents are in force, so "level" falls back to -1.
TEST_F(SettingsFile, AMissingFileKeepsItsPathAndSavesWhatWasSetOnClose)
{
    WriteCapture::Register();
    ESettingsFile file;
    EXPECT_EQ(file.Open("cfg/none.ini"), 0);
    EXPECT_STREQ(file.GetPath().CStr(), "cfg/none.ini");
    EXPECT_TRUE(file.GetLines().IsEmpty());
    file.SetInt("level", 3);
    // Opening another file closes this one with saving.
    Load(file, "other=1\n");
    EXPECT_EQ(AsText(WriteCapture::Written()["cfg/none.ini"]), "level=3\r\n");
    EXPECT_EQ(file.GetInt("level", -1), -1);
}

// A write needs save, and then either a change or force. Force without save writes nothing, as the
// second case shows. Close answers 1 in all four cases, so its result tells of success, not of
// whether bytes went out.
TEST_F(SettingsFile, CloseSavesAChangedFileAndAnUnchangedOneOnlyWhenForced)
{
    WriteCapture::Register();
    struct Case {
        const char* what;
        bool        change;
        bool        save;
        bool        force;
        bool        written;
    } cases[] = {
        {"changed, save", true, true, false, true},
        {"changed, no save", true, false, true, false},
        {"unchanged, save", false, true, false, false},
        {"unchanged, save and force", false, true, true, true},
    };
    for (const Case& c : cases) {
        // The capture is shared between cases, so an entry left from the one before would count as
        // written here.
        WriteCapture::Written().clear();
        ESettingsFile file;
        Load(file, "v=1\n");
        if (c.change)
            file.SetInt("v", 2);
        EXPECT_EQ(file.Close(c.save, c.force), 1) << c.what;
        EXPECT_EQ(WriteCapture::Written().count("cfg/test.ini"), c.written ? 1u : 0u) << c.what;
        EXPECT_TRUE(file.GetPath().IsEmpty()) << c.what;
        EXPECT_TRUE(file.GetLines().IsEmpty()) << c.what;
        EXPECT_FALSE(file.IsDirty()) << c.what;
    }
    ESettingsFile closed;
    EXPECT_EQ(closed.Close(true, true), 0) << "no path";
}

// WriteCapture is not registered here, so a save has nowhere to go. The file stays marked as
// changed, which is why the Close that follows tries the save again and passes on its 0.
TEST_F(SettingsFile, WithoutAWriteOpenerSavingFailsAndTheFileStaysChanged)
{
    ESettingsFile file;
    Load(file, "v=1\n");
    file.SetInt("v", 2);
    EXPECT_EQ(file.Save(), 0);
    EXPECT_TRUE(file.IsDirty());
    EXPECT_EQ(file.Close(true), 0) << "the failed save's answer";
}

} // namespace settingsfile_test
