// The script Array's storage and its member rules; the methods are in JotArrayMethods.cpp.
#include "JotArray.h"

#include <cstdlib>
#include <cstring>

#include "JotCollector.h"
#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"

namespace jotarray {

// MethodValue has no function for this id and would answer null, so objectMemberLookup handles it
// first.
constexpr u32 kLengthId = 1;

// The whole name is a decimal integer (strtol consumes every character).
bool WholeIndex(const JotNativeString& name, long* index)
{
    // strtol also takes leading blanks and a sign, so "12" and "-3" count as whole while "3a" does
    // not, its end pointer stopping at the 'a'.
    if (name.IsEmpty())
        return false;
    char* end = nullptr;
    *index = std::strtol(name.c_str(), &end, 10);
    return end && *end == 0 && end != name.c_str();
}

}   // namespace jotarray

using namespace jotarray;

JotArray* JotArray::Create()
{
    return new JotArray();
}

// A null among the values is stored as undefined, and values from position kJotArrayMaxElements on
// are left out, because SetAt decides both.
JotArray* JotArray::Create(JotValue* const* values, u32 n)
{
    JotArray* array = new JotArray();
    for (u32 i = 0; i < n; ++i)
        array->SetAt(s32(i), values[i]);
    return array;
}

// In the collector's sweep the elements may be gone already: the sweep released them through
// DestroyGCPointers or frees them itself.
JotArray::~JotArray() { FreeElements(!gJotSweepInProgress); }

bool JotArray::Grow(s32 slots)
{
    if (slots <= mCapacity)
        return true;
    // Doubling from 8 keeps repeated appends cheap: a request for 9 slots gives 16, one for 100
    // gives 128. Callers keep the request within kJotArrayMaxElements, so the doubling cannot
    // overflow.
    s32 capacity = 8;
    while (capacity < slots)
        capacity *= 2;
    JotValue** elements = static_cast<JotValue**>(JotPoolAlloc(u32(capacity) * sizeof(JotValue*)));
    if (!elements)
        return false;
    // SetAt releases whatever non-null pointer it finds in a slot, so fresh slots must start out
    // null.
    std::memset(elements, 0, u32(capacity) * sizeof(JotValue*));
    if (mElements) {
        std::memcpy(elements, mElements, u32(mCapacity) * sizeof(JotValue*));
        JotPoolFree(mElements, u32(mCapacity) * sizeof(JotValue*));
    }
    mElements = elements;
    mCapacity = capacity;
    return true;
}

void JotArray::SetAt(s32 index, JotValue* value)
{
    if (index < 0 || index >= kJotArrayMaxElements || !Grow(index + 1))
        return;
    JotValue* stored = value ? value : JotUndefined();
    // The new reference comes before the old one goes; storing an element over itself could
    // otherwise free it in between.
    stored->AddRef(JOT_HERE);
    if (JotValue* old = mElements[index])
        old->Release(JOT_HERE);
    mElements[index] = stored;
    if (mLength < index + 1)
        mLength = index + 1;
}

JotValue* JotArray::At(s32 index) const
{
    if (index < 0 || index >= mLength || !mElements[index])
        return JotUndefined();
    return mElements[index];
}

void JotArray::Join(const char* separator, JotNativeString& out) const
{
    out = JotNativeString();
    for (s32 i = 0; i < mLength; ++i) {
        if (i > 0)
            out.Append(separator);
        // A hole adds nothing but keeps its separators: 1, hole, 3 joined with "," gives "1,,3".
        if (mElements[i]) {
            JotNativeString text;
            mElements[i]->toString(text);
            out.Append(text);
        }
    }
}

JotValue* JotArray::objectMemberLookup(const JotNativeString& name)
{
    // The name table comes first, so a member stored in the hash under a method's name does not
    // hide the method.
    if (const JotMemberName* entry = kJotArrayNames.Lookup(name.c_str(), name.Length())) {
        if (entry->id == kLengthId)
            return JotInteger::Create(mLength);
        if (JotValue* method = MethodValue(entry->id))
            return method;
    }
    // A whole number never reaches the hash: with length 3, "7" and "-1" both read undefined.
    long index = 0;
    if (WholeIndex(name, &index))
        return index >= 0 && index < mLength ? At(s32(index)) : JotUndefined();
    return mHash.Lookup(name);
}

