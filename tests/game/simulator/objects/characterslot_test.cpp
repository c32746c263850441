// Character-slot records: a block of four, every word 0 and each description set up for gender 0.
#include <gtest/gtest.h>

#include <cstring>

#include "simulator/objects/characterslot.h"

namespace characterslot_test {

TEST(CharacterSlotTest, ABlockHoldsFourZeroedSlotsWithGenderZeroDescriptions)
{
    const u32 callsBefore = sKinDescriptionInitCalls;
    sKinDescriptionLastGender = 99;
    CharacterSlotRecord* block = CharacterSlotRecord::CreateBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sKinDescriptionInitCalls - callsBefore, CharacterSlotRecord::kSlotsPerBlock);
    EXPECT_EQ(sKinDescriptionLastGender, 0u);
    const u8 zero[sizeof(CharacterSlotRecord)] = {};
    for (u32 i = 0; i < CharacterSlotRecord::kSlotsPerBlock; ++i) {
        const CharacterSlotRecord& slot = block[i];
        EXPECT_EQ(std::memcmp(slot.shortWords, zero, sizeof slot.shortWords), 0) << i;
        EXPECT_EQ(std::memcmp(slot.leadWords, zero, sizeof slot.leadWords), 0) << i;
        EXPECT_EQ(std::memcmp(slot.description.bytes, zero, KinDescription::kBytes), 0) << i;
        EXPECT_EQ(slot.word, 0u) << i;
        EXPECT_EQ(std::memcmp(slot.values, zero, sizeof slot.values), 0) << i;
        EXPECT_EQ(slot.trailWord, 0u) << i;
        EXPECT_EQ(std::memcmp(slot.tailWords, zero, sizeof slot.tailWords), 0) << i;
    }
    CharacterSlotRecord::DestroyBlock(block);
}

TEST(CharacterSlotTest, InitForGenderClearsAUsedDescription)
{
    KinDescription description;
    std::memset(description.bytes, 0xA5, KinDescription::kBytes);
    KinDescription::InitForGender(&description, 1);
    EXPECT_EQ(sKinDescriptionLastGender, 1u);
    for (u32 i = 0; i < KinDescription::kBytes; ++i)
        ASSERT_EQ(description.bytes[i], 0) << i;
    KinDescription::InitForGender(nullptr, 0);   // nothing to set
}

} // namespace characterslot_test
