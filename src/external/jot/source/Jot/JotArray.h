// The script Array: an object whose numbered elements live in a growable array of counted value pointers
// beside its ordinary member hash. A null slot below the length is a hole and reads undefined; every slot at
// or above the length is null.
//
// Element indices are bounded: an index of kJotArrayMaxElements or more is never stored, so that one script
// action cannot ask the general pool for an unbounded block.
#pragma once

#include "JotObject/JotObject.h"

constexpr s32 kJotArrayMaxElements = 16384;

class JotArray final : public JotObject {
public:
    static JotArray* Create();                                    // empty, 8 buckets
    // An array of the n values in order, each referenced.
    static JotArray* Create(JotValue* const* values, u32 n);

    // Stores a value (undefined for null) at the index, growing the storage and the length as needed; an
    // index below 0 or at the bound does nothing.
    void      SetAt(s32 index, JotValue* value);
    // The element, no reference taken: undefined below 0, at or past the length, and for a hole.
    JotValue* At(s32 index) const;
    s32       Length() const { return mLength; }
    s32       Capacity() const { return mCapacity; }
    // The string forms of the elements with the separator between neighbouring positions (holes give "").
    void      Join(const char* separator, JotNativeString& out) const;

    // Takes the last (first) element out, lowering the length by 1 (the others move down for the first). The
    // array's reference passes to the caller; a hole or an empty array gives null.
    JotValue* TakeLast();
    JotValue* TakeFirst();
    // Releases the count elements from start (both within the length) and moves the rest down.
    void      RemoveRange(s32 start, s32 count);
    // Moves the elements from start up by count, leaving holes there; false (nothing changed) when the new
    // length would reach the bound on indices.
    bool      OpenGap(s32 start, s32 count);
    void      Reverse();

    // "length" and the method names, then decimal indices, then the member hash.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    // Names whose integer is not 0, or that start with '0', store an element; others are ordinary members.
    bool      objectMemberSet(const JotNativeString& name, JotValue* value) override;
    void      DestroyGCPointers() override;
    void      MarkGCPointers() override;

    // Releases the cached method values (player shutdown).
    static void CleanNativeFunctions();
    // The method value for a member id of the Array name table (made on first use, kept until shutdown); null
    // for "length" and ids that name no method.
    static JotValue* MethodValue(u32 id);

protected:
    void      ClassText(JotNativeString& out) const override;   // join with ","

private:
    JotArray() : JotObject(kJotTypeArray, 8) {}
    ~JotArray() override;
    bool      Grow(s32 slots);
    void      FreeElements(bool release);

    JotValue** mElements = nullptr;
    s32        mCapacity = 0;
    s32        mLength = 0;
};
