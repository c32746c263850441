// The player object's two instance lists: the instances created since the last start-up pass (each waiting
// for its first advance) and the buttons drawn in the last frame with their world transforms. Both hold a
// reference on each entry, are sized once at start-up and refuse an entry when full (the instance lives on,
// unlisted), with one diagnostic.
#pragma once

#include "base/e_types.h"

class JotCIH;

class JotNewInstanceList {
public:
    void    Init(s32 capacity);                // no entries; a capacity of 0 or less holds none
    void    Free();                            // releases every entry, then the array
    bool    Append(JotCIH* instance);          // takes a reference; false when full
    void    Remove(JotCIH* instance);          // every entry of the instance, each reference released
    void    ReleaseAll();
    u32     Count() const { return mCount; }
    JotCIH* At(u32 i) const { return i < mCount ? mEntries[i] : nullptr; }
    void    MarkEntries(const char* label) const;

private:
    JotCIH** mEntries = nullptr;
    u32      mCount = 0;
    u32      mCapacity = 0;
};

struct JotButtonListEntry {
    JotCIH* button;
    float   matrix[6];                         // a, b, c, d, tx, ty: the button's world transform
};

class JotButtonInstanceList {
public:
    void    Init(s32 capacity);                // 0 or less: no list, every append is refused
    void    Free();
    bool    Append(JotCIH* button, const float* matrix);   // copies the six floats, takes a reference
    void    Remove(JotCIH* button);            // every entry of the button; later entries move down
    void    Clear();                           // releases every entry
    u32     Count() const { return mCount; }
    const JotButtonListEntry* At(u32 i) const { return i < mCount ? &mEntries[i] : nullptr; }
    void    MarkEntries(const char* label) const;

private:
    JotButtonListEntry* mEntries = nullptr;
    u32                 mCount = 0;
    u32                 mCapacity = 0;
};
