// The graphic data of an object type (see graphicdata.h).
#include "objectmodels/graphicdata.h"

#include "base/e_endian.h"
#include "simulator/objectdata/objectdefinition.h"

// Turns an object type's packed graphic records into plain structs and back, and finds those
// records within the prepared image. Of starts from the definition, resolves the header, then
// follows it to the states and the light; the record readers decode one entry at a time. Null
// input yields default values when reading, but the writers need a real buffer.
GraphicStateRecord GraphicStateRecord::Read(const u8* record)
{
    GraphicStateRecord state;
    if (!record)
        return state;
    state.modelId = EBE::Read32(record + 0);
    state.effectsId = EBE::Read32(record + 4);
    state.animationId = EBE::Read32(record + 8);
    state.shaderTarget = EBE::Read32(record + 12);
    state.shaderId = EBE::Read32(record + 16);
    state.lightState = EBE::ReadS32(record + 20);
    state.key = EBE::ReadS32(record + 24);
    return state;
}

void GraphicStateRecord::Write(u8* record, const GraphicStateRecord& state)
{
    EBE::Write32(record + 0, state.modelId);
    EBE::Write32(record + 4, state.effectsId);
    EBE::Write32(record + 8, state.animationId);
    EBE::Write32(record + 12, state.shaderTarget);
    EBE::Write32(record + 16, state.shaderId);
    EBE::Write32(record + 20, u32(state.lightState));
    EBE::Write32(record + 24, u32(state.key));
    // Clears the last word, which Read skips, so all 32 bytes of a written record are defined.
    EBE::Write32(record + 28, 0);
}

ObjectLightDescription ObjectLightDescription::Read(const u8* record)
{
    ObjectLightDescription light;
    if (!record)
        return light;
    light.kind = record[0];
    for (u32 i = 0; i < 3; ++i) {
        // For i = 2 this takes colour byte 3, position at 4 + 8 = 12 and direction at 16 + 8 = 24,
        // so the angles follow at 28.
        light.colour[i] = record[1 + i];
        light.position[i] = EBE::ReadF32(record + 4 + 4 * i);
        light.direction[i] = EBE::ReadF32(record + 16 + 4 * i);
    }
    light.innerAngle = EBE::ReadF32(record + 28);
    light.outerAngle = EBE::ReadF32(record + 32);
    light.innerRadius = EBE::ReadF32(record + 36);
    light.outerRadius = EBE::ReadF32(record + 40);
    return light;
}

void ObjectLightDescription::Write(u8* record, const ObjectLightDescription& light)
{
    record[0] = light.kind;
    for (u32 i = 0; i < 3; ++i) {
        record[1 + i] = light.colour[i];
        EBE::WriteF32(record + 4 + 4 * i, light.position[i]);
        EBE::WriteF32(record + 16 + 4 * i, light.direction[i]);
    }
    EBE::WriteF32(record + 28, light.innerAngle);
    EBE::WriteF32(record + 32, light.outerAngle);
    EBE::WriteF32(record + 36, light.innerRadius);
    EBE::WriteF32(record + 40, light.outerRadius);
}

ObjectGraphics ObjectGraphics::Of(const PreparedData& image, const u8* definition)
{
    ObjectGraphics graphics;
    if (!definition)
        return graphics;
    // A definition whose header does not resolve gives an empty result; the members are pointers,
    // so the image data must outlive it.
    graphics.mHeader = image.Resolve(EBE::Read32(definition + Objd::kGraphicsRecord), kHeaderBytes);
    if (!graphics.mHeader)
        return graphics;
    graphics.mStates = image.FollowArray(graphics.mHeader + kStates, GraphicStateRecord::kBytes);
    graphics.mLight = image.Follow(graphics.mHeader + kLight, ObjectLightDescription::kBytes);
    return graphics;
}

// An empty result reports skeleton 0 instead of reading through a null header.
u32 ObjectGraphics::GetSkeleton() const { return mHeader ? EBE::Read32(mHeader + kSkeleton) : 0; }
