// A small running lot for the targets that run behaviour trees: the operand tests' world (operand_world.h)
// made from quick data and tree sets entered in their sets, an object database over them with the tree
// lookup installed, and an object module holding a person, two scripted generic objects, an object with a
// shared array and an object that offers interactions (ids 1 to 5). The constants, the string tables of
// tree names ("tree<id>"), the function table and the interaction table are fixed, so that tree calls,
// object searches and pushed interactions find something to work on; the trees come from the input.
#pragma once

#include <string>
#include <vector>

#include "../../tests/game/support/interaction_builders.h"
#include "../../tests/game/support/operand_world.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "text/e_crc.h"

namespace fuzz {

constexpr u32 kOfferingType = 0x7EE50030;
constexpr s16 kOfferingTable = 21;
constexpr u16 kTreeNames = 5;   // the string table of tree names in each file
constexpr s32 kLotObjects = 5;

inline objtest::Kins LotKins()
{
    objtest::Kins kins = treetest::TreeKins();
    optest::AddWorldTypes(kins);
    auto& own = kins.sources[treetest::kPrivateFile];
    own.strings = {{kTreeNames, {"tree4100", "", "tree4101", "missing"}}};
    kins.sources[treetest::kSemiGlobalFile].strings = {{kTreeNames, {"tree8200", "tree4100"}}};
    kins.sources[treetest::kGlobalFile].strings = {{kTreeNames, {"tree300"}}};
    std::vector<s16> functions(30, 0);
    for (size_t entry = 14; entry < 30; ++entry)
        functions[entry] = s16(4100 + entry % 4);
    own.functions = {{1, functions}};
    objtest::Definition offering{kOfferingType, 5, 4};
    offering.halves = {{14, u16(kOfferingTable)}};
    own.definitions.push_back(offering);
    own.extra = [](objtest::Area& image, u32 record) {
        objtest::EntrySpec eat;
        eat.id = 10;
        eat.name = u"Eat";
        eat.secondTree = 4101;
        objtest::EntrySpec chat;
        chat.id = 11;
        chat.name = u"Chat";
        chat.flags = 0x8;   // repeatable
        objtest::AddInteractions(image, record, {{kOfferingTable, 0, 0, {eat, chat}}});
    };
    return kins;
}

// Once, at set-up: the sets and their readers, the loader (on a disc without an index: a resource the input
// does not make is none) and the lot's quick data.
inline void LotSetUp()
{
    gQuickDataSet.Init("quickdatas");
    gQuillTreeSetSet.Init("quilltreesets");
    ERQuickData::InstallReader();
    ERQuillTreeSet::InstallReader();
    PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
}

// One input's lot, from the tree sets of the private, semi-global and global file (TreeSetImage), shut down,
// its resources purged when it goes.
class Lot {
public:
    explicit Lot(const Bytes (&treeSets)[3])
    {
        static const Bytes kins = quicktest::Resource(objtest::KinsImage(LotKins()));
        static const Bytes createAKin = quicktest::Resource(objtest::CreateAKinImage({"maid"}));
        mMade.push_back(Enter<ERQuickData>(gQuickDataSet, kins, ECrc32::OfIdentifier("KinsObjects")));
        mMade.push_back(Enter<ERQuickData>(gQuickDataSet, createAKin, ECrc32::OfIdentifier("CreateAKin")));
        for (size_t file = 0; file < 3; ++file)
            mMade.push_back(Enter<ERQuillTreeSet>(gQuillTreeSetSet, treeSets[file], treetest::kSetIds[file]));
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
        TreeLookup::Install();
        ObjectType* type = gObjectDatabase->FindTypeById(treetest::kTypeId);
        if (!type)
            Fail("the lot's type is missing");
        mSource = type->GetTreeSource();
        gSoundController = &mSound;
        mModule.Init();
        gObjectModule = &mModule;
        TreeInterruptFlag = 0;
        TreeErrorFlag = 0;

        const u32 types[kLotObjects] = {optest::kPersonType, optest::kPlainType, optest::kPlainType,
                                        optest::kSharedArrayType, kOfferingType};
        for (s32 i = 0; i < kLotObjects; ++i) {
            ObjectType* of = gObjectDatabase->FindTypeById(types[i]);
            if (!of)
                Fail("a type of the lot is missing");
            if (i == 0)
                objects[i] = optest::PlaceIn<Person>(mModule, of, s16(i + 1));
            else
                objects[i] = optest::PlaceIn<optest::Scripted>(mModule, of, s16(i + 1));
        }
    }
    ~Lot()
    {
        mModule.Shutdown();
        gObjectModule = nullptr;
        gSoundController = nullptr;
        ObjectDatabase::Destroy(gObjectDatabase);
        gObjectDatabase = nullptr;
        for (EResource* resource : mMade)
            if (resource)
                resource->Release();
        gQuickDataSet.PurgeAll();
        gQuillTreeSetSet.PurgeAll();
    }
    Lot(const Lot&) = delete;
    Lot& operator=(const Lot&) = delete;

    TreeSource*       Source() const { return mSource; }
    ObjectModuleImpl& Module() { return mModule; }

    WorldObjectImpl* objects[kLotObjects] = {};

private:
    std::vector<EResource*> mMade;
    TreeSource*             mSource = nullptr;
    SoundController         mSound;
    ObjectModuleImpl        mModule;
};

} // namespace fuzz
