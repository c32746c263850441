#include "audio/soundeventfields.h"
#include "audio_fixture.h"

namespace soundeventfields_test {

using SoundEventSettings = audiotest::AudioFixture;
namespace F = SoundEventFields;

// Each named setting comes from its own stored byte (payload offsets 2 to 14; 5 is skipped, 6 and 7 the
// big-endian volume).
TEST_F(SoundEventSettings, EachSettingReadsItsStoredByte)
{
    ERSoundEvent* event = Event(60, {}, {1, 9, 3, 0xEE, 0x03, 0x20, 100, 2, 0x0B, 1, 4, 12, 34});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(F::PositionMode(*event), 1);
    EXPECT_EQ(F::Priority(*event), 9);
    EXPECT_EQ(F::Category(*event), 3);
    EXPECT_EQ(F::Volume(*event), 0x0320);
    EXPECT_EQ(F::Chance(*event), 100);
    EXPECT_EQ(F::LoopMode(*event), 2);
    EXPECT_EQ(F::DuckFlags(*event), 0x0B);
    EXPECT_EQ(F::NoRestart(*event), 1);
    EXPECT_EQ(F::Silence(*event), 4);
    EXPECT_EQ(F::DistanceA(*event), 12);
    EXPECT_EQ(F::DistanceB(*event), 34);
    event->Destroy();
}

}   // namespace soundeventfields_test
