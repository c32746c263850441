// Reference-counted value strings: RefString (8-bit units) and RefWString (UTF-16 units).
//
// A string is one pointer to a shared representation {text, length, capacity, references}. Copies and
// assignments share the representation and cost one count increment; a string makes its own copy before
// it changes text it shares (copy on write). There is no spare capacity: every representation built for
// a result holds exactly the result and its terminator, so a run of single-unit appends reallocates each
// time. Default-constructed strings share one static empty representation, made on first use and never
// freed.
//
// Contract, for both widths:
// - `npos` as a count means "to the end", as a result "not found". Positions and counts are in units.
// - A zero-terminated text argument may be null: it reads as the empty text.
// - `CStr` never returns null; `RefString::Data` is null for an empty string.
// - An empty search pattern is never found. Comparisons order units as unsigned values.
// - A source that lies inside the string being changed (appending a string to itself) gives the same result
//   as a copy of it would.
// - Out-of-range positions and unrepresentable lengths call `RangeError` and `LengthError`, which do
//   nothing and return; the operation then clamps the position to the length and reads an `npos` count as
//   "to the end" (for a text: up to its terminator; for copies of a unit: none), so nothing reads or writes
//   outside the text. The modifiable `At` out of range hands out a scratch unit outside every string.
// - Representations and buffers come from MainHeap. When it cannot supply them (even after its purge and
//   fallbacks), a constructor, a copy, `Substr` and the concatenation operators give the empty string, and a
//   modifying operation (or an assignment) leaves the string as it was; the modifiable `At` then hands out a
//   scratch unit holding the unit read, so a write through it changes no text. Nothing is written through a
//   missing block.
// - No locking: a string and every string sharing its representation belong to one thread at a time.
#pragma once

#include <compare>
#include "base/e_types.h"

template <typename Unit>
struct RefStringRep {
    Unit* text;         // null exactly when capacity is 0
    u32   length;       // units before the terminator
    u32   capacity;     // units the buffer holds, terminator slot included
    s32   references;   // strings sharing it; -1 marks one that is copied, never shared
};

// The (n, mode) constructor's modes. Any other value gives the empty string.
enum class RefStringMode : s32 {
    ZeroFilled = 0,     // n - 1 zero units in a buffer of n
    Reserved   = 1,     // empty, with a buffer of n
};

// The operations common to both widths; `Self` is the string class, which every modifying operation returns.
template <typename Unit, typename Self>
class RefStringCore {
public:
    typedef Unit              UnitType;
    typedef RefStringRep<Unit> Rep;
    static constexpr u32 npos = 0xFFFFFFFFu;

    RefStringCore();
    RefStringCore(const Unit* text);                                   // implicit, like a text literal
    RefStringCore(const Unit* text, u32 n);
    RefStringCore(u32 n, Unit c);
    RefStringCore(u32 n, RefStringMode mode);
    RefStringCore(const RefStringCore& other);                         // shares
    RefStringCore(const RefStringCore& other, u32 pos, u32 n = npos);  // shares when it is the whole of other

    RefStringCore& operator=(const RefStringCore& other);              // shares
    Self& operator=(const Unit* text)                       { return Assign(text); }
    Self& operator=(Unit c)                                 { return Assign(1, c); }
    Self& Assign(const Unit* text);
    Self& Assign(const Unit* text, u32 n);
    Self& Assign(const RefStringCore& other, u32 pos = 0, u32 n = npos);
    Self& Assign(u32 n, Unit c);

    Self& Append(const RefStringCore& other);
    Self& Append(const RefStringCore& other, u32 pos, u32 n);
    Self& Append(const Unit* text, u32 n);
    Self& Append(const Unit* text);
    Self& Append(u32 n, Unit c);
    Self& PushBack(Unit c)                                  { return Append(1, c); }
    Self& operator+=(const RefStringCore& other)            { return Append(other); }
    Self& operator+=(const Unit* text)                      { return Append(text); }
    Self& operator+=(Unit c)                                { return Append(1, c); }

