// The sample disc's UI font (see sample_font.h).
#include "sample_font.h"

#include <fstream>
#include <sstream>

#include "font/e_fontdata.h"
#include "font/e_rfont.h"
#include "graphics/e_materialstate.h"
#include "io/e_storable.h"
#include "io/e_resourceheader.h"
#include "material_builders.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Reads characters drawn as rows of dots from font.txt, paints them into one square paletted
// texture, and builds the shader and the font file that lead to it. The font file names the shader
// by id, and the shader names the texture. The painting and the font file take each character's
// place from the same cell functions, so the rectangles in the font match the painted pictures; a
// change to the layout must go through those functions.
constexpr u32 kPaletteEntries = 256;
constexpr u8  kPalettedFormat = 138;   // 8 bits a texel through a palette of 32-bit entries

bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

// Any other character, a trailing space included, makes the row invalid.
bool Dots(const std::string& row, u32 width)
{
    if (row.size() != width)
        return false;
    for (char c : row)
        if (c != '#' && c != '.')
            return false;
    return true;
}

} // namespace

bool ReadFontSource(const std::string& sources, FontSource* out, std::string* problem)
{
    *out = {};
    const std::string path = sources + "/font.txt";
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    std::string line;
    u32 number = 0;
    // Set while a glyph's rows are being read and null otherwise; it decides how the next line is
    // understood.
    std::vector<std::string>* picture = nullptr;
    auto fail = [&](const std::string& what) {
        *problem = path + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Dot rows are taken before blank lines and comments are skipped, because a row may look
        // like a comment: with pictures one dot wide, "#" is a filled dot.
        if (picture && picture->size() < out->dotsHigh) {
            if (!Dots(line, out->dotsWide))
                return fail("a row of " + std::to_string(out->dotsWide) + " '#' and '.' expected");
            picture->push_back(line);
            continue;
        }
        picture = nullptr;
        if (line.empty() || line.rfind("# ", 0) == 0 || line == "#")
            continue;
        std::stringstream split(line);
        std::string word;
        split >> word;
        long long a = 0, b = 0;
        std::string first, second, rest;
        split >> first >> second;
        // True for exactly two words after the first; a third word makes the line invalid.
        const bool pair = !first.empty() && !second.empty() && !(split >> rest);
        if ((word == "dots" || word == "texels") && pair && ParseWhole(first, 10, 1, 26, &a) &&
            ParseWhole(second, 10, 1, 26, &b)) {
            (word == "dots" ? out->dotsWide : out->texelsAcross) = u32(a);
            (word == "dots" ? out->dotsHigh : out->texelsDown) = u32(b);
            continue;
        }
        // The character is taken from the raw line and not from the split words, so that the space
        // itself can be given a picture: "glyph " and one more space is seven characters.
        if (line.size() == 7 && line.rfind("glyph ", 0) == 0 && Printable(line[6])) {
            // Each of the two lines sets both of its numbers together, so testing one of each is
            // enough. The fit test below and the reading of rows need them.
            if (!out->dotsWide || !out->texelsAcross)
                return fail("\"dots\" and \"texels\" come before the first glyph");
            // A picture's size is its dots times the texels per dot: 10 dots of 2 texels take 20
            // texels, and the margin is added to that.
            if (kFontPictureLeft + out->dotsWide * out->texelsAcross > kFontGlyphWidth ||
                kFontPictureTop + out->dotsHigh * out->texelsDown > kFontCellHeight)
                return fail("the pictures do not fit a glyph's cell");
            if (out->glyphs.count(line[6]))
                return fail(std::string("a second picture of '") + line[6] + "'");
            picture = &out->glyphs[line[6]];
            continue;
        }
        return fail("not \"dots W H\", \"texels X Y\" or \"glyph C\" (C printable ASCII)");
    }
    // Catches a file that ends in the middle of a picture, which the loop above cannot notice.
    for (const auto& glyph : out->glyphs)
        if (glyph.second.size() != out->dotsHigh) {
            *problem = path + ": the picture of '" + glyph.first + "' is cut short";
            return false;
        }
    if (out->glyphs.empty()) {
        *problem = path + ": no glyph";
        return false;
    }
    return true;
}

// Cells run in code order from the space, sixteen to a row. 'A' is 33 places after the space, so
// it lies in column 1 of row 2.
u32 FontCellLeft(char c) { return u32(c - 0x20) % 16 * kFontCellWidth; }
u32 FontCellRow(char c) { return u32(c - 0x20) / 16; }
// Turns a row counted from the top of the cell into one counted from the other end: 0 becomes
// kFontCellHeight - 1. Pictures are therefore stored upside down in the texture.
u32 FontCellTexelRow(u32 fromTop) { return kFontCellHeight - 1 - fromTop; }

