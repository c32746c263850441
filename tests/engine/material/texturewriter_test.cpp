// Texture export: the TGA bytes of 32-bit and palettised textures, the colour-map sizing, the texture and
// shader descriptions, the confined file names and what a failed write answers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "byte_builders.h"
#include "image_texture_support.h"
#include "io/e_filesystem.h"
#include "material/e_texturewriter.h"

using namespace imagetest;

namespace texturewriter_test {

// Stands in for the disk. A path appears here only once its file has been closed, so a missing key
// means no file was finished. Looking up with [] would add an empty entry, so absence is tested
// with count().
std::map<std::string, std::string> gFiles;    // path -> bytes written
bool gShortWrites = false;                     // the files take one byte less than given
// Counts each call of the opener, including one that answers null, so zero means that opening a
// file was not even tried.
int  gOpens = 0;

class ExportFile : public streamtest::ByteStream {
public:
    explicit ExportFile(std::string path) : mPath(std::move(path)) {}
    void Close() override
    {
        // Copied before the base class closes, so the result does not depend on what Close leaves
        // in Data(). The assignment replaces the bytes of an earlier file with the same path.
        gFiles[mPath] = std::string(Data().begin(), Data().end());
        ByteStream::Close();
    }
    u32 Write(const void* buffer, u32 count) override
    {
        // A count of 0 is passed on unchanged: 0 - 1 in a u32 would wrap to 0xFFFFFFFF.
        return ByteStream::Write(buffer, gShortWrites && count ? count - 1 : count);
    }

private:
    std::string mPath;
};

// Opener for the three export extensions. A mode containing 'w' gets a newly allocated stream,
// which nothing in this fixture deletes; any other mode gets null.
EStream* OpenExportFile(u32, const char* path, const char* mode, u32, u32, u32)
{
    ++gOpens;
    return std::strchr(mode, 'w') ? new ExportFile(path) : nullptr;
}

class TextureExport : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        gFileSystem.Init(kStreamKeyUnset);
        // Saved before the fixture adds its own openers, so that TearDown can register exactly
        // these again.
        for (u32 i = 0; i < gFileSystem.GetOpenerCount(); ++i)
            kept.push_back(gFileSystem.GetOpener(i));
        for (const char* extension : {"tga", "tdf", "sdf"})
            gFileSystem.RegisterOpener(&OpenExportFile, kStreamKeyUnset, 2, kStreamKeyUnset, extension);
        // These globals outlive a test; without the reset, files or counts from the previous test
        // could satisfy the checks of the next.
        gFiles.clear();
        gShortWrites = false;
        gOpens = 0;
    }
    void TearDown() override
    {
        // Shutdown comes before the saved openers are registered again, in their saved order; the
        // base fixture is torn down last, the reverse of SetUp.
        gFileSystem.Shutdown();
        for (const EStreamOpener& o : kept)
            gFileSystem.RegisterOpener(o.factory, o.device, o.access, o.variant, o.extension);
        ImageTest::TearDown();
    }
    static ETextureWriter Writer()
    {
        ETextureWriter w;      // the character export's header: type 2, 32 bits a pixel, descriptor 8
        return w;
    }
    // Joins the lines with a newline after each, the last one included, as the description files
    // end that way.
    static std::string Lines(std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + "\n";
        return text;
    }
    std::vector<EStreamOpener> kept;
};

