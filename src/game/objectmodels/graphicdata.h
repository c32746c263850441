// The graphic data of an object type, as the object models read it from the prepared object data.
//
// A definition's graphics record (the console address in its last word) is 32 bytes, big-endian:
//
//   offset  size  field
//        0     4  address of the first graphic-state record (0: none); the record count is the 32-bit
//                 word just before it
//        4     4  address of the object light description (0: none)
//        8     4  skeleton: the character id given to the animation player (0: none)
//       12     1  wall-mounted byte
//       13     1  counter-top byte
//       14     1  fits-in-counter byte
//       15     1  graphics-flag byte (what the models' graphics-flag query answers)
//       16     1  light-follows-model byte
//       17    11  not read here
//       28     4  graphics record id (read by the object database)
//
// A graphic-state record is 32 bytes: model id, effects id, animation id, shader target, shader id (u32
// each), light state (s32, 1 = on), key (s32, the graphic number the record answers to), one word not read.
//
// The object light description is 44 bytes: kind (u8, 0 point, 1 spot), colour (3 bytes, red green blue),
// position (3 x f32, model space), direction (3 x f32, model space, spot only), inner and outer cone angle
// (f32 degrees, spot only), inner and outer radius (f32).
//
// Every address is resolved through the prepared data view, which hands out bytes only when they lie wholly
// inside the image; a record that would leave it reads as absent.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/prepareddata.h"

struct GraphicStateRecord {
    static constexpr u32 kBytes = 32;

    u32 modelId = 0;
    u32 effectsId = 0;
    u32 animationId = 0;
    u32 shaderTarget = 0;
    u32 shaderId = 0;
    s32 lightState = 0;
    s32 key = 0;

    static GraphicStateRecord Read(const u8* record);   // all zero for null
    static void Write(u8* record, const GraphicStateRecord& state);
};

struct ObjectLightDescription {
    static constexpr u32 kBytes = 44;
    static constexpr u8  kPoint = 0;
    static constexpr u8  kSpot = 1;

    u8  kind = kPoint;
    u8  colour[3] = {0, 0, 0};
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 direction[3] = {0.0f, 0.0f, 0.0f};
    f32 innerAngle = 0.0f;   // degrees
    f32 outerAngle = 0.0f;
    f32 innerRadius = 0.0f;
    f32 outerRadius = 0.0f;

    static ObjectLightDescription Read(const u8* record);
    static void Write(u8* record, const ObjectLightDescription& light);
};

// The graphics record of one definition, resolved in an image; every query of an absent record answers 0.
class ObjectGraphics {
public:
    static constexpr u32 kHeaderBytes = 32;
    enum : u32 {
        kStates = 0,
        kLight = 4,
        kSkeleton = 8,
        kWallMounted = 12,
        kCounterTop = 13,
        kFitsInCounter = 14,
        kGraphicsFlag = 15,
        kLightFollowsModel = 16,
        kRecordId = 28,
    };

    ObjectGraphics() = default;
    // The graphics record of a definition record (196 bytes) in the image; absent when the definition is
    // null, names no record or the record leaves the image.
    static ObjectGraphics Of(const PreparedData& image, const u8* definition);

    bool      IsPresent() const { return mHeader != nullptr; }
    u32       GetStateCount() const { return mStates.count; }
    const u8* GetState(u32 index) const { return mStates.At(index); }
    bool      HasLight() const { return mLight != nullptr; }
    ObjectLightDescription GetLight() const { return ObjectLightDescription::Read(mLight); }
    u32       GetSkeleton() const;
    u8        GetByte(u32 offset) const { return mHeader ? mHeader[offset] : 0; }

private:
    const u8*     mHeader = nullptr;
    PreparedArray mStates;
    const u8*     mLight = nullptr;
};
