// The tree-source fixture with a running object module: the fixture's type and its trees
// (tree_source_fixture.h), the interpreter's node cache installed, and an object module initialised and
// published, so that objects of the type can be added to the module and run their trees.
#pragma once

#include "../../support/kinanim_double.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/objects/worldobjectimpl.h"
#include "tree_source_fixture.h"

namespace treetest {

class TreeModuleFixture : public TreeSourceFixture {
protected:
    void SetUp() override
    {
        TreeSourceFixture::SetUp();
        TreeLookup::Install();
        module.Init();
        gObjectModule = &module;
        TreeInterruptFlag = 0;
    }
    void TearDown() override
    {
        module.Shutdown();
        gObjectModule = nullptr;
        TreeSourceFixture::TearDown();
    }

    ObjectModuleImpl module;
};

} // namespace treetest
