/*
 * Turns a file index and a record offset into a counted array by way of the object database.
 */
#include "simulator/objectdata/resfiledirectory.h"

#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/quickdataresfile.h"

bool FindResFileDirectory(u32 fileIndex, u32 word, ResFileDirectory* out)
{
    ObjectDatabase* database = gObjectDatabase;
    QuickDataResFile* file = database ? database->GetResFile(s32(fileIndex)) : nullptr;
    const u8* record = file ? file->GetRecord() : nullptr;
    // A missing database or file has already become a null record here, so this one test covers
    // all three.
    if (!record || !out)
        return false;
    out->data = database->GetPrepared();
    out->entries = out->data.FollowArray(record + word, ResFileDirectory::kEntryBytes);
    return true;
}
