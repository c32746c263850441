// The debug text stream: the game's developer trace, whose output is discarded in this build.
//
// Insertions chain (`gDebugStream << "(" << line << "): Error detected.\r\n"`). Numbers are formatted as the
// trace would show them ("%d", "%u", "%ld", "%f") into a fixed buffer, cut at its capacity, and UTF-16 text
// is narrowed into a fixed buffer as the game's strings narrow it (the low byte of each unit, so a unit whose
// low byte is 0 ends it); the result goes to Emit, which discards it.
// 8-bit text and the end-of-line marker do nothing at all.
//
// `Write` and `WriteInt` are the stream's plain appends, which the simulation's diagnostics use: they hand the
// text, or the number as "%d", to Emit as they are. The trace has no output; a sink installed with `SetSink`
// (tests do, to read the diagnostics) receives everything Emit is given, from any stream. The global object
// is built by this unit's static initialiser; the Application thread alone writes to it.
#pragma once

#include "base/e_types.h"

class DebugStream {
public:
    struct EndLine {};
    static constexpr u32 kNumberCapacity = 32;   // a number's text, terminator included
    static constexpr u32 kTextCapacity = 256;    // narrowed UTF-16 text, terminator included

    virtual ~DebugStream() = default;

    DebugStream& operator<<(const char* text);
    DebugStream& operator<<(const char16_t* text);   // zero-terminated UTF-16; null is empty
    DebugStream& operator<<(double value);
    DebugStream& operator<<(int value);
    DebugStream& operator<<(unsigned value);
    DebugStream& operator<<(long value);
    DebugStream& operator<<(EndLine);

    void    Write(const char* text);      // null: nothing
    void    WriteInt(s32 value);          // "%d"

    // Receives every emitted text with its length (null: none, the trace's own state).
    using Sink = void (*)(const char* text, u32 length, void* context);
    static void SetSink(Sink sink, void* context);

protected:
    // Receives each formatted text; the trace has no output, so it is dropped (or handed to the sink).
    virtual void Emit(const char* text, u32 length);

private:
    // Formats one number into a fixed buffer, cut at its capacity, and emits it.
    DebugStream& EmitNumber(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

extern DebugStream gDebugStream;
inline constexpr DebugStream::EndLine kDebugEndLine{};
