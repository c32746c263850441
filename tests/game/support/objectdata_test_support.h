// The object-data test fixture: a scratch disc whose "quickdatas" archive holds "KinsObjects" and
// "CreateAKin" and whose "quilltreesets" archive holds the given tree sets, the loader started on it, and an
// object database made and initialised from it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../support/case_reset.h"
#include "../../support/heap_test_support.h"
#include "../../support/resource_test_support.h"   // the loader stops after each case
#include "../../support/stream_test_support.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "objectdata_builders.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/typeservices.h"
#include "text/e_crc.h"

namespace objtest {

// The two sets the disc fills leave the loader's list after each case that initialised them: the next case's
// disc has other archives under the same ids (what the tables held stays with the case and its heaps).
inline void ShutDownObjectDataSets()
{
    for (EResourceSet* set : {static_cast<EResourceSet*>(&gQuickDataSet), static_cast<EResourceSet*>(&gQuillTreeSetSet)})
        if (set->IsInitialised())
            set->Shutdown();
}
inline const bool kObjectDataSetsReset = casereset::AfterEachCase(&ShutDownObjectDataSets);

// The factory lives for the process; the modes a case set for its keys go with the case.
inline void ClearFactoryModes() { ObjectResourceFactory::Instance()->ClearModes(); }
inline const bool kFactoryModesReset = casereset::AfterEachCase(&ClearFactoryModes);

class ObjectDataFixture : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
    }
    void TearDown() override
    {
        if (gObjectDatabase) {
            ObjectDatabase::Destroy(gObjectDatabase);
            gObjectDatabase = nullptr;
        }
    }

    // Writes the disc and starts the loader; the sets are ready for the database afterwards. Further quick
    // data (resources by id) can share the "quickdatas" archive.
    void PutDisc(const Kins& kins, const std::vector<std::string>& npcs = {"maid", "mailman"},
                 const std::map<u32, Bytes>& treeSets = {}, bool withNpcElement = true,
                 const std::vector<std::u16string>& npcDisplayNames = {},
                 const std::map<u32, Bytes>& moreQuickData = {})
    {
        disctest::Archive quick;
        std::vector<std::pair<u32, Bytes>> byId = {
            {ECrc32::OfIdentifier("KinsObjects"), quicktest::Resource(KinsImage(kins))},
            {ECrc32::OfIdentifier("CreateAKin"), quicktest::Resource(CreateAKinImage(npcs, withNpcElement, npcDisplayNames))}};
        byId.insert(byId.end(), moreQuickData.begin(), moreQuickData.end());
        for (const auto& entry : byId)
            quick.Add(entry.first, entry.second);
        disctest::Archive trees;
        for (const auto& entry : treeSets)
            trees.Add(entry.first, entry.second);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", quick.Table()},
                                                         {"quilltreesets", trees.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        disc.Put("DATA/QUILLTRE.ARC", trees.bytes);
        ERQuickData::InstallReader();
        ERQuillTreeSet::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
    }

    // The disc, then a database initialised from it with base path "./" and the skip flag.
    ObjectDatabase* Load(const Kins& kins, u32 skipFlag = 1)
    {
        PutDisc(kins);
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", skipFlag);
        return gObjectDatabase;
    }

    // Kins whose only source holds the fallback person type, the template of user-defined person types.
    static Kins TemplatePersonOnly()
    {
        Kins kins;
        Source person;
        Definition fallback;
        fallback.typeId = ObjectDatabase::kFallbackPersonTypeId;
        fallback.kind = 2;
        person.definitions = {fallback};
        kins.sources = {person};
        kins.templatePerson = 0;
        return kins;
    }

    // A user-defined person type made as the game makes one, with the id given (null when it cannot be made).
    static ObjectType* CreateUserTypeWithId(u32 id)
    {
        static u32 nextId;
        nextId = id;
        TypeServices services = GetTypeServices();
        services.makeUniqueId = [] { return nextId; };
        SetTypeServices(services);
        return gObjectDatabase->CreateUserType();
    }

    streamtest::ScratchDisc disc;
};

} // namespace objtest
