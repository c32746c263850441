// The models of the sample house's objects (objects.txt): each object is one lit box of its size and colour,
// a model and a shader of its own, and its type's graphics record names the model in its one graphic state.
#pragma once

#include <string>
#include <vector>

#include "sample_objects.h"
#include "sample_resources.h"

namespace sampledisc {

// The ids of an object's model ("models", named NAME-model) and shader ("shaders", named NAME-shader), and of
// its catalogue icon ("shaders", named NAME-icon), the icon word of its type's graphics record, which the HUD
// shows for it (its queued actions, its menu level) and the catalogue in its cell, and of the icon's texture
// ("textures", named NAME-icon-texture: 4 x 4 texels of the object's colour).
u32 ObjectModelId(const std::string& name);
u32 ObjectShaderId(const std::string& name);
u32 ObjectIconId(const std::string& name);
u32 ObjectIconTextureId(const std::string& name);

// The texture-sequence mode of the icon of an object offered in colours (object_shapes.txt gives it colour
// entries): the mark by which the shop offers it in colours.
constexpr u8 kColouredIconSequenceMode = 2;

// The object's catalogue icon: one unlit stage sampling its icon texture, so that the UI's custom shapes,
// which draw a picture's texture and not its material colour, show the object's colour. The icon of an object
// offered in colours is an animated pass of that one texture (one frame, held) of sequence mode
// kColouredIconSequenceMode.
Bytes ObjectIconShader(const ObjectSource& object);

// The object's one graphic-state record (32 bytes): its model, no effects, animation or shader override, the
// light state off, key 0.
Bytes ObjectGraphicState(const ObjectSource& object);

// The object's model ("MODL" version 58): its parts' boxes (object_shapes.txt; the one box of objects.txt
// when it has none), each in its colour's shader, within the object's bounds; and its lit, untextured shader
// of the object's colour ("SHDR" version 22).
Bytes ObjectModel(const ObjectSource& object);
Bytes ObjectShader(const ObjectSource& object);
// A part's lit, untextured shader of its colour (the object's own shader is its colour's); with an object's
// nine colour entries it offers them (a colourable shader).
Bytes PartShader(const u8 colour[3], const std::vector<u32>& colourEntries = {});

// Adds every object's shader with its parts' other colours' shaders, then every object's model, to `all`.
void AddObjectModels(const std::vector<ObjectSource>& objects, std::vector<Resource>* all);
// Adds every object's icon, its texture before its shader, to `all` (what an object type's graphics record
// names; models without a type need none).
void AddObjectIcons(const std::vector<ObjectSource>& objects, std::vector<Resource>* all);

} // namespace sampledisc
