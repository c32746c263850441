// The shapes of the sample house's objects (see sample_object_shapes.h).
#include "sample_object_shapes.h"

#include <algorithm>
#include <cstdio>

#include "resource/e_resource.h"
#include "sample_object_models.h"

namespace sampledisc {

namespace {

// The part's box lies inside the object's and is not empty.
bool PartFits(const ObjectSource& object, const f32 box[6])
{
    // The limits are those ObjectModel writes as the model's bounds, so a part that passes here
    // cannot stick out of them. Touching a limit is allowed: an object 1 wide takes parts from
    // -0.5 to 0.5.
    const f32 low[3] = {-0.5f * object.size[0], -0.5f * object.size[1], 0.0f};
    const f32 high[3] = {0.5f * object.size[0], 0.5f * object.size[1], object.size[2]};
    // The negated comparison rejects a box of no extent on an axis, and one whose corners are
    // swapped.
    for (u32 a = 0; a < 3; ++a)
        if (!(box[a] < box[3 + a]) || box[a] < low[a] || box[3 + a] > high[a])
            return false;
    return true;
}

// A "colours OBJECT E0 .. E8" row: the object's nine colour entries, each eight hexadecimal digits.
template <typename Fields>
bool ReadColourEntries(const Fields& fields, std::vector<ObjectSource>* objects, const std::string& where,
                       std::string* problem)
{
    // Stays null when no object has the name. The loop below is then skipped and the row is
    // refused.
    ObjectSource* object = nullptr;
    for (ObjectSource& candidate : *objects)
        if (candidate.name == fields[1])
            object = &candidate;
    std::vector<u32> entries;
    std::string      rest = fields[2];
    for (size_t at = 0; object && at < rest.size();) {
        // A search that finds no further space returns npos, which is cut to the text's length so
        // that the last entry ends there.
        const size_t end = std::min(rest.find(' ', at), rest.size());
        long long    entry = 0;
        if (end - at != 8 || !ParseWhole(rest.substr(at, end - at), 16, 0, 0xFFFFFFFFll, &entry))
            break;
        entries.push_back(u32(entry));
        // Runs of spaces between entries count as one gap, and spaces after the last entry end the
        // loop.
        at = rest.find_first_not_of(' ', end);
        if (at == std::string::npos)
            break;
    }
    // The last test refuses a second row for the same object. It relies on ReadObjectShapes having
    // emptied the entries before the first line is read.
    if (!object || entries.size() != 9 || !object->colourEntries.empty()) {
        *problem = where + "not \"colours OBJECT E0 .. E8\" (nine entries of eight hexadecimal digits) of an object "
                           "of objects.txt, once an object";
        return false;
    }
    object->colourEntries = entries;
    return true;
}

} // namespace

// The six numbers of a part's box; false when the text is not six numbers.
bool ReadPartBox(const std::string& text, f32 out[6]) { return ParseReals(text, 6, -2.0f, 4.0f, out); }

// Takes the same corners as PartFits and ObjectModel, so the one part fills the object's bounds
// exactly.
ObjectSource::Part WholeBoxPart(const ObjectSource& object)
{
    ObjectSource::Part part;
    const f32 box[6] = {-0.5f * object.size[0], -0.5f * object.size[1], 0.0f,
                        0.5f * object.size[0],  0.5f * object.size[1], object.size[2]};
    for (u32 i = 0; i < 6; ++i)
        part.box[i] = box[i];
    for (u32 c = 0; c < 3; ++c)
        part.colour[c] = object.colour[c];
    return part;
}

// ObjectModel asks for this id when it refers to a shader and AddObjectModels when it files one,
// so both must get it from here. For an object "chair", a part of colour 80, 40, C0 (hexadecimal)
// is named "chair-shader-8040C0".
u32 PartShaderId(const ObjectSource& object, const ObjectSource::Part& part)
{
    if (part.colour[0] == object.colour[0] && part.colour[1] == object.colour[1] && part.colour[2] == object.colour[2])
        return ObjectShaderId(object.name);
    char name[96];
    std::snprintf(name, sizeof name, "%s-shader-%02X%02X%02X", object.name.c_str(), part.colour[0], part.colour[1],
                  part.colour[2]);
    return EResourceNameToId(name);
}

bool ReadObjectShapes(const std::string& sources, std::vector<ObjectSource>* objects, std::string* problem)
{
    // Emptied first so that a second read replaces the shapes instead of adding to them.
    for (ObjectSource& object : *objects) {
        object.parts.clear();
        object.colourEntries.clear();
    }
    const bool read = ReadSourceFields(sources + "/object_shapes.txt", problem, [&](const auto& fields,
                                                                                   const std::string& where) {
        // A "colours" row is handed on whole. Whatever else is not a "part" row of four fields
        // leaves `object` null and fails below, so an unknown key is an error.
        if (fields.size() == 3 && fields[0] == "colours")
            return ReadColourEntries(fields, objects, where, problem);
        ObjectSource* object = nullptr;
        if (fields.size() == 4 && fields[0] == "part")
            for (ObjectSource& candidate : *objects)
                if (candidate.name == fields[1])
                    object = &candidate;
        ObjectSource::Part part;
        long long colour = 0;
        // The order of the tests matters: a non-null object proves that there are four fields, so
        // fields[2] and fields[3] may be read, and PartFits needs both the object and a parsed
        // box.
        if (!object || !ReadPartBox(fields[2], part.box) || !PartFits(*object, part.box) || fields[3].size() != 6 ||
            !ParseWhole(fields[3], 16, 0, 0xFFFFFF, &colour)) {
            *problem = where + "not \"part OBJECT X0 Y0 Z0 X1 Y1 Z1 COLOUR\" of an object of objects.txt, its box "
                               "inside the object's";
            return false;
        }
        // Takes the colour apart from the high byte down, with shifts of 16, 8 and 0: 8040C0 gives
        // 80, 40 and C0.
        for (u32 c = 0; c < 3; ++c)
            part.colour[c] = u8(colour >> (16 - 8 * c));
        object->parts.push_back(part);
        return true;
    });
    if (!read)
        return false;
    // Done only after the whole file is read, since an object's "part" lines may stand anywhere in
    // it. After a successful read each object has at least one part.
    for (ObjectSource& object : *objects)
        if (object.parts.empty())
            object.parts.push_back(WholeBoxPart(object));
    return true;
}

} // namespace sampledisc
