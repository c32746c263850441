// The audio device's base answers (a device with nothing behind it) and the sample set's bank operations.
#include <gtest/gtest.h>

#include "audio/e_audiodevice.h"
#include "heap_test_support.h"

namespace audiodevice_test {

class BareDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    void StopAllStreams() override {}
};

TEST(AudioDevice, StreamParametersNameTheStreamAndCarryTheCallersWord)
{
    EStreamParameters record{9, 9, 9, 9, 9};
    EAudioDevice::InitStreamParameters(&record, 0x1234, 77);
    EXPECT_EQ(record.streamId, 0x1234u);
    EXPECT_EQ(record.reserved1, 0u);
    EXPECT_EQ(record.reserved2, -1);
    EXPECT_EQ(record.parameter, 77u);
    EXPECT_EQ(record.reserved4, 0u);
}

TEST(AudioDevice, ABareDeviceKeepsTheStreamVolumeClampedAndPlaysNothing)
{
    BareDevice device;
    struct Case {
        f32 set, read;
    };
    for (const Case& c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{1.0f, 1.0f}}) {
        device.SetStreamVolume(c.set);
        EXPECT_EQ(device.GetStreamVolume(), c.read) << "set " << c.set;
    }
    EStreamParameters record{};
    device.OpenStream(record);
    EXPECT_FALSE(device.IsStreamPlaying());
    EXPECT_EQ(device.NewSample(), nullptr);
}

class Samples : public ESampleSet {
public:
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

class SampleSet : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        samples.Init("samples");
    }
    void TearDown() override { samples.Shutdown(); }
    Samples samples;
};

TEST_F(SampleSet, UnloadBankGivesBackEveryReferenceAndOnlyThatBank)
{
    EResource* bank = new EResource();
    EResource* other = new EResource();
    samples.AddResource(bank, 0x10);
    samples.AddResource(other, 0x11);
    samples.AddRef(bank);
    samples.AddRef(bank);
    ASSERT_EQ(bank->GetRefCount(), 3);

    samples.UnloadBank(0x10);
    EXPECT_EQ(samples.FindById(0x10), nullptr);
    EXPECT_FALSE(samples.IsLoaded(0x10));
    EXPECT_EQ(samples.FindById(0x11), other);
    EXPECT_EQ(other->GetRefCount(), 1);
    samples.UnloadBank(0x99);   // nothing resident: nothing happens
    samples.UnloadBank(0x11);
    EXPECT_FALSE(samples.IsLoaded(0x11));
}

TEST_F(SampleSet, ARequestForAResidentBankTakesAReferenceAndTheBaseAcceptsEveryBank)
{
    EResource* bank = new EResource();
    samples.AddResource(bank, 0x20);
    samples.RequestBank(0x20);
    EXPECT_EQ(bank->GetRefCount(), 2);
    EXPECT_TRUE(samples.AcceptBank(bank));
    samples.UnloadBank(0x20);
    EXPECT_FALSE(samples.IsLoaded(0x20));
}

} // namespace audiodevice_test
