// The models of the sample house's objects (objects.txt): each object is one lit box of its size and colour,
// a model and a shader of its own, and its type's graphics record names the model in its one graphic state.
#pragma once

#include <string>
#include <vector>

#include "sample_objects.h"
#include "sample_resources.h"

namespace sampledisc {

// The ids of an object's model ("models", named NAME-model) and shader ("shaders", named NAME-shader).
u32 ObjectModelId(const std::string& name);
u32 ObjectShaderId(const std::string& name);

// The object's one graphic-state record (32 bytes): its model, no effects, animation or shader override, the
// light state off, key 0.
Bytes ObjectGraphicState(const ObjectSource& object);

// The object's box model ("MODL" version 58) and its lit, untextured shader of the object's colour ("SHDR"
// version 22), as objects.txt describes them.
Bytes ObjectModel(const ObjectSource& object);
Bytes ObjectShader(const ObjectSource& object);

// Adds every object's shader, then every object's model, to `all`.
void AddObjectModels(const std::vector<ObjectSource>& objects, std::vector<Resource>* all);

} // namespace sampledisc