    Self& Insert(u32 pos, const RefStringCore& other, u32 from = 0, u32 n = npos);
    Self& Insert(u32 pos, const Unit* text, u32 n);
    Self& Insert(u32 pos, const Unit* text);
    Self& Insert(u32 pos, u32 n, Unit c);

    Self& Erase(u32 pos = 0, u32 n = npos);

    Self& Replace(u32 pos, u32 n, const RefStringCore& other, u32 from = 0, u32 m = npos);
    Self& Replace(u32 pos, u32 n, const Unit* text, u32 m);
    Self& Replace(u32 pos, u32 n, const Unit* text);
    Self& Replace(u32 pos, u32 n, u32 count, Unit c);              // count 0 is Erase(pos, n)

    Unit  At(u32 pos) const;                                       // 0 after RangeError
    Unit& At(u32 pos);                                             // makes the text private first
    Unit  operator[](u32 pos) const;                               // 0 at or beyond the length
    Self& SetAt(u32 pos, Unit c);                                  // pos at the length appends

    u32   Length() const                                    { return mRep->length; }
    u32   Capacity() const                                  { return mRep->capacity; }
    bool  IsEmpty() const                                   { return mRep->length == 0; }
    void  Reserve(u32 n);                                          // capacity at least n + 1
    void  Resize(u32 n, Unit c = 0);

    const Unit* CStr() const                                { return mRep->length != 0 ? mRep->text : kEmptyText; }
    u32   Copy(Unit* destination, u32 n, u32 pos = 0) const;      // no terminator; answers the count
    Self  Substr(u32 pos = 0, u32 n = npos) const;

    u32   Find(const RefStringCore& other, u32 pos = 0) const;
    u32   Find(const Unit* text, u32 pos, u32 n) const;
    u32   Find(const Unit* text, u32 pos = 0) const;
    u32   Find(Unit c, u32 pos = 0) const;
    u32   RFind(const RefStringCore& other, u32 pos = npos) const;
    u32   RFind(const Unit* text, u32 pos, u32 n) const;
    u32   RFind(const Unit* text, u32 pos = npos) const;
    u32   RFind(Unit c, u32 pos = npos) const;
    u32   FindFirstOf(const RefStringCore& set, u32 pos = 0) const;
    u32   FindFirstOf(const Unit* set, u32 pos, u32 n) const;
    u32   FindFirstOf(const Unit* set, u32 pos = 0) const;
    u32   FindFirstOf(Unit c, u32 pos = 0) const;
    u32   FindLastOf(const RefStringCore& set, u32 pos = npos) const;
    u32   FindLastOf(const Unit* set, u32 pos, u32 n) const;
    u32   FindLastOf(const Unit* set, u32 pos = npos) const;
    u32   FindLastOf(Unit c, u32 pos = npos) const;
    u32   FindFirstNotOf(const RefStringCore& set, u32 pos = 0) const;
    u32   FindFirstNotOf(const Unit* set, u32 pos, u32 n) const;
    u32   FindFirstNotOf(const Unit* set, u32 pos = 0) const;
    u32   FindFirstNotOf(Unit c, u32 pos = 0) const;
    u32   FindLastNotOf(const RefStringCore& set, u32 pos = npos) const;
    u32   FindLastNotOf(const Unit* set, u32 pos, u32 n) const;
    u32   FindLastNotOf(const Unit* set, u32 pos = npos) const;
    u32   FindLastNotOf(Unit c, u32 pos = npos) const;

    // Negative, 0 or positive. The units of this string from pos (at most n of them in the first form) are
    // compared with the other text; the last form compares them with n copies of c.
    int   Compare(const RefStringCore& other, u32 pos = 0, u32 n = npos) const;
    int   Compare(const Unit* text, u32 pos, u32 m) const;
    int   Compare(const Unit* text, u32 pos = 0) const;
    int   Compare(Unit c, u32 pos, u32 n) const;

    static void LengthError();                                     // a length that cannot be represented
    static void RangeError();                                      // a position beyond the end

    // The shared representation, for checking sharing and growth.
    const Rep*        Representation() const                { return mRep; }
    static const Rep* EmptyRepresentation()                 { return EmptyRep(); }

