// Flash resources: entries read from the archive, entries left out, bitmaps turned into textures with their
// little-endian fields swapped, geometry lookups, detaching the package, and the memory each step frees.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "material_test_support.h"
#include "gx_texture_probe.h"

using namespace mattest;

namespace flash_test {

using datatest::Counting;
using datatest::FlashFile;

Bytes Archive(const std::vector<datatest::ArchiveEntry>& entries) { return datatest::BigArchive(entries); }

class FlashTest : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
    }

    // The flashes set's reader on a FLSH file.
    static ERFlash* Read(const Bytes& file, u32 id = 0xF1A5)
    {
        ByteStream stream(file);
        ERFlash* flash = EStorableCast<ERFlash>(gFlashSet.Create(&stream, u32(file.size()), id));
        EXPECT_NE(flash, nullptr);
        return flash;
    }

    // The lookup returns a bare pointer with no length, so `size` must not exceed what the entry
    // really holds. A missing entry gives empty bytes, which differ from any nonempty expectation.
    static Bytes EntryBytes(const EFlashPackage& package, const char* name, size_t size)
    {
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
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    // Used as a difference between two moments, since other blocks may already be in the heap.
    static u32 BlocksInUse()
    {
        EHeap::GetVMHeap()->Consolidate();   // small freed blocks wait on fast lists until then
        return heaptest::TakeCensus(EHeap::GetVMHeap()).inUse;
    }
};

TEST_F(FlashTest, EveryEntryIsReadAndAbsentOrOutlyingEntriesAreNull)
{
    const Bytes jot = Counting(90, 1);
    // The optional third and fourth values replace the size and the offset stored in the
    // directory, while the data itself stays as given. That is how an entry comes to point outside
    // the payload or to run past its end.
    const Bytes file = FlashFile(Archive({
        {"movie.jot", jot},
        {"movie.geo", datatest::FlashGeometry(40)},
        {"gone.const", Bytes(12, 9), 0xFFFFFFFFu},
        {"far.bin", Bytes(4, 1), std::nullopt, 0x7FFFFF00u},
        {"long.bin", Bytes(4, 2), 0x10000u},
        {"short.geo", Bytes(EFlashPackage::kGeometryText, EFlashPackage::kGeometryText + 10)},
    }));
    ERFlash* flash = Read(file);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetId(), 0xF1A5u);
    // The 20 bytes are the resource header in front of the archive.
    EXPECT_EQ(flash->GetSize(), u32(file.size() - 20)) << "the header's payload size";
    const EFlashPackage* package = flash->GetPackage();
    ASSERT_NE(package, nullptr);
    // Entries that could not be read still count and keep their positions, so an index into the
    // directory and an index into the package mean the same entry. Callers have to expect null at
    // some positions.
    EXPECT_EQ(package->GetEntryCount(), 6u);

    EXPECT_EQ(EntryBytes(*package, "Movie.JOT", jot.size()), jot) << "looked up without regard to case";
    EXPECT_EQ(package->GetEntryAt(2), nullptr) << "size 0xFFFFFFFF: no element";
    EXPECT_EQ(package->GetEntry("far.bin"), nullptr) << "offset outside the payload";
    EXPECT_EQ(package->GetEntry("long.bin"), nullptr) << "size running past the payload";
    EXPECT_EQ(package->GetEntry("movie.swf"), nullptr);
    EXPECT_EQ(package->GetEntry(nullptr), nullptr);

    // The geometry lookup hands out the entry's own data after checking the text at its start. The
    // result is no copy, and the package keeps it.
    EXPECT_EQ(package->GetGeometry("movie.geo"), package->GetEntry("movie.geo"));
    EXPECT_EQ(package->GetGeometry("movie.jot"), nullptr) << "no geometry text";
    EXPECT_EQ(package->GetGeometry("short.geo"), nullptr) << "only part of the text";
    EXPECT_EQ(package->GetGeometry("gone.const"), nullptr);
    flash->Destroy();
}

