// Transform tables: a marker, a 64-byte name, a tag, a count and 80-byte records, read from a buffer and
// from a storable stream.
#include <string>

#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "math/e_transformtable.h"

namespace {

void Input(const u8* data, size_t size)
{
    ETransformTable fromBuffer;
    u32 used = fromBuffer.ReadFromBuffer(data, u32(size));
    if (used > size)
        fuzz::Fail("the table claims bytes it was not given");
    EMatrix4 parent;
    EMatrix4::SetIdentity(parent);
    EMatrix4 world;
    // At most eight records are transformed, which bounds the work whatever count the bytes give;
    // a zero or negative count skips the loop.
    for (s32 i = 0; i < fromBuffer.GetRecordCount() && i < 8; ++i)
        fromBuffer.GetWorldMatrix(i, parent, world);

    // A second, fresh table, so the count checked below can come only from the stream read.
    ETransformTable fromStream;
    EMemoryReadStream stream(data, u32(size));
    fromStream.Read(stream);
    // The sign test comes first because a negative count would turn huge as u64. The product is
    // taken in 64 bits: at 80 bytes a record, 53687092 records would wrap to 64 in 32 bits and
    // pass.
    if (fromStream.GetCount() > 0 && u64(fromStream.GetCount()) * kTransformRecordBytes > size)
        fuzz::Fail("the table adopted a count its bytes could not hold");
}

void Seeds(const fuzz::Seeds& out)
{
    for (s32 count : {0, 1, 3}) {
        ETransformTable table;
        table.SetName("bones");
        table.SetTag(7);
        for (s32 i = 0; i < count; ++i) {
            ETransformRecord record = {};
            record.id = u32(100 + i);
            record.vector = {1.0f, 2.0f, f32(i)};
            EMatrix4::SetIdentity(record.matrix);
            table.SetRecord(i, record);
        }
        table.SetCount(count);
        EMemoryStream memory;
        table.Write(memory);
        out.Add("table-" + std::to_string(count), fuzz::BytesOf(memory));
    }
    // The bytes end where the name would start, so both readers meet a cut-off table.
    out.Add("marker-alone", {0, 0, 0, 1});
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
