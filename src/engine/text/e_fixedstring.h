// Fixed-capacity text buffers.
//
// EFixedString is a view over a character array the caller owns: the buffer always holds a terminated
// text of at most capacity - 1 characters, and every operation cuts what does not fit (nothing is
// reported, nothing is allocated). A null source text reads as "". Used where paths and arguments are
// built on the stack or in fixed records. Its path operations use a backslash as the separator and ":"
// after a drive letter. Searches answer an index or -1.
#pragma once

#include "base/e_types.h"

class EFixedString {
public:
    EFixedString() : mBuffer(nullptr), mCapacity(0) {}
    EFixedString(char* array, u32 capacity) { Attach(array, capacity); }

    void        Attach(char* array, u32 capacity);    // capacity at least 1; stores ""
    const char* CStr() const { return mBuffer; }
    char*       Buffer() { return mBuffer; }
    u32         Capacity() const { return mCapacity; }
    u32         Length() const;

    void Assign(const char* text);
    void SetConcat(const char* a, const char* b);    // a alone may fill the buffer
    void SetConcat(char a, const char* b);
    void SetConcat(const char* a, char b);
    void Append(const char* text);
    void AppendChar(char c);

    s32  Find(char c) const;
    s32  Find(const char* text) const;
    s32  FindNoCase(char c) const;
    s32  FindNoCase(const char* text) const;
    s32  ReverseFind(char c) const;

    void Left(EFixedString& destination, u32 n) const;
    void Right(EFixedString& destination, u32 n) const;             // the whole text when n exceeds it
    void Mid(EFixedString& destination, u32 start, s32 count) const; // count -1: to the end
    int  Replace(EFixedString& scratch, const char* oldText, const char* newText); // 1, or 0 when absent
    void Remove(char c);                                            // every c

    void TrimLeft(char c);
    void TrimRight(char c);
    void Trim(char c);
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    void Trim(const char* set);

    void FromInt(s32 value);                                        // "%d", cut to the capacity
    void FromFloat(f32 value);                                      // "%f", cut to the capacity

    void AppendBackslash();                  // unless empty or already ending in one
    void StripTrailingBackslash();           // keeps a lone backslash and a drive root "X:\"
    void StripDrive();                       // "X:" removed when the text is longer than 2 characters
    void FileName(EFixedString& destination) const;   // after the last backslash, else the last ":"
    void BaseName(EFixedString& destination) const;   // the text up to its last ".", then its file name
    void Directory(EFixedString& destination) const;  // through the last backslash or ":", else ".\"
    void Extension(EFixedString& destination) const;  // after a "." that follows the last backslash

private:
    void SetRange(const char* text, u32 length);      // text may lie inside this buffer
    template <typename Pred> void TrimLeftWhile(Pred pred);    // drops the leading characters that satisfy pred
    template <typename Pred> void TrimRightWhile(Pred pred);

    char* mBuffer;
    u32   mCapacity;
};