bool JotArray::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    const int index = std::atoi(name.c_str());
    // atoi answers 0 for "0" and for "name" alike; the first character tells them apart.
    if (index == 0 && name.c_str()[0] != '0')
        return false;
    SetAt(index, value);   // a negative index or one past the bound changes nothing
    return true;
}

JotValue* JotArray::TakeLast()
{
    if (mLength == 0)
        return nullptr;
    JotValue* element = mElements[mLength - 1];
    // The count stays as it is, since the reference moves to the caller; the cleared slot keeps
    // everything from the length up null.
    mElements[--mLength] = nullptr;
    return element;
}

JotValue* JotArray::TakeFirst()
{
    if (mLength == 0)
        return nullptr;
    JotValue* element = mElements[0];
    std::memmove(mElements, mElements + 1, u32(mLength - 1) * sizeof(JotValue*));
    // After the move the last pointer stands in two slots with a single reference behind it, so
    // the upper copy is cleared.
    mElements[--mLength] = nullptr;
    return element;
}

void JotArray::RemoveRange(s32 start, s32 count)
{
    if (start < 0 || count <= 0 || start >= mLength)
        return;
    if (count > mLength - start)
        count = mLength - start;
    // Out of the array first, then released: a release may run code that looks at the array.
    JotValue* removed[64];
    s32 done = 0;
    // The start stays put because the rest closes up after each batch: 150 elements go as 64, 64
    // and 22.
    while (done < count) {
        const s32 batch = count - done < 64 ? count - done : 64;
        for (s32 i = 0; i < batch; ++i) {
            removed[i] = mElements[start + i];
            mElements[start + i] = nullptr;
        }
        std::memmove(mElements + start, mElements + start + batch, u32(mLength - start - batch) * sizeof(JotValue*));
        for (s32 i = mLength - batch; i < mLength; ++i)
            mElements[i] = nullptr;
        mLength -= batch;
        done += batch;
        for (s32 i = 0; i < batch; ++i)
            if (removed[i])
                removed[i]->Release(JOT_HERE);
    }
}

bool JotArray::OpenGap(s32 start, s32 count)
{
    if (count <= 0)
        return true;
    // Comparing by subtraction avoids overflow with a huge count. At length 16380 a count of 3
    // passes and 4 is refused.
    if (start < 0 || start > mLength || count >= kJotArrayMaxElements - mLength || !Grow(mLength + count))
        return false;
    std::memmove(mElements + start + count, mElements + start, u32(mLength - start) * sizeof(JotValue*));
    // The old pointers now belong to the slots further up; left here too, they would be released
    // by the next SetAt.
    for (s32 i = start; i < start + count; ++i)
        mElements[i] = nullptr;
    mLength += count;
    return true;
}

void JotArray::Reverse()
{
    // Pointers only trade places, so no counts change; with 5 elements 0 and 4 swap, then 1 and 3,
    // and the middle one stays.
    for (s32 i = 0; i < mLength / 2; ++i) {
        JotValue* swap = mElements[i];
        mElements[i] = mElements[mLength - 1 - i];
        mElements[mLength - 1 - i] = swap;
    }
}

void JotArray::FreeElements(bool release)
{
    // Makes a second call harmless, as when the destructor runs after DestroyGCPointers.
    if (!mElements)
        return;
    for (s32 i = 0; i < mLength; ++i)
        if (JotValue* element = mElements[i]) {
            // Cleared before the release, so code run by it finds a hole here.
            mElements[i] = nullptr;
            if (release)
                element->Release(JOT_HERE);
        }
    JotPoolFree(mElements, u32(mCapacity) * sizeof(JotValue*));
    mElements = nullptr;
    mCapacity = 0;
    mLength = 0;
}

void JotArray::DestroyGCPointers()
{
    JotObject::DestroyGCPointers();
    FreeElements(true);
}

void JotArray::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    // The elements lie outside the member hash, so they are marked here in addition to what the
    // base class marks.
    for (s32 i = 0; i < mLength; ++i)
        JotMarkReference(this, mElements[i], "Element");
}

void JotArray::ClassText(JotNativeString& out) const { Join(",", out); }


