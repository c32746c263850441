// The sample disc's UI font (font.txt): the glyph pictures drawn into the page texture of the font's one
// size, and the shader that draws the page, in the stored forms the engine's readers take.
//
// The font has one size of 24 pixels whose glyph cells are 16 texels apart across and 26 down its one page of
// 256 x 256 texels, in the order of the printable ASCII characters from the space (16 a row). Each cell's
// glyph is 12 texels wide; a picture of font.txt sits in it 1 texel from its left and 2 from its top, each
// dot a block of texels. A cell is held upside down (its top row last): the font's glyph rectangles take
// a cell's last texel row at their top.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct FontSource {
    u32 dotsWide = 0;
    u32 dotsHigh = 0;
    u32 texelsAcross = 0;                          // texels a dot covers
    u32 texelsDown = 0;
    std::map<char, std::vector<std::string>> glyphs;   // rows of '#' and '.'
};

constexpr u32 kFontPageSide = 256;
constexpr u32 kFontCellWidth = 16;     // texels from one cell to the next across
constexpr u32 kFontCellHeight = 26;    // and down: the size's cell height
constexpr u32 kFontGlyphWidth = 12;    // texels of a cell its glyph covers
constexpr u32 kFontPictureLeft = 1;    // the picture's place in its cell
constexpr u32 kFontPictureTop = 2;

// Reads `sources`/font.txt; false (with the reason) when it cannot be read, a line is malformed, a character
// is not printable ASCII or given twice, or a picture does not fit its cell.
bool ReadFontSource(const std::string& sources, FontSource* out, std::string* problem);

// The cell of a printable character: its left texel column and its row of cells.
u32 FontCellLeft(char c);
u32 FontCellRow(char c);
// The texel row within a cell that shows the glyph's row `fromTop` (0 its top).
u32 FontCellTexelRow(u32 fromTop);

// The page texture ("TXFL" version 9): 8 bits a texel through a palette of 32-bit entries, entry 0 white and
// clear, entry 1 white and opaque; the dots of every picture opaque, all else clear.
streamtest::Bytes FontPageTexture(const FontSource& source);

// The page's shader ("SHDR"): one unlit stage that samples the page (its id, `textureId`) and blends it by
// its alpha, with no depth test.
streamtest::Bytes FontPageShader(u32 textureId);

// The UI font ("FONT" version 10): one size of 24 pixels, design size 24, top 20, bottom -4, spacing 1, line
// height 26, a glyph for every printable ASCII character in its cell, on one page drawn with the page's shader
// (`drawn`), or with none (its glyphs measure and lay out, and draw nothing).
streamtest::Bytes UIFontFile(bool drawn);

u32 FontPageTextureId();
u32 FontPageShaderId();

} // namespace sampledisc