streamtest::Bytes FontPageTexture(const FontSource& source)
{
    mattest::TextureSpec spec;
    spec.width = u16(kFontPageSide);
    spec.height = u16(kFontPageSide);
    spec.format = kPalettedFormat;
    spec.hasPalette = 1;
    spec.bitsPerTexel = 8;
    spec.paletteBits = 32;
    spec.paletteEntries = u16(kPaletteEntries);
    // Every texel starts as palette entry 0, which is fully transparent, so only the dots need
    // painting.
    std::vector<u8> texels(kFontPageSide * kFontPageSide, 0);
    for (const auto& [c, rows] : source.glyphs) {
        const u32 left = FontCellLeft(c) + kFontPictureLeft;
        const u32 cell = FontCellRow(c) * kFontCellHeight;
        for (u32 r = 0; r < rows.size(); ++r)
            for (u32 d = 0; d < rows[r].size(); ++d) {
                if (rows[r][d] != '#')
                    continue;
                for (u32 y = 0; y < source.texelsDown; ++y) {
                    // Each dot becomes a block of texelsAcross by texelsDown texels. With two
                    // texels down, dot row 3 covers picture rows 6 and 7 below the top margin, and
                    // each is flipped within its cell.
                    const u32 row = cell + FontCellTexelRow(kFontPictureTop + r * source.texelsDown + y);
                    for (u32 x = 0; x < source.texelsAcross; ++x)
                        texels[row * kFontPageSide + left + d * source.texelsAcross + x] = 1;
                }
            }
    }
    // The order is fixed: descriptor, then texels, then palette.
    streamtest::Bytes image = mattest::Descriptor(spec);
    image.insert(image.end(), texels.begin(), texels.end());
    streamtest::Bytes palette(kPaletteEntries * 4, 0);
    // Both used entries are white and differ only in alpha, 0 for the background and 255 for the
    // dots, so a mix of the two changes only the alpha.
    for (u32 entry = 0; entry < 2; ++entry) {
        palette[4 * entry] = palette[4 * entry + 1] = palette[4 * entry + 2] = 255;
        palette[4 * entry + 3] = entry == 1 ? 255 : 0;
    }
    image.insert(image.end(), palette.begin(), palette.end());
    return mattest::TextureFile(image);
}

streamtest::Bytes FontPageShader(u32 textureId)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.MaterialFlags = 0;   // unlit: the text's own colour
    spec.Stages[0].Texture = textureId;
    spec.Stages[0].BlendFlags |= EShaderStage::kBlend;
    spec.Stages[0].StateFlags = 0;   // no depth test or write, no alpha test
    return mattest::ShaderFile(mattest::Record(spec));
}

streamtest::Bytes UIFontFile(bool drawn)
{
    EFontData data;
    data.top = 20;
    data.bottom = -4;
    data.defaultSpacing = 1;
    data.lineHeight = 26;
    data.designSize = 24;
    data.missingAdvance = 12;
    // The size, page and characters created here are handed to their owners through the Add calls
    // and are not deleted in this function.
    EFontSize* size = new EFontSize();
    size->pixelSize = 24;
    size->cellHeight = 26;
    EFontPage* page = new EFontPage();
    // Without a drawn page the shader id stays 0, while the glyph rectangles are written just the
    // same.
    page->shaderId = drawn ? FontPageShaderId() : 0;
    page->width = kFontPageSide;
    page->height = kFontPageSide;
    size->AddPage(page);
    // All 95 printable characters get an entry, whether or not font.txt draws them; one without a
    // picture shows its empty cell. Each has the same width, kFontGlyphWidth.
    for (u32 code = 0x20; code < 0x7F; ++code) {
        EFontCharacter* glyph = new EFontCharacter();
        glyph->left = FontCellLeft(char(code));
        glyph->right = glyph->left + kFontGlyphWidth;
        glyph->row = u16(FontCellRow(char(code)));
        glyph->page = 0;
        size->AddCharacter(code, glyph);
    }
    data.AddSize(size);
    // The font is written to a stream of its own first, because the header in front of it must
    // state the payload's size.
    EMemoryStream payload;
    payload.WriteEmbedded(data);
    if (payload.GetSize() == 0)
        return {};   // the writer had no memory: an empty resource, which make_sample_disc refuses
    EMemoryStream file;
    EResourceHeader header;
    header.mVersion = ERFont::kVersion;
    header.mSignature = ERFont::kSignature;
    header.mVariant = EResourceHeader::kNoVariant;
    header.mPayloadSize = payload.GetSize();
    header.Write(file);
    payload.CopyTo(file, 0, payload.GetSize());
    streamtest::Bytes bytes(file.GetSize());
    for (u32 i = 0; i < file.GetSize(); ++i)
        bytes[i] = file.ByteAt(i);
    return bytes;
}

u32 FontPageTextureId() { return EResourceNameToId("globaluifont_page0"); }
u32 FontPageShaderId() { return EResourceNameToId("globaluifont_page0_shader"); }

} // namespace sampledisc
