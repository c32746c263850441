// The behaviour constants a tree names by id: found in the resource cache of the file that holds the id's
// scope, so that repeated lookups of a few constant sets never read the source again.
#include "simulator/interpreter/treelookup.h"

#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/typemapset.h"

bool TreeLookup::FindConstants(TreeSource* source, s32 constantsId, QdBcon** out)
{
    if (!out)
        return false;
    *out = nullptr;
    ObjectDatabase* database = gObjectDatabase;
    if (!source || !database)
        return false;
    const s32 file = source->SourceForId(constantsId);
    if (file == TreeSource::kNoFile)
        return false;
    TypeMapSet* cache = database->GetResFileCache(file);
    QdBcon* constants = cache ? cache->GetConstants(u16(constantsId)) : nullptr;
    if (!constants)
        return false;
    // The cache owns the object; the caller gets a reference of its own.
    constants->AddRef();
    *out = constants;
    return true;
}
