// TextFormat (type 36): the font, size, colour, alignment, style flags and margins text fields use. A script
// makes one with `new TextFormat (...)` and receives one from a field's getTextFormat and getNewTextFormat;
// setTextFormat merges one into the field's own record.
//
// Every field of a record has an unset value, so that a format says only what it changes: the empty font,
// size -1.0, colour -1, align 3, style flags 2, indent and margins -1. Style flags: bit 16 bold specified and
// bit 0 bold, bit 20 italic specified and bit 4 italic, bit 24 underline specified and bit 8 underline; bit 1
// is set in every value made here.
#pragma once

#include "JotNativeString.h"
#include "JotObject/JotObject.h"

constexpr u32 kJotStyleUnset = 2;
constexpr u32 kJotStyleBold = 0x1, kJotStyleBoldSet = 0x10000;
constexpr u32 kJotStyleItalic = 0x10, kJotStyleItalicSet = 0x100000;
constexpr u32 kJotStyleUnderline = 0x100, kJotStyleUnderlineSet = 0x1000000;

struct JotTextFormatRecord {
    JotNativeString font;
    float           size = -1.0f;
    s32             colour = -1;
    s32             align = 3;
    u32             style = kJotStyleUnset;
    s32             indent = -1;
    s32             leftMargin = -1;
    s32             rightMargin = -1;

    // Copies every field of `from` that is set: align when not 3, colour when not -1, the font when not
    // empty, size when not -1.0, the whole style word when not 2, indent and margins when not -1.
    void Merge(const JotTextFormatRecord& from);

    // A record from the general pool with every field unset, and its end (null ignored).
    static JotTextFormatRecord* Make();
    static void                 Free(JotTextFormatRecord* record);
};

// "left" and "true" 0, "right" 1, "center" 2; "false" and "none" 3; -1 for any other text.
s32 JotAlignFromText(const JotNativeString& text);

class JotTextFormat final : public JotObject {
public:
    // A fresh object with every field unset.
    static JotTextFormat* Create();
    // The object `new TextFormat (...)` makes from its arguments, the first on top of the stack: font, size,
    // colour, bold, italic, underline, two ignored, alignment, left margin, right margin, indent, one ignored.
    // Arguments beyond `count` or beyond the stack are not given.
    static JotTextFormat* CreateFromArguments(JotValue* const* first, u32 count);

    JotTextFormatRecord&       Record() { return mRecord; }
    const JotTextFormatRecord& Record() const { return mRecord; }

    JotValue* objectMemberLookup(const JotNativeString& name) override;
    bool      objectMemberSet(const JotNativeString& name, JotValue* value) override;

private:
    JotTextFormat() : JotObject(kJotTypeTextFormat, 8) {}
    ~JotTextFormat() override = default;

    JotTextFormatRecord mRecord;
};