TEST_F(TextureExport, ATwoPixelImageIsHeaderPixelsAsBgraAndTheFooter)
{
    // Red is the top byte of a pixel word and alpha the lowest, so 0x01020304 reaches the file as
    // 3, 2, 1, 4.
    ETexture* t = Make(2, 1, 32, {0x01020304u, 0x05060708u});
    ETextureWriter w = Writer();
    ASSERT_EQ(ExportTexture(&w, "Thumbs/Small", t, false, false, nullptr), 1);
    ASSERT_EQ(gFiles.count("export/thumbs/small.tga"), 1u);
    const std::string& f = gFiles["export/thumbs/small.tga"];
    // 18 header bytes, 2 pixels of 4 bytes and 26 footer bytes make 52.
    ASSERT_EQ(f.size(), 52u);
    // The explicit length is needed because the text contains zero bytes. Width 2 and height 1 are
    // the little-endian pairs at offsets 12 and 14, followed by the depth 0x20 and the descriptor
    // 8.
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x20\x08", 18);
    EXPECT_EQ(f.substr(0, 18), header);
    EXPECT_EQ(f.substr(18, 8), std::string("\3\2\1\4\7\6\5\x08", 8));
    // The footer opens with two 4-byte offsets, both zero here, and its signature follows at 34.
    EXPECT_EQ(f.substr(26, 8), std::string(8, '\0'));
    EXPECT_EQ(f.substr(34), std::string("TRUEVISION-XFILE.\0", 18));
}

TEST_F(TextureExport, APalettisedTextureWritesEachPixelsPaletteColour)
{
    // The indices 2, 0, 1 differ from the palette order, so the first pixel must be entry 2,
    // 0x90A0B0C0, written as B0 A0 90 C0.
    ETexture* t = Make(3, 1, 8, {2, 0, 1}, {0x10203040u, 0x50607080u, 0x90A0B0C0u});
    ETextureWriter w = Writer();
    ASSERT_EQ(ExportTexture(&w, "p", t, false, false, nullptr), 1);
    const std::string& f = gFiles["export/p.tga"];
    // Three indexed pixels take 12 bytes, 4 each, and the size leaves no room for a stored
    // palette.
    ASSERT_EQ(f.size(), 18u + 12 + 26);
    EXPECT_EQ(f.substr(18, 12), std::string("\xB0\xA0\x90\xC0\x30\x20\x10\x40\x70\x60\x50\x80", 12));
}

TEST_F(TextureExport, AColourMapLengthAddsZeroBytesAfterTheFooter)
{
    ETexture* t = Make(1, 1, 32, {0xAABBCCDDu});
    ETextureWriter w = Writer();
    w.colorMapLength = 5;
    w.colorMapDepth = 24;
    ASSERT_EQ(ExportTexture(&w, "m", t, false, false, nullptr), 1);
    const std::string& f = gFiles["export/m.tga"];
    // 5 entries of 24 bits are 5 * 3 = 15 bytes. They follow the footer, which ends at 18 + 4 + 26
    // = 48.
    ASSERT_EQ(f.size(), 18u + 4 + 26 + 15);
    EXPECT_EQ(f.substr(5, 3), std::string("\5\0\x18", 3));
    EXPECT_EQ(f.substr(18, 4), std::string("\xCC\xBB\xAA\xDD", 4));
    EXPECT_EQ(f.substr(30, 18), std::string("TRUEVISION-XFILE.\0", 18));
    EXPECT_EQ(f.substr(48), std::string(15, '\0'));
}

TEST_F(TextureExport, NothingIsWrittenWithoutATextureOrAnAcceptablePath)
{
    ETexture* t = Make(1, 1, 32, {1});
    ETextureWriter w = Writer();
    EXPECT_EQ(ExportTexture(&w, "x", nullptr, true, true, nullptr), 0);
    EXPECT_EQ(ExportTexture(&w, "", t, true, true, nullptr), 0);
    EXPECT_EQ(ExportTexture(&w, nullptr, t, true, true, nullptr), 0);
    EXPECT_EQ(ExportTexture(&w, "../../etc/passwd", t, true, true, nullptr), 0);
    EXPECT_EQ(ExportTexture(&w, "/abs/name", t, true, true, nullptr), 0);
    // Both descriptions were asked for as well, so zero opens shows that a refused call stops
    // before any of the three files.
    EXPECT_EQ(gOpens, 0);
}

