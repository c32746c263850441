// The console's built-in (ROM) font, which the OS can render without any game data: used for messages the
// program must show when the disc cannot be read.
//
// Contract a caller can rely on:
// - The console's font encoding is OS_FONT_ENCODE_ANSI: one byte a character, codes 0x20..0xFF in the
//   console's 8-bit character set (Latin-1 letters, 0x99 the trademark sign).
// - OSInitFont fills a caller's buffer of OS_FONT_SIZE_ANSI bytes with the font; the renderers below read
//   that buffer, which must stay alive while they are used. A caller sizes a temporary buffer of
//   OS_FONT_ROM_SIZE_ANSI bytes for the load as on the console; the substitute does not need it.
// - Every glyph sits in a 24 x 24 cell and advances the pen by 12 pixels. Codes without a glyph render
//   nothing but still advance.
// - Images are 4-bit intensities (0 black .. 15 white) in 8 x 8-pixel tiles of 32 bytes: tiles run left to
//   right across the image width, then down; inside a tile each row is 4 bytes, the left pixel of a pair in
//   the high nibble. OSGetFontTexel ORs a glyph's pixels into the image (it never clears any),
//   so a caller clears the image first.
#pragma once

#include "sdk_types.h"

constexpr u16 OS_FONT_ENCODE_ANSI = 0;
constexpr u16 OS_FONT_ENCODE_SJIS = 1;

constexpr u32 OS_FONT_SIZE_ANSI     = 65824;     // the loaded font
constexpr u32 OS_FONT_SIZE_SJIS     = 593636;
constexpr u32 OS_FONT_ROM_SIZE_ANSI = 12288;     // the temporary buffer of a load
constexpr u32 OS_FONT_ROM_SIZE_SJIS = 0x4D000;

constexpr s32 OS_FONT_CELL_SIZE = 24;            // cell width and height in pixels
constexpr s32 OS_FONT_ADVANCE   = 12;

// The start of a loaded font buffer; the glyph data follows it.
struct OSFontHeader {
    u16 fontType;       // OS_FONT_ENCODE_*
    u16 firstChar;
    u16 lastChar;
    u16 invalidChar;
    u16 ascent;
    u16 descent;
    u16 width;          // advance of every glyph
    u16 leading;
    u16 cellWidth;
    u16 cellHeight;
    u32 glyphSize;      // bytes of one glyph image
    u32 glyphOffset;    // from the start of the buffer to the image of firstChar
};

u16         OSGetFontEncode();
BOOL        OSInitFont(OSFontHeader* fontData);      // FALSE for a null buffer
// Renders the glyph of string[0] into `image` (stride: its width in pixels, a multiple of 8) with its cell's
// left edge at x = pos, top at y = 0. Stores the advance in *width when given; returns string + 1.
const char* OSGetFontTexel(const char* string, void* image, s32 pos, s32 stride, s32* width);
// The advance of string[0]; returns string + 1.
const char* OSGetFontWidth(const char* string, s32* width);
