// The scene level of a loaded lot as the game calls it (a stand-in until the scene work replaces it): the
// instances drawn in the lot are linked into the level and taken out again.
//
// `AddInstance` links an instance into the level's lists (once; adding it again changes nothing) and makes
// the level its own; `RemoveInstance` takes it out of every list and clears its level pointer (an instance
// of another level, or none, is left alone). The lot level object of the game owns the level. Application
// thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class ERLevel;

// A drawn instance as the level holds it: its level, its flags (0x40000 marks a shadow) and a word of user
// data that the owner gives it.
class ERInstance {
public:
    static constexpr u32 kFlagShadow = 0x40000;

    ERLevel* GetLevel() const { return mLevel; }
    u32      flags = 0;
    void*    userData = nullptr;

private:
    friend class ERLevel;
    ERLevel* mLevel = nullptr;
};

class ERLevel {
public:
    ERLevel() = default;
    ~ERLevel();                                   // every instance still linked is taken out

    void    AddInstance(ERInstance* instance, u32 flags);
    void    RemoveInstance(ERInstance* instance);
    u32     GetInstanceCount() const { return u32(mInstances.size()); }
    bool    Contains(const ERInstance* instance) const;

    ERLevel(const ERLevel&) = delete;
    ERLevel& operator=(const ERLevel&) = delete;

private:
    std::vector<ERInstance*> mInstances;
};