    // Every comparison goes through Compare; the reversed forms ((text, string), (c, string)) and the
    // other operators are derived from these.
    friend bool operator==(const Self& a, const Self& b)    { return a.Compare(b) == 0; }
    friend bool operator==(const Self& a, const Unit* b)    { return a.Compare(b) == 0; }
    friend bool operator==(const Self& a, Unit b)           { return a.Compare(b, 0, 1) == 0; }
    friend std::strong_ordering operator<=>(const Self& a, const Self& b) { return a.Compare(b) <=> 0; }
    friend std::strong_ordering operator<=>(const Self& a, const Unit* b) { return a.Compare(b) <=> 0; }
    friend std::strong_ordering operator<=>(const Self& a, Unit b)        { return a.Compare(b, 0, 1) <=> 0; }

    // Concatenation builds the result with capacity left length + right length + 1, owned alone.
    friend Self operator+(const Self& a, const Self& b)     { return Concat(a.CStr(), a.Length(), b.CStr(), b.Length()); }
    friend Self operator+(const Unit* a, const Self& b)     { return Concat(a, TextLength(a), b.CStr(), b.Length()); }
    friend Self operator+(Unit a, const Self& b)            { return Concat(&a, 1, b.CStr(), b.Length()); }
    friend Self operator+(const Self& a, const Unit* b)     { return Concat(a.CStr(), a.Length(), b, TextLength(b)); }
    friend Self operator+(const Self& a, Unit b)            { return Concat(a.CStr(), a.Length(), &b, 1); }

protected:
    ~RefStringCore();

private:
    static constexpr Unit kEmptyText[1] = {0};

    static Rep*  EmptyRep();
    static Rep*  NewRep(u32 capacity);                             // null when MainHeap cannot supply it
    static Rep*  OrEmpty(Rep* rep);                                // rep, or the empty rep referenced again
    static Rep*  RepOf(const Unit* text, u32 n);                   // capacity n + 1; no buffer for n 0; or null
    static Rep*  Share(Rep* rep);                                  // the rep to hold: shared, a copy for -1, or null
    static void  Release(Rep* rep);
    static u32   TextLength(const Unit* text);                     // null reads as empty
    static u32   CountOf(const Unit* text, u32 n);                 // npos: LengthError, then to its terminator
    static u32   ClampPos(u32 pos, u32 length);                    // RangeError and the length when beyond
    static Self  Concat(const Unit* a, u32 na, const Unit* b, u32 nb);

    Self& Me()                                              { return static_cast<Self&>(*this); }
    void  Take(Rep* rep);                                          // releases the held rep, holds rep
    bool  MakePrivate();                                           // false: shared and no copy could be made
    bool  InPlace(u32 newLength) const;
    // The one edit every modification goes through: `removed` units at pos give way to count units (the
    // text, or copies of fill when units is null). pos and removed must lie inside the text.
    Self& Splice(u32 pos, u32 removed, const Unit* units, u32 count, Unit fill);
    u32   SearchSet(const Unit* set, u32 n, u32 pos, bool inSet, bool backward) const;

    Rep*  mRep;
};

class RefString : public RefStringCore<char, RefString> {
public:
    using RefStringCore::RefStringCore;
    using RefStringCore::operator=;
    RefString() = default;
    RefString(const RefString& other) = default;
    RefString& operator=(const RefString& other) = default;

    const char* Data() const                                { return Length() != 0 ? CStr() : nullptr; }
    RefString&  AssignWide(const char16_t* text);                  // the low byte of every unit
};

class RefWString : public RefStringCore<char16_t, RefWString> {
public:
    using RefStringCore::RefStringCore;
    using RefStringCore::operator=;
    RefWString() = default;
    RefWString(const RefWString& other) = default;
    RefWString& operator=(const RefWString& other) = default;

    RefWString& AssignNarrow(const char* text);                    // every byte zero-extended

    // An empty wide string for code that needs an empty text (its CStr) at any time after start-up.
    static const RefWString Empty;
};
