// A block of UTF-16 text drawn with one font: it wraps the text to a box, measures it and draws it line by
// line, aligned and optionally shadowed. Positions and sizes are fractions of the screen (x of its width, y
// of its height).
//
// The text is not owned: whoever sets it keeps it alive while the block may draw it. The colour block is
// owned (allocated by Init). Layout is lazy: setters mark the block dirty and the next draw or measure
// measures first. A line holds at most kLineChars characters; longer runs go on to further lines.
// Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class ERFont;

class UITextBlock {
public:
    static constexpr u32 kLeftAligned = 0x1;          // clear: every line centred on the anchor x
    static constexpr u32 kLineCentred = 0x4;          // each line vertically centred on its position
    static constexpr u32 kBlockCentred = 0x8;         // the block centred vertically on the box centre
    static constexpr u32 kXIsCentre = 0x10;
    static constexpr u32 kYIsCentre = 0x20;
    static constexpr u32 kShadowed = 0x80;
    static constexpr u32 kLayoutNeeded = 0x10000000u;
    static constexpr u32 kOverflow = 0x40000000u;     // a line started below the box's bottom limit
    static constexpr u32 kLinesSkipped = 0x80000000u; // lines before the first line were skipped
    static constexpr u32 kLineChars = 254;

    UITextBlock() = default;
    ~UITextBlock();
    UITextBlock(const UITextBlock&) = delete;
    UITextBlock& operator=(const UITextBlock&) = delete;

    void Init();
    void MarkDirty() { flags |= kLayoutNeeded; }
    void Measure() { DrawAt(nullptr, 1.0f); }
    // Draws with a renderer; measures only without one.
    void DrawAt(ERenderDevice* renderer, f32 alpha);
    void Layout(ERenderDevice* renderer, f32 anchorX, f32 anchorY, f32 bottom, f32 alpha);

    const char16_t* text = nullptr;
    f32     x = 0.0f, y = 0.0f;
    f32     width = 0.0f, height = 0.0f;
    f32     marginX = 0.0f, marginY = 0.0f;
    f32     measuredWidth = 0.0f, measuredHeight = 0.0f;
    f32*    colour = nullptr;             // RGBA, owned
    f32     shadowAlpha = 1.0f;
    f32     shadowOffset = 2.0f;
    ERFont* font = nullptr;               // shared
    f32     textHeight = 0.0f;
    u32     flags = 0;
    s32     firstLine = 0;
    s32     lineCount = 0;
    s32     wrapCount = 0;
    f32     lineSpacing = 0.0f;
};
