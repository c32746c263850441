// A body-parts catalogue for the tests of the unlock flags, entered as the create-a-character quick data in
// the program's quick-data set for as long as it lives: each gender has four hair-top parts of unlock ids
// 0, 12, 7 and 2 and two tattoos of region 1 of unlock ids 12 and 0.
#pragma once

#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "kinparts_builders.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "stream_test_support.h"

namespace unlocktest {

inline constexpr u32 kHairTop = 2;       // the catalogue category of the hair records
inline constexpr u32 kTattooRegion = 1;

inline kinpartstest::Gender UnlockGender()
{
    using kinpartstest::Part;
    kinpartstest::Gender g;
    g.arrays[kinpartstest::kHair] = {Part().Word(0, 0xC00).Float(36, 0.0f), Part().Word(0, 0xC01).Float(36, 12.0f),
                                     Part().Word(0, 0xC02).Float(36, 7.0f), Part().Word(0, 0xC03).Float(36, 2.0f)};
    g.arrays[kinpartstest::kTattoo] = {Part().Word(0, 0x300).Word(8, kTattooRegion).Float(16, 12.0f),
                                       Part().Word(0, 0x301).Word(8, kTattooRegion).Float(16, 0.0f)};
    return g;
}

// Enters the catalogue for its lifetime. In a set already set up (an object database holding the disc's
// create-a-character quick data, say) it stands in for the resident resource of that id, which is taken out
// of the table meanwhile and put back afterwards; otherwise it sets the set up and shuts it down again.
class EnteredCatalogue {
public:
    EnteredCatalogue()
    {
        mOwnsSet = !gQuickDataSet.IsInitialised();
        if (mOwnsSet)
            gQuickDataSet.Init("quickdatas");
        mResident = gQuickDataSet.GetTable().Find(KinParts::kQuickDataId);
        if (mResident) {
            mResidentFromLoader = mResident->IsFromLoader();
            Take(mResident);
        }
        const kinpartstest::Gender gender = UnlockGender();
        mData = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(kinpartstest::CatalogueImage(&gender, &gender)));
        mData->Read(&stream, 0);
        gQuickDataSet.AddResource(mData, KinParts::kQuickDataId);
    }
    ~EnteredCatalogue()
    {
        if (mOwnsSet) {
            gQuickDataSet.PurgeAll();
            DestroyTableResources(gQuickDataSet);
            gQuickDataSet.Shutdown();
            return;
        }
        Take(mData);
        mData->Destroy();
        if (mResident)
            gQuickDataSet.AddResourceEx(mResident, KinParts::kQuickDataId, mResidentFromLoader);
    }
    EnteredCatalogue(const EnteredCatalogue&) = delete;
    EnteredCatalogue& operator=(const EnteredCatalogue&) = delete;

private:
    // Out of the set's table and purge list, not destroyed.
    static void Take(EResource* resource)
    {
        gQuickDataSet.Lock();
        gQuickDataSet.GetPurgeList().Remove(resource);
        gQuickDataSet.GetTable().Remove(resource->GetId());
        gQuickDataSet.Unlock();
    }

    bool         mOwnsSet = false;
    EResource*   mResident = nullptr;
    bool         mResidentFromLoader = false;
    ERQuickData* mData = nullptr;
};

} // namespace unlocktest
