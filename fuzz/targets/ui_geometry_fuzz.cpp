// Movie shape geometry (".geo") as the UI host reads it: the input is the geometry file of a movie package
// that also holds the movie's files and three bitmaps. The movie is requested through the host's loader,
// every character up to past the highest shape is looked up, its items walked and the shape drawn as the host
// draws it (through a device that counts the triangles), every pair's bitmap (and a
// few unpaired numbers) is loaded, linked and released, and the movie is released. The player's entry points
// are a silent table: only the host's side runs.
#include <cstdio>
#include <string>

#include "data_bytes.h"
#include "fuzz_target.h"
#include "graphics/e_renderdevice.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui/framework/host/uishapegeometry.h"
#include "ui_geometry_bytes.h"

namespace {

constexpr const char* kMovie = "F";
u32 gDelivered;   // the handle the loader gave the player

JotPlayerEntries SilentPlayer()
{
    JotPlayerEntries e{};
    e.fileLoaded = [](JotLoadedFile*, void*, u32, JotConstFile*, u32, u32 movie) { gDelivered = movie; };
    return e;
}

void SetUp()
{
    ERTexture::InstallReader();
    gTextureSet.Init("textures");
    ERFlash::InstallReader();
    gFlashSet.Init("flashes");
    JotViewer::SetPlayerEntries(SilentPlayer());
}

fuzz::Bytes Package(const u8* data, size_t size)
{
    return datatest::FlashFile(datatest::BigArchive({
        {"F.jot", datatest::Counting(32, 1)},
        {"F.const", datatest::Counting(16, 2)},
        {"F.geo", fuzz::Bytes(data, data + size)},
        {"000.tgq", datatest::FlashBitmap(4, 4, 0, 1, 2)},
        {"001.tgq", datatest::FlashBitmap(8, 4, 0, 3, 4)},
        {"003.tgq", datatest::FlashBitmap(4, 8, 0, 5, 6)},
    }));
}

// Counts the triangles the host's drawing hands over; every one is a strip of three.
class CountingDevice : public ERenderDevice {
public:
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        if (!vertices || count != 3)
            fuzz::Fail("a shape's triangle was not a strip of three records");
        ++triangles;
    }
    u32 triangles = 0;
};

void WalkShape(const UIShapeRecord* shape, s32 character)
{
    if (shape->character != u32(character))
        fuzz::Fail("a character's index entry names another shape");
    volatile f32 sum = 0.0f;
    for (u32 i = 0; i < shape->itemCount; ++i) {
        const UIShapeItem& item = shape->items[i];
        for (u32 f = 0; f < item.vertexFloats; ++f)
            sum = sum + item.vertices[f];
    }
    u32 solid = 0;
    for (u32 i = 0; i < shape->itemCount; ++i)
        if (shape->items[i].kind == UIShapeItem::kSolid && shape->items[i].vertices)
            solid += shape->items[i].count;
    static CountingDevice device;
    device.triangles = 0;
    const float view[6] = {2, 0, 0, 2, 10, 20};
    const float colour[8] = {1, 0.5f, 1, 1, 0, 0.25f, 0, 0};
    JotViewerDrawShape(&device, *shape, view, colour);
    if (device.triangles != solid)
        fuzz::Fail("the host drew another number of triangles than the shape's solid items hold");
}

void Input(const u8* data, size_t size)
{
    // The reader alone, on an exact copy, so that a read past the end is seen.
    {
        fuzz::ExactCopy exact(data, size);
        UIShapeGeometry::Destroy(UIShapeGeometry::Read(exact.Data(), u32(size), kMovie));
    }

    streamtest::ByteStream stream(Package(data, size));
    const u32 id = EResourceNameToId(kMovie);
    EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
    if (!flash)
        fuzz::Fail("the package was not made");
    gFlashSet.AddResource(flash, id);
    gDelivered = 0;
    UIMovieLoader::OnLoadMovieRequest("menus/F", nullptr);
    const u32 handle = gDelivered;
    const UIMovieLoader::Slot* slot = UIMovieLoader::GetSlot(handle);
    if (!slot)
        fuzz::Fail("a movie with its files was refused");
    const UIShapeGeometry* geometry = slot->geometry;
    const s32 characters = s32(slot->characterIndex.size()) + 2;
    for (s32 c = -1; c < characters; ++c)
        if (const UIShapeRecord* shape = UIMovieLoader::FindShape(handle, c))
            WalkShape(shape, c);

    u32 entries[16];
    u32 loaded = 0;
    const u32 pairs = geometry ? geometry->PairCount() : 0;
    for (u32 p = 0; p < pairs && loaded < 12; ++p) {
        const s32 character = s32(geometry->Pair(p)->character & 0x7FFFFFFF);
        entries[loaded] = UIMovieLoader::LoadBitmap(handle, character);
        UIMovieLoader::LinkBitmap(handle, character, entries[loaded]);
        ++loaded;
    }
    for (s32 character : {0, 1, 3, 70000})
        entries[loaded++] = UIMovieLoader::LoadBitmap(handle, character);
    for (u32 e = 0; e < loaded; ++e)
        UIMovieLoader::ReleaseBitmap(entries[e]);
    if (UIMovieLoader::BitmapsInUse() != 0)
        fuzz::Fail("a bitmap entry was left in use");
    UIMovieLoader::OnReleaseFile(handle);
    if (UIMovieLoader::SlotsInUse() != 0)
        fuzz::Fail("the movie's slot was left in use");
    gFlashSet.Release(flash, false);   // the making's reference; the resource left the table with its package
}

void Seeds(const fuzz::Seeds& out)
{
    geotest::Layout shapes;
    shapes.shapes.push_back({6, {geotest::Lines(3, 1.0f)}});
    shapes.shapes.push_back({2, {geotest::BitmapFill(12), geotest::BitmapFill(13)}});
    out.Add("shapes", geotest::Write(shapes));
    geotest::Layout bitmaps = shapes;
    bitmaps.pairs = {{12, 3}, {13, 3}, {14, 1}};
    out.Add("shapes-and-pairs", geotest::Write(bitmaps));
    out.Add("empty", geotest::Write({}));
    geotest::Layout solid;
    geotest::Item triangles;
    triangles.kind = 1;
    triangles.count = 2;
    triangles.colour = 0xE0182848u;
    triangles.floats = {0, 0, 240, 0, 240, 56, 0, 0, 240, 56, 0, 56};
    solid.shapes.push_back({1, {triangles, geotest::Lines(1, 2.0f)}});
    out.Add("solid-triangles", geotest::Write(solid));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
