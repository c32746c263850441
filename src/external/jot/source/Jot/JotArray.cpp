// The script Array's storage, its member rules and its methods join, toString and push.
#include "JotArray.h"

#include <cstdlib>
#include <cstring>

#include "JotCollector.h"
#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"

namespace jotarray {

enum MethodId : u32 { kLength = 1, kJoin = 3, kPush = 5, kToString = 13 };

JotNativeFunction* gJoin = nullptr;    // join and toString share it
JotNativeFunction* gPush = nullptr;

JotArray* ThisArray(JotValue* self)
{
    return self && self->GetType() == kJotTypeArray && self->IsDefined() ? static_cast<JotArray*>(self) : nullptr;
}

JotValue* NativeJoin(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    JotNativeString separator(",");
    if (argc > 0)
        if (JotValue* first = JotNativeArgument(0))
            first->toString(separator);
    JotNativeString text;
    array->Join(separator.c_str(), text);
    return JotString::Create(text);
}

JotValue* NativePush(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    for (int i = 0; i < argc; ++i)
        array->SetAt(array->Length(), JotNativeArgument(i));
    return JotInteger::Create(array->Length());
}

JotNativeFunction* Cached(JotNativeFunction*& cache, JotNativeFunctionPtr function)
{
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void Drop(JotNativeFunction*& cache)
{
    if (cache) {
        cache->SetLockCount(0);
        cache->Release(JOT_HERE);
    }
    cache = nullptr;
}

// The whole name is a decimal integer (strtol consumes every character).
bool WholeIndex(const JotNativeString& name, long* index)
{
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
    s32 capacity = 8;
    while (capacity < slots)
        capacity *= 2;
    JotValue** elements = static_cast<JotValue**>(JotPoolAlloc(u32(capacity) * sizeof(JotValue*)));
    if (!elements)
        return false;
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
        if (mElements[i]) {
            JotNativeString text;
            mElements[i]->toString(text);
            out.Append(text);
        }
    }
}

JotValue* JotArray::objectMemberLookup(const JotNativeString& name)
{
    if (const JotMemberName* entry = kJotArrayNames.Lookup(name.c_str(), name.Length())) {
        switch (entry->id) {
        case kLength: return JotInteger::Create(mLength);
        case kJoin:
        case kToString: return Cached(gJoin, NativeJoin);
        case kPush: return Cached(gPush, NativePush);
        default: break;   // the other methods join later
        }
    }
    long index = 0;
    if (WholeIndex(name, &index))
        return index >= 0 && index < mLength ? At(s32(index)) : JotUndefined();
    return mHash.Lookup(name);
}

bool JotArray::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    const int index = std::atoi(name.c_str());
    if (index == 0 && name.c_str()[0] != '0')
        return false;
    SetAt(index, value);   // a negative index or one past the bound changes nothing
    return true;
}

void JotArray::FreeElements(bool release)
{
    if (!mElements)
        return;
    for (s32 i = 0; i < mLength; ++i)
        if (JotValue* element = mElements[i]) {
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
    for (s32 i = 0; i < mLength; ++i)
        JotMarkReference(this, mElements[i], "Element");
}

void JotArray::ClassText(JotNativeString& out) const { Join(",", out); }

void JotArray::CleanNativeFunctions()
{
    Drop(gJoin);
    Drop(gPush);
}
