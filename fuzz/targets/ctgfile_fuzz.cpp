// The game file class reading arbitrary file bytes: the input is both the script and the file. Typed
// fields, blocks and length-prefixed texts are read in the order the bytes pick, into buffers of exactly
// the capacity given, until the file ends; then the same bytes are opened from the disc as a whole-file
// stream, whose image must be the file.
#include <cstring>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "foundation/ctgfile.h"
#include "foundation/filestream.h"
#include "fuzz_target.h"
#include "io/e_filesystem.h"

namespace {

constexpr const char* kPath = "data/fuzz.bin";
constexpr u32 kMaxSteps = 512;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the file is there from the start.
    fuzz::PutDiscFile(kPath, nullptr, 0);
    gFileSystem.Init(kStreamKeyUnset);
}

void ReadFields(const u8* data, size_t size)
{
    CtgFile file(new streamtest::ByteStream(streamtest::Bytes(data, data + size)), kPath);
    const u32 length = file.Size();
    for (u32 step = 0; step < kMaxSteps && file.Tell() < length; ++step) {
        u8 op = 0;
        if (!file.ReadU8(op))
            break;
        switch (op % 5) {
        case 0: {
            u32 word = 0;
            file.ReadU32(word);
            break;
        }
        case 1: {
            f32 value = 0.0f;
            file.ReadFloat(value);
            break;
        }
        case 2: {
            u8 block[7];
            file.ReadBlock(block, 1 + op % 7);
            break;
        }
        default: {
            // Capacities from 0 up, in a host block of exactly that size: a byte past it is an overrun.
            const u32 capacity = (op >> 3) * 11u;
            fuzz::ExactCopy buffer(nullptr, capacity);
            char* text = reinterpret_cast<char*>(buffer.Data());
            if (file.ReadString(text, capacity) && (capacity == 0 || std::strlen(text) >= capacity))
                fuzz::Fail("a text was stored without its terminator inside the capacity");
            break;
        }
        }
        if (file.Tell() > length)
            fuzz::Fail("a read moved past the end of the file");
    }
}

void ReadWholeFile(const u8* data, size_t size)
{
    fuzz::PutDiscFile(kPath, data, size);
    FileStream stream;
    if (stream.Open(kPath) != FileStream::kOk)
        fuzz::Fail("the file did not open");
    std::vector<u8> image(size + 1);
    u32 count = u32(image.size());
    if (stream.Read(image.data(), count) != FileStream::kShortRead || count != size ||
        std::memcmp(image.data(), data, size) != 0)
        fuzz::Fail("the stream's image is not the file");
    stream.Close();
}

void Input(const u8* data, size_t size)
{
    ReadFields(data, size);
    ReadWholeFile(data, size);
}

void Seeds(const fuzz::Seeds& out)
{
    using streamtest::BE;
    out.Add("fields", BE().u8v(0).u32v(0x12345678u).u8v(1).u32v(0x3F800000u).u8v(2).u8v(0xAA).bytes);
    out.Add("short-text", BE().u8v(3 | (2 << 3)).u8v(5).text("hello", false).bytes);
    out.Add("long-text", BE().u8v(4 | (31 << 3)).u8v(255).u32v(300).raw(streamtest::Bytes(300, 'x')).bytes);
    out.Add("huge-length", BE().u8v(3 | (31 << 3)).u8v(255).u32v(0xFFFFFFFFu).text("ab", false).bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
