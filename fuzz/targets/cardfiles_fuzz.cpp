// The memory-card manager's reads over whatever card image the slot holds: listing, finding, checking,
// free space and reading files at offsets and lengths of the caller's choosing.
#include <cstdio>
#include <cstring>
#include <string>

#include "card_input.h"
#include "fuzz_target.h"
#include "ngc/e_ngcmemorycard.h"

namespace {

void Input(const u8* data, size_t size)
{
    // The last four bytes (when there are more than a header's worth) choose where the reads go; the rest
    // is the image in slot 0.
    u32 choice = 0;
    if (size > 64) {
        choice = (u32(data[size - 4]) << 24) | (u32(data[size - 3]) << 16) | (u32(data[size - 2]) << 8)
               | u32(data[size - 1]);
        size -= 4;
    }
    fuzz::Bytes image = fuzz::CardImageFromInput(data, size);
    std::string path = fuzz::CardsDir() + "/slot0.card";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }

    int usable = 0;
    gNgcMemoryCard.CheckCard(0, &usable);
    u32 freeBytes = 0, freeFiles = 0, sectorSize = 0;
    gNgcMemoryCard.GetFreeBytes(0, &freeBytes);
    gNgcMemoryCard.GetFreeFiles(0, &freeFiles);
    gNgcMemoryCard.GetSectorSize(0, &sectorSize);
    static char names[CARD_MAX_FILE][kCardNameEntrySize];
    std::memset(names, 0, sizeof names);
    gNgcMemoryCard.ListFiles(0, 0, CARD_MAX_FILE, names);
    // Reads in the card's 512-byte units, inside and past the end of each listed file.
    const u32 length = ((choice & 0x3F) + 1) * CARD_READ_SIZE;
    const u32 offset = ((choice >> 6) & 0x7F) * CARD_READ_SIZE;
    fuzz::ExactCopy buffer(nullptr, length);
    for (s32 n = 0; n < CARD_MAX_FILE && names[n][0]; ++n) {
        int found = 0;
        gNgcMemoryCard.FindFile(names[n], 0, &found);
        gNgcMemoryCard.ReadFile(names[n], 0, length, offset, buffer.Data());
        gNgcMemoryCard.ReadFileStart(names[n], 0, CARD_READ_SIZE, buffer.Data());
    }
    gNgcMemoryCard.ReadFile("no such file", 0, length, offset, buffer.Data());
}

void Seeds(const fuzz::Seeds& out)
{
    fuzz::Bytes choice = {0, 0, 0x40, 0x03};   // 4 units from unit 1
    for (auto [name, seed] : {std::pair<const char*, fuzz::Bytes>{"two-files", fuzz::CardSeed(0, 10, {{"settings", 1},
                                                                                                   {"neighbourhood", 3}})},
                              {"short-two-files", fuzz::CardSeed(3, 12, {{"settings", 1}, {"neighbourhood", 3}})},
                              {"short-empty", fuzz::CardSeed(3, 8, {})}}) {
        seed.insert(seed.end(), choice.begin(), choice.end());
        out.Add(name, seed);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
