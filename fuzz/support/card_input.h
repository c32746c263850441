// Card images for the card targets. An image is at least six 8192-byte sectors behind a CRC, which a fuzzer
// would rarely get right by chance: the first byte of an input says how to make an image of the rest. Bit
// 0 pads or cuts the rest to the sector count its header declares (up to kPaddedSectors, so that every
// input stays quick to mount), bit 1 writes the CRC the header must hold; with neither the rest is the
// image exactly as given.
#pragma once

#include <cstring>

#include "fuzz_target.h"
#include "sdk_card.h"
#include "sub_card_image.h"

namespace fuzz {

constexpr u32 kPaddedSectors = 64;

inline Bytes CardImageFromInput(const u8* data, size_t size)
{
    if (size == 0)
        return Bytes();
    u8 mode = data[0];
    Bytes image(data + 1, data + size);
    if ((mode & 1) && image.size() >= 20) {
        u32 sectors = (u32(image[16]) << 24) | (u32(image[17]) << 16) | (u32(image[18]) << 8) | u32(image[19]);
        if (sectors >= SubCardImage::kMinSectors && sectors <= kPaddedSectors)
            image.resize(size_t(sectors) * CARD_SECTOR_SIZE, 0);
    }
    if ((mode & 2) && image.size() >= 2 * size_t(CARD_SECTOR_SIZE)) {
        u32 crc = SubCardImage::HeaderCrc(image.data());
        for (int i = 0; i < 4; ++i)
            image[60 + i] = u8(crc >> (24 - 8 * i));
    }
    return image;
}

// A seed: a formatted card of `sectors` sectors holding the named files, each `sectorCount` sectors of
// counting bytes, given as an input of the mode `mode` (with bit 0 only its first two sectors are kept).
inline Bytes CardSeed(u8 mode, u32 sectors, const std::vector<std::pair<const char*, u16>>& files)
{
    SubCardImage card;
    card.Format(sectors, CARD_ENCODE_ANSI);
    for (const auto& [name, count] : files) {
        s32 n = card.FreeEntry();
        if (n < 0 || !card.Allocate(n, count))
            break;
        SubCardEntry& e = card.Entry(n);
        e.used = true;
        std::strncpy(e.name, name, CARD_FILENAME_MAX);
        Bytes content(e.length);
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = u8(i % 251);
        card.WriteFile(n, 0, e.length, content.data());
    }
    Bytes image = card.Serialise();
    if (mode & 1)
        image.resize(2 * size_t(CARD_SECTOR_SIZE));
    Bytes input = {mode};
    input.insert(input.end(), image.begin(), image.end());
    return input;
}

} // namespace fuzz
