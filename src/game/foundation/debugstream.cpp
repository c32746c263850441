/*
 * Turns inserted values into short texts and passes them to one virtual function, Emit, which
 * forwards them to a sink if one is set. Numbers go through EmitNumber and wide text through a
 * narrowing loop, both using stack buffers, so a sink must copy what it wants to keep. The sink
 * and its context are static and shared by all streams.
 */
#include "foundation/debugstream.h"

#include <cstdarg>

#include "text/e_format.h"

DebugStream gDebugStream;

namespace {

DebugStream::Sink sSink = nullptr;
void*             sSinkContext = nullptr;

// The length of what a bounded format left in a buffer of `capacity` bytes.
u32 Written(s32 whole, u32 capacity)
{
    if (whole < 0)
        return 0;
    // A formatter reports the full length even when it cut the text: 48 characters into 32 bytes
    // leave 31 and the terminator.
    return u32(whole) < capacity ? u32(whole) : capacity - 1;
}

}  // namespace

DebugStream& DebugStream::operator<<(const char*)
{
    return *this;
}

DebugStream& DebugStream::operator<<(const char16_t* text)
{
    char narrow[kTextCapacity];
    u32 length = 0;
    if (text != nullptr) {
        // The bound keeps one place free for the terminator, so at most 255 characters are
        // emitted.
        for (; (text[length] & 0xFF) != 0 && length + 1 < kTextCapacity; ++length)
            narrow[length] = char(text[length] & 0xFF);
    }
    narrow[length] = '\0';
    Emit(narrow, length);
    return *this;
}

DebugStream& DebugStream::operator<<(double value)
{
    return EmitNumber("%f", value);
}

DebugStream& DebugStream::operator<<(int value)
{
    return EmitNumber("%d", value);
}

DebugStream& DebugStream::operator<<(unsigned value)
{
    return EmitNumber("%u", value);
}

DebugStream& DebugStream::operator<<(long value)
{
    return EmitNumber("%ld", value);
}

DebugStream& DebugStream::operator<<(EndLine)
{
    return *this;
}

DebugStream& DebugStream::EmitNumber(const char* format, ...)
{
    char buffer[kNumberCapacity];
    va_list arguments;
    va_start(arguments, format);
    const s32 whole = EVsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    Emit(buffer, Written(whole, sizeof buffer));
    return *this;
}

void DebugStream::Write(const char* text)
{
    if (text != nullptr) {
        u32 length = 0;
        while (text[length] != '\0')
            ++length;
        Emit(text, length);
    }
}

void DebugStream::WriteInt(s32 value)
{
    EmitNumber("%d", int(value));
}

void DebugStream::SetSink(Sink sink, void* context)
{
    sSink = sink;
    sSinkContext = context;
}

void DebugStream::Emit(const char* text, u32 length)
{
    if (sSink != nullptr)
        sSink(text, length, sSinkContext);
}
