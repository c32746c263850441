/*
 * Reference-counted, copy-on-write strings of narrow or 16-bit units. Each string points to a
 * representation holding a buffer, a length, a capacity and a count of owners; copying a string
 * normally just raises the count, and a write first makes sure the string is the sole owner.
 * Nearly all edits reduce to one splice, which works in place when the buffer is unshared and
 * large enough and otherwise builds a new representation. A non-empty text is followed by a zero
 * unit and its capacity is at least length + 1. When MainHeap cannot supply memory, constructors
 * fall back to a shared empty representation and edits leave the string as it was.
 */
#include "foundation/refstring.h"

#include <cstring>
#include <functional>
#include <type_traits>
#include "foundation/textroutines.h"
#include "memory/e_heap.h"

// ---- representations ----

template <typename Unit, typename Self>
typename RefStringCore<Unit, Self>::Rep* RefStringCore<Unit, Self>::EmptyRep()
{
    // Constant-initialised, so it exists before any static constructor can ask for it. Its count starts at
    // the one reference held for the whole run, so it is never freed.
    static Rep empty = {nullptr, 0, 0, 1};
    // The count is not raised here: a caller that keeps the pointer must add its own reference, or
    // a later Release would eat into the standing one.
    return &empty;
}

// Answers a representation with one reference, owned by the caller, or null when memory runs out.
// Capacity counts units and includes the terminator's slot; 0 means no buffer at all and a null
// text.
template <typename Unit, typename Self>
typename RefStringCore<Unit, Self>::Rep* RefStringCore<Unit, Self>::NewRep(u32 capacity)
{
    EHeap* heap = EHeap::GetMainHeap();
    Rep* rep = static_cast<Rep*>(heap->Alloc(sizeof(Rep)));
    if (rep == nullptr)
        return nullptr;
    rep->text = nullptr;
    if (capacity != 0) {
        // A capacity whose byte size does not fit 32 bits cannot be asked for: it fails like a full heap.
        const u64 bytes = u64(capacity) * sizeof(Unit);
        rep->text = bytes <= 0xFFFFFFFFu ? static_cast<Unit*>(heap->Alloc(u32(bytes))) : nullptr;
        if (rep->text == nullptr) {
            // The record goes back as well, so a failure leaves nothing allocated and callers get
            // either a complete representation or null.
            heap->Free(rep);
            return nullptr;
        }
    }
    // The buffer is still unwritten here. Whoever asked for it must fill in the units, the
    // terminator and the length.
    rep->length = 0;
    rep->capacity = capacity;
    rep->references = 1;
    return rep;
}

// Copies exactly n units, zeros among them included, and adds the terminator. For n of 0 it never
// reads the text, which may then be null, and the result has no buffer.
template <typename Unit, typename Self>
typename RefStringCore<Unit, Self>::Rep* RefStringCore<Unit, Self>::RepOf(const Unit* text, u32 n)
{
    Rep* rep = NewRep(n != 0 ? n + 1 : 0);
    if (rep != nullptr && n != 0) {
        std::memcpy(rep->text, text, n * sizeof(Unit));
        rep->text[n] = 0;
        rep->length = n;
    }
    return rep;
}

// Turns a failed allocation into the empty string, so a constructor always ends with a
// representation it holds a reference on.
template <typename Unit, typename Self>
typename RefStringCore<Unit, Self>::Rep* RefStringCore<Unit, Self>::OrEmpty(Rep* rep)
{
    if (rep != nullptr)
        return rep;
    rep = EmptyRep();
    ++rep->references;
    return rep;
}

template <typename Unit, typename Self>
typename RefStringCore<Unit, Self>::Rep* RefStringCore<Unit, Self>::Share(Rep* rep)
{
    // A count of -1 marks a representation that must not be shared, so the new owner gets a copy
    // of its own. That copy can fail, which makes null a possible answer of this method.
    if (rep->references == -1)
        return RepOf(rep->text, rep->length);
    ++rep->references;
    return rep;
}

