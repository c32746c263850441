// Flash resources: entries read from the archive, entries left out, bitmaps turned into textures with their
// little-endian fields swapped, geometry lookups, detaching the package, and the memory each step frees.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "data/e_rflash.h"
#include "material_test_support.h"

using namespace mattest;

namespace {

// The two optional fields make the directory disagree with the data, which is still written in
// full.
struct EntrySpec {
    std::string        name;
    Bytes              data;
    std::optional<u32> size{};     // stored instead of the data's size
    std::optional<u32> offset{};   // stored instead of where the data lands
};

// A BIGF archive: the directory, then every entry's data in order; offsets count from the archive's start.
Bytes Archive(const std::vector<EntrySpec>& entries)
{
    // The size has to be known first because the entries' offsets start behind the directory: 16
    // bytes, then 8 plus the name and its terminator for each entry. A single "x.jot" gives 16 + 8
    // + 6 = 30.
    u32 directorySize = 16;
    for (const EntrySpec& e : entries)
        directorySize += 8 + u32(e.name.size()) + 1;
    BE dir;
    // The 0 holds the place of the total size, which is written at byte 4 once the data is
    // complete.
    dir.text("BIGF", false).u32v(0).u32v(u32(entries.size())).u32v(directorySize);
    Bytes data;
    for (const EntrySpec& e : entries) {
        // The default offset counts the data appended so far, so a false offset or size in one
        // entry does not shift those after it.
        dir.u32v(e.offset.value_or(directorySize + u32(data.size()))).u32v(e.size.value_or(u32(e.data.size())));
        dir.text(e.name.c_str());
        data.insert(data.end(), e.data.begin(), e.data.end());
    }
    Bytes archive = dir.bytes;
    EBE::Write32(archive.data() + 4, u32(archive.size() + data.size()));
    archive.insert(archive.end(), data.begin(), data.end());
    return archive;
}

Bytes FlashFile(const Bytes& archive, u32 version = 3)
{
    // The header takes 20 bytes in front of the archive, and version 3 is the one the reader
    // accepts.
    return Concat({Header(version, ESignature("FLSH"), 0xFFFFFFFFu, u32(archive.size())), archive});
}

// n bytes counting from `seed` in steps of 7, so that entries can be told apart.
Bytes Counting(size_t n, u8 seed)
{
    // 7 shares no factor with 256, so the values repeat only after 256 bytes.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = u8(seed + i * 7);
    return b;
}

// A bitmap entry as stored: a word, the descriptor with its multi-byte fields little-endian, an 8-bit texel
// level (texel i = seed + i), a 1024-byte palette and the two little-endian values.
Bytes Bitmap(u16 width, u16 height, u32 flags, u32 value1, u32 value2, u8 seed = 3)
{
    // A 4-byte word and a 32-byte descriptor. An 8 x 4 bitmap then takes 36 + 32 + 1024 + 8 = 1100
    // bytes.
    Bytes b(36, 0);
    ELE::Write32(&b[0], 0x11223344u);
    ELE::Write32(&b[4], 0xA0A0A0A0u);          // reserved words: left as stored
    ELE::Write32(&b[12], flags);
    ELE::Write16(&b[20], width);
    ELE::Write16(&b[22], height);
    ELE::Write16(&b[24], 256);
    ELE::Write16(&b[26], 1);
    b[28] = 0;                                  // colour indices with 32-bit palette entries
    b[29] = 1;
    b[30] = 8;
    b[31] = 32;
    for (u32 i = 0; i < u32(width) * height; ++i)
        b.push_back(u8(seed + i));
    // 256 palette entries of 4 bytes each.
    for (u32 i = 0; i < 1024; ++i)
        b.push_back(u8(i * 5));
    // The two values are the last 8 bytes, so an entry that is one byte short loses part of the
    // second.
    b.resize(b.size() + 8);
    ELE::Write32(&b[b.size() - 8], value1);
    ELE::Write32(&b[b.size() - 4], value2);
    return b;
}

Bytes Geometry(size_t extra)
{
    // Starts with the text that GetGeometry looks for; the filler behind it only makes the entry
    // longer.
    Bytes g(EFlashPackage::kGeometryText, EFlashPackage::kGeometryText + EFlashPackage::kGeometryTextBytes);
    g.resize(g.size() + extra, 0x77);
    return g;
}

class FlashTest : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The reader has to be installed before Read can create a resource from a file.
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
    }

    // The flashes set's reader on a FLSH file.
    static ERFlash* Read(const Bytes& file, u32 id = 0xF1A5)
    {
        // The stream ends with this call, so whatever the tests look at later is what the resource
        // has kept for itself.
        ByteStream stream(file);
        ERFlash* flash = EStorableCast<ERFlash>(gFlashSet.Create(&stream, u32(file.size()), id));
        // ASSERT cannot be used in a function that returns a value, so callers check for null
        // themselves.
        EXPECT_NE(flash, nullptr);
        return flash;
    }

    static Bytes EntryBytes(const EFlashPackage& package, const char* name, size_t size)
    {
        // GetEntry gives no size, so the caller states it. A missing entry gives empty bytes, and
        // the comparison fails instead of reading through null.
        const u8* data = static_cast<const u8*>(package.GetEntry(name));
        return data ? Bytes(data, data + size) : Bytes();
    }
};

