// The neighbourhood file and its save cache over arbitrary bytes: disc blocks (part 0, part 1, the thumbnail
// row, a house) handed to the file object's loaders, and a card image whose part, thumbnail and house
// entries come from the input loaded into the save cache and opened from it. Whatever loads is saved again
// and must load back to the same chunks.
//
// Input: one option byte (bit 0: the card, else the disc; bit 1: every block's checksum made right for its
// bytes after the mutation, else the blocks as given), then four parts framed as fuzz::Split frames them:
// part 0, part 1, the thumbnail row, house 1.
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/game/support/ngh_builders.h"
#include "../../tests/game/support/recording_card.h"
#include "fuzz_seal.h"
#include "fuzz_target.h"
#include "simulator/core/nghresfile.h"

namespace {

using nghtest::Bytes;
using nghtest::Order;

constexpr u8 kCardOption = 1;
constexpr u8 kResealOption = 2;

struct Snapshot {
    std::vector<nghtest::Chunk> chunks;
    bool operator==(const Snapshot&) const = default;
};

const u32 kTypes[] = {nghtest::Tag("TATT"), nghtest::Tag("NGBH"), nghtest::Tag("NBRS"), nghtest::Tag("FAMI"),
                      nghtest::Tag("User"), nghtest::Tag("thmb")};
const u32 kHouseTypes[] = {nghtest::Tag("SIMI"), nghtest::Tag("HOUS"), nghtest::Tag("Arry"),
                           nghtest::Tag("objt"), nghtest::Tag("ObjM"), nghtest::Tag("DUMP")};

void Collect(NghResFile& file, u32 type, Snapshot& s)
{
    for (s32 i = 1; ResourceBlob* blob = file.GetResourceAt(type, i, nullptr); ++i) {
        s16 id = 0;
        file.GetResourceId(blob, id);
        s.chunks.push_back({type, u16(id), Bytes(blob->data, blob->data + blob->size)});
    }
}

// Every chunk but the pictures (which the palette form changes) in list order, house by house.
Snapshot Take(NghResFile& file)
{
    Snapshot s;
    for (u32 t : kTypes)
        if (t != nghtest::Tag("thmb"))
            Collect(file, t, s);
    for (u32 h = 1; h <= 16; ++h) {
        file.SetCurrentHouse(h);
        for (u32 t : kHouseTypes)
            Collect(file, t, s);
    }
    file.SetCurrentHouse(1);
    return s;
}

// Part 0 as its writer lays it out (one 'TATT', one 'SIMI' and one 'HOUS' in every house), and no house but
// the first with contents.
bool IsWholePart0(NghResFile& file)
{
    bool whole = file.CountResources(nghtest::Tag("TATT")) == 1;
    for (u32 h = 1; h <= 16 && whole; ++h) {
        file.SetCurrentHouse(h);
        whole = file.CountResources(nghtest::Tag("SIMI")) == 1 && file.CountResources(nghtest::Tag("HOUS")) == 1
                && (h == 1 || !file.IsHouseLoaded(h));   // only house 1 has a block of its own here
    }
    file.SetCurrentHouse(1);
    return whole;
}

Bytes Sized(const Bytes& part, size_t size)
{
    Bytes b(size, 0);
    if (!part.empty())
        std::memcpy(b.data(), part.data(), std::min(part.size(), size));
    return b;
}

// Saves what loaded into a fresh cache and opens it again: the same chunks must come back.
void CheckRoundTrip(NghResFile& file)
{
    const bool house = file.IsHouseLoaded(1);
    if (!file.IsPartLoaded(0) || !file.IsPartLoaded(1) || !IsWholePart0(file))
        return;
    const Snapshot before = Take(file);
    if (file.SavePart0() != 1 || file.SavePart1() != 1)
        return;   // chunks that do not pack into their entry
    if (file.SavePart2() != 1 || (house && file.SaveHouseContents(1) != 1))
        return;
    NghResFile again;
    NghSaveCache& from = file.GetSaveCache();
    for (u32 offset : {24576u, 32768u, 147456u}) {
        Bytes entry(from.UsedSize(offset));
        if (!entry.empty() && from.ReadEntry(entry.data(), offset, u32(entry.size())) == kCacheOk)
            again.GetSaveCache().StoreEntry(entry.data(), offset, u32(entry.size()));
    }
    for (u32 k = 1; k <= 36; ++k) {
        const u32 offset = 73728 + (k - 1) * 2048;
        Bytes entry(from.UsedSize(offset));
        if (!entry.empty() && from.ReadEntry(entry.data(), offset, u32(entry.size())) == kCacheOk)
            again.GetSaveCache().StoreEntry(entry.data(), offset, u32(entry.size()));
    }
    if (again.OpenNamed(kNghCardFileName, 0) != 1)
        fuzz::Fail("a saved neighbourhood does not open again");
    if (house && again.LoadHouseContents(1) != 1)
        fuzz::Fail("a saved house does not load again");
    if (!(Take(again) == before))
        fuzz::Fail("a saved neighbourhood loads back with other chunks");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool fromCard = (data[0] & kCardOption) != 0;
    const bool reseal = (data[0] & kResealOption) != 0;
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data + 1, size - 1, 4);
    NghResFile::ResetPart1Checksums();

