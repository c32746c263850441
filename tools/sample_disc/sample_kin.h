// What the character instance asks the disc for as it sets a person up (kin.txt): the skeletons of the two
// rigs, the shadow, hover-ring and change-effect models, the shader of the people's shadows indoors, and each
// person's data set "kin_%08X".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sample_neighborhood.h"
#include "sample_resources.h"

namespace sampledisc {

struct KinSource {
    struct Bone {
        std::string name;
        s32         parent = -1;   // -1: the root
        f32         position[3] = {0.0f, 0.0f, 0.0f};   // at rest, relative to the parent (the root: the body)
    };
    struct Named {
        u32         id = 0;
        std::string what;
        std::vector<std::array<f32, 6>> boxes;   // a model's shape lines: x0 y0 z0 x1 y1 z1; none: empty
    };
    std::vector<std::pair<u32, u32>> rigs;   // {rig index, skeleton id}
    std::vector<Named>               models;
    std::vector<Named>               poses;  // still animations
    std::vector<Bone>                bones;
    std::vector<std::string>         shadows;   // the names of the people's shadow shaders
};

bool ReadKinSource(const std::string& sources, KinSource* out, std::string* problem);

// "SHDR" of a shadow: one untextured stage of a lit black material, without depth test or write, that blends
// by alpha.
Bytes KinShadowShader();

// Each bone's pivot: its place in the body at rest, its own place added to its parents' along the chain. The
// pose turns a bone about its pivot, and a bone's frame (the one props, the head point and the face camera
// follow) stands there.
std::vector<std::array<f32, 3>> KinPivots(const KinSource& source);

// "CHRC" version 9: the bones in order, each with its parent, its children and its pivot (no turn).
Bytes KinSkeleton(const KinSource& source);

// A model of kin.txt with shape lines: its boxes, black, each face lit in one shader of the model's own
// (ShapedKinShaderId), through the depth test; its bounds the boxes' extent about the person's axis.
Bytes ShapedKinModel(const KinSource::Named& model);
Bytes ShapedKinShader();
u32   ShapedKinShaderId(u32 modelId);

// The name of a person's data set.
std::string KinDatasetName(u32 typeId);

// Every resource of kin.txt and the people's data sets, added through `add`: the models with shape lines as
// ShapedKinModel writes them (and their shaders), the others as `emptyModel`, the shadows' shaders as KinShadowShader writes them and the data sets as `emptyDataset`.
struct KinFillers {
    Bytes emptyModel;
    Bytes emptyDataset;
    Bytes stillAnimation;
};
void AddKinResources(const KinSource& source, const NeighborhoodSource& neighborhood, const KinFillers& fillers,
                     const std::function<void(const char* set, u32 id, Bytes bytes, const char* what)>& add);

} // namespace sampledisc