// The flashes set's heap (VMHeap) with memory of its own, so that its blocks can be counted.
class FlashMemoryTest : public FlashTest {
protected:
    void SetUp() override
    {
        FlashTest::SetUp();
        // Added after the base set-up; the tests take their first count only after this, so they
        // compare differences and not absolute numbers.
        EHeap::GetVMHeap()->AddMemory(heaptest::TakeArena(1u << 20), 1u << 20);
    }
    static u32 BlocksInUse()
    {
        EHeap::GetVMHeap()->Consolidate();   // small freed blocks wait on fast lists until then
        return heaptest::TakeCensus(EHeap::GetVMHeap()).inUse;
    }
};

TEST_F(FlashTest, EveryEntryIsReadAndAbsentOrOutlyingEntriesAreNull)
{
    const Bytes jot = Counting(90, 1);
    // The first two entries are sound. The others each break one thing: the size, the offset, the
    // length or the geometry text.
    const Bytes file = FlashFile(Archive({
        {"movie.jot", jot},
        {"movie.geo", Geometry(40)},
        {"gone.const", Bytes(12, 9), 0xFFFFFFFFu},
        {"far.bin", Bytes(4, 1), std::nullopt, 0x7FFFFF00u},
        {"long.bin", Bytes(4, 2), 0x10000u},
        {"short.geo", Bytes(EFlashPackage::kGeometryText, EFlashPackage::kGeometryText + 10)},
    }));
    ERFlash* flash = Read(file);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetId(), 0xF1A5u);
    EXPECT_EQ(flash->GetSize(), u32(file.size() - 20)) << "the header's payload size";
    const EFlashPackage* package = flash->GetPackage();
    ASSERT_NE(package, nullptr);
    // Entries that give null still count and keep their index.
    EXPECT_EQ(package->GetEntryCount(), 6u);

    EXPECT_EQ(EntryBytes(*package, "Movie.JOT", jot.size()), jot) << "looked up without regard to case";
    EXPECT_EQ(package->GetEntryAt(2), nullptr) << "size 0xFFFFFFFF: no element";
    EXPECT_EQ(package->GetEntry("far.bin"), nullptr) << "offset outside the payload";
    EXPECT_EQ(package->GetEntry("long.bin"), nullptr) << "size running past the payload";
    EXPECT_EQ(package->GetEntry("movie.swf"), nullptr);
    EXPECT_EQ(package->GetEntry(nullptr), nullptr);

    // Geometry is the entry's own data, handed out only if the whole text stands at its start.
    EXPECT_EQ(package->GetGeometry("movie.geo"), package->GetEntry("movie.geo"));
    EXPECT_EQ(package->GetGeometry("movie.jot"), nullptr) << "no geometry text";
    EXPECT_EQ(package->GetGeometry("short.geo"), nullptr) << "only part of the text";
    EXPECT_EQ(package->GetGeometry("gone.const"), nullptr);
    flash->Destroy();
}

