// Two-dimensional arrays: any bytes loaded as an 'Arry' resource (the Recon record, compressed or not, or
// the raw big-endian form) through a resource file, and as the record straight from a Recon stream into an
// array that already has storage of another shape. Whatever loads is saved again, compressed and not, and
// must load back to the same shape and bytes; the data never exceeds the cap on stored arrays.
//
// Input: the resource's bytes.
#include <cstring>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/recon_bytes.h"
#include "byte_builders.h"
#include "fuzz_target.h"
#include "lot/arrayhooks.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/recon.h"

namespace {

constexpr u32 kArry = MakeResType("Arry");

void SetUp()
{
    InstallArrayAllocator();
}

bool SameContents(const NewArray2D& a, const NewArray2D& b)
{
    return a.GetRows() == b.GetRows() && a.GetColumns() == b.GetColumns() &&
           a.GetElementSize() == b.GetElementSize() && a.DataBytes() == b.DataBytes() &&
           (a.DataBytes() == 0 || std::memcmp(a.Data(), b.Data(), a.DataBytes()) == 0);
}

void CheckLoaded(NewArray2D& array)
{
    if (array.DataBytes() > kMaxStoredArrayBytes)
        fuzz::Fail("a loaded array holds more than the cap");
    if (array.DataBytes() != 0 && (!array.Data() || array.Row(array.GetRows() - 1) == nullptr))
        fuzz::Fail("a loaded array with data has no storage");
    for (u32 compress : {0u, 1u}) {
        recontest::MemoryResFile file;
        if (array.SaveAsResource(file, kArry, 3, compress) != kResFileOk)
            fuzz::Fail("a loaded array could not be saved again");
        NewArray2D again(1, 0, 0, "again");
        if (again.LoadFromResource(file, kArry, 3) != kResFileOk)
            fuzz::Fail("a saved array does not load back");
        if (!SameContents(array, again))
            fuzz::Fail("a saved array loads back different");
        if (!file.entries.empty())
            fuzz::Fail("a load kept the resource");
    }
}

void Input(const u8* data, size_t size)
{
    recontest::MemoryResFile file;
    file.Put(kArry, 8, fuzz::Bytes(data, data + size));
    NewArray2D viaFile(1, 0, 0, "file");
    const s32 result = viaFile.LoadFromResource(file, kArry, 8);
    if (result != kResFileOk && result != kResFileBadChunk)
        fuzz::Fail("a load answered a code it does not give");
    if (!file.entries.empty())
        fuzz::Fail("a load did not release the resource");
    if (result == kResFileOk)
        CheckLoaded(viaFile);

    // The record straight from a stream, into an array of another shape.
    fuzz::ExactCopy copy(data, size);
    Recon recon;
    recon.Init(copy.Data(), u32(copy.Size()), Recon::kLoad);
    NewArray2D direct(2, 3, 5, "direct");
    const bool loaded = direct.Stream(recon, 0);
    if (loaded != (recon.GetError() == 0))
        fuzz::Fail("Stream's answer and the stream's error disagree");
    if (loaded)
        CheckLoaded(direct);
}

void Seeds(const fuzz::Seeds& out)
{
    InstallArrayAllocator();
    NewArray2D array(2, 6, 9, "seed");
    for (u32 i = 0; i < array.DataBytes(); ++i)
        array.Data()[i] = u8(i < 40 ? 0 : (i % 11 < 4 ? 7 : i));
    for (u32 compress : {0u, 1u}) {
        recontest::MemoryResFile file;
        array.SaveAsResource(file, kArry, 1, compress);
        const ResourceBlob* blob = file.entries.at(0).blob;
        out.Add(compress ? "record-compressed" : "record", fuzz::Bytes(blob->data, blob->data + blob->size));
    }
    streamtest::BE raw;
    raw.u16v(2).u16v(2).u16v(3).u16v(0).u32v(0).u32v(0);
    for (u8 b = 1; b <= 12; ++b)
        raw.u8v(b);
    out.Add("raw", raw.bytes);
    recontest::LE overrun;
    overrun.u16v(0).u16v(0).u32v(1).u32v(4).u32v(1).u32v(1).u16v(0x8005).u8v(1).u8v(0);
    out.Add("run-past-end", overrun.bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