TEST_F(TextureExport, AFailedWriteStillAnswersOneButTheWriteReportsIt)
{
    ETexture* t = Make(1, 1, 32, {1});
    ETextureWriter w = Writer();
    gShortWrites = true;
    EXPECT_EQ(ExportTexture(&w, "short", t, true, true, nullptr), 1);
    // One open each for the image, the texture description and the shader description: a short
    // write in one does not keep the others from being tried.
    EXPECT_EQ(gOpens, 3);
    EXPECT_EQ(w.WriteSdf(), 0);
    EXPECT_EQ(w.WriteAll(), 0);
    gShortWrites = false;
    // The writer still holds the path from the export, so the same call succeeds once writes are
    // complete; the 0 above came from the short write alone.
    EXPECT_EQ(w.WriteSdf(), 1);
    EXPECT_EQ(w.WriteTga(), 0) << "the export's pixels are not kept past it";
    w.pixelDepth = 24;
    EXPECT_EQ(w.WriteTga(), 0) << "only 32 bits a pixel are written";
}

TEST_F(TextureExport, TheTextureDescriptionListsTheOptionsForAllThreePlatforms)
{
    ETexture* t = Make(4, 2, 32, {});
    ETextureWriter w = Writer();
    ETdfOptions options;
    options.width = 64;
    options.height = 64;
    options.filter = "Mitchell";
    // An empty text counts as not given, so the format falls back to Index256. The size 64 x 64
    // differs from the 4 x 2 texture to show that the options win.
    options.format = "";
    options.wrap = "Clamp";
    ASSERT_EQ(ExportTexture(&w, "Chars/Bob", t, true, false, &options), 1);
    std::string expected = Lines({"Version=3", "MinorVersion=0"});
    // The blocks follow in this fixed order and differ only in Composite, which is True for NGC
    // alone. The single wrap option fills both U and V.
    for (std::string p : {"PS2", "XBox", "NGC"})
        expected += p + ":Width=64\n" + p + ":Height=64\n" + p + ":Filter=Mitchell\n" + p + ":Format=Index256\n" + p +
                    ":Trilinear=True\n" + p + ":Mipmap=False\n" + p + ":Composite=" + (p == "NGC" ? "True" : "False") +
                    "\n" + p + ":U=Clamp\n" + p + ":V=Clamp\n";
    EXPECT_EQ(gFiles["export/chars/bob.tdf"], expected);

    gFiles.clear();
    // Without options the size comes from the exported texture, 4 x 2, and the filter and wrap
    // take their defaults.
    ASSERT_EQ(w.WriteTdf(nullptr), 1);
    const std::string& defaults = gFiles["export/chars/bob.tdf"];
    EXPECT_NE(defaults.find("PS2:Width=4\nPS2:Height=2\nPS2:Filter=LancZos3\nPS2:Format=Index256\n"), std::string::npos);
    EXPECT_NE(defaults.find("NGC:U=Tile\nNGC:V=Tile\n"), std::string::npos);
}

TEST_F(TextureExport, DescriptionTextsWithLineBreaksOrOverLongAreRefused)
{
    ETexture* t = Make(1, 1, 32, {});
    ETextureWriter w = Writer();
    // This export gives the writer its path but asks for no description, so a tdf file could only
    // come from the calls below.
    ASSERT_EQ(ExportTexture(&w, "opts", t, false, false, nullptr), 1);
    const std::string longText(ETdfOptions::kMaxText + 1, 'a');
    // The format is one key per line, so a line break inside a value would start a new entry, here
    // a second PS2:Width.
    for (const char* bad : {"Clamp\nPS2:Width=1", "Tile\r", longText.c_str()}) {
        ETdfOptions options;
        options.wrap = bad;
        EXPECT_EQ(w.WriteTdf(&options), 0);
        // Wrap is cleared before the filter is tried, so that each field has to be refused on its
        // own.
        options.wrap = nullptr;
        options.filter = bad;
        EXPECT_EQ(w.WriteTdf(&options), 0);
    }
    EXPECT_EQ(gFiles.count("export/opts.tdf"), 0u);
}

