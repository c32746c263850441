// Flash resources and BIG archive directories: the "FLSH" header, a directory in one of three layouts with
// an optional version trailer, entries at offsets checked against the payload, and bitmap entries whose
// little-endian fields are swapped before they become textures.
#include <cstring>
#include <string>

#include "data/e_bigfile.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "fuzz_target.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"

namespace {

void SetUp()
{
    ERFlash::InstallReader();
    gFlashSet.Init("flashes");
}

// The directory functions on an exact copy of the bytes, when they hold the size the directory states.
void WalkDirectory(const u8* data, size_t size)
{
    if (size < 16)
        return;
    fuzz::ExactCopy exact(data, size);
    const u8* dir = exact.Data();
    if (BigFileHeaderSize(dir) > size)
        return;
    BigFileVersion(dir);
    EBigFileWalk walk(dir);
    while (walk.Next()) {
        const u8* name = reinterpret_cast<const u8*>(walk.name);
        if (name < dir || name + walk.nameLength >= dir + BigFileHeaderSize(dir) || name[walk.nameLength] != 0)
            fuzz::Fail("an entry name lies outside the directory");
        u32 index = 0;
        if (!BigFileFind(dir, walk.name, &index, nullptr, nullptr) || index > walk.index)
            fuzz::Fail("an entry's own name does not find it");
    }
    const u8* out[3];
    BigFileDataOfList(dir, "a,movie.jot,", out);
}

void Input(const u8* data, size_t size)
{
    WalkDirectory(data, size);

    streamtest::ByteStream stream(fuzz::Bytes(data, data + size));
    ERFlash* flash = EStorableCast<ERFlash>(gFlashSet.Create(&stream, u32(size), 1));
    if (!flash)
        fuzz::Fail("the flashes set made no flash resource");
    if (EFlashPackage* package = flash->DetachPackage()) {
        EBigFileWalk walk(package->GetDirectory());
        while (walk.Next() && walk.index < 64) {
            const std::string name(walk.name, walk.nameLength);
            if (package->GetEntry(name.c_str()) != package->GetEntryAt(walk.index) && walk.index == 0)
                fuzz::Fail("the first entry is not found by its name");
            if (const u8* geometry = package->GetGeometry(name.c_str()))
                if (std::memcmp(geometry, EFlashPackage::kGeometryText, EFlashPackage::kGeometryTextBytes) != 0)
                    fuzz::Fail("geometry without its text");
            u32 value1 = 0, value2 = 0;
            if (ERTexture* texture = package->GetBitmap(name.c_str(), &value1, &value2))
                texture->Release();
            package->IsBitmap(walk.index);
        }
        delete package;
    }
    flash->Destroy();
}

void Seeds(const fuzz::Seeds& out)
{
    using datatest::ArchiveEntry;
    out.Add("movie", datatest::FlashFile(datatest::BigArchive({
        {"menu.jot", datatest::Counting(40, 1)},
        {"menu.const", datatest::Counting(12, 2)},
        {"menu.geo", datatest::FlashGeometry(16)},
        {"000.tgq", datatest::FlashBitmap(8, 4, 3, 7, 9)},
        {"gone", {}, 0xFFFFFFFFu},
    })));
    // A layout-1 directory with a version trailer, and a layout-3 directory with 5-byte offsets.
    streamtest::BE layout1;
    layout1.u8v(0xC0).u8v(0xFB).u16v(6 + 10 + 8 - 4).u16v(1).u8v(0).u8v(0).u8v(24).u8v(0).u8v(0).u8v(4).text("a.b");
    layout1.text("L203", false).u32v(77).raw(datatest::Counting(4, 5));
    out.Add("layout1-trailer", datatest::FlashFile(layout1.bytes));
    streamtest::BE layout3;
    layout3.text("BIG5", false).u32v(0).u32v(1).u32v(16 + 9 + 2).u8v(0xAB).u32v(27).u32v(3).text("x").raw({1, 2, 3});
    out.Add("layout3-wide", datatest::FlashFile(layout3.bytes));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