TEST_F(FlashTest, BitmapsBecomeTexturesFromTheirSwappedFieldsAndKeepTheTwoValues)
{
    const Bytes bitmap = Bitmap(8, 4, ETextureDesc::kRepeatS | ETextureDesc::kRepeatT, 0xCAFEF00Du, 17);
    const Bytes tgq = Counting(70, 4);
    Bytes cut = Bitmap(8, 4, 0, 1, 2);
    cut.pop_back();                                            // the second value does not fit
    Bytes huge = Bitmap(8, 4, 0, 1, 2);
    // 65535 x 65535 = 4294836225 still fits in 32 unsigned bits but turns negative in 32 signed
    // ones, so the size check has to hold for such a product too.
    ELE::Write16(&huge[20], 0xFFFF);
    ELE::Write16(&huge[22], 0xFFFF);
    ERFlash* flash = Read(FlashFile(Archive({
        {"000.TGQ", bitmap},
        {"tgq", tgq},
        {"001.tgq", cut},
        {"002.tgq", huge},
        {".tgq", Bitmap(8, 4, 0, 5, 6, 9)},
        {"003.tgq", Bitmap(8, 4, 0, 1, 2), 0xFFFFFFFFu},
    })));
    ASSERT_NE(flash, nullptr);
    const EFlashPackage* package = flash->GetPackage();
    ASSERT_NE(package, nullptr);

    // The name alone decides: it must end in ".tgq" in either case. Entries 2, 3 and 5 count as
    // bitmaps although they yield no texture.
    const bool bitmaps[] = {true, false, true, true, true, true};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(package->IsBitmap(i), bitmaps[i]) << "entry " << i;
    EXPECT_FALSE(package->IsBitmap(6));
    EXPECT_EQ(EntryBytes(*package, "tgq", tgq.size()), tgq) << "a 3-character name keeps its raw data";

    u32 value1 = 0, value2 = 0;
    // A successful lookup adds a reference that the caller has to release.
    ERTexture* texture = package->GetBitmap("000.tgq", &value1, &value2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(value1, 0xCAFEF00Du);
    EXPECT_EQ(value2, 17u);
    EXPECT_EQ(texture->GetRefCount(), 2) << "the record's reference and the caller's";
    EXPECT_EQ(texture->GetSet(), nullptr);
    EXPECT_EQ(gTextureSet.GetTable().Count(), 0u) << "bitmap textures stay out of the textures set's table";
    const ETexture* platform = texture->GetPlatformTexture();
    ASSERT_NE(platform, nullptr);
    const ETextureDesc& desc = platform->GetDesc();
    EXPECT_EQ(desc.width, 8);
    EXPECT_EQ(desc.height, 4);
    EXPECT_EQ(desc.flags, ETextureDesc::kRepeatS | ETextureDesc::kRepeatT);
    EXPECT_EQ(desc.paletteEntries, 256);
    EXPECT_EQ(desc.Levels(), 1u);
    // The texel at x, y is 3 + y * 8 + x, so the last one is 34.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(platform->ReadTexel(0, x, y), u32(u8(3 + y * 8 + x))) << x << "," << y;

    // For a bitmap, GetEntry returns the record that holds the texture and not the raw bytes of
    // the file.
    const EFlashBitmap* record = static_cast<const EFlashBitmap*>(package->GetEntry("000.tgq"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, texture);
    ERTexture* extensionOnly = package->GetBitmap(".TGQ", &value1, &value2);
    EXPECT_NE(extensionOnly, nullptr) << "4 characters are enough";
    EXPECT_EQ(value1, 5u);
    if (extensionOnly)
        extensionOnly->Release();

    // Starting from 99 shows that a refused lookup writes zeros and does not merely leave the
    // values alone.
    value1 = value2 = 99;
    // In turn: a name that is too short, a cut entry, an oversized one, an absent one and a name
    // the archive does not have.
    for (const char* refused : {"tgq", "001.tgq", "002.tgq", "003.tgq", "004.tgq"}) {
        EXPECT_EQ(package->GetBitmap(refused, &value1, &value2), nullptr) << refused;
        EXPECT_EQ(value1, 0u) << refused;
        EXPECT_EQ(value2, 0u) << refused;
    }
    EXPECT_EQ(package->GetEntry("001.tgq"), nullptr) << "a bitmap whose values lie past its entry is left out";
    EXPECT_EQ(package->GetEntry("002.tgq"), nullptr) << "65535 x 65535 texels do not fit";

    // The reference taken above keeps the texture alive past its package, so its count can still
    // be read.
    flash->Destroy();
    EXPECT_EQ(texture->GetRefCount(), 1) << "deleting the package gave the record's reference back";
    texture->Release();
}

TEST_F(FlashMemoryTest, AfterDetachingThePackageTheResourceHoldsNothingAndDeletingItFreesNothingMore)
{
    const u32 before = BlocksInUse();
    const Bytes jot = Counting(100, 1);
    ERFlash* flash = Read(FlashFile(Archive({{"ui.jot", jot}, {"ui.const", Counting(120, 2)}})), 0x51);
    ASSERT_NE(flash, nullptr);
    // Put into the table so that detaching can be seen to take it out again.
    gFlashSet.AddResource(flash, 0x51);
    EXPECT_TRUE(gFlashSet.IsLoaded(0x51));
    const u32 loaded = BlocksInUse();
    EXPECT_EQ(loaded, before + 5) << "the resource, the directory, the entries array and two entries' data";

    // From here on the package belongs to the caller, who has to delete it.
    EFlashPackage* package = flash->DetachPackage();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(flash->GetPackage(), nullptr);
    EXPECT_FALSE(gFlashSet.IsLoaded(0x51)) << "out of the set's table";
    EXPECT_EQ(flash->DetachPackage(), nullptr) << "nothing left to hand over";

    flash->Destroy();
    EXPECT_EQ(BlocksInUse(), loaded - 1) << "only the resource itself was freed";
    EXPECT_EQ(EntryBytes(*package, "ui.jot", jot.size()), jot);
    delete package;
    // Deleting the package frees the remaining four of the five blocks.
    EXPECT_EQ(BlocksInUse(), before);
}

TEST_F(FlashMemoryTest, ASecondReadDeletesThePreviousPackage)
{
    const u32 before = BlocksInUse();
    const Bytes file = FlashFile(Archive({{"a.jot", Counting(80, 1)}, {"b", Counting(90, 2)}}));
    ERFlash* flash = Read(file);
    ASSERT_NE(flash, nullptr);
    const u32 loaded = BlocksInUse();
    EXPECT_EQ(loaded, before + 5);
    ByteStream again(file);
    // The count stays the same because the new package's five blocks less the resource replace as
    // many of the old one's.
    EXPECT_TRUE(flash->ReadPayload(&again, u32(file.size())));
    EXPECT_EQ(BlocksInUse(), loaded);
    // Version 4 is refused, yet the earlier package is gone afterwards: a failed read does not
    // keep the old contents.
    ByteStream refused(FlashFile(Archive({{"b", Counting(90, 2)}}), 4));
    EXPECT_FALSE(flash->ReadPayload(&refused, 0));
    EXPECT_EQ(flash->GetPackage(), nullptr);
    EXPECT_EQ(BlocksInUse(), before + 1) << "the resource alone";
    flash->Destroy();
    EXPECT_EQ(BlocksInUse(), before);
}

TEST_F(FlashTest, ArchivesThatDoNotFitTheirPayloadGiveNoPackage)
{
    // A directory of 30 bytes and 8 bytes of data, 38 in all.
    const Bytes good = Archive({{"x.jot", Counting(8, 1)}});
    Bytes bigDirectory = good;
    // Byte 12 holds the directory size, here 39 in an archive of 38 bytes.
    EBE::Write32(bigDirectory.data() + 12, u32(good.size() + 1));
    const Bytes whole = FlashFile(good);
    Bytes manyEntries = good;
    // Byte 8 holds the entry count; a directory of 30 bytes has room for one entry of this kind.
    EBE::Write32(manyEntries.data() + 8, 0x10000000u);
    // The cut file keeps 48 of its 58 bytes. Behind the 20-byte header that leaves 28, two short
    // of the directory's 30.
    struct Case {
        const char* what;
        Bytes       file;
    } cases[] = {
        {"version 2", FlashFile(good, 2)},
        {"version 4", FlashFile(good, 4)},
        {"a directory larger than the payload", FlashFile(bigDirectory)},
        {"more entries than the directory can hold", FlashFile(manyEntries)},
        {"a payload cut inside its directory", Bytes(whole.begin(), whole.end() - 10)},
    };
    for (const Case& c : cases) {
        // A refused file still gives a resource; only its package is null, so users of the
        // resource have to check for that.
        ERFlash* flash = Read(c.file);
        ASSERT_NE(flash, nullptr) << c.what;
        EXPECT_EQ(flash->GetPackage(), nullptr) << c.what;
        flash->Destroy();
    }

    // An archive in no known layout is a package without entries.
    ERFlash* unknown = Read(FlashFile(Bytes(40, 'Z')));
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(unknown->GetPackage(), nullptr);
    EXPECT_EQ(unknown->GetPackage()->GetEntryCount(), 0u);
    EXPECT_EQ(unknown->GetPackage()->GetEntry("x.jot"), nullptr);
    unknown->Destroy();
}

} // namespace
