// Object data: a "KinsObjects" quick-data image and a behaviour-tree set read by the object database
// (ResFile records, definitions, names, tuning records), then every reader of prepared data over them: the
// quick-data resource files' names and string lists, 'BHAV' trees by key and position with their headers and
// nodes, constant lists, definitions from the prepared tables and function-table records.
#include "../../tests/target/game/support/objectdata_builders.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_resources.h"
#include "foundation/fixedstring.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "text/e_crc.h"

#include <vector>

namespace {

constexpr u32 kMaxSources = 64;
constexpr u32 kMaxProbes = 64;

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    gQuillTreeSetSet.Init("quilltreesets");
    ERQuickData::InstallReader();
    ERQuillTreeSet::InstallReader();
    // Resources the input does not make are asked of the loader, which finds no index and answers none.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
}

template <class Kind> Kind* Enter(EResourceSet& set, const fuzz::Bytes& bytes, u32 id)
{
    Kind* made = fuzz::Make<Kind>(set, bytes, id);
    if (made) {
        set.AddResource(made, id);
        if (set.FindById(id) != made) {
            made->Release();
            return nullptr;
        }
        if (made->GetRefCount() == 0)
            set.AddRef(made);
    }
    return made;
}

void ReadTrees(u32 source)
{
    SetBehavTree* tree = new SetBehavTree();
    if (!tree)
        return;
    tree->AddRef();
    for (u32 position = 0; position < kMaxProbes; ++position) {
        if (!tree->LoadAt(source, position) && position > 0)
            break;
        const s16 count = tree->GetNodeCount();
        tree->GetArgumentCount();
        tree->GetLocalCount();
        tree->GetVersionByte();
        volatile u8 sink = 0;
        for (s32 n = -1; n <= count && n < s32(kMaxProbes); ++n)
            if (const u8* node = tree->GetNode(n))
                for (u32 b = 0; b < ResBehavTree::kNodeBytes; ++b)
                    sink = sink ^ node[b];
        if (tree->GetData() && tree->GetDataBytes() < ResBehavTree::kHeaderBytes + u64(count > 0 ? count : 0) * 12 &&
            count > 0 && tree->GetNode(count - 1))
            fuzz::Fail("a node beyond the tree's data was handed out");
    }
    tree->LoadShared({source, 4096});
    tree->Load({source, 4097});
    tree->Release();
}

void ReadSource(ObjectDatabase& db, u32 source)
{
    if (QuickDataResFile* file = db.GetResFile(s32(source))) {
        char buffer[64];
        FixedString text(buffer, sizeof(buffer));
        file->GetPath(text);
        for (u16 id = 0; id < 8; ++id)
            for (u32 index = 0; index < 4; ++index)
                file->GetString(text, id, index);
    }
    TableBcon* bcon = new TableBcon();
    if (bcon) {
        bcon->AddRef();
        for (u32 position = 0; position < kMaxProbes && (bcon->LoadAt(source, position) || position == 0); ++position)
            for (u32 i = 0; i <= bcon->GetCount() && i < kMaxProbes; ++i)
                bcon->GetValue(i);
        bcon->Load({source, 4});
        bcon->Release();
    }
    ObjectFunctionTable* functions = ObjectFunctionTable::Create();
    if (functions) {
        functions->AddRef();
        for (u32 id : {0u, 1u, 5u, 128u, 0x80000000u, 0x7FFFFFFFu})
            if (functions->Load(source, id) == 0)
                functions->GetSecondTree(29);
        functions->Release();
    }
    ObjectDefinition definition;
    for (s16 id : {s16(0), s16(1), s16(128), s16(-1)})
        definition.LoadFromTable(source, id);
    ReadTrees(source);
}

void Input(const u8* data, size_t size)
{
    std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    const u32 kinsId = ECrc32::OfIdentifier("KinsObjects");
    const u32 cakId = ECrc32::OfIdentifier("CreateAKin");
    ERQuickData* kins = Enter<ERQuickData>(gQuickDataSet, parts[0], kinsId);
    ERQuickData* cak = Enter<ERQuickData>(gQuickDataSet,
                                          quicktest::Resource(objtest::CreateAKinImage({"maid", "mailman"})), cakId);
    ERQuillTreeSet* trees = Enter<ERQuillTreeSet>(gQuillTreeSetSet, parts[1], 0x5EEDBEEF);

    ObjectDatabase* db = ObjectDatabase::Create();
    gObjectDatabase = db;
    db->Init("./", 0);
    // Lookups move types to the front of their chains, so the ids are gathered before they are looked up.
    std::vector<u32> ids;
    for (ObjectType* type = db->GetNextType(nullptr); type; type = db->GetNextType(type))
        ids.push_back(type->GetTypeId());
    for (u32 id : ids) {
        if (db->FindTypeById(id) == nullptr)
            fuzz::Fail("a type of the table is not found by its id");
        db->GetGraphicsRecordId(id);
    }
    db->GetRumbleData("heavy");
    db->GetCameraBloomData("light");
    db->GetCameraBlurData("x");
    const u32 sources = db->GetResFileCount() < kMaxSources ? db->GetResFileCount() : kMaxSources;
    for (u32 s = 0; s <= sources; ++s)
        ReadSource(*db, s);
    ReadSource(*db, 0xFFFFFFFFu);
    ObjectDatabase::Destroy(db);
    gObjectDatabase = nullptr;

    for (EResource* r : {static_cast<EResource*>(kins), static_cast<EResource*>(cak), static_cast<EResource*>(trees)})
        if (r)
            r->Release();
    gQuickDataSet.PurgeAll();
    gQuillTreeSetSet.PurgeAll();
}

void Seeds(const fuzz::Seeds& out)
{
    objtest::Kins kins;
    kins.sources.resize(2);
    kins.sources[0].definitions = {{0x11110005, 1, 4}, {0x22220005, 2, 4}};
    kins.sources[0].definitions[1].graphics = true;
    kins.sources[1].definitions = {{0x7FD96B54, 128, 2, 0, 12}};
    kins.sources[1].treeSetId = 0x5EEDBEEF;
    kins.sources[1].semiGlobal = 0;
    kins.sources[1].npc = "maid";
    kins.sources[1].constants = {{0x00010004, {7, -3, 12}}, {0x00010009, {}}};
    kins.sources[1].functions = {{1, {11, 12}}, {128, {55}}};
    kins.sources[1].strings = {{3, {"three"}}, {10, {"ten", "", "x"}}};
    const fuzz::Bytes image = quicktest::Resource(objtest::KinsImage(kins));
    const fuzz::Bytes trees = objtest::TreeSet({{4096, objtest::Tree(0x8000, 1, 9, 9, 0, 1)},
                                                {4097, objtest::Tree(0x8001, 3, 7, 2, 0x103, 2)},
                                                {4098, objtest::Tree(0x0010, 2, 7, 9, 0, 2)}});
    out.Add("two-sources", fuzz::Join({image, trees}));
    kins.resFileNames = false;
    out.Add("no-names", fuzz::Join({quicktest::Resource(objtest::KinsImage(kins)), trees}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
