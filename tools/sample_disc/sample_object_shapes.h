// The shapes of the sample house's objects (object_shapes.txt): each object as a few coloured boxes, its
// parts, in its own model space. An object the source gives no parts keeps the one box of objects.txt.
#pragma once

#include <string>
#include <vector>

#include "sample_objects.h"

namespace sampledisc {

// Reads `sources`/object_shapes.txt into the parts of `objects` (each object's "part" lines in order; an
// object without any keeps one part, its box of objects.txt in its colour). False (with the reason) when it
// cannot be read, a line is malformed, names no object of `objects`, or a part's box is empty or reaches out
// of its object's box.
bool ReadObjectShapes(const std::string& sources, std::vector<ObjectSource>* objects, std::string* problem);

// The six numbers of a part's box (a low and a high corner, each within -2..4); false when the text is not six
// numbers.
bool ReadPartBox(const std::string& text, f32 out[6]);

// The object's whole box as its one part (in its colour).
ObjectSource::Part WholeBoxPart(const ObjectSource& object);

// The shader id of a part's colour: the object's own shader for the object's colour, else the identifier of
// "NAME-shader-RRGGBB".
u32 PartShaderId(const ObjectSource& object, const ObjectSource::Part& part);

} // namespace sampledisc
