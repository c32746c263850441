// Data-set resources ("datasets" set): a bundle of other resources of any set, loaded together.
//
// Reading a data set loads every embedded resource through its own set and keeps one reference on each, so
// taking a data set brings a group of resources into memory and releasing it lets them go. While the data
// set is cached unused its references are given back (ReleaseDependencies) and re-taken when it is taken
// again: on the loader thread by loading (AcquireDependencies), elsewhere only when every one is resident
// (TryAcquireDependencies). The datasets set carries the reading progress (`EDatasetSet::GetReadValue`):
// 0 to 1 while a data set is read, -1 otherwise.
//
// Stored form behind a resource header "DTST", version 10, big-endian: 64 bytes skipped; n u32; n entries
// of {set name: 32 bytes, NUL-terminated unless it fills them, an empty name ends the list; id u32; size u32;
// skip u32; skip bytes passed over; size bytes: the embedded resource with its own header}.
#pragma once

#include "containers/e_growvector.h"
#include "resource/e_resource.h"

class EResourceSet;

struct EDatasetEntry {
    u32           id;
    EResourceSet* set;
    EResource*    resource;    // one reference held; null while not held
};

class ERDataset : public EResource {
    E_STORABLE_DECLARE(ERDataset)

public:
    ~ERDataset() override;

    static void InstallReader();

    bool ReadPayload(EStream* stream, u32 size);   // false: the header did not read (entries kept)
    void Clear();                                  // releases the resources and forgets the entries

    void ReleaseDependencies() override;
    void AcquireDependencies() override;
    bool TryAcquireDependencies() override;

    EVector<EDatasetEntry> entries;
};
