#include <gtest/gtest.h>

#include "audio/soundmix.h"

namespace soundmix_test {

// Category volumes as the options set them: option x gives x * 1024 / 10.
s32 OptionVolume(s32 option) { return option * 1024 / 10; }

TEST(SoundVolume, EventRegisterAndCategoryScaleTheVolume)
{
    SoundVolumeInputs in;
    in.eventVolume = 800;
    in.volumeRegister = 512;
    in.category = 3;
    in.categoryVolume = 512;   // the voice option at 5
    SoundDuckLevels duck;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 200);

    // Under a louder event of category 3 the sound is halved, or silenced with the silence flag.
    in.priority = 1;
    duck.level3 = 4;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 100);
    duck.silence = true;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 0);
    // Other categories' levels do not duck it, nor a level at its own priority.
    duck = SoundDuckLevels();
    duck.level1 = 9;
    duck.level2 = 9;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 200);
    duck.level3 = 1;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 200);
}

TEST(SoundVolume, MusicKeepsItsFloorFromTheMusicOption)
{
    SoundVolumeInputs in;
    in.eventVolume = 1024;
    in.category = 2;
    in.categoryVolume = 0;
    const struct {
        s32 option, volume;
    } cases[] = {{6, 92}, {10, 153}, {0, 0}, {1, 15}};
    for (const auto& c : cases) {
        in.musicOption = c.option;
        EXPECT_EQ(SoundMix::ComputeVolume(in, SoundDuckLevels()), c.volume) << c.option;
    }
    // Above the floor the scaled volume stands; ducking halves what the floor gave.
    in.musicOption = 6;
    in.categoryVolume = OptionVolume(8);
    EXPECT_EQ(SoundMix::ComputeVolume(in, SoundDuckLevels()), 819);
    SoundDuckLevels duck;
    duck.level2 = 1;
    in.categoryVolume = 0;
    EXPECT_EQ(SoundMix::ComputeVolume(in, duck), 46);
}

TEST(SoundVolume, WithoutCategoryOnlyTheEventAndRegisterCountAndNothingIsClamped)
{
    SoundVolumeInputs in;
    in.eventVolume = 1024;
    in.volumeRegister = 3000;
    in.category = 0;
    in.categoryVolume = 0;   // no category: its volume is not applied
    EXPECT_EQ(SoundMix::ComputeVolume(in, SoundDuckLevels()), 3000);
    in.volumeRegister = -100;
    EXPECT_EQ(SoundMix::ComputeVolume(in, SoundDuckLevels()), -100);
    in.eventVolume = 3;
    in.volumeRegister = -1;   // -3 / 1024 rounds towards zero
    EXPECT_EQ(SoundMix::ComputeVolume(in, SoundDuckLevels()), 0);
}

TEST(SoundDucking, TheLargestValueHoldsAndZeroErases)
{
    SoundDuckValues values;
    int first = 0, second = 0;
    EXPECT_EQ(values.Global(), 0);
    values.Set(&first, 3);
    values.Set(&second, 5);
    EXPECT_EQ(values.Global(), 5);
    values.Set(&second, 0);
    EXPECT_EQ(values.Global(), 3);
    values.Set(&first, -2);   // a negative value alone is the largest
    EXPECT_EQ(values.Global(), -2);
    values.Set(&second, 1);
    values.Clear();
    EXPECT_EQ(values.Global(), 0);
}

}   // namespace soundmix_test
