// Fixed-capacity text buffers over memory the caller owns, and the path routines built on them.
//
// FixedString (8-bit) and FixedWString (UTF-16) are small views that write into a buffer the caller owns
// (usually a local array). They never allocate (the cross-width assignments excepted), always keep the
// text terminated inside the buffer, and silently cut what does not fit: the text holds at most capacity - 1
// units. Only the buffer and its capacity are stored; the length is found by scanning. A null source text
// appends nothing. Searches answer an index or -1; `CharAt` answers 0 outside the text. Usual capacities:
// 260 for paths, 256 for display text, 32 for keys, 16 for short markers.
//
// The path routines take '\' and '/' as separators and keep their intermediate parts in local buffers of
// kPathCapacity units.
#pragma once

#include <type_traits>
#include "base/e_types.h"

constexpr s32 kPathCapacity = 260;

template <typename Unit>
class FixedStringCore {
public:
    // What CharAt answers: a signed byte for 8-bit text, the unit itself for UTF-16.
    typedef std::conditional_t<sizeof(Unit) == 1, s8, Unit> CharValue;

    FixedStringCore(Unit* buffer, s32 capacity);                  // binds the buffer and empties it

    s32          Capacity() const                          { return mCapacity; }
    s32          Length() const;
    void         Clear();
    const Unit*  CStr() const                              { return mBuffer; }
    Unit*        Data() const                              { return mBuffer; }

    void         Append(const Unit* text, s32 n = -1);             // at most n units (all when negative)
    void         Assign(const Unit* text);
    void         AssignFixed(const FixedStringCore& other);
    void         AppendFixed(const FixedStringCore& other, s32 n = -1);
    void         AppendChar(Unit c);
    void         AppendInt(s32 value);                             // "%d"
    void         AppendPadded(s32 value, s32 width);               // zero-filled to width digits

    int          Compare(const FixedStringCore& other) const;
    // Over the first min(length, n) units with 'A'..'Z' folded; this side minus the other at the first
    // difference (signed bytes, unsigned UTF-16 units), else length - n.
    int          CompareNoCase(const FixedStringCore& other) const;
    int          CompareNoCase(const Unit* text, s32 n) const;

    CharValue    CharAt(s32 index) const;                          // 0 outside the text
    s32          ToLower();                                        // 'A'..'Z' only; answers the length
    s32          Find(const Unit* text, s32 start = 0) const;      // -1 when absent; "" matches at start
    s32          FindNoCase(const Unit* text, s32 start = 0) const;

protected:
    void         AppendBytes(const char* text);                    // each byte zero-extended to a unit

private:
    template <typename Map>
    s32          FindMapped(const Unit* text, s32 start, Map map) const;

    Unit*        mBuffer;
    s32          mCapacity;     // units, terminator included
};

class FixedString : public FixedStringCore<char> {
public:
    using FixedStringCore::FixedStringCore;

    void AssignWide(const char16_t* text);                         // the low byte of every unit
};

class FixedWString : public FixedStringCore<char16_t> {
public:
    using FixedStringCore::FixedStringCore;

    const char16_t* CharPtrAt(s32 index) const;                    // null outside the text
    char16_t*       CharPtrAt(s32 index);
    void            AssignNarrow(const FixedString& text);          // each byte zero-extended
    void            AssignNarrow(const char* text);
};

// directory: the path through its last separator; extension: from the last '.' after that separator, dot
// included; base: what lies between. Each is empty when absent.
void SplitPath(const FixedString& path, FixedString& directory, FixedString& base, FixedString& extension);
void PathFileName(const FixedString& path, FixedString& out);                              // base + extension
void PathWithoutExtension(const FixedString& path, FixedString& out, FixedString& extension); // directory + base
