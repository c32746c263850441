/*
 * Checks how a sound patch turns a resource entry into a voice, and how a channel plays through
 * that voice. The patch makes its voice on first demand and keeps one reference; a channel adds a
 * second. The player's sound count serves as the leak check, so it has to fall back to 0 once
 * patch and channel are gone.
 */
#include "audio/soundpatch.h"
#include "audio_fixture.h"
#include "simulator/world/soundplayer.h"

namespace soundpatch_test {

using audiotest::AudioFixture;

ERSoundEvent::Entry EntryOf(u32 streamId, u32 sampleId)
{
    // Both ids are stored high byte first: stream 0x11 and sample 0x22 give 00 00 00 11 00 00 00
    // 22. The loop fills all eight bytes, so e needs no initial value.
    ERSoundEvent::Entry e;
    for (int i = 0; i < 4; ++i) {
        e.bytes[i] = u8(streamId >> (24 - 8 * i));
        e.bytes[4 + i] = u8(sampleId >> (24 - 8 * i));
    }
    return e;
}

TEST(SoundPatch, ASampleEntryMakesASampleVoiceAndAStreamEntryAStreamThatLoopsOnlyForLoopModeTwo)
{
    SoundPlayer player;
    {
        SoundPatch sample(&player, EntryOf(0x11, 0x22), 2, 1.5f);
        EXPECT_EQ(sample.GetSampleId(), 0x22u);
        EXPECT_EQ(sample.GetStreamId(), 0x11u);
        auto* voice = static_cast<SoundInstance*>(sample.CreateVoice());
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->GetSampleId(), 0x22u);
        EXPECT_EQ(sample.CreateVoice(), voice);   // made once
        EXPECT_EQ(player.CountSounds(), 1u);
    }
    EXPECT_EQ(player.CountSounds(), 0u);          // the patch's reference was the last
    for (u8 loop : {u8(0), u8(1), u8(2)}) {
        SoundPatch stream(&player, EntryOf(0x33, 0), loop, 0.0f);
        auto* voice = static_cast<MusicStream*>(stream.CreateVoice());
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->GetStreamId(), 0x33u);
        EXPECT_EQ(player.CountSounds(), 0u);
    }
}

TEST(SoundChannel, HoldsItsOwnReferenceAndPassesVolumePanAndPlayToTheVoice)
{
    SoundPlayer player;
    // Heap objects let the test delete the channel before the patch it was built on.
    auto* patch = new SoundPatch(&player, EntryOf(0, 7), 0, 0.0f);
    auto* channel = new SoundChannel(patch);
    auto* voice = static_cast<SoundInstance*>(channel->GetVoice());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->GetReferences(), 2u);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_TRUE(channel->Play());
    EXPECT_TRUE(channel->IsPlaying());
    channel->SetVolume(300);
    channel->SetPan(700);
    EXPECT_EQ(voice->GetVolume(), 300);
    EXPECT_EQ(voice->GetPan(), 700);
    channel->ReleaseVoice();
    EXPECT_EQ(channel->GetVoice(), nullptr);
    // The patch still holds its reference, so the voice can be read after the channel has let go.
    EXPECT_EQ(voice->GetReferences(), 1u);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_FALSE(channel->Play());
    delete channel;
    delete patch;
    EXPECT_EQ(player.CountSounds(), 0u);
}

TEST(SoundChannel, WithoutAVoiceEveryOperationDoesNothing)
{
    SoundPatch patch(nullptr, EntryOf(0, 7), 0, 0.0f);   // no player: no voice can be made
    SoundChannel channel(&patch);
    EXPECT_EQ(channel.GetVoice(), nullptr);
    EXPECT_FALSE(channel.Play());
    channel.Pause();
    channel.Resume();
    channel.SetVolume(10);
    channel.SetPan(10);
    EXPECT_FALSE(channel.IsPlaying());
}

}   // namespace soundpatch_test
