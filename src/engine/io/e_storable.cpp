// EStorable basics and the field-level operations of EStorableStream.
#include "io/e_storable.h"

#include <cstring>
#include <new>
#include "base/e_endian.h"
#include "text/e_fixedstring.h"
#include "text/e_string.h"
#include "text/e_wstring.h"

// The root declares its record and factory functions by hand, because E_STORABLE_DECLARE marks its
// methods `override` and there is no base class here to override.
E_STORABLE_DEFINE(EStorable, EStorable, 0)

namespace {

// Reads units through `readUnit` up to and including a 0, keeping the first `capacity` in `buffer`, and
// answers how many were read, the 0 included. A string that does not fit is terminated all the same: right
// behind the last unit when the data ended short of a terminator, otherwise at `cutAt`.
template <class Unit, class ReadUnit>
u32 ReadTerminated(Unit* buffer, u32 capacity, u32 cutAt, ReadUnit readUnit)
{
    // This counts units read, not units stored, so it can pass `capacity`; callers can tell from
    // that that the text was cut.
    u32 count = 0;
    bool terminated = false;
    bool ended = false;
    for (;;) {
        Unit c;
        if (!readUnit(c)) {
            ended = true;
            break;
        }
        // Units beyond the buffer are still read and dropped. Stopping early would leave the
        // stream in the middle of the string, and the next field would be read from its rest.
        if (count < capacity)
            buffer[count] = c;
        ++count;
        if (c == 0) {
            // The 0 counts as stored just when it fell inside the buffer: "abc" with its 0 fits a
            // capacity of 4, but with 3 the terminator has to be placed below.
            terminated = count <= capacity;
            break;
        }
    }
    // With no capacity there is no slot to terminate, and the callers' `cutAt` has wrapped around,
    // so it must not be used.
    if (terminated || capacity == 0)
        return count;
    // Data ending after 2 units in a buffer of 8 puts the 0 at index 2. If it ends with the buffer
    // already full, the last slot allowed by `cutAt` is overwritten.
    buffer[(ended && count < capacity) ? count : cutAt] = 0;
    return count;
}

} // namespace

// ---- Type tests and Clone -----------------------------------------------------------------------------

bool EStorable::IsKindOf(const EStorable* object, const EClassRecord* record)
{
    // A null object is of no kind, so callers need no test of their own.
    return object && EClassRecord::IsKindOf(object->GetClassRecord(), record);
}

bool EStorable::IsExactly(const EStorable* object, const EClassRecord* record)
{
    // Each class has a single static record, so comparing addresses is enough. Objects of derived
    // classes fail this test, unlike IsKindOf.
    return object && object->GetClassRecord() == record;
}

EStorable* EStorable::DynamicCast(EStorable* object, const EClassRecord* record)
{
    return IsKindOf(object, record) ? object : nullptr;
}

// Referenced objects are copied along with the root, and one referenced twice is still shared in
// the copy. A null object is written as a single 0 and reads back as null.
EStorable* EStorable::Clone(const EStorable* object)
{
    void* block = nullptr;
    u32 size = 0;
    {
        // The inner scope releases the stream's pages before the graph is read back, so that they
        // do not take up memory beside the block and the new objects.
        EMemoryStream memory;
        memory.WriteObjectRef(object);
        size = memory.GetSize();
        block = memory.ToContiguous();
    }
    if (!block)
        return nullptr;
    // Passing the size bounds the reader: a graph cut short in memory leads to short reads, not to
    // reads past the block.
    EMemoryReadStream reader(block, size);
    EStorable* copy = nullptr;
    reader.ReadObjectRef(copy);
    // The reader works directly on the block, so it is freed after the read has finished.
    EMemoryStream::FreeContiguous(block);
    return copy;
}

// ---- EStorableStream fields ---------------------------------------------------------------------------

EStorableStream::EStorableStream() : mInGraph(0), mWriteState(nullptr), mObjectTable(nullptr), mObjectCount(0) {}

EStorableStream::~EStorableStream() {}

u32 EStorableStream::ReadCString(char* buffer, u32 capacity)
{
    // A string that overflows is cut at index 79 at the latest.
    const u32 cutAt = (capacity < 80 ? capacity : 80) - 1;
    // With a capacity of 1024, a text of 2000 characters answers 2001 and keeps its first 79
    // characters; with a capacity of 32 it keeps 31.
    return ReadTerminated(buffer, capacity, cutAt, [this](char& c) {
        u8 byte;
        if (Read(&byte, 1) != 1)
            return false;
        c = char(byte);
        return true;
    });
}

u32 EStorableStream::WriteCString(const char* text)
{
    // Null is stored as the empty string, a single 0 byte, and so reads back as empty.
    if (!text)
        text = "";
    u32 length = u32(std::strlen(text)) + 1;
    return Write(text, length);
}

u32 EStorableStream::ReadWString(u16* buffer, u32 capacity)
{
    // For a capacity of 0 the subtraction wraps around, but ReadTerminated returns before using
    // it. A lone odd byte at the end of the data counts as the end, not as a unit.
    return ReadTerminated(buffer, capacity, capacity - 1, [this](u16& c) { return ReadBE16(c); });
}

