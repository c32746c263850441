// IFF resource files: any bytes opened as an IFF file through the in-memory IFF device. Every type and
// resource is walked and loaded (with a swap callback), names looked up; then the file is changed as a
// writer would (a resource added, one rewritten with another size, one renamed, one removed) and closed,
// which writes a map and may compact the file; the result must open again and, for a file whose chunks a
// scan found, hold what was added.
//
// Input: the file's bytes.
#include <cstring>

#include "../../tests/game/support/iff_device.h"
#include "fuzz_target.h"
#include "io/e_filesystem.h"
#include "simulator/core/iffresfile.h"

namespace {

constexpr const char* kPath = "fuzz/input.iff";
constexpr u32 kAddedType = MakeResType("FUZZ");
constexpr s16 kAddedId = 1;
constexpr u32 kMaxWalk = 64;   // resources loaded per type: enough to reach every path, bounded in time

void SwapWords(u8* data, u32 size)
{
    for (u32 i = 0; i + 4 <= size; i += 4) {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

struct Path {
    explicit Path(const char* text) : value(buffer, kPathCapacity) { value.Assign(text); }
    char        buffer[kPathCapacity];
    FixedString value;
};

void SetUp()
{
    gFileSystem.Init(kStreamKeyUnset);
    ifftest::IffDevice::Attach();
}

// Every type and up to kMaxWalk resources of each, loaded, queried and given back.
void Walk(IffResFile& file)
{
    const u16 types = file.CountTypes();
    for (s32 t = 1; t <= types + 1; ++t) {
        const u32 type = file.GetTypeAt(t);
        const u16 count = file.CountResources(type);
        for (s32 n = 1; n <= count && u32(n) <= kMaxWalk; ++n) {
            ResourceBlob* blob = file.GetResourceAt(type, n, (n & 1) ? SwapWords : nullptr);
            if (!blob)
                continue;
            if (blob->size != 0 && !blob->data)
                fuzz::Fail("a loaded blob has a size but no data");
            char text[kIffNameCapacity];
            FixedString name(text, kIffNameCapacity);
            s16 id = 0;
            if (file.GetResourceName(blob, name) != kResFileOk || file.GetResourceId(blob, id) != kResFileOk ||
                file.GetResourceType(blob) != type)
                fuzz::Fail("a loaded blob is not known to its file");
            if (name.Length() >= kIffNameCapacity)
                fuzz::Fail("a name longer than 63 characters");
            file.IsByteSwapped(blob);
            file.GetResourceFlagsHigh(blob);
            if (ResourceBlob* byName = file.FindResourceByName(type, name, SwapWords))
                file.FindResourceEx(type, id, file.GetResourceFlagsHigh(byName) & 0xFF, nullptr);
            file.MakeUniqueName(type, name);
            file.GetUnusedId(type);
            if (n % 3 == 0)
                file.ReleaseAndFree(blob);
        }
    }
}

void Change(IffResFile& file)
{
    static const u8 kAdded[] = {'f', 'u', 'z', 'z', 0, 1, 2, 3, 4};
    ResourceBlob* added = NewResourceBlob(sizeof(kAdded));
    std::memcpy(added->data, kAdded, sizeof(kAdded));
    Path name("added");
    if (file.AddResource(added, kAddedType, kAddedId, name.value, 0) != kResFileOk)
        FreeResourceBlob(added);

    const u32 type = file.CountTypes() > 0 ? file.GetTypeAt(1) : 0;
    if (type == 0 || type == kAddedType)
        return;
    if (ResourceBlob* first = file.GetResourceAt(type, 1, nullptr)) {
        s16 id = 0;
        file.GetResourceId(first, id);
        ResourceBlob* bigger = NewResourceBlob(first->size + 5);
        if (first->size)
            std::memcpy(bigger->data, first->data, first->size);
        if (file.AddResource(bigger, type, id, name.value, 0) != kResFileOk)
            FreeResourceBlob(bigger);
        else
            file.WriteResource(bigger);
    }
    if (ResourceBlob* second = file.GetResourceAt(type, 2, nullptr))
        file.ChangeResourceId(second, file.GetUnusedId(type));
    if (ResourceBlob* last = file.GetResourceAt(type, file.CountResources(type), nullptr))
        file.RemoveResource(last);
}

void Input(const u8* data, size_t size)
{
    ifftest::IffDevice::Files()[kPath] = ifftest::Bytes(data, data + size);
    Path path(kPath);
    bool scanned = false;
    {
        IffResFile file;
        if (file.Open(path.value) != kResFileOk)
            return;
        // Chunks found by a scan lie back to back; a map may list chunks that overlap each other or the
        // map itself, and a write to one of those may overwrite another, which no writer can prevent.
        scanned = file.GetMapOffset() == 0;
        Walk(file);
        Change(file);
        if (file.Close() != kResFileOk)
            return;
    }
    IffResFile file;
    if (file.Open(path.value) != kResFileOk)
        fuzz::Fail("a file this system closed does not open again");
    ResourceBlob* added = file.FindResource(kAddedType, kAddedId, nullptr);
    if (scanned && (!added || added->size != 9 || std::memcmp(added->data, "fuzz", 5) != 0))
        fuzz::Fail("the added resource did not survive the close");
    Walk(file);
    file.Close();
}

void Seeds(const fuzz::Seeds& out)
{
    using ifftest::IffBytes;
    out.Add("scan", IffBytes()
                        .Header()
                        .Chunk("OBJD", 128, 0, "chair", {1, 2, 3, 4})
                        .Chunk("OBJD", 129, 0x0210, "swapped", {1, 2, 3, 4, 5, 6, 7, 8})
                        .Chunk("XXXX", 0, kIffFlagFree, "", ifftest::Bytes(100, 0))
                        .Chunk("BHAV", 4096, 0, "tree", {9})
                        .Chunk("STR#", 1, 0, "text", {'a', 0})
                        .Get());
    out.Add("version-2.0", IffBytes().Header('2', '0', 0x1234).Chunk("GLOB", 1, 0, "g", {1}).Get());
    out.Add("big-free", IffBytes()
                            .Header()
                            .Chunk("DATA", 1, 0, "a", {1, 2})
                            .ChunkSized("XXXX", 20000, 0, kIffFlagFree, "", {})
                            .Get());
    // A file with a map listing its one resource.
    IffBytes mapped;
    mapped.Header('2', '5', 0);
    mapped.Chunk("OBJD", 1, 0, "one", {1, 2, 3});
    const u32 mapAt = mapped.At();
    mapped.Chunk("rsmp", 0, 0x10,
                 "", {0, 0, 0, 0, 0, 0, 0, 0, 'p', 'm', 's', 'r', 0, 0, 0, 0, 1, 0, 0, 0, 'D', 'J', 'B', 'O', 1, 0, 0, 0,
                      64, 0, 0, 0, 1, 0, 0, 0, 'o', 'n', 'e', 0});
    ifftest::Bytes image = mapped.Get();
    image[60] = u8(mapAt >> 24);
    image[61] = u8(mapAt >> 16);
    image[62] = u8(mapAt >> 8);
    image[63] = u8(mapAt);
    out.Add("mapped", image);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
