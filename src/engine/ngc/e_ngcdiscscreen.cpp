// The disc-error screen: text painted with the console's ROM font straight into a video frame buffer.
#include "ngc/e_ngcmonitor.h"

#include <cstring>

#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "sdk_font.h"
#include "text/e_log.h"

namespace {

constexpr char16_t kLineFeed        = 10;
constexpr char16_t kLineFeedSwapped = 0x0A00;   // a line feed whose bytes came in the other order
constexpr char16_t kTab             = 9;
constexpr char16_t kSpace           = 0x20;
constexpr char16_t kTradeMark       = 0x2122;
constexpr u16      kTradeMarkGlyph  = 0x99;

constexpr u32 kGlyphBytes = ENgcMonitor::kGlyphCell * ENgcMonitor::kGlyphCell / 2;   // 4 bits a pixel

OSFontHeader* gFont;
u8*           gTarget;
u32           gTargetWidth;
u32           gTargetSize;
alignas(32) u8 gGlyph[kGlyphBytes];

bool IsLineFeed(char16_t c) { return c == kLineFeed || c == kLineFeedSwapped; }

s32 GlyphWidth(char16_t c)
{
    const char code[2] = {char(ENgcMonitor::GlyphCode(c)), 0};
    s32 width = 0;
    OSGetFontWidth(code, &width);
    return width;
}

// The intensity (0..15) of a pixel of the glyph buffer: 8 x 8 tiles across the cell, then down; each tile
// row is four bytes, the left pixel of a pair in the high nibble.
u8 GlyphPixel(s32 column, s32 row)
{
    constexpr s32 tilesPerRow = ENgcMonitor::kGlyphCell / 8;
    u8 b = gGlyph[((row / 8) * tilesPerRow + column / 8) * 32 + (row % 8) * 4 + (column % 8) / 2];
    return (column % 2) == 0 ? u8(b >> 4) : u8(b & 0x0F);
}

} // namespace

u16 ENgcMonitor::GlyphCode(char16_t c)
{
    // Accented letters come as 0xFF00 plus their 8-bit code: the low byte is the font's code.
    return c == kTradeMark ? kTradeMarkGlyph : u16(c & 0xFF);
}

void ENgcMonitor::LoadRomFont()
{
    if (gFont)
        return;
    bool sjis = OSGetFontEncode() == OS_FONT_ENCODE_SJIS;
    u32 fontSize = sjis ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    u32 workSize = sjis ? OS_FONT_ROM_SIZE_SJIS : OS_FONT_ROM_SIZE_ANSI;
    void* font = EHeap::GetVMHeap()->AllocAligned(fontSize, 32);
    void* work = EHeap::GetMainHeap()->AllocAligned(workSize, 32);
    if (font && OSInitFont(static_cast<OSFontHeader*>(font)))
        gFont = static_cast<OSFontHeader*>(font);
    else if (font)
        EHeap::GetVMHeap()->Free(font);
    if (work)
        EHeap::GetMainHeap()->Free(work);
    if (!gFont)
        ELog("The ROM font could not be loaded: the disc message stays blank\n");
}

void ENgcMonitor::FreeRomFont()
{
    if (gFont)
        EHeap::GetVMHeap()->Free(gFont);
    gFont = nullptr;
}

void ENgcMonitor::SetTextTarget(void* frameBuffer, u32 width, u32 size)
{
    gTarget = static_cast<u8*>(frameBuffer);
    gTargetWidth = width;
    gTargetSize = frameBuffer ? size : 0;
}

void ENgcMonitor::ClearTextTarget()
{
    for (u32 at = 0; at + 2 <= gTargetSize; at += 2)
        EBE::Write16(gTarget + at, kGreyTable[0]);
}

void ENgcMonitor::MeasureWord(const char16_t* text, s32* width, s32* count)
{
    *width = 0;
    *count = 0;
    if (text[0] == kSpace) {
        *width = GlyphWidth(kSpace);
        *count = 1;
        return;
    }
    for (s32 i = 0; text[i] != 0 && text[i] != kSpace && !IsLineFeed(text[i]); ++i) {
        *width += GlyphWidth(text[i]);
        ++*count;
    }
}

void ENgcMonitor::DrawGlyph(s32 x, s32 y)
{
    for (s32 row = 0; row < kGlyphCell; ++row) {
        s64 py = s64(y) + row;
        for (s32 column = 0; column < kGlyphCell; ++column) {
            s64 px = s64(x) + column;
            if (px < 0 || py < 0 || px >= s64(gTargetWidth))
                continue;
            u64 at = (u64(py) * gTargetWidth + u64(px)) * 2;
            if (at + 2 > gTargetSize)
                continue;
            EBE::Write16(gTarget + at, kGreyTable[GlyphPixel(column, row)]);
        }
    }
}

void ENgcMonitor::DrawText(s32 left, s32 top, const char16_t* text)
{
    if (!text || !gFont)
        return;
    s32 x = left;
    s32 y = top;
    const s32 right = s32(gTargetWidth) - kTextMargin;
    while (*text != 0) {
        char16_t c = *text;
        if (IsLineFeed(c)) {
            y += kGlyphCell;
            x = left;
            ++text;
            continue;
        }
        if (c == kTab) {
            x += kTabAdvance;
            ++text;
            continue;
        }
        s32 width, count;
        MeasureWord(text, &width, &count);
        // A word that does not fit starts the next line; a space never does.
        if (x + width > right && c != kSpace) {
            y += kGlyphCell;
            x = left;
        }
        if (x < kTextMargin)
            x = kTextMargin;
        for (s32 i = 0; i < count; ++i) {
            const char code[2] = {char(GlyphCode(text[i])), 0};
            std::memset(gGlyph, 0, sizeof gGlyph);
            s32 advance = 0;
            OSGetFontTexel(code, gGlyph, 0, kGlyphCell, &advance);
            DrawGlyph(x, y);
            x += advance;
        }
        text += count;
    }
}
