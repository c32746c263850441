// The graphic data of an object type read from prepared bytes: the records written and read back field by
// field, and records, arrays and descriptions that would leave the image reading as absent.
#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "heap_test_support.h"
#include "objectmodels/graphicdata.h"
#include "sdk_memory.h"
#include "simulator/objectdata/objectdefinition.h"

namespace graphicdata_test {

// Each test starts from a fresh, zeroed image of 256 bytes. Records in it name each other by
// 32-bit address, not by offset, so a test writes Address(offset) wherever one record points at
// another.
class GraphicDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        image.assign(256, 0);
    }
    // Holds only while the image keeps its buffer: growing the vector after an address was written
    // could move the bytes and leave that address pointing at the old place.
    u32 Address(u32 offset) const { return ToAddr32(image.data()) + offset; }
    // A definition record naming the graphics record at the offset.
    std::vector<u8> Definition(u32 address) const
    {
        // Everything but the graphics address stays zero, and an address of 0 means that the type
        // names no graphics record.
        std::vector<u8> record(Objd::kBytes, 0);
        EBE::Write32(&record[Objd::kGraphicsRecord], address);
        return record;
    }
    ObjectGraphics Read(u32 headerOffset) const
    {
        // The definition is gone when this returns, while the tests go on asking the result;
        // ObjectGraphics may use the definition's bytes only inside Of.
        const std::vector<u8> definition = Definition(Address(headerOffset));
        return ObjectGraphics::Of(PreparedData(image.data(), u32(image.size())), definition.data());
    }

    std::vector<u8> image;
};

TEST_F(GraphicDataTest, RecordsReadBackFieldByFieldInBigEndianOrder)
{
    GraphicStateRecord state;
    // The fields all get different values, so two fields swapped in Write or in Read would show.
    state.modelId = 0x11223344;
    state.effectsId = 5;
    state.animationId = 6;
    state.shaderTarget = 7;
    state.shaderId = 8;
    state.lightState = 1;
    state.key = -1;
    u8 bytes[GraphicStateRecord::kBytes];
    GraphicStateRecord::Write(bytes, state);
    // The most significant byte comes first on any host: 0x11223344 is stored as 11 22 33 44, so
    // byte 3 holds 0x44.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(EBE::ReadS32(bytes + 24), -1);
    const GraphicStateRecord back = GraphicStateRecord::Read(bytes);
    EXPECT_EQ(back.modelId, state.modelId);
    EXPECT_EQ(back.effectsId, 5u);
    EXPECT_EQ(back.animationId, 6u);
    EXPECT_EQ(back.shaderTarget, 7u);
    EXPECT_EQ(back.shaderId, 8u);
    EXPECT_EQ(back.lightState, 1);
    EXPECT_EQ(back.key, -1);
    // A null pointer reads as an empty record, so the result of GetState can be passed on without
    // a check.
    EXPECT_EQ(GraphicStateRecord::Read(nullptr).modelId, 0u);

    ObjectLightDescription light;
    light.kind = ObjectLightDescription::kSpot;
    light.colour[1] = 200;
    light.position[2] = 1.5f;
    light.direction[0] = -1.0f;
    light.innerAngle = 30.0f;
    light.outerAngle = 45.0f;
    light.innerRadius = 2.0f;
    light.outerRadius = 3.0f;
    u8 described[ObjectLightDescription::kBytes];
    ObjectLightDescription::Write(described, light);
    // The third position value sits at byte 12, so the position fills bytes 4 to 15, behind the
    // kind and the three colour bytes.
    EXPECT_EQ(EBE::ReadF32(described + 12), 1.5f);
    const ObjectLightDescription read = ObjectLightDescription::Read(described);
    EXPECT_EQ(read.kind, ObjectLightDescription::kSpot);
    EXPECT_EQ(read.colour[1], 200);
    EXPECT_EQ(read.position[2], 1.5f);
    EXPECT_EQ(read.direction[0], -1.0f);
    EXPECT_EQ(read.innerAngle, 30.0f);
    EXPECT_EQ(read.outerAngle, 45.0f);
    EXPECT_EQ(read.innerRadius, 2.0f);
    EXPECT_EQ(read.outerRadius, 3.0f);
}

