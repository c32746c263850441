// Stand-ins for what the simulation objects' callers use beyond the generic object: a person's tree context
// for the interaction tests and the interpreter's program-wide words that the primitives keep.
//
// A tree context runs trees through its `onRun` (by default a tree passes) and records every run. A person
// makes its own, whose runs go to its tree runner at once.
// Application thread only.
#pragma once

#include <functional>
#include <vector>

#include "base/e_types.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/primitives/cameracontrol.h"   // the camera-control primitive's resource words

class EResourceSet;
class TreeSource;

// The tree context of a person's test trees: its runner, the object whose data field 50 receives a test's
// result and whose temporaries the tests may use, and the parameter object.
class TreeContext {
public:
    struct Run {
        TreeSource* source;
        s16         objectId;
        s16         tree;
        bool        withParameters;
        s16         parameters[4];
    };

    WorldObjectImpl* GetContextObject() const { return contextObject; }
    WorldObjectImpl* GetParameterObject() const { return parameterObject; }
    // Runs the tree to completion at once on the object of that id (parameters null: none); its boolean result.
    u32     RunImmediate(TreeSource* source, s16 objectId, s16 tree, const s16* parameters)
    {
        Run run{source, objectId, tree, parameters != nullptr, {0, 0, 0, 0}};
        for (u32 i = 0; parameters && i < 4; ++i)
            run.parameters[i] = parameters[i];
        runs.push_back(run);
        return onRun ? onRun(runs.back()) : 1;
    }

    // Stand-in only: what a run does (by default the tree passes), and every run, in order.
    std::function<u32(const Run& run)> onRun;
    std::vector<Run> runs;
    WorldObjectImpl* contextObject = nullptr;
    WorldObjectImpl* parameterObject = nullptr;
};

// Set by primitives; while it is set, an object pass of the simulation clock reports itself complete.
extern u32 TreeInterruptFlag;
// Shared by the generic-call and dialog primitives; the simulation globals' initialisation sets it to 4.
extern u32 DialogPrimitiveMode;