// Drops one reference and frees the buffer and the record with the last one. The shared empty
// representation never gets that far, because its standing reference stays.
template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::Release(Rep* rep)
{
    if (--rep->references != 0)
        return;
    EHeap* heap = EHeap::GetMainHeap();
    if (rep->capacity != 0)
        heap->Free(rep->text);
    heap->Free(rep);
}

// Takes over the caller's reference without raising the count. The old buffer may be freed here,
// so everything needed from it has to be copied beforehand.
template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::Take(Rep* rep)
{
    Release(mRep);
    mRep = rep;
}

// Must succeed before a unit is written in place. False means there was no memory for a copy; the
// string then still shares its old text and must not be written.
template <typename Unit, typename Self>
bool RefStringCore<Unit, Self>::MakePrivate()
{
    // A string on the shared empty representation never passes this test: its own reference plus
    // the standing one make at least 2.
    if (mRep->references == 1)
        return true;
    // The copy is sized to the text, so spare capacity of the shared buffer is not carried over.
    Rep* copy = NewRep(mRep->length + 1);
    if (copy == nullptr)
        return false;
    if (mRep->length != 0)
        std::memcpy(copy->text, mRep->text, mRep->length * sizeof(Unit));
    copy->text[mRep->length] = 0;
    copy->length = mRep->length;
    Take(copy);
    return true;
}

// True when a text of newLength units and its terminator can be written to the present buffer
// without another owner seeing it. A length of 5 needs a capacity of 6.
template <typename Unit, typename Self>
bool RefStringCore<Unit, Self>::InPlace(u32 newLength) const
{
    // A text left empty needs no terminator, so a sole owner empties in place whatever its buffer.
    return mRep->references == 1 && (newLength == 0 || mRep->capacity >= newLength + 1);
}

// ---- helpers ----

template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::LengthError()
{
}

// Like LengthError, this does nothing, so execution continues after the call and each caller has
// to put a usable value in place of the bad one.
template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::RangeError()
{
}

