// The tree-source test fixture: an object database with one object type (`treetest::kTypeId`) whose three
// files hold the trees a test gives, and that type's tree source.
//
//     TreeSource* source = LoadTrees({{4096, {{kSomePrimitive, 1, 255}, {4097}}}, {4097, {{2}}, "helper"}});
//
// Each tree goes to the file of its id's scope (256..4095 global, 4096..8191 private, 8192..9000
// semi-global) as a 'BHAV' chunk of that file's behaviour-tree set, named `Tree::Name`. `LoadTrees` answers
// the type's own source, made by the resource factory in its default kind (3, over the tree sets) and
// attached as the database attaches every type's source; the database owns it. `MakeIffSource` makes a
// kind-1 source of the same type over in-memory resource files that hold the same trees as 'BHAV'
// resources (the caller releases it). Tests of the interpreter's node cache call `TreeLookup::Install` in
// their SetUp (before or after `LoadTrees`).
#pragma once

#include <functional>

#include "memory_resfile.h"
#include "objectdata_test_support.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/treesource.h"
#include "tree_builders.h"

namespace treetest {

class TreeSourceFixture : public objtest::ObjectDataFixture {
protected:
    void TearDown() override
    {
        IffTreeSource::SetFileService({});
        Current() = nullptr;
        objtest::ObjectDataFixture::TearDown();
        TreeSource::SetCacheHooks({});   // the node cache installs itself only in the cases that ask for it
    }

    // `adjust` may add to the object data before the disc is written (function tables, further types).
    TreeSource* LoadTrees(const std::vector<Tree>& trees, const std::function<void(objtest::Kins&)>& adjust = {})
    {
        mTrees = trees;
        objtest::Kins kins = TreeKins();
        if (adjust)
            adjust(kins);
        PutDisc(kins, {"maid"}, TreeSets(trees));
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
        return Type() ? Type()->GetTreeSource() : nullptr;
    }

    ObjectType* Type() const { return gObjectDatabase ? gObjectDatabase->FindTypeById(kTypeId) : nullptr; }

    // A kind-1 source of the type; its files are `iffFiles`, filled from the loaded trees.
    TreeSource* MakeIffSource()
    {
        const std::vector<std::vector<Tree>> byFile = TreesByFile(mTrees);
        for (size_t file = 0; file < 3; ++file)
            for (const Tree& tree : byFile[file])
                iffFiles[file].PutNamed(IffTreeSource::kTreeType, s16(tree.id), tree.Name(), tree.Bhav());
        Current() = this;
        IffTreeSource::FileService service;
        service.open = [](s32 fileId) -> ResFile* {
            if (!Current() || fileId < 0 || fileId >= 3)
                return nullptr;
            ++Current()->iffOpens;
            return &Current()->iffFiles[fileId];
        };
        service.close = [](ResFile*) {
            if (Current())
                ++Current()->iffCloses;
        };
        IffTreeSource::SetFileService(service);

        const ResourceKey kindOne{0xFFFFFFFEu, 1};
        ObjectResourceFactory::Instance()->SetMode(TreeSource::kInterfaceNumber, kindOne, TreeSource::kKindIff);
        ObjectDataObject* made = nullptr;
        if (!ObjectResourceFactory::Instance()->CreateFor(TreeSource::kInterfaceNumber, kindOne, &made))
            return nullptr;
        TreeSource* source = static_cast<TreeSource*>(made);
        if (Type())
            source->Attach(Type()->GetDialogIconTable(), Type());
        return source;
    }

    recontest::MemoryResFile iffFiles[3];
    int                      iffOpens = 0;
    int                      iffCloses = 0;

private:
    static TreeSourceFixture*& Current()
    {
        static TreeSourceFixture* current = nullptr;
        return current;
    }

    std::vector<Tree> mTrees;
};

} // namespace treetest