u32 EStorableStream::WriteWString(const u16* text)
{
    u32 count = 0;
    if (text) {
        for (; text[count] != 0; ++count)
            WriteBE16(text[count]);
    }
    WriteBE16(0);
    // The answer is in units, not bytes: "ab" answers 3 and takes 6 bytes.
    return count + 1;
}

// UTF-16 text is kept in memory as EWChar, which has the size and representation of u16.
static_assert(sizeof(EWChar) == sizeof(u16));

u32 EStorableStream::WriteString(const EString& text) { return WriteCString(text.CStr()); }

u32 EStorableStream::WriteString(const EWString& text)
{
    return WriteWString(reinterpret_cast<const u16*>(text.CStr()));
}

u32 EStorableStream::WriteString(const EFixedString& text) { return WriteCString(text.CStr()); }

u32 EStorableStream::ReadString(EString& text)
{
    char buffer[kStringLineBytes];
    u32 count = ReadCString(buffer, sizeof buffer);
    // The text is replaced in every case; at the end of the data the buffer holds just a
    // terminator and the text becomes empty.
    text.Assign(buffer);
    return count;
}

u32 EStorableStream::ReadString(EWString& text)
{
    // A text that is too long keeps its first 4095 units; the early cut at 79 applies to 8-bit
    // strings alone.
    u16 buffer[kWStringLineChars];
    u32 count = ReadWString(buffer, kWStringLineChars);
    text.Assign(reinterpret_cast<const EWChar*>(buffer));
    return count;
}

u32 EStorableStream::ReadString(EFixedString& text) { return ReadCString(text.Buffer(), text.Capacity()); }

// The value is laid out in a byte array first, so the stream does not depend on the host's byte
// order: 0x01020304 goes out as 01 02 03 04.
void EStorableStream::WriteBE32(u32 value)
{
    u8 bytes[4];
    EBE::Write32(bytes, value);
    Write(bytes, 4);
}

void EStorableStream::WriteBE16(u16 value)
{
    u8 bytes[2];
    EBE::Write16(bytes, value);
    Write(bytes, 2);
}

void EStorableStream::WriteU8(u8 value)
{
    Write(&value, 1);
}

void EStorableStream::WriteBEF32(f32 value)
{
    u8 bytes[4];
    EBE::WriteF32(bytes, value);
    Write(bytes, 4);
}

bool EStorableStream::ReadBE32(u32& value) { return EBE::ReadFrom(*this, value); }

bool EStorableStream::ReadBE16(u16& value) { return EBE::ReadFrom(*this, value); }

bool EStorableStream::ReadU8(u8& value) { return EBE::ReadFrom(*this, value); }

bool EStorableStream::ReadBEF32(f32& value) { return EBE::ReadFrom(*this, value); }

EStorableStream& EStorableStream::WriteVector2(const f32* v)
{
    WriteBEF32(v[0]);
    WriteBEF32(v[1]);
    return *this;
}

EStorableStream& EStorableStream::WriteVector3(const f32* v)
{
    WriteBEF32(v[0]);
    WriteBEF32(v[1]);
    WriteBEF32(v[2]);
    return *this;
}

// The bytes are the same as WriteVector3Scalar produces, so either form can read what the other
// wrote.
EStorableStream& EStorableStream::WriteVector4(const f32* v)
{
    WriteVector3(v);
    WriteBEF32(v[3]);
    return *this;
}

// `a` goes out before `b`, 24 bytes in all; ReadVector3Pair relies on this order.
EStorableStream& EStorableStream::WriteVector3Pair(const f32* a, const f32* b)
{
    WriteVector3(a);
    return WriteVector3(b);
}

EStorableStream& EStorableStream::WriteVector3Scalar(const f32* v, f32 s)
{
    WriteVector3(v);
    WriteBEF32(s);
    return *this;
}

// The component reads' answers are not passed on: when the data ends early, the missing components
// are 0 and the returned stream does not show it. The other vector readers behave alike.
EStorableStream& EStorableStream::ReadVector2(f32* v)
{
    ReadBEF32(v[0]);
    ReadBEF32(v[1]);
    return *this;
}

EStorableStream& EStorableStream::ReadVector3(f32* v)
{
    ReadBEF32(v[0]);
    ReadBEF32(v[1]);
    ReadBEF32(v[2]);
    return *this;
}

EStorableStream& EStorableStream::ReadVector4(f32* v)
{
    ReadVector3(v);
    ReadBEF32(v[3]);
    return *this;
}

EStorableStream& EStorableStream::ReadVector3Pair(f32* a, f32* b)
{
    ReadVector3(a);
    return ReadVector3(b);
}

// The scalar follows the vector directly, without padding, as the fourth of four floats.
EStorableStream& EStorableStream::ReadVector3Scalar(f32* v, f32& s)
{
    ReadVector3(v);
    ReadBEF32(s);
    return *this;
}
