// Object graphic data: an image of prepared bytes whose first word names (as an offset into the image) the
// graphics record a definition points to. The record's state-array and light words, when the record lies in
// the image and they are nonzero, are offsets too and are turned into the image's console addresses; then the
// record, its graphic-state array and its light description are resolved and every state and the light read.
// Nothing may be read outside the image: a record, array or description that would leave it reads as absent.
#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "fuzz_target.h"
#include "objectmodels/graphicdata.h"
#include "sdk_memory.h"
#include "simulator/objectdata/objectdefinition.h"

namespace {

volatile u32 gSink = 0;

void Input(const u8* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return;
    std::vector<u8> image(data + 4, data + size);
    if (image.empty())
        return;
    const u32 offset = EBE::Read32(data);
    const u32 base = ToAddr32(image.data());
    if (offset <= image.size() && image.size() - offset >= ObjectGraphics::kHeaderBytes)
        for (u32 word : {ObjectGraphics::kStates, ObjectGraphics::kLight})
            if (const u32 at = EBE::Read32(&image[offset + word]))
                EBE::Write32(&image[offset + word], base + at);
    u8 definition[Objd::kBytes] = {};
    EBE::Write32(definition + Objd::kGraphicsRecord, base + offset);
    const PreparedData view(image.data(), u32(image.size()));
    const ObjectGraphics graphics = ObjectGraphics::Of(view, definition);
    u32 sum = graphics.GetSkeleton() + graphics.GetByte(ObjectGraphics::kGraphicsFlag);
    for (u32 i = 0; i < graphics.GetStateCount(); ++i) {
        const GraphicStateRecord state = GraphicStateRecord::Read(graphics.GetState(i));
        sum += state.modelId + u32(state.key) + u32(state.lightState);
    }
    if (graphics.HasLight()) {
        const ObjectLightDescription light = graphics.GetLight();
        sum += light.kind + light.colour[0];
    }
    gSink = sum;
}

void Seeds(const fuzz::Seeds& out)
{
    // Two states and a point light: [count][2 states][light][record], offsets from the image's start.
    constexpr u32 kStates = 4, kLight = kStates + 2 * GraphicStateRecord::kBytes;
    constexpr u32 kRecord = kLight + ObjectLightDescription::kBytes;
    fuzz::Bytes bytes(4 + kRecord + ObjectGraphics::kHeaderBytes);
    u8* image = bytes.data() + 4;
    EBE::Write32(bytes.data(), kRecord);
    EBE::Write32(image, 2);
    GraphicStateRecord state;
    state.modelId = 0xA100;
    state.key = -1;
    GraphicStateRecord::Write(image + kStates, state);
    state.lightState = 1;
    GraphicStateRecord::Write(image + kStates + GraphicStateRecord::kBytes, state);
    ObjectLightDescription light;
    light.colour[0] = 255;
    light.outerRadius = 4.0f;
    ObjectLightDescription::Write(image + kLight, light);
    EBE::Write32(image + kRecord + ObjectGraphics::kStates, kStates);
    EBE::Write32(image + kRecord + ObjectGraphics::kLight, kLight);
    EBE::Write32(image + kRecord + ObjectGraphics::kSkeleton, 0x1234);
    out.Add("graphics", bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds, true};