TEST_F(FlashTest, BitmapsBecomeTexturesFromTheirSwappedFieldsAndKeepTheTwoValues)
{
    // The bitmap is 8 by 4 with repeat flags and two values that are handed back with the texture.
    // The fields are stored little-endian, unlike the big-endian directory around them.
    const Bytes bitmap = datatest::FlashBitmap(8, 4, ETextureDesc::kRepeatS | ETextureDesc::kRepeatT, 0xCAFEF00Du, 17);
    const Bytes tgq = Counting(70, 4);
    Bytes cut = datatest::FlashBitmap(8, 4, 0, 1, 2);
    cut.pop_back();                                            // the second value does not fit
    Bytes huge = datatest::FlashBitmap(8, 4, 0, 1, 2);
    // 65535 x 65535 is 4294836225, just below 2^32. At a byte a texel, adding a further offset of
    // 131071 or more wraps in 32 bits, so the bound must not rest on such a sum.
    ELE::Write16(&huge[20], 0xFFFF);
    ELE::Write16(&huge[22], 0xFFFF);
    ERFlash* flash = Read(FlashFile(Archive({
        {"000.TGQ", bitmap},
        {"tgq", tgq},
        {"001.tgq", cut},
        {"002.tgq", huge},
        {".tgq", datatest::FlashBitmap(8, 4, 0, 5, 6, 9)},
        {"003.tgq", datatest::FlashBitmap(8, 4, 0, 1, 2), 0xFFFFFFFFu},
    })));
    ASSERT_NE(flash, nullptr);
    const EFlashPackage* package = flash->GetPackage();
    ASSERT_NE(package, nullptr);

    // Whether an entry is a bitmap goes by its name and not its contents: the cut, the oversized
    // and the absent one still answer true. "tgq" has no dot and is ordinary data, and position 6
    // is past the end.
    const bool bitmaps[] = {true, false, true, true, true, true};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(package->IsBitmap(i), bitmaps[i]) << "entry " << i;
    EXPECT_FALSE(package->IsBitmap(6));
    EXPECT_EQ(EntryBytes(*package, "tgq", tgq.size()), tgq) << "a 3-character name keeps its raw data";

    u32 value1 = 0, value2 = 0;
    // Each successful call adds a reference that the caller has to release. The texture belongs to
    // no set, so nothing but these references keeps it alive.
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
    // The texels count up row by row from 3, so (0,0) is 3 and (7,3) is 3 + 24 + 7 = 34. Swapped
    // axes or a wrong row length would show at once.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(ProbeTexel(platform, 0, x, y), u32(u8(3 + y * 8 + x))) << x << "," << y;

    // For a bitmap the plain entry lookup gives a record that holds the texture, not the raw
    // bytes, so a caller must know which kind of entry it asked for.
    const EFlashBitmap* record = static_cast<const EFlashBitmap*>(package->GetEntry("000.tgq"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, texture);
    ERTexture* extensionOnly = package->GetBitmap(".TGQ", &value1, &value2);
    EXPECT_NE(extensionOnly, nullptr) << "4 characters are enough";
    EXPECT_EQ(value1, 5u);
    if (extensionOnly)
        extensionOnly->Release();

    // Five different reasons, one answer: not a bitmap name, values cut off, too many texels, no
    // data, no such entry. The outputs are cleared to 0 each time and do not keep the 99.
    value1 = value2 = 99;
    for (const char* refused : {"tgq", "001.tgq", "002.tgq", "003.tgq", "004.tgq"}) {
        EXPECT_EQ(package->GetBitmap(refused, &value1, &value2), nullptr) << refused;
        EXPECT_EQ(value1, 0u) << refused;
        EXPECT_EQ(value2, 0u) << refused;
    }
    EXPECT_EQ(package->GetEntry("001.tgq"), nullptr) << "a bitmap whose values lie past its entry is left out";
    EXPECT_EQ(package->GetEntry("002.tgq"), nullptr) << "65535 x 65535 texels do not fit";

    // The count falls from 2 to 1, so the texture outlives its package for as long as the caller
    // holds on to it.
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
    // Read() does not enter the flash in the table, so it is added here; without this step the
    // check after detaching would prove nothing.
    gFlashSet.AddResource(flash, 0x51);
    EXPECT_TRUE(gFlashSet.IsLoaded(0x51));
    const u32 loaded = BlocksInUse();
    EXPECT_EQ(loaded, before + 5) << "the resource, the directory, the entries array and two entries' data";

    EFlashPackage* package = flash->DetachPackage();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(flash->GetPackage(), nullptr);
    EXPECT_FALSE(gFlashSet.IsLoaded(0x51)) << "out of the set's table";
    EXPECT_EQ(flash->DetachPackage(), nullptr) << "nothing left to hand over";

    // One of the five blocks goes and the other four now belong to the package, which the caller
    // has to delete. Its entries stay readable although the resource that loaded them is gone.
    flash->Destroy();
    EXPECT_EQ(BlocksInUse(), loaded - 1) << "only the resource itself was freed";
    EXPECT_EQ(EntryBytes(*package, "ui.jot", jot.size()), jot);
    delete package;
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
    // The same file needs the same number of blocks. Had the old package stayed, its four blocks
    // would come on top and make nine.
    EXPECT_TRUE(flash->ReadPayload(&again, u32(file.size())));
    EXPECT_EQ(BlocksInUse(), loaded);
    // Version 4 is refused, and the earlier package goes all the same, so a failed read never
    // leaves old contents behind.
    ByteStream refused(FlashFile(Archive({{"b", Counting(90, 2)}}), 4));
    EXPECT_FALSE(flash->ReadPayload(&refused, 0));
    EXPECT_EQ(flash->GetPackage(), nullptr);
    EXPECT_EQ(BlocksInUse(), before + 1) << "the resource alone";
    flash->Destroy();
    EXPECT_EQ(BlocksInUse(), before);
}

TEST_F(FlashTest, ArchivesThatDoNotFitTheirPayloadGiveNoPackage)
{
    const Bytes good = Archive({{"x.jot", Counting(8, 1)}});
    Bytes bigDirectory = good;
    // Byte 12 holds the directory size, set here to one more than the whole payload, the smallest
    // value that cannot fit.
    EBE::Write32(bigDirectory.data() + 12, u32(good.size() + 1));
    const Bytes whole = FlashFile(good);
    Bytes manyEntries = good;
    // Byte 8 holds the entry count. The directory itself is unchanged, so the count has to be
    // checked against the directory's size before memory is taken for that many entries.
    EBE::Write32(manyEntries.data() + 8, 0x10000000u);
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
    // The resource itself exists in each case, so code that uses a flash has to test its package
    // and not just the resource.
    for (const Case& c : cases) {
        ERFlash* flash = Read(c.file);
        ASSERT_NE(flash, nullptr) << c.what;
        EXPECT_EQ(flash->GetPackage(), nullptr) << c.what;
        flash->Destroy();
    }

    // An archive in no known layout is a package without entries.
    ERFlash* unknown = Read(FlashFile(Bytes(40, 'Z')));
    ASSERT_NE(unknown, nullptr);
    // This differs from the cases above: the package is there but has no entries, and lookups in
    // it answer null.
    ASSERT_NE(unknown->GetPackage(), nullptr);
    EXPECT_EQ(unknown->GetPackage()->GetEntryCount(), 0u);
    EXPECT_EQ(unknown->GetPackage()->GetEntry("x.jot"), nullptr);
    unknown->Destroy();
}

} // namespace flash_test
