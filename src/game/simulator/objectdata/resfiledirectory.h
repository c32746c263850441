// The directories of a source's ResFile record that are read by id: the tuning directory of the tuning tables
// and the value-list directory of the people's keyed table views. Each is a counted array of 8-byte entries
// sorted by ascending id, reached through a word of the record; the record belongs to the resource file that
// the object database answers for a ResFile index. Everything is read through the database's accessor layer,
// so no count or address from the image can lead outside it.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/prepareddata.h"

struct ResFileDirectory {
    static constexpr u32 kEntryBytes = 8;

    PreparedData  data;      // the image the entries lie in
    PreparedArray entries;   // empty when the record has no directory there
};

// The directory at byte `word` of the ResFile record of a file index. False, and `out` untouched, when there is
// no object database, no file of that index or the file has no record.
bool FindResFileDirectory(u32 fileIndex, u32 word, ResFileDirectory* out);
