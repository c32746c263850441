// The resource header in front of every payload: signature, version range, variant, name and payload size,
// read from a file stream standing anywhere in the bytes.
#include "byte_builders.h"
#include "fuzz_target.h"
#include "io/e_resourceheader.h"

namespace {

constexpr u32 kModel = ESignature("MODL");

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    // The first byte says where the header begins; the rest is the file.
    u8 start = data[0];
    streamtest::ByteStream stream(fuzz::Bytes(data + 1, data + size));
    stream.Seek(s32(start % 8), 0);
    EResourceHeader header;
    u32 at = stream.Tell();
    if (header.Read(stream, kModel, 1, 60)) {
        // A name that was read is a terminated text the header owns, and the stream stands at the payload.
        size_t length = 0;
        for (const char* c = header.GetName(); c && *c; ++c)
            ++length;
        if (stream.Tell() < at + 20 + length)
            fuzz::Fail("an accepted header left the stream before its end");
    } else if (stream.Tell() != at) {
        fuzz::Fail("a refused header moved the stream");
    }
    // Read again over the same bytes with another range: the first read left nothing behind.
    header.Read(stream, kModel, 57, 58);
}

void Seeds(const fuzz::Seeds& out)
{
    struct Seed { const char* name; u32 version; const char* text; u32 payload; } seeds[] = {
        {"named", 58, "chair", 12}, {"unnamed", 57, nullptr, 99}, {"too-new", 61, "table", 4},
    };
    for (const Seed& s : seeds) {
        EResourceHeader header;
        header.mVersion = s.version;
        header.mSignature = kModel;
        header.mPayloadSize = s.payload;
        header.SetName(s.text);
        streamtest::ByteStream stream;
        header.Write(stream);
        fuzz::Bytes bytes = {0};
        bytes.insert(bytes.end(), stream.Data().begin(), stream.Data().end());
        bytes.insert(bytes.end(), {1, 2, 3, 4});
        out.Add(s.name, bytes);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
