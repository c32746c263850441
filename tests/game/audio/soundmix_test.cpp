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


TEST(SoundDucking, RunningEventsRaiseTheLevelsTheirFlagsName)
{
    const struct {
        u8   priority, flags, silenceByte;
        u8   level1, level2, level3;
        bool silence, ambience;
    } cases[] = {
        {5, 0x1, 0, 5, 0, 0, false, false},
        {5, 0x2, 0, 0, 5, 0, false, false},
        {5, 0x8, 0, 0, 0, 5, false, false},
        {5, 0x4, 0, 0, 0, 0, false, true},
        {0, 0x4, 0, 0, 0, 0, false, false},   // the ambience flag needs a priority
        {7, 0xF, 1, 7, 7, 7, true, true},
        {9, 0x0, 2, 0, 0, 0, true, false},    // silence counts without duck flags
    };
    for (const auto& c : cases) {
        SoundDuckLevels duck;
        duck.AddRunningEvent(c.priority, c.flags, c.silenceByte);
        EXPECT_EQ(duck.level1, c.level1) << int(c.flags);
        EXPECT_EQ(duck.level2, c.level2) << int(c.flags);
        EXPECT_EQ(duck.level3, c.level3) << int(c.flags);
        EXPECT_EQ(duck.silence, c.silence) << int(c.flags);
        EXPECT_EQ(duck.ambience, c.ambience) << int(c.flags);
    }
    // The largest priority of several events holds, whatever their order.
    SoundDuckLevels duck;
    duck.AddRunningEvent(200, 1, 0);
    duck.AddRunningEvent(3, 1, 0);
    EXPECT_EQ(duck.level1, 200);
}

}   // namespace soundmix_test
