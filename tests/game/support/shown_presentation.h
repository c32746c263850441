// A presentation of a simulation object that shows one drawn instance, for the tests that place, hide or show
// an object's model.
#pragma once

#include "characters/kininstance.h"
#include "simulator/interpreter/treerunner.h"

class ShownPresentation : public TreePresentation {
public:
    explicit ShownPresentation(IKinInstance* instance) : instance(instance) {}
    s32           Query(s32) override { return 1; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};