    if (!fromCard) {
        NghResFile file;
        Bytes part0 = Sized(parts[0], 8192);
        Bytes part1 = Sized(parts[1], 40960);
        Bytes row = Sized(parts[2], 73728);
        Bytes house = Sized(parts[3], 65536);
        if (reseal) {
            fuzz::ResealNghBlock(part0.data(), kNghPart0Size, NghByteOrder::Disc);
            fuzz::ResealNghBlock(part1.data(), kNghPart1Size, NghByteOrder::Disc);
            fuzz::ResealNghBlocks(row.data(), kNghThumbnailCount, kNghThumbnailSize, NghByteOrder::Disc);
            fuzz::ResealNghBlock(house.data(), kNghHouseSize, NghByteOrder::Disc);
        }
        const s32 p0 = file.LoadPart0(part0.data());
        const s32 p1 = file.LoadPart1(part1.data());
        const s32 p2 = file.LoadPart2(row.data());
        const s32 h = file.LoadHouseContents(1, house.data());
        if ((p0 != 0 && p0 != 1) || (p1 != 0 && p1 != 1) || (p2 != 0 && p2 != 1) || (h != 1 && h != 0 && h != -4))
            fuzz::Fail("a load answered a code it does not give");
        CheckRoundTrip(file);
        return;
    }

    // The card: a whole image whose block entries are the input's, native order.
    nghtest::RecordingCard card;
    std::vector<u8> image(kNghSaveSize, 0);
    auto put = [&](u32 offset, const Bytes& b, u32 room) {
        if (!b.empty())
            std::memcpy(image.data() + offset, b.data(), std::min<size_t>(b.size(), room));
    };
    put(24576, parts[0], 8192);
    put(32768, parts[1], 40960);
    put(73728, parts[2], 73728);
    for (u32 h = 0; h < 16; ++h)
        put(147456 + h * 65536, parts[3], 65536);
    if (reseal) {
        fuzz::ResealNghBlock(image.data() + kNghPart0Offset, kNghPart0Size, NghByteOrder::Native);
        fuzz::ResealNghBlock(image.data() + kNghPart1Offset, kNghPart1Size, NghByteOrder::Native);
        fuzz::ResealNghBlocks(image.data() + kNghThumbnailOffset, kNghThumbnailCount, kNghThumbnailSize,
                              NghByteOrder::Native);
        fuzz::ResealNghBlocks(image.data() + kNghHouseOffset, kNghHouseCount, kNghHouseSize, NghByteOrder::Native);
    }
    card.files[0] = image;
    NghResFile file;
    if (file.GetSaveCache().LoadFromCard(0, file) != kCacheOk)
        return;
    if (file.OpenNamed(kNghCardFileName, 0) == 1)
        file.LoadHouseContents(1);
    u32 differs = 0;
    file.CheckForeignSave(0, &differs);
    CheckRoundTrip(file);
}

void Seeds(const fuzz::Seeds& out)
{
    for (Order order : {Order::Little, Order::Big}) {
        const nghtest::Image image = nghtest::DefaultImage(order, 8, 3);
        Bytes row;
        for (const Bytes& t : image.thumbnails) {
            const Bytes entry = Sized(t, 2048);
            row.insert(row.end(), entry.begin(), entry.end());
        }
        const fuzz::Bytes framed = fuzz::Join({image.part0, image.part1, row, image.houses[0]});
        for (u8 reseal : {u8(0), kResealOption}) {
            fuzz::Bytes input{u8((order == Order::Big ? kCardOption : 0) | reseal)};
            input.insert(input.end(), framed.begin(), framed.end());
            out.Add(std::string(order == Order::Big ? "card-image" : "disc-blocks") + (reseal ? "-resealed" : ""),
                    input);
        }
    }
    const nghtest::Image old = nghtest::DefaultImage(Order::Little, 7, 4);
    fuzz::Bytes input{0};
    const fuzz::Bytes framed = fuzz::Join({old.part0, old.part1, old.thumbnails[0], old.houses[0]});
    input.insert(input.end(), framed.begin(), framed.end());
    out.Add("disc-version-7", input);

    // A house block whose contents lack their arrays: refused, so it neither loads twice nor vanishes on save.
    const nghtest::Image disc = nghtest::DefaultImage(Order::Little, 8, 3);
    std::vector<nghtest::Chunk> noArrays;
    for (const nghtest::Chunk& c : nghtest::HouseChunks(1))
        if (c.type != nghtest::Tag("Arry"))
            noArrays.push_back(c);
    fuzz::Bytes orphan{kResealOption};
    const fuzz::Bytes orphanFramed =
        fuzz::Join({disc.part0, disc.part1, Bytes(), nghtest::Block(3, noArrays, Order::Little)});
    orphan.insert(orphan.end(), orphanFramed.begin(), orphanFramed.end());
    out.Add("house-without-arrays", orphan);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
