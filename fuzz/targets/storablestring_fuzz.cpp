// Strings in storable streams: 8-bit and UTF-16 texts read into the engine's strings, into fixed strings of a
// capacity the input chooses and into plain buffers of exact size (cut texts terminated inside them), one
// after the other until the bytes run out; and the file stream's own string reader over the same bytes.
//
// Input: the fixed strings' capacity (1 + byte mod 96), the order of the readers (two bits each), then the
// bytes of the stream.
#include <cstring>

#include "byte_builders.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "io/e_stream.h"
#include "text/e_fixedstring.h"
#include "text/e_string.h"
#include "text/e_wstring.h"

namespace {

constexpr u32 kMaxReads = 64;

// A read of `count` units of `unitBytes` moved the stream by that much, plus a unit's partial bytes at the end.
void CheckMoved(u32 before, u32 after, u32 count, u32 unitBytes)
{
    if (after - before < count * unitBytes || after - before > count * unitBytes + unitBytes - 1)
        fuzz::Fail("a string read does not account for the bytes it took");
}

void Input(const u8* data, size_t size)
{
    if (size < 2)
        return;
    const u32 capacity = 1 + data[0] % 96;
    const u8 order = data[1];
    fuzz::ExactCopy bytes(data + 2, size - 2);
    const u32 length = u32(bytes.Size());

    EMemoryReadStream stream(bytes.Data(), length);
    for (u32 i = 0; i < kMaxReads && stream.Tell() < length; ++i) {
        const u32 before = stream.Tell();
        switch ((order >> (2 * (i % 4))) & 3) {
        case 0: {
            EString text;
            const u32 count = stream.ReadString(text);
            CheckMoved(before, stream.Tell(), count, 1);
            break;
        }
        case 1: {
            EWString text;
            const u32 count = stream.ReadString(text);
            CheckMoved(before, stream.Tell(), count, 2);
            break;
        }
        case 2: {
            fuzz::ExactCopy array(nullptr, capacity);
            EFixedString text(reinterpret_cast<char*>(array.Data()), capacity);
            const u32 count = stream.ReadString(text);
            CheckMoved(before, stream.Tell(), count, 1);
            if (!std::memchr(array.Data(), 0, capacity))
                fuzz::Fail("a fixed string was left without its terminator");
            break;
        }
        default: {
            fuzz::ExactCopy array(nullptr, 2 * capacity);
            const u32 count = stream.ReadWString(reinterpret_cast<u16*>(array.Data()), capacity);
            CheckMoved(before, stream.Tell(), count, 2);
            bool terminated = false;
            for (u32 k = 0; k < capacity && !terminated; ++k)
                terminated = reinterpret_cast<const u16*>(array.Data())[k] == 0;
            if (!terminated)
                fuzz::Fail("a UTF-16 text was left without its terminator");
            break;
        }
        }
        if (stream.Tell() == before)
            fuzz::Fail("a string read took nothing from a stream with bytes left");
    }

    streamtest::ByteStream file(fuzz::Bytes(data + 2, data + size));
    for (u32 i = 0; i < kMaxReads && file.Tell() < length; ++i) {
        EString text;
        file.ReadString(text);
        if (text.Length() > length)
            fuzz::Fail("a text longer than the file was read");
    }
}

void Seeds(const fuzz::Seeds& out)
{
    // Texts of each kind: short, one that fills a fixed string, one cut by the end of the bytes.
    streamtest::BE bytes;
    bytes.text("short").text("a text of more than twenty characters to cut");
    for (u16 c : {u16('w'), u16(0x263A), u16('!'), u16(0)})
        bytes.u16v(c);
    bytes.text("ending without", false);
    fuzz::Bytes input = {16, 0x24};   // capacity 17; readers 0, 1, 2, 0
    input.insert(input.end(), bytes.bytes.begin(), bytes.bytes.end());
    out.Add("mixed", input);
    input[1] = 0x1B;                  // readers 3, 2, 1, 0
    out.Add("mixed-other-order", input);
    out.Add("one-byte-fixed", {0, 0xAA, 'a', 'b', 0, 'c'});
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