TEST_F(GraphicDataTest, TheRecordFindsItsStatesLightAndBytes)
{
    // [count 2][2 states][light][record]
    EBE::Write32(&image[0], 2);
    // The count is the word just before the array, so an array at byte 4 has its count at byte 0.
    // State records are 32 bytes each: they start at 4 and 36 and end at 68, where the light
    // begins.
    GraphicStateRecord state;
    state.modelId = 0xA1;
    GraphicStateRecord::Write(&image[4], state);
    state.modelId = 0xA2;
    GraphicStateRecord::Write(&image[36], state);
    ObjectLightDescription light;
    light.colour[0] = 9;
    ObjectLightDescription::Write(&image[68], light);
    // The light description takes 44 bytes, 68 to 112, and the record follows directly.
    const u32 record = 112;
    EBE::Write32(&image[record + ObjectGraphics::kStates], Address(4));
    EBE::Write32(&image[record + ObjectGraphics::kLight], Address(68));
    EBE::Write32(&image[record + ObjectGraphics::kSkeleton], 0x5150);
    image[record + ObjectGraphics::kWallMounted] = 1;
    image[record + ObjectGraphics::kLightFollowsModel] = 1;
    const ObjectGraphics graphics = Read(record);
    ASSERT_TRUE(graphics.IsPresent());
    ASSERT_EQ(graphics.GetStateCount(), 2u);
    EXPECT_EQ(GraphicStateRecord::Read(graphics.GetState(1)).modelId, 0xA2u);
    // The count is 2, so index 2 is the first one past the end and gives null, not the light's
    // bytes that lie there.
    EXPECT_EQ(graphics.GetState(2), nullptr);
    ASSERT_TRUE(graphics.HasLight());
    EXPECT_EQ(graphics.GetLight().colour[0], 9);
    EXPECT_EQ(graphics.GetSkeleton(), 0x5150u);
    EXPECT_EQ(graphics.GetByte(ObjectGraphics::kWallMounted), 1);
    EXPECT_EQ(graphics.GetByte(ObjectGraphics::kCounterTop), 0);
    EXPECT_EQ(graphics.GetByte(ObjectGraphics::kLightFollowsModel), 1);
}

TEST_F(GraphicDataTest, WhatWouldLeaveTheImageReadsAsAbsent)
{
    const u32 record = 200;   // the record's 32 bytes end 24 bytes before the image does
    // The image ends at 256. 1000 states of 32 bytes would need 32000 bytes, and such an array
    // reads as having no states at all instead of being clipped to those that fit. A light at 230
    // would end at 274 and is absent; one at 150 ends at 194 and is read.
    const struct {
        const char* what;
        u32 count;
        u32 states;   // offsets; 0: none
        u32 light;
        u32 expectedStates;
        bool expectedLight;
    } cases[] = {
        {"a count beyond the image", 1000, 4, 0, 0, false},
        {"an array that starts outside", 1, 300, 0, 0, false},
        {"a light cut short by the image's end", 0, 0, 230, 0, false},
        {"no array, no light", 0, 0, 0, 0, false},
        {"an array of no records", 0, 4, 0, 0, false},
        {"a light that fits", 0, 0, 150, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(image.begin(), image.end(), 0);
        EBE::Write32(&image[0], c.count);
        // 0 has to stay a plain 0 here, because Address(0) is a real address, that of the image's
        // first byte.
        EBE::Write32(&image[record + ObjectGraphics::kStates], c.states ? Address(c.states) : 0);
        EBE::Write32(&image[record + ObjectGraphics::kLight], c.light ? Address(c.light) : 0);
        const ObjectGraphics graphics = Read(record);
        // A bad array or light makes only that part absent; the record that names it stays
        // present.
        ASSERT_TRUE(graphics.IsPresent());
        EXPECT_EQ(graphics.GetStateCount(), c.expectedStates);
        EXPECT_EQ(graphics.GetState(0), nullptr);
        EXPECT_EQ(graphics.HasLight(), c.expectedLight);
    }
    // A record cut short by the image's end, one outside it, none named, and no definition.
    EXPECT_FALSE(Read(240).IsPresent());
    // At offset 240 the record would end at 272, past the image's 256 bytes; at 4096 not even its
    // start lies inside.
    EXPECT_FALSE(Read(4096).IsPresent());
    const std::vector<u8> none = Definition(0);
    EXPECT_FALSE(ObjectGraphics::Of(PreparedData(image.data(), u32(image.size())), none.data()).IsPresent());
    EXPECT_FALSE(ObjectGraphics::Of(PreparedData(image.data(), u32(image.size())), nullptr).IsPresent());
    // A default-constructed object answers zeros, so callers may read it without asking IsPresent
    // first.
    EXPECT_EQ(ObjectGraphics().GetSkeleton(), 0u);
    EXPECT_EQ(ObjectGraphics().GetByte(ObjectGraphics::kGraphicsFlag), 0);
}

} // namespace graphicdata_test
