// Tree sources and the tree lookup over behaviour-tree sets of any bytes: the three sets of one object
// type's files (private, semi-global, global) are made of the input, the object database attaches the
// type's tree source to them, and every tree the source lists is walked through the node cache (nodes,
// copies, branch checks), stamped with its closure, and found again by its name.
//
// Whatever the bytes: a node is handed out only inside its tree's node count, a copy exists exactly when
// the node does, every name a held set lists (and that fits a name field) finds a tree, the cache holds its
// three entries while the source lives and none once the database has gone.
//
// Input: three parts (fuzz::Split), the tree-set resources of the private, semi-global and global files.
#include <cstring>
#include <vector>

#include "../../tests/game/support/tree_builders.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "text/e_crc.h"

namespace {

constexpr s32 kMaxProbes = 64;

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    gQuillTreeSetSet.Init("quilltreesets");
    ERQuickData::InstallReader();
    ERQuillTreeSet::InstallReader();
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
    // The object data stays resident for the whole run.
    fuzz::Enter<ERQuickData>(gQuickDataSet, quicktest::Resource(objtest::KinsImage(treetest::TreeKins())),
                             ECrc32::OfIdentifier("KinsObjects"));
    fuzz::Enter<ERQuickData>(gQuickDataSet, quicktest::Resource(objtest::CreateAKinImage({"maid"})),
                             ECrc32::OfIdentifier("CreateAKin"));
    TreeLookup::Install();
}

void ProbeTree(TreeSource* source, s32 id, s32 count)
{
    volatile u32 sink = 0;
    for (s32 n = -1; n <= count && n < kMaxProbes; ++n) {
        const u8* node = nullptr;
        const bool found = TreeLookup::FindNode(source, id, n, &node);
        if (found && (n < 0 || n >= count || !node))
            fuzz::Fail("a node outside the tree's node count was handed out");
        TreeNode copy{};
        if (TreeLookup::CopyNode(source, id, n, &copy) != found)
            fuzz::Fail("a node copy disagrees with the node fetch");
        sink = sink + copy.opcode + copy.OperandByte(u32(n) & 7) + TreeLookup::IsNodeTargeted(source, id, n);
    }
    sink = sink + TreeLookup::TreeClosureStamp(source, id);
}

void ProbeNames(TreeSource* source, const ERQuillTreeSet* set)
{
    for (u32 i = 0; set && i < set->GetTreeCount() && i < u32(kMaxProbes); ++i) {
        const char* name = set->GetTrees()[i].name;
        const size_t length = name ? strnlen(name, 64) : 0;
        // A tree of id 0 is no tree: a name's first tree in its set must have another id.
        if (length > 0 && length < 64 && set->FindTreeIdByName(name) != 0 && source->FindTreeIdByName(name) == 0)
            fuzz::Fail("a name a held set lists finds no tree");
    }
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 3);
    ERQuillTreeSet* sets[3];
    for (size_t file = 0; file < 3; ++file)
        sets[file] = fuzz::Enter<ERQuillTreeSet>(gQuillTreeSetSet, parts[file], treetest::kSetIds[file]);

    ObjectDatabase* db = ObjectDatabase::Create();
    gObjectDatabase = db;
    db->Init("./", 1);
    ObjectType* type = db->FindTypeById(treetest::kTypeId);
    TreeSource* source = type ? type->GetTreeSource() : nullptr;
    if (source) {
        if (TreeLookup::CacheCount() != TreeLookup::kCacheSize)
            fuzz::Fail("a source lives but the cache is not filled");
        for (s32 scope = TreeSource::kScopeGlobal; scope <= TreeSource::kScopeSemiGlobal; ++scope) {
            const s32 count = source->GetTreeCount(scope);
            for (s32 index = 0; index <= count + 1 && index < kMaxProbes; ++index) {
                ResBehavTree* tree = nullptr;
                const bool found = source->GetTreeByIndex(index, scope, &tree);
                if (found)
                    ProbeTree(source, tree->GetId(), tree->GetNodeCount());
                if (tree)
                    tree->Release();
            }
        }
        for (const ERQuillTreeSet* set : sets)
            ProbeNames(source, set);
        for (s32 id : {0, 255, 256, 4096, 8192, 9000, 9001, -1}) {
            ResBehavTree* tree = nullptr;
            const s32 count = TreeLookup::FindTree(source, id, &tree, true) ? tree->GetNodeCount() : 0;
            ProbeTree(source, id, count);
            if (tree)
                tree->Release();
        }
    }
    ObjectDatabase::Destroy(db);
    gObjectDatabase = nullptr;
    if (TreeLookup::CacheCount() != 0)
        fuzz::Fail("the cache outlived the last source");
    for (ERQuillTreeSet* set : sets)
        if (set)
            set->Release();
    gQuillTreeSetSet.PurgeAll();
}

void Seeds(const fuzz::Seeds& out)
{
    using treetest::Tree;
    const Tree callsAround = Tree(4096, {{256, 1, 2}, {8192, 254, 0}, {4096, 0, 255}, {7, 253, 3}}, "Main").Version(3);
    const fuzz::Bytes privateSet = treetest::TreeSetImage({callsAround, Tree(4097, {{1}}, "helper").Format(s16(0x8000))});
    const fuzz::Bytes semiSet = treetest::TreeSetImage({Tree(8192, {{4096}, {256}}, "helper").Version(7)});
    const fuzz::Bytes globalSet = treetest::TreeSetImage({Tree(256, {{5}}).Version(5), Tree(300, {{1}}).StoredCount(9)});
    out.Add("three-files", fuzz::Join({privateSet, semiSet, globalSet}));
    out.Add("private-only", fuzz::Join({privateSet, {}, {}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