TEST_F(TextureExport, TheShaderDescriptionNamesTheLowerCaseFilePart)
{
    ETexture* t = Make(1, 1, 32, {});
    ETextureWriter w = Writer();
    // The path already starts with the export folder, in another case; it is lowered and not
    // prefixed a second time.
    ASSERT_EQ(ExportTexture(&w, "Export/Thumbs/BigPic", t, false, true, nullptr), 1);
    EXPECT_EQ(gFiles.count("export/thumbs/bigpic.tga"), 1u) << "the image is always written";
    EXPECT_EQ(gFiles.count("export/thumbs/bigpic.tdf"), 0u) << "the texture description was not asked for";
    const std::string expected = Lines({
        "Version=3", "MinorVersion=0", "AmbientColor=[R=255, G=255, B=255]", "AmbientScale=1",
        "BackfaceCull=False", "DiffuseColor=[R=255, G=255, B=255]", "DiffuseScale=1", "FaceCamera=Normal",
        "FrontfaceCull=False", "LightOtherSide=False", "PassCount=1", "RuntimeLight=False", "Shadow=Normal",
        "Sort=Objects", "SortOffset=0", "0:AlphaBlendEnabled=True", "0:AlphaTest=False",
        "0:AlphaTestThreshold=0.01", "0:BlendEquation=[Src,Dst,Src,Dst,1]", "0:FramesPerTexture=1",
        "0:GouraudShaded=True", "0:MipmapShift=0", "0:Projection=Side", "0:RenderMode=Modulate",
        "0:SequenceCount=0", "0:TextureCoordinateSource=First", "0:TextureCount=1",
        "0:TextureName0=bigpic.tga", "0:TextureSequence=", "0:UOffset=0", "0:UScale=1", "0:UScroll=0",
        "0:VOffset=0", "0:VScale=1", "0:VScroll=0", "0:ZTest=True", "0:ZWrite=True",
    });
    // The whole text is compared, so the order of the keys matters too. TextureName0 holds the
    // last part of the path without its folders.
    EXPECT_EQ(gFiles["export/thumbs/bigpic.sdf"], expected);
}

TEST_F(TextureExport, PathsAreConfinedToTheExportFolderInSafeLowerCaseNames)
{
    // Accepted paths are lowered, and a space, dot or semicolon becomes an underscore while a
    // hyphen stays: "a.b;rm -rf" gives a_b_rm_-rf. Only a whole first part "export" counts as the
    // folder, so "exports/a" still gets the prefix. Empty, "." and ".." parts, a leading slash and
    // a drive colon are refused.
    struct Case {
        const char* path;
        const char* confined;     // null: refused
    } cases[] = {
        {"Bob Smith", "export/bob_smith"},
        {"Export/Thumbs/BIG", "export/thumbs/big"},
        {"exports/a", "export/exports/a"},
        {"thumbs\\Small", "export/thumbs/small"},
        {"a.b;rm -rf", "export/a_b_rm_-rf"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/./x", nullptr},
        {"/root/x", nullptr},
        {"\\x", nullptr},
        {"c:x", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        EString out;
        EXPECT_EQ(ETextureWriter::ConfinePath(c.path, &out), c.confined != nullptr) << c.path;
        if (c.confined) {
            EXPECT_STREQ(out.CStr(), c.confined);
        }
    }
    // One character over the limit and otherwise acceptable, so the length alone must cause the
    // refusal.
    const std::string tooLong(ETextureWriter::kMaxPathLength + 1, 'a');
    EString out;
    EXPECT_FALSE(ETextureWriter::ConfinePath(tooLong.c_str(), &out));
}

} // namespace texturewriter_test