// Null counts as an empty text, which is why the methods taking a terminated text accept null.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::TextLength(const Unit* text)
{
    u32 n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

// A count of npos is reported and then replaced by the measured length. Any other count is used as
// it stands, with no look for a terminator, so the text must really hold that many units.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::CountOf(const Unit* text, u32 n)
{
    if (n != npos)
        return n;
    LengthError();
    return TextLength(text);
}

// A position equal to the length is valid and means the end. After clamping, length - pos cannot
// wrap below zero, and the callers rely on that when they limit their counts.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::ClampPos(u32 pos, u32 length)
{
    if (pos <= length)
        return pos;
    RangeError();
    return length;
}

namespace {

inline u32 Min(u32 a, u32 b)
{
    return a < b ? a : b;
}

// -1, 0 or 1: units compared as unsigned values, then the shorter text first.
template <typename Unit>
int CompareUnits(const Unit* a, u32 na, const Unit* b, u32 nb)
{
    // With a signed char, unit 0xE9 would be negative and sort before 'A' (0x41); as an unsigned
    // value it sorts after it.
    typedef std::make_unsigned_t<Unit> Value;
    u32 n = na < nb ? na : nb;
    for (u32 i = 0; i < n; ++i)
        if (Value(a[i]) != Value(b[i]))
            return Value(a[i]) < Value(b[i]) ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// An empty set contains nothing, so this answers false for n of 0; SearchSet builds on that for
// its "not of" searches.
template <typename Unit>
bool Contains(const Unit* set, u32 n, Unit c)
{
    for (u32 i = 0; i < n; ++i)
        if (set[i] == c)
            return true;
    return false;
}

template <typename Unit>
bool Inside(const Unit* p, const Unit* buffer, u32 capacity)
{
    // The pointers may belong to unrelated arrays, where the plain < operator gives no dependable
    // order; std::less does. The whole capacity counts as inside, not just the text in use.
    std::less<const Unit*> before;
    return buffer != nullptr && !before(p, buffer) && before(p, buffer + capacity);
}

} // namespace

// ---- construction and assignment ----

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore() : mRep(EmptyRep())
{
    // Only a count goes up, so a default-constructed string needs no heap.
    ++mRep->references;
}

// A null or empty text gets a bufferless representation of its own; the shared empty one is used
// only when the allocation fails.
template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(const Unit* text) : mRep(OrEmpty(RepOf(text, TextLength(text))))
{
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(const Unit* text, u32 n) : mRep(OrEmpty(RepOf(text, CountOf(text, n))))
{
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(u32 n, Unit c)
{
    if (n == npos) {
        LengthError();
        n = 0;
    }
    mRep = OrEmpty(NewRep(n != 0 ? n + 1 : 0));
    // A capacity of 0 means either n was 0 or the allocation failed and this is the shared empty
    // representation. Neither has a buffer to write to.
    if (mRep->capacity != 0) {
        for (u32 i = 0; i < n; ++i)
            mRep->text[i] = c;
        mRep->text[n] = 0;
        mRep->length = n;
    }
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(u32 n, RefStringMode mode)
{
    bool known = mode == RefStringMode::ZeroFilled || mode == RefStringMode::Reserved;
    if (!known || n == npos) {
        // Any other mode has no defined contents: the empty string is the defined answer.
        LengthError();
        mRep = EmptyRep();
        ++mRep->references;
        return;
    }
    // Here n is the capacity itself, terminator included, unlike the fill constructor, which asks
    // for n + 1. Zero-filled with n of 8 gives a length of 7; reserved with 8 gives an empty text
    // with room for 7 units.
    mRep = OrEmpty(NewRep(n));
    // Zero-filled: n - 1 zero units, the last slot the terminator (nothing for n of 0).
    if (mode == RefStringMode::ZeroFilled && mRep->capacity != 0) {
        std::memset(mRep->text, 0, n * sizeof(Unit));
        mRep->length = n - 1;
    }
}

// Normally costs one increment. OrEmpty matters only when the source may not be shared and copying
// it fails.
template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(const RefStringCore& other) : mRep(OrEmpty(Share(other.mRep)))
{
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::RefStringCore(const RefStringCore& other, u32 pos, u32 n)
{
    u32 length = other.mRep->length;
    pos = ClampPos(pos, length);
    n = Min(n, length - pos);
    // The whole text is shared and a part is copied. From "abcdef", position 4 and count 10 are
    // cut to 2 units, giving "ef".
    mRep = OrEmpty((pos == 0 && n == length) ? Share(other.mRep) : RepOf(other.mRep->text + pos, n));
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>::~RefStringCore()
{
    // A wide string destroyed before MainHeap has memory leaves its representation alone.
    if constexpr (sizeof(Unit) == 2) {
        if (!EHeap::IsMainHeapReady())
            return;
    }
    Release(mRep);
}

template <typename Unit, typename Self>
RefStringCore<Unit, Self>& RefStringCore<Unit, Self>::operator=(const RefStringCore& other)
{
    if (this != &other) {
        // The new reference is taken before the old one is dropped, so two strings on the same
        // representation cannot free it between the steps. If Share fails, the old text stays.
        if (Rep* rep = Share(other.mRep))
            Take(rep);
    }
    return *this;
}

// Replaces the whole text through Splice, so the source may point into this string's own buffer.
// Null empties the string.
template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Assign(const Unit* text)
{
    return Splice(0, mRep->length, text, TextLength(text), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Assign(const Unit* text, u32 n)
{
    return Splice(0, mRep->length, text, CountOf(text, n), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Assign(const RefStringCore& other, u32 pos, u32 n)
{
    u32 length = other.mRep->length;
    pos = ClampPos(pos, length);
    n = Min(n, length - pos);
    // Taking all of the other text shares its representation instead of copying units.
    if (pos == 0 && n == length) {
        *this = other;
        return Me();
    }
    return Splice(0, mRep->length, other.mRep->text + pos, n, 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Assign(u32 n, Unit c)
{
    if (n == npos) {
        LengthError();
        n = 0;
    }
    // A null source tells Splice to write n copies of c.
    return Splice(0, mRep->length, nullptr, n, c);
}

// ---- append, insert, erase, replace ----

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Append(const RefStringCore& other)
{
    // Appending a string to itself works, since Splice sets aside a source that lies in its own
    // buffer: "ab" becomes "abab".
    return Splice(mRep->length, 0, other.mRep->text, other.mRep->length, 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Append(const RefStringCore& other, u32 pos, u32 n)
{
    pos = ClampPos(pos, other.mRep->length);
    return Splice(mRep->length, 0, other.mRep->text + pos, Min(n, other.mRep->length - pos), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Append(const Unit* text, u32 n)
{
    return Splice(mRep->length, 0, text, CountOf(text, n), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Append(const Unit* text)
{
    return Splice(mRep->length, 0, text, TextLength(text), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Append(u32 n, Unit c)
{
    // Insert also handles a count of npos, so there is no test for it here.
    return Insert(mRep->length, n, c);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Insert(u32 pos, const RefStringCore& other, u32 from, u32 n)
{
    pos = ClampPos(pos, mRep->length);
    // The two positions are clamped against different strings: pos against this one, from against
    // the source.
    from = ClampPos(from, other.mRep->length);
    return Splice(pos, 0, other.mRep->text + from, Min(n, other.mRep->length - from), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Insert(u32 pos, const Unit* text, u32 n)
{
    return Splice(ClampPos(pos, mRep->length), 0, text, CountOf(text, n), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Insert(u32 pos, const Unit* text)
{
    return Splice(ClampPos(pos, mRep->length), 0, text, TextLength(text), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Insert(u32 pos, u32 n, Unit c)
{
    if (n == npos) {
        LengthError();
        n = 0;
    }
    return Splice(ClampPos(pos, mRep->length), 0, nullptr, n, c);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Erase(u32 pos, u32 n)
{
    pos = ClampPos(pos, mRep->length);
    n = Min(n, mRep->length - pos);
    // Leaving before MakePrivate keeps a shared text shared when there is nothing to remove.
    if (n == 0)
        return Me();
    // A shared text is copied whole first, so the copy keeps the old length + 1 as its capacity.
    if (!MakePrivate())
        return Me();
    // The string is now sole owner and the text only shrinks, so Splice stays in place and needs
    // no memory. Erasing 3 units at 2 from "abcdef" leaves "abf".
    return Splice(pos, n, nullptr, 0, 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Replace(u32 pos, u32 n, const RefStringCore& other, u32 from, u32 m)
{
    pos = ClampPos(pos, mRep->length);
    from = ClampPos(from, other.mRep->length);
    // Splice requires pos + removed to lie within the text, so the removed count is cut to what
    // follows pos.
    return Splice(pos, Min(n, mRep->length - pos), other.mRep->text + from,
                  Min(m, other.mRep->length - from), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Replace(u32 pos, u32 n, const Unit* text, u32 m)
{
    pos = ClampPos(pos, mRep->length);
    return Splice(pos, Min(n, mRep->length - pos), text, CountOf(text, m), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Replace(u32 pos, u32 n, const Unit* text)
{
    pos = ClampPos(pos, mRep->length);
    return Splice(pos, Min(n, mRep->length - pos), text, TextLength(text), 0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Replace(u32 pos, u32 n, u32 count, Unit c)
{
    // With nothing to put in, this is a plain removal. Erase clamps pos and n itself, so they can
    // be passed on unclamped.
    if (count == 0)
        return Erase(pos, n);
    if (count == npos) {
        LengthError();
        return Erase(pos, n);
    }
    pos = ClampPos(pos, mRep->length);
    return Splice(pos, Min(n, mRep->length - pos), nullptr, count, c);
}

// Replaces the removed units at pos by count units, taken from units or, when that is null, all
// equal to fill. The caller guarantees pos + removed <= length. If a new buffer is needed and
// cannot be had, the string is unchanged.
template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::Splice(u32 pos, u32 removed, const Unit* units, u32 count, Unit fill)
{
    u32 length = mRep->length;
    u32 kept = length - removed;
    // Limits the new length to npos - 1, so it never equals npos and the terminator's slot can
    // still be added to it.
    if (count >= npos - kept) {
        LengthError();
        count = npos - 1 - kept;
    }
    u32 newLength = kept + count;
    // The tail is what follows the removed part. Replacing 3 units at 2 of "abcdef" by "X" gives
    // kept 3, new length 4 and tail 1: "abXf".
    u32 tail = length - pos - removed;

    // A source inside this string's buffer would be moved or freed under the copy: take it aside first.
    Unit* aside = nullptr;
    if (units != nullptr && count != 0 && Inside(units, mRep->text, mRep->capacity)) {
        aside = new Unit[count];
        std::memcpy(aside, units, count * sizeof(Unit));
        units = aside;
    }

    Unit* text;
    if (InPlace(newLength)) {
        text = mRep->text;
        // An emptied string may have no buffer at all, so nothing is written and the length alone
        // makes it empty.
        if (newLength != 0) {
            // The tail's old and new places can overlap, which memcpy does not allow. The
            // terminator has to wait for this move: removing 3 units at 0 from "abcdef" puts it at
            // index 3, where the tail "def" still begins.
            std::memmove(text + pos + count, text + pos + removed, tail * sizeof(Unit));
            text[newLength] = 0;
        }
    } else {
        Rep* rep = NewRep(newLength + 1);
        if (rep == nullptr) {
            delete[] aside;
            return Me();
        }
        text = rep->text;
        // Without a prefix the old text pointer may be null, so it is not passed to memcpy. The
        // tail is guarded in the same way.
        if (pos != 0)
            std::memcpy(text, mRep->text, pos * sizeof(Unit));
        if (tail != 0)
            std::memcpy(text + pos + count, mRep->text + pos + removed, tail * sizeof(Unit));
        text[newLength] = 0;
        // Only now may the old buffer go, as prefix and tail have been copied out of it. The local
        // text pointer already refers to the new buffer.
        Take(rep);
    }
    if (units != nullptr) {
        if (count != 0)
            std::memcpy(text + pos, units, count * sizeof(Unit));
    } else {
        for (u32 i = 0; i < count; ++i)
            text[pos + i] = fill;
    }
    // mRep is read afresh here, because Take may have replaced it.
    mRep->length = newLength;
    delete[] aside;
    return Me();
}

// ---- access and size ----

template <typename Unit, typename Self>
Unit RefStringCore<Unit, Self>::At(u32 pos) const
{
    if (pos >= mRep->length) {
        RangeError();
        return 0;
    }
    // Reading needs no private copy, so a shared text stays shared, unlike in the non-const
    // version below.
    return mRep->text[pos];
}

template <typename Unit, typename Self>
Unit& RefStringCore<Unit, Self>::At(u32 pos)
{
    if (pos >= mRep->length) {
        // Nothing in the text may be handed out: writes through this land nowhere.
        RangeError();
        static Unit scratch;
        // The unit is static and outlives the call, so it is cleared each time to hide what an
        // earlier caller wrote to it.
        scratch = 0;
        return scratch;
    }
    if (!MakePrivate()) {
        // No private copy to write into: the shared text must not change under its other owners.
        static Unit unshared;
        unshared = mRep->text[pos];
        return unshared;
    }
    // The reference points into the buffer, so it is good only until an edit replaces or frees
    // that buffer.
    return mRep->text[pos];
}

template <typename Unit, typename Self>
Unit RefStringCore<Unit, Self>::operator[](u32 pos) const
{
    // Out of range answers 0 without calling RangeError, and the result is a value, so this
    // operator can never change the text.
    return pos < mRep->length ? mRep->text[pos] : Unit(0);
}

template <typename Unit, typename Self>
Self& RefStringCore<Unit, Self>::SetAt(u32 pos, Unit c)
{
    pos = ClampPos(pos, mRep->length);
    // Positions at or past the end append: SetAt(9, 'x') on "abc" gives "abcx".
    if (pos == mRep->length)
        return Append(1, c);
    if (MakePrivate())
        mRep->text[pos] = c;
    return Me();
}

template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::Reserve(u32 n)
{
    if (n == npos) {
        LengthError();
        return;
    }
    // Enough capacity is accepted even when the buffer is shared, so reserving does not make the
    // string sole owner. Past this test n is at least the old capacity, so the present text is
    // sure to fit the new buffer.
    if (mRep->capacity >= n + 1)
        return;
    Rep* rep = NewRep(n + 1);
    if (rep == nullptr)
        return;
    if (mRep->length != 0) {
        std::memcpy(rep->text, mRep->text, mRep->length * sizeof(Unit));
        rep->text[mRep->length] = 0;
        rep->length = mRep->length;
    }
    Take(rep);
}

template <typename Unit, typename Self>
void RefStringCore<Unit, Self>::Resize(u32 n, Unit c)
{
    if (n == npos) {
        LengthError();
        return;
    }
    // The old length is kept because Take below may install a representation whose length is
    // already the cut one.
    u32 length = mRep->length;
    if (n == length)
        return;
    if (!InPlace(n)) {
        Rep* rep = NewRep(n + 1);
        if (rep == nullptr)
            return;
        rep->length = Min(n, length);
        if (rep->length != 0)
            std::memcpy(rep->text, mRep->text, rep->length * sizeof(Unit));
        Take(rep);
    }
    // Runs only when the text grows. "ab" resized to 5 with 'x' becomes "abxxx"; resized to 1 it
    // skips this loop and is cut to "a".
    for (u32 i = length; i < n; ++i)
        mRep->text[i] = c;
    if (n != 0)
        mRep->text[n] = 0;
    mRep->length = n;
}

// ---- text ----

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::Copy(Unit* destination, u32 n, u32 pos) const
{
    pos = ClampPos(pos, mRep->length);
    n = Min(n, mRep->length - pos);
    // No terminator is written to the destination. The caller has to go by the returned count,
    // which may be less than n.
    if (n != 0)
        std::memcpy(destination, mRep->text + pos, n * sizeof(Unit));
    return n;
}

template <typename Unit, typename Self>
Self RefStringCore<Unit, Self>::Substr(u32 pos, u32 n) const
{
    pos = ClampPos(pos, mRep->length);
    // Always copies, even for the whole text, whereas the substring constructor can share.
    return Self(mRep->text + pos, Min(n, mRep->length - pos));
}

template <typename Unit, typename Self>
Self RefStringCore<Unit, Self>::Concat(const Unit* a, u32 na, const Unit* b, u32 nb)
{
    Self result;
    result.Reserve(na + nb);
    // Without the whole buffer the result is empty rather than a part of the concatenation.
    if (na + nb != 0 && u64(result.Capacity()) < u64(na) + nb + 1)
        return result;
    // When there is text to join, both appends fit the reserved buffer, so neither can fail
    // halfway for lack of memory.
    result.Append(a, na);
    result.Append(b, nb);
    return result;
}

// ---- searches ----

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::Find(const Unit* p, u32 pos, u32 n) const
{
    u32 length = mRep->length;
    const Unit* text = mRep->text;
    // An empty pattern is never found, unlike with std::string.
    if (length == 0 || n == 0)
        return npos;
    for (u32 s = pos;;) {
        // Testing s first keeps length - s from wrapping, and the subtraction avoids the overflow
        // that s + n could have.
        if (s > length || n > length - s)
            return npos;
        // Compares from the pattern's last unit back. For "abd" in "abcabd", 'c' against 'd' fails
        // at j = 2; the next 'd' is at 5, so the search resumes at 5 - 2 = 3 and matches there. No
        // match can start in between, as it would need a 'd' at an earlier place.
        u32 j = n;
        while (j > 0 && text[s + j - 1] == p[j - 1])
            --j;
        if (j == 0)
            return s;
        // The pattern's unit at the mismatch must line up with the text: jump to its next occurrence.
        --j;
        u32 k = Find(p[j], s + j + 1);
        if (k == npos)
            return npos;
        s = k - j;
    }
}

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::RFind(const Unit* p, u32 pos, u32 n) const
{
    u32 length = mRep->length;
    const Unit* text = mRep->text;
    if (n == 0 || n > length)
        return npos;
    // pos is the last start allowed, cut to the last place where the whole pattern fits.
    for (u32 s = Min(pos, length - n);;) {
        u32 j = n;
        while (j > 0 && text[s + j - 1] == p[j - 1])
            --j;
        if (j == 0)
            return s;
        --j;
        // At index 0 there is nothing further left, and s + j - 1 would wrap.
        if (s + j == 0)
            return npos;
        // The mirror image of Find: the nearest earlier occurrence of the mismatched unit gives
        // the next start. If k < j, the pattern would have to begin before the text.
        u32 k = RFind(p[j], s + j - 1);
        if (k == npos || k < j)
            return npos;
        s = k - j;
    }
}

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::Find(Unit c, u32 pos) const
{
    for (u32 i = pos; i < mRep->length; ++i)
        if (mRep->text[i] == c)
            return i;
    return npos;
}

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::RFind(Unit c, u32 pos) const
{
    if (mRep->length == 0)
        return npos;
    // i starts one past the first place examined and drops before each look, so index 0 is reached
    // without an unsigned wrap. A length of 5 with pos of npos examines 4 first.
    for (u32 i = Min(pos, mRep->length - 1) + 1; i-- > 0;)
        if (mRep->text[i] == c)
            return i;
    return npos;
}

// The common loop of the eight set searches. inSet chooses between units in the set and units
// outside it; backward starts at pos, or at the last unit if pos is beyond it, and goes down.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::SearchSet(const Unit* set, u32 n, u32 pos, bool inSet, bool backward) const
{
    u32 length = mRep->length;
    // An empty set is never matched, so the "of" searches fail and the "not of" ones take the first place.
    if (length == 0 || (n == 0 && inSet))
        return npos;
    if (backward) {
        for (u32 i = Min(pos, length - 1) + 1; i-- > 0;)
            if (Contains(set, n, mRep->text[i]) == inSet)
                return i;
    } else {
        // A pos past the end skips the loop and gives npos. With a set of one blank, the "not of"
        // search in "  ab" from 0 answers 2.
        for (u32 i = pos; i < length; ++i)
            if (Contains(set, n, mRep->text[i]) == inSet)
                return i;
    }
    return npos;
}

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::Find(const RefStringCore& other, u32 pos) const { return Find(other.mRep->text, pos, other.mRep->length); }
// A null pattern has length 0 and is therefore not found.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::Find(const Unit* text, u32 pos) const { return Find(text, pos, TextLength(text)); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::RFind(const RefStringCore& other, u32 pos) const { return RFind(other.mRep->text, pos, other.mRep->length); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::RFind(const Unit* text, u32 pos) const { return RFind(text, pos, TextLength(text)); }

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstOf(const RefStringCore& set, u32 pos) const { return SearchSet(set.mRep->text, set.mRep->length, pos, true, false); }
// n must be the true size of the set: npos is not replaced by a measured length here, as it is in
// the editing methods.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstOf(const Unit* set, u32 pos, u32 n) const { return SearchSet(set, n, pos, true, false); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstOf(const Unit* set, u32 pos) const { return SearchSet(set, TextLength(set), pos, true, false); }
// A set of one unit is an ordinary search for that unit.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstOf(Unit c, u32 pos) const { return Find(c, pos); }

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastOf(const RefStringCore& set, u32 pos) const { return SearchSet(set.mRep->text, set.mRep->length, pos, true, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastOf(const Unit* set, u32 pos, u32 n) const { return SearchSet(set, n, pos, true, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastOf(const Unit* set, u32 pos) const { return SearchSet(set, TextLength(set), pos, true, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastOf(Unit c, u32 pos) const { return RFind(c, pos); }

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstNotOf(const RefStringCore& set, u32 pos) const { return SearchSet(set.mRep->text, set.mRep->length, pos, false, false); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstNotOf(const Unit* set, u32 pos, u32 n) const { return SearchSet(set, n, pos, false, false); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstNotOf(const Unit* set, u32 pos) const { return SearchSet(set, TextLength(set), pos, false, false); }
// The parameter itself serves as a set of one, since Find cannot look for units that differ.
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindFirstNotOf(Unit c, u32 pos) const { return SearchSet(&c, 1, pos, false, false); }

template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastNotOf(const RefStringCore& set, u32 pos) const { return SearchSet(set.mRep->text, set.mRep->length, pos, false, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastNotOf(const Unit* set, u32 pos, u32 n) const { return SearchSet(set, n, pos, false, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastNotOf(const Unit* set, u32 pos) const { return SearchSet(set, TextLength(set), pos, false, true); }
template <typename Unit, typename Self>
u32 RefStringCore<Unit, Self>::FindLastNotOf(Unit c, u32 pos) const { return SearchSet(&c, 1, pos, false, true); }

// ---- comparison ----

template <typename Unit, typename Self>
int RefStringCore<Unit, Self>::Compare(const RefStringCore& other, u32 pos, u32 n) const
{
    // pos and n select a part of this string only; the other string always takes part whole.
    pos = ClampPos(pos, mRep->length);
    return CompareUnits(mRep->text + pos, Min(n, mRep->length - pos), other.mRep->text, other.mRep->length);
}

template <typename Unit, typename Self>
int RefStringCore<Unit, Self>::Compare(const Unit* text, u32 pos, u32 m) const
{
    pos = ClampPos(pos, mRep->length);
    // Here the count m belongs to the given text, while this string takes part from pos to its
    // end.
    return CompareUnits(mRep->text + pos, mRep->length - pos, text, CountOf(text, m));
}

template <typename Unit, typename Self>
int RefStringCore<Unit, Self>::Compare(const Unit* text, u32 pos) const
{
    pos = ClampPos(pos, mRep->length);
    return CompareUnits(mRep->text + pos, mRep->length - pos, text, TextLength(text));
}

// Compares the text from pos with a run of n units c. Against three 'a', "aab" gives 1 because 'b'
// is greater, and "aa" gives -1 because it is shorter.
template <typename Unit, typename Self>
int RefStringCore<Unit, Self>::Compare(Unit c, u32 pos, u32 n) const
{
    typedef std::make_unsigned_t<Unit> Value;
    pos = ClampPos(pos, mRep->length);
    u32 rest = mRep->length - pos;
    if (n == npos) {
        LengthError();
        // With the run made as long as the rest, the length can no longer decide, only a differing
        // unit.
        n = rest;
    }
    for (u32 i = 0; i < rest && i < n; ++i) {
        Value u = Value(mRep->text[pos + i]);
        if (u != Value(c))
            return u < Value(c) ? -1 : 1;
    }
    return rest == n ? 0 : (rest < n ? -1 : 1);
}

// The member templates are defined here and not inline, so other sources can link only against the
// instantiations named in these two lines.
template class RefStringCore<char, RefString>;
template class RefStringCore<char16_t, RefWString>;

// ---- the width-specific operations ----

RefString& RefString::AssignWide(const char16_t* text)
{
    // The cast gives the null a type that selects the terminated-text overload, which empties the
    // string.
    if (text == nullptr)
        return Assign(static_cast<const char*>(nullptr));
    // There is room for one char per wide unit and the terminator, so NarrowCopy must not produce
    // more than that.
    char* narrow = new char[WStrLen(text) + 1];
    NarrowCopy(narrow, text);
    // Assign copies the units, so the temporary buffer can be deleted right after it.
    Assign(narrow);
    delete[] narrow;
    return *this;
}

RefWString& RefWString::AssignNarrow(const char* text)
{
    if (text == nullptr)
        return Assign(static_cast<const char16_t*>(nullptr));
    // Sized like the buffer in AssignWide: one wide unit for each char, plus the terminator.
    char16_t* wide = new char16_t[std::strlen(text) + 1];
    WidenCopy(wide, text);
    Assign(wide);
    delete[] wide;
    return *this;
}

// Refers to the shared empty representation and takes no heap memory, so it can be constructed
// before MainHeap is ready.
const RefWString RefWString::Empty{};
