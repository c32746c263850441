/*
 * Checks the card image format from both sides of SubCardImage. TwoFileImage supplies one good
 * 16-sector image, which must parse and serialise back to the same bytes; the other cases damage
 * copies of it at chosen or random byte offsets. Reseal recomputes the checksum after an edit,
 * because without it the parser would refuse the image for its checksum and the structural checks
 * would go untested. A refused image must leave the card as it was, and an accepted one must pass
 * Check and be readable to the end of its files.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "sub_card_image.h"

namespace card_image_test {

constexpr u32 kSector = CARD_SECTOR_SIZE;

// The reflected CRC-32 a byte at a time through a table (the mutation case reseals thousands of images).
u32 Crc32(const u8* p, size_t n, u32 crc = 0)
{
    static const auto table = [] {
        std::array<u32, 256> t{};
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on the way in and out lets a result be passed back as crc to continue over a
    // second range, as Reseal does.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Seals a hand-edited image again, so that the reader's deeper checks are the ones that must catch it.
void Reseal(std::vector<u8>& b)
{
    // The checksum covers the first two sectors except its own four bytes at 60 to 63, where it is
    // stored high byte first. File contents after that are outside it.
    u32 crc = Crc32(b.data(), 60);
    crc = Crc32(b.data() + 64, 2 * kSector - 64, crc);
    b[60] = u8(crc >> 24);
    b[61] = u8(crc >> 16);
    b[62] = u8(crc >> 8);
    b[63] = u8(crc);
}

void PutBE16(std::vector<u8>& b, size_t at, u16 v)
{
    b[at] = u8(v >> 8);
    b[at + 1] = u8(v);
}

// A 16-sector card with two files: "one" of 2 sectors and "two" of 3 sectors.
std::vector<u8> TwoFileImage()
{
    SubCardImage card;
    card.Format(16, CARD_ENCODE_ANSI);
    const char* names[] = {"one", "two"};
    for (s32 n = 0; n < 2; ++n) {
        SubCardEntry& e = card.Entry(n);
        e.used = true;
        std::strcpy(e.name, names[n]);
        // Five sectors are the card's own, so "one" gets sectors 5 and 6; the edits below rely on
        // that placement.
        EXPECT_TRUE(card.Allocate(n, u16(2 + n)));
        std::vector<u8> data((2 + n) * kSector, u8(0x10 + n));
        card.WriteFile(n, 0, u32(data.size()), data.data());
    }
    return card.Serialise();
}

// The entries follow a 64-byte header and take 64 bytes each; the sector table starts at the
// second sector with 2 bytes per sector.
constexpr size_t kEntry0 = 64;
constexpr size_t kEntry1 = 64 + 64;
constexpr size_t kTable  = kSector;

TEST(CardImage, SerialiseAndParseRoundTrip)
{
    std::vector<u8> bytes = TwoFileImage();
    ASSERT_EQ(bytes.size(), size_t(16 * kSector));
    EXPECT_EQ(std::memcmp(bytes.data(), "CARDIMG", 8), 0);
    SubCardImage card;
    ASSERT_TRUE(card.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(card.SectorCount(), 16u);
    EXPECT_EQ(card.Find("one"), 0);
    EXPECT_EQ(card.Find("two"), 1);
    EXPECT_EQ(card.Find("on"), -1);
    // 16 sectors less 5 of the system area and 5 of file data leave 6.
    EXPECT_EQ(card.FreeSectors(), 16u - 5 - 5);
    std::vector<u8> data(3 * kSector);
    card.ReadFile(1, 0, u32(data.size()), data.data());
    EXPECT_EQ(data, std::vector<u8>(3 * kSector, 0x11));
    EXPECT_EQ(card.Serialise(), bytes) << "one writer, one reader: the bytes come back unchanged";
}

TEST(CardImage, InconsistentImagesAreRefused)
{
    // Each edit breaks one rule and leaves the rest of the image as it was. For instance, pointing
    // sector 5 at itself makes "one" loop, and starting "two" at sector 6 puts it on the second
    // sector of "one".
    struct Edit {
        const char* what;
        void (*apply)(std::vector<u8>&);
    } edits[] = {
        {"sector size", [](std::vector<u8>& b) { b[14] = 0x10; }},
        {"sector count larger than the file", [](std::vector<u8>& b) { b[19] = 17; }},
        {"sector count too small", [](std::vector<u8>& b) { b[19] = 5; }},
        {"unknown encoding", [](std::vector<u8>& b) { b[21] = 7; }},
        {"version", [](std::vector<u8>& b) { b[11] = 2; }},
        {"length differs from the chain", [](std::vector<u8>& b) { b[kEntry0 + 33] = 0x01; }},
        {"first sector in the system area", [](std::vector<u8>& b) { PutBE16(b, kEntry0 + 36, 1); }},
        {"first sector past the card", [](std::vector<u8>& b) { PutBE16(b, kEntry0 + 36, 400); }},
        {"chain ends early", [](std::vector<u8>& b) { PutBE16(b, kTable + 2 * 5, 0xFFFF); }},
        {"chain points outside", [](std::vector<u8>& b) { PutBE16(b, kTable + 2 * 5, 999); }},
        {"chain loops", [](std::vector<u8>& b) { PutBE16(b, kTable + 2 * 5, 5); }},
        {"files share a sector", [](std::vector<u8>& b) { PutBE16(b, kEntry1 + 36, 6); }},
        {"system sector marked free", [](std::vector<u8>& b) { PutBE16(b, kTable + 2 * 2, 0); }},
        {"allocated sector owned by no file", [](std::vector<u8>& b) { PutBE16(b, kTable + 2 * 15, 0xFFFF); }},
        {"empty name", [](std::vector<u8>& b) { b[kEntry0] = 0; }},
        {"duplicate name", [](std::vector<u8>& b) { std::memcpy(&b[kEntry1], "one", 4); }},
    };
    const std::vector<u8> good = TwoFileImage();
    for (const Edit& e : edits) {
        std::vector<u8> bad = good;
        e.apply(bad);
        Reseal(bad);
        SubCardImage card;
        // Six sectors, unlike the image's 16, so a half-applied parse would show in SectorCount.
        card.Format(6, CARD_ENCODE_ANSI);
        EXPECT_FALSE(card.Parse(bad.data(), bad.size())) << e.what;
        EXPECT_EQ(card.SectorCount(), 6u) << e.what << ": a refused image changes nothing";
    }
    std::vector<u8> unsealed = good;
    // Turns "one" into "oNe", a usable name, so the checksum is what must refuse it.
    unsealed[kEntry0 + 1] ^= 0x20;
    SubCardImage card;
    EXPECT_FALSE(card.Parse(unsealed.data(), unsealed.size())) << "checksum";
}

TEST(CardImage, ShortAndMutatedImagesNeverCrashTheReader)
{
    const std::vector<u8> good = TwoFileImage();
    SubCardImage card;
    // Lengths on and just below the edges of the header, the two checksummed sectors and the whole
    // image.
    for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(kSector), size_t(2 * kSector) - 1,
                     size_t(2 * kSector), good.size() - 1}) {
        std::vector<u8> shortImage(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(card.Parse(shortImage.data(), shortImage.size())) << n;
    }
    EXPECT_FALSE(card.Parse(nullptr, 0));

    // Random damage to the file system area, resealed so that every check past the checksum is reached. Each
    // round starts from the good image: the bytes the last round changed are put back rather than the whole
    // image copied again.
    std::mt19937 random(12345);
    int accepted = 0;
    std::vector<u8> bad = good;
    std::vector<size_t> changed;
    for (int round = 0; round < 3000; ++round) {
        for (size_t at : changed)
            bad[at] = good[at];
        // Reseal rewrites the checksum bytes each round, so they are put back along with the
        // damage.
        changed.assign({60, 61, 62, 63});
        int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            size_t at = random() % (2 * kSector);
            if (at >= 60 && at < 64)
                continue;
            bad[at] = u8(random());
            changed.push_back(at);
        }
        Reseal(bad);
        if (card.Parse(bad.data(), bad.size())) {
            ++accepted;
            EXPECT_TRUE(card.Check());
            std::vector<u8> data(kSector);
            for (s32 n = 0; n < CARD_MAX_FILE; ++n)
                if (card.Entry(n).used)
                    card.ReadFile(n, card.Entry(n).length - kSector, kSector, data.data());
        }
    }
    EXPECT_GT(accepted, 0) << "harmless changes (reserved bytes, unused entries) still parse";
}

} // namespace card_image_test
