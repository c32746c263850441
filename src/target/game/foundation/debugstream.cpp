/*
 * Turns wide text and numbers into narrow characters in stack buffers and passes each with its
 * length to Emit, which discards them here. Narrow strings and line ends return at once without
 * reaching Emit. Each operator returns the stream, so insertions chain.
 */
#include "foundation/debugstream.h"

#include "text/e_format.h"

DebugStream gDebugStream;

namespace {

// The length of what a bounded format left in a buffer of `capacity` bytes.
u32 Written(s32 whole, u32 capacity)
{
    if (whole < 0)
        return 0;
    // A cut text fills all but the terminator's byte: a whole length of 40 in 32 bytes gives 31.
    return u32(whole) < capacity ? u32(whole) : capacity - 1;
}

}  // namespace

DebugStream& DebugStream::operator<<(const char*)
{
    return *this;
}

DebugStream& DebugStream::operator<<(const u16* text)
{
    char narrow[kTextCapacity];
    u32 length = 0;
    if (text != nullptr) {
        // Only the low byte counts: 0x0141 becomes 'A', and 0x0100 ends the text. The `+ 1` keeps
        // room for the terminator.
        for (; (text[length] & 0xFF) != 0 && length + 1 < kTextCapacity; ++length)
            narrow[length] = char(text[length] & 0xFF);
    }
    narrow[length] = '\0';
    Emit(narrow, length);
    return *this;
}

DebugStream& DebugStream::operator<<(double value)
{
    char buffer[kNumberCapacity];
    Emit(buffer, Written(ESnprintf(buffer, sizeof buffer, "%f", value), sizeof buffer));
    return *this;
}

DebugStream& DebugStream::operator<<(int value)
{
    char buffer[kNumberCapacity];
    Emit(buffer, Written(ESnprintf(buffer, sizeof buffer, "%d", value), sizeof buffer));
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned value)
{
    char buffer[kNumberCapacity];
    Emit(buffer, Written(ESnprintf(buffer, sizeof buffer, "%u", value), sizeof buffer));
    return *this;
}

DebugStream& DebugStream::operator<<(long value)
{
    char buffer[kNumberCapacity];
    Emit(buffer, Written(ESnprintf(buffer, sizeof buffer, "%ld", value), sizeof buffer));
    return *this;
}

DebugStream& DebugStream::operator<<(EndLine)
{
    return *this;
}

void DebugStream::Emit(const char*, u32)
{
}
