// The tree context of a simulation object: what runs a tree at once for the interaction tests and menus.
// It holds the object whose data field 50 receives a test's result and whose temporaries the tests may use,
// and the parameter object; its `onRun` runs the tree (a person's goes to the person's tree runner; without
// one a tree passes). Application thread only.
#pragma once

#include <functional>

#include "base/e_types.h"

class TreeSource;
class WorldObjectImpl;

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
    u32 RunImmediate(TreeSource* source, s16 objectId, s16 tree, const s16* parameters)
    {
        Run run{source, objectId, tree, parameters != nullptr, {0, 0, 0, 0}};
        for (u32 i = 0; parameters && i < 4; ++i)
            run.parameters[i] = parameters[i];
        return onRun ? onRun(run) : 1;
    }

    std::function<u32(const Run& run)> onRun;   // null: every tree passes
    WorldObjectImpl* contextObject = nullptr;
    WorldObjectImpl* parameterObject = nullptr;
};
