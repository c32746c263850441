// LZSS: any bytes expanded into a destination of a size the input chooses (exact-size buffers on both
// sides), and the input compressed, into a roomy and into a tight destination, and expanded back to itself.
//
// Input: u16 destination capacity (big-endian), then the bytes.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "io/e_lzss.h"

namespace {

void Input(const u8* data, size_t size)
{
    if (size < 2)
        return;
    const u32 capacity = u32(data[0]) << 8 | data[1];
    fuzz::ExactCopy source(data + 2, size - 2);
    const u32 length = u32(source.Size());

    // Whatever the stream holds, expansion stays inside both buffers and answers what it wrote.
    fuzz::ExactCopy expanded(nullptr, capacity);
    const s32 written = ELzss::Decompress(source.Data(), length, expanded.Data(), capacity);
    if (written > s32(capacity) || written < -1)
        fuzz::Fail("expansion answered more than its destination holds");

    // The bytes as the stream of a compression: they come back exactly.
    fuzz::ExactCopy packed(nullptr, length * 9 / 8 + 16);
    const s32 packedBytes = ELzss::Compress(source.Data(), length, packed.Data(), u32(packed.Size()));
    if (packedBytes < 0 || u32(packedBytes) > packed.Size())
        fuzz::Fail("compression into a roomy destination failed");
    fuzz::ExactCopy back(nullptr, length);
    if (ELzss::Decompress(packed.Data(), u32(packedBytes), back.Data(), length) != s32(length) ||
        std::memcmp(back.Data(), source.Data(), length) != 0)
        fuzz::Fail("compressed bytes do not expand to themselves");

    // A destination the input sized: -1 when the stream does not fit, else the same stream.
    fuzz::ExactCopy limited(nullptr, capacity);
    const s32 limitedBytes = ELzss::Compress(source.Data(), length, limited.Data(), capacity);
    if (limitedBytes != (u32(packedBytes) <= capacity ? packedBytes : -1) ||
        (limitedBytes > 0 && std::memcmp(limited.Data(), packed.Data(), u32(limitedBytes)) != 0))
        fuzz::Fail("compression into a sized destination is not the stream, or not -1");
}

void Seeds(const fuzz::Seeds& out)
{
    auto add = [&](const std::string& name, u16 capacity, const fuzz::Bytes& bytes) {
        fuzz::Bytes input = {u8(capacity >> 8), u8(capacity)};
        input.insert(input.end(), bytes.begin(), bytes.end());
        out.Add(name, input);
    };
    const std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox";
    add("text", 200, fuzz::Bytes(text.begin(), text.end()));
    add("ring-match", 64, {0x00, 0x00, 0xF0});
    add("overlapping", 64, {0x01, 'a', 0xEE, 0xF2});
    add("zeros", 100, fuzz::Bytes(100, 0));
    add("short-destination", 10, {0x03, 'x', 'y', 0xEE, 0xF0, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
