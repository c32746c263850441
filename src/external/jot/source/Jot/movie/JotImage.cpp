// The bounds-checked view over a movie image or constant file (see JotImage.h).
#include "JotImage.h"

#include <cstring>

#include "base/e_endian.h"

// Reads bytes, big-endian words and NUL-terminated strings from a movie or constant file,
// answering false when they do not lie wholly inside it. A failed read leaves the output as it
// was, which lets a caller preset a default. The functions after the getters are helpers for
// readers: one takes the script version from an image, two map a type or kind word to a byte size.
bool JotImageView::Read8(u32 offset, u8* out) const
{
    if (!Has(offset, 1))
        return false;
    *out = mBase[offset];
    return true;
}

bool JotImageView::Read16(u32 offset, u16* out) const
{
    if (!Has(offset, 2))
        return false;
    *out = EBE::Read16(mBase + offset);
    return true;
}

bool JotImageView::Read32(u32 offset, u32* out) const
{
    if (!Has(offset, 4))
        return false;
    *out = EBE::Read32(mBase + offset);
    return true;
}

bool JotImageView::StringAt(u32 offset, u32* length) const
{
    // An offset equal to the size already fails here, so the length searched below is at least 1
    // and cannot wrap.
    if (offset >= mSize)
        return false;
    const void* nul = std::memchr(mBase + offset, 0, mSize - offset);
    if (!nul)
        return false;
    if (length)
        *length = u32(static_cast<const u8*>(nul) - (mBase + offset));
    return true;
}

int JotImageScriptVersion(const JotImageView& image)
{
    u8 colon = 0;
    u8 digit = 0;
    if (!image.Read8(8, &colon) || colon != ':' || !image.Read8(9, &digit))
        return 6;
    // For '7' this is 0x37 - 0x30 = 7.
    return int(digit) - '0';
}

namespace JotLayout {

u32 CharacterRecordSize(u32 type)
{
    switch (type) {
    case kShape:      return 0x1c;
    case kEditText:   return 0x3c;
    case kFont:       return 0x14;
    case kButton:     return 0x40;
    case kSprite:     return 0x14;
    case kSound:      return 0x0c;
    case kBitmap:     return 0x0c;
    case kMorph:      return 0x10;
    case kMovie:      return kMovieRecordSize;
    case kStaticText: return 0x38;
    default:          return kCharHeadSize;
    }
}

u32 FrameItemSize(u32 kind)
{
    switch (kind) {
    case kItemActions:
    case kItemLabel:
    case kItemRemove:
    case kItemBackground:
    case kItemSound:       return 8;
    case kItemPlace:       return kPlaceItemSize;
    case kItemInitActions: return 12;
    default:               return 4;
    }
}

}   // namespace JotLayout
