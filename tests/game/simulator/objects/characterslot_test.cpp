// Character-slot records: a block of four, every word 0 and each description the defaults of gender 0.
#include <gtest/gtest.h>

#include <cstring>

#include "simulator/objects/characterslot.h"

namespace characterslot_test {

// The defaults of a fresh description of gender `male`, by a few fields of each kind.
void ExpectDefaults(const KinDescription& d, u32 male, u32 slot)
{
    // These checks are non-fatal, so one run reports every field that differs, each tagged with
    // the slot number.
    EXPECT_EQ(d.magic, KinDescription::kMagic) << slot;
    EXPECT_EQ(d.version, 2) << slot;
    EXPECT_EQ(d.isMale, male) << slot;
    EXPECT_EQ(d.hair, 0) << slot;
    // This default and the morph and personality ones below are nonzero, so a description that was
    // merely zeroed fails here.
    EXPECT_EQ(d.innerLayerSleeveStyle, 3) << slot;
    EXPECT_EQ(d.hatStyle, 0) << slot;
    EXPECT_EQ(d.morphHead, 3.0f) << slot;
    EXPECT_EQ(d.morphChin, 1.0f) << slot;
    EXPECT_EQ(d.personality[0], 8) << slot;
    EXPECT_EQ(d.personality[4], 6) << slot;
}

TEST(CharacterSlotTest, ABlockHoldsFourZeroedSlotsWithGenderZeroDescriptions)
{
    CharacterSlotRecord* block = CharacterSlotRecord::CreateBlock();
    // Fatal, unlike the checks below: the loop would otherwise index a null block.
    ASSERT_NE(block, nullptr);
    // As large as a whole record, so it is long enough to compare with any member array.
    const u8 zero[sizeof(CharacterSlotRecord)] = {};
    for (u32 i = 0; i < CharacterSlotRecord::kSlotsPerBlock; ++i) {
        const CharacterSlotRecord& slot = block[i];
        EXPECT_EQ(std::memcmp(slot.shortWords, zero, sizeof slot.shortWords), 0) << i;
        EXPECT_EQ(std::memcmp(slot.leadWords, zero, sizeof slot.leadWords), 0) << i;
        // Compared field by field, since its defaults are not all zero.
        ExpectDefaults(slot.description, 0, i);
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
    // Each value set here differs from its default, such as hair 5 against 0 and sleeve style 0
    // against 3, so a field that InitForGender skipped would show.
    description.hair = 5;
    description.innerLayerSleeveStyle = 0;
    description.hatStyle = 2;
    description.morphHead = 6.0f;
    description.morphChin = 0.5f;
    description.personality[0] = 1;
    description.personality[4] = 10;
    description.InitForGender(1);
    // The last 0 only labels failure messages; no block is involved.
    ExpectDefaults(description, 1, 0);
}

} // namespace characterslot_test
