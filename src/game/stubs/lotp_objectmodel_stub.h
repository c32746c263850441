// Stand-in for what the camera primitive asks of an object's model (`ObjectAnimationModel`), until the
// object models (objectmodels/objectmodel.h) show their parts: the presentation handle of an object drawn
// from a model. The camera-control primitive reads its parts: 26 part slots, each empty or a part with an
// optional bounds record (minimum and maximum corners) and an optional record of named frame nodes, and the
// model's transform matrix (the model's operation 44).
//
// A frame node names a point of the model and holds one transform record whose matrix places it; the real
// node is an 88-byte record, name first, inside the model's data, which the lot presentation reads.
// Until the real model comes, a test builds the parts in memory and hands the model to an object as its
// presentation. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "simulator/interpreter/treerunner.h"

struct ModelFrameNode {
    std::string name;
    EMatrix4    matrix;   // of the node's transform record
};

struct ModelBounds {
    f32 minimum[3];
    f32 maximum[3];
};

struct ModelPart {
    bool                        hasBounds = false;
    ModelBounds                 bounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    bool                        hasFrameNodes = false;
    std::vector<ModelFrameNode> frameNodes;
};

class ObjectAnimationModel : public TreePresentation {
public:
    static constexpr u32 kPartSlots = 26;

    s32               Query(s32) override { return 0; }
    const ModelPart*  GetPart(u32 slot) const { return slot < kPartSlots && present[slot] ? &parts[slot] : nullptr; }
    const EMatrix4&   GetTransformMatrix() const { return transform; }   // operation 44

    // Stand-in only: the parts (a slot counts when `present` is set) and the transform matrix.
    ModelPart         parts[kPartSlots];
    bool              present[kPartSlots] = {};
    EMatrix4          transform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};
