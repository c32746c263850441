// The Recon stream's texts: 8-bit texts padded to even and wide texts with their order mark.
#include "simulator/core/recon.h"

#include "foundation/fixedstring.h"
#include "foundation/refstring.h"

namespace {

const u8 kNoText[2] = {0, 0};   // what a text that is not there reads as

} // namespace

char16_t Recon::StoredText::Unit(u32 index) const
{
    switch (form) {
    case kWideMsbFirst: return char16_t((bytes[2 * index] << 8) | bytes[2 * index + 1]);
    case kWideLsbFirst: return char16_t(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    default:            return char16_t(bytes[index]);
    }
}

void Recon::PadToEven()
{
    // The pad byte is skipped, not written.
    mPosition += mPosition & 1;
}

void Recon::AlignForWideText()
{
    AlignToByte();
    PadToEven();
}

// The zero-terminated text at the position. The position passes the stored text whatever its receiver keeps
// of it; a text without its zero before the end of the buffer sets the error and is taken as far as it goes.
Recon::StoredText Recon::LoadNarrowText()
{
    StoredText text = {kNoText, 0, StoredText::kNarrow};
    if (mPosition < mSize) {
        text.bytes = mBuffer + mPosition;
        const u32 room = mSize - mPosition;
        while (text.length < room && text.bytes[text.length] != 0)
            ++text.length;
        if (text.length == room)
            Fail();
    } else {
        Fail();
    }
    mPosition += text.length + 1;
    PadToEven();
    return text;
}

Recon::StoredText Recon::LoadWideText()
{
    AlignForWideText();
    const u8* mark = mPosition < mSize && mSize - mPosition >= 2 ? mBuffer + mPosition : nullptr;
    StoredText::Form form = StoredText::kNarrow;
    if (mark && mark[0] == 0xFF && mark[1] == 0xFE)
        form = StoredText::kWideMsbFirst;
    else if (mark && mark[0] == 0xFE && mark[1] == 0xFF)
        form = StoredText::kWideLsbFirst;
    if (form == StoredText::kNarrow)
        return LoadNarrowText();   // an 8-bit text stands where no order mark does

    StoredText text = {mark + 2, 0, form};
    const u32 room = (mSize - mPosition - 2) / 2;
    while (text.length < room && text.Unit(text.length) != 0)
        ++text.length;
    if (text.length == room)
        Fail();
    mPosition += 2 * (text.length + 2);
    PadToEven();
    return text;
}

void Recon::SaveNarrowText(const char* text, u32 length)
{
    if (mMode == kSave)
        if (u8* at = Span(mPosition, length + 1)) {
            for (u32 i = 0; i < length; ++i)
                at[i] = u8(text[i]);
            at[length] = 0;
        }
    mPosition += length + 1;
    PadToEven();
}

void Recon::SaveWideText(const char16_t* text, u32 length)
{
    AlignForWideText();
    if (mMode == kSave)
        if (u8* at = Span(mPosition, 2 * (length + 2))) {
            at[0] = 0xFF;
            at[1] = 0xFE;
            for (u32 i = 0; i <= length; ++i) {
                const u16 unit = i < length ? u16(text[i]) : 0;
                at[2 + 2 * i] = u8(unit >> 8);
                at[3 + 2 * i] = u8(unit);
            }
        }
    mPosition += 2 * (length + 2);
    PadToEven();
}

void Recon::StreamString(RefString& text)
{
    AlignToByte();
    if (mMode != kLoad) {
        SaveNarrowText(text.CStr(), text.Length());
        return;
    }
    const StoredText stored = LoadNarrowText();
    text.Assign(reinterpret_cast<const char*>(stored.bytes), stored.length);
}

void Recon::StreamStringBuffer(FixedString& text)
{
    AlignToByte();
    if (mMode != kLoad) {
        SaveNarrowText(text.CStr(), u32(text.Length()));
        return;
    }
    const StoredText stored = LoadNarrowText();
    text.Clear();
    text.Append(reinterpret_cast<const char*>(stored.bytes), s32(stored.length));
}

void Recon::StreamWideString(RefWString& text)
{
    if (mMode != kLoad) {
        SaveWideText(text.CStr(), text.Length());
        return;
    }
    const StoredText stored = LoadWideText();
    text = RefWString();
    text.Reserve(stored.length);
    for (u32 i = 0; i < stored.length; ++i)
        text.PushBack(stored.Unit(i));
}

void Recon::StreamWideStringBuffer(FixedWString& text)
{
    if (mMode != kLoad) {
        SaveWideText(text.CStr(), u32(text.Length()));
        return;
    }
    const StoredText stored = LoadWideText();
    text.Clear();
    // A longer stored text is cut to what the buffer holds; the position has passed all of it.
    const u32 keep = text.Capacity() > 0 ? u32(text.Capacity() - 1) : 0;
    for (u32 i = 0; i < stored.length && i < keep; ++i)
        text.AppendChar(stored.Unit(i));
}
