// Stand-in for the behaviour layer's per-file cache record (`TypeMapSet`), until the tree interpreter is
// built. The object database keeps one per resource file. This stand-in keeps what the object data uses of
// it: the one cached behaviour-tree set of its source (storing a set releases a different set cached before
// and takes a reference to the new one) and the string-set lookup, which finds nothing until string sets
// are cached by the interpreter. `Clear` empties it.
#pragma once

#include "base/e_types.h"

class ERQuillTreeSet;

// A cached string set: its string count and its n-th string, n from 1.
class StringSet {
public:
    virtual ~StringSet() = default;
    virtual u32         GetCount() const = 0;
    virtual const char* GetString(u32 n) const = 0;
};

class TypeMapSet {
public:
    TypeMapSet();
    ~TypeMapSet();
    TypeMapSet(const TypeMapSet&) = delete;
    TypeMapSet& operator=(const TypeMapSet&) = delete;

    ERQuillTreeSet*  GetTreeSet() const { return mTreeSet; }
    void             SetTreeSet(ERQuillTreeSet* set);
    const StringSet* FindStringSet(u32 setId) const;   // null: no string set is cached by this stand-in
    void             Clear();

private:
    ERQuillTreeSet* mTreeSet;
};
