// Sample payloads ("samples": a DSP-ADPCM header and its frames) through the sample set's reader into its
// ARAM region, and the same bytes as an entry of the stream archive: its header as the audio device reads it
// when it opens the stream, then its channel streamed from the disc into the ring and played for a while by
// the stream layer. A payload never writes ARAM outside its reservation, never leaves the stream elsewhere
// than at its end, and the region holds together once the sample is gone; an opened stream never claims more
// than its entry, writes nothing past its ring, and once stopped gives back its slot and the archive.
#include "audio/e_audiodevice.h"
#include "audio/e_sampleset.h"
#include "byte_builders.h"
#include "dsp_adpcm_encoder.h"
#include "fuzz_target.h"
#include "resource/e_aramheap.h"
#include "sdk_dvd.h"
#include "sdk_test.h"

namespace {

constexpr u32 kGuardBytes = 64;
// Frames a stream plays: at the highest rate the voice passes the middle of its ring, where a short entry ends.
constexpr u32 kStreamFrames = 240;

u32 gRegionGuard;
u32 gRingGuard;

// Both live as long as the process, in memory the leak checker sees.
ESampleSet gSampleSetUnderTest;
ESampleSet* const gSamples = &gSampleSetUnderTest;

// A device whose one stream entry is the input.
class EntryDevice : public EAudioDevice {
public:
    ~EntryDevice() override { delete file; }
    const fuzz::Bytes* entry = nullptr;
    streamtest::ByteStream* file = nullptr;

protected:
    bool AcquireStreamEntry(u32, EStream** out, u32* first, u32* last) override
    {
        if (!entry || entry->empty())
            return false;
        delete file;
        file = new streamtest::ByteStream(*entry);
        *out = file;
        *first = 0;
        *last = u32(entry->size()) - 1;
        return true;
    }
    void ReleaseStreamEntry(u32) override {}
};

EntryDevice gDeviceUnderTest;
EntryDevice* const gDevice = &gDeviceUnderTest;

void SetUp()
{
    EAramHeap::Init();
    gSamples->Init("samples");
    // Guards after the region and after the stream layer's rings (made by the device's start): nothing a
    // sample loads or a stream copies may reach them.
    alignas(32) static u8 guard[kGuardBytes];
    for (u8& b : guard)
        b = 0xA5;
    gRegionGuard = EAramHeap::Alloc(kGuardBytes);
    EAramHeap::WriteSync(guard, gRegionGuard, kGuardBytes);
    gDevice->Init();
    gRingGuard = EAramHeap::Alloc(kGuardBytes);
    EAramHeap::WriteSync(guard, gRingGuard, kGuardBytes);
}

bool GuardHolds(u32 aram)
{
    const u8* guard = SubAramBytes(aram, kGuardBytes);
    for (u32 i = 0; i < kGuardBytes; ++i)
        if (guard[i] != 0xA5)
            return false;
    return true;
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    streamtest::ByteStream stream(bytes);
    ERSample* sample = gSamples->LoadResource(&stream, u32(size), 0x5A);
    if (!sample)
        fuzz::Fail("no sample at all");
    if (stream.Tell() != size)
        fuzz::Fail("the stream is not left at the payload's end");
    const u32 reservation = ESampleSet::ReservationFor(u32(size));
    if (gSamples->IsValid(sample)) {
        if (sample->aram1 < gSamples->GetRegionBase()
            || sample->aram1 + reservation > gSamples->GetRegionBase() + ESampleSet::kRegionBytes)
            fuzz::Fail("a sample's frames lie outside the region");
        if (sample->header1.nibbleCount & 1)
            fuzz::Fail("an odd nibble count was kept");
    }
    if (!GuardHolds(gRegionGuard))
        fuzz::Fail("a sample wrote past the region");
    delete sample;
    if (!gSamples->CheckConsistency() || gSamples->BlockCount() != 1 || gSamples->FreeBlockCount() != 1)
        fuzz::Fail("the region does not hold together once the sample is gone");

    // The archive holds the input at offset 0; the last byte says whether the stream loops.
    fuzz::PutDiscFile("data/audiostr.arc", data, size);
    DVDInit();
    gDevice->entry = &bytes;
    EStreamParameters request;
    EAudioDevice::InitStreamParameters(&request, 0x77, size > 0 ? data[size - 1] & 1 : 0);
    gDevice->OpenStream(request);
    const EStreamRecord& record = gDevice->GetStreamRecord(0);
    if (record.id != -1 && (size <= 96 || record.channelBytes > size - 96 || record.channelBytes % 32 != 0))
        fuzz::Fail("a stream claims more than its entry");
    if (record.handle != -1)
        for (u32 frame = 0; frame < kStreamFrames && gDevice->IsStreamPlaying(); ++frame)
            SubAdvanceTime(OSMillisecondsToTicks(5));
    gDevice->StopStream();
    SubAdvanceTime(OSMillisecondsToTicks(30));   // the stop, at the next audio frame, and a read in flight
    gDevice->Update();
    if (gDevice->GetStreamLayer().AnyBusy())
        fuzz::Fail("a stopped stream keeps its slot");
    if (SubDvdOpenFileCount() != 0)
        fuzz::Fail("a stream left the archive open");
    if (!GuardHolds(gRingGuard))
        fuzz::Fail("a stream wrote past its ring");
    gDevice->entry = nullptr;
}

void Seeds(const fuzz::Seeds& out)
{
    std::vector<s16> ramp;
    for (u32 i = 0; i < 300; ++i)
        ramp.push_back(s16((i % 30) * 1000 - 15000));
    out.Add("one-shot", dspadpcm::EncodePayload(ramp, 16000, false));
    out.Add("looped", dspadpcm::EncodePayload(std::vector<s16>(ramp.begin(), ramp.begin() + 14), 32000, true));
    fuzz::Bytes lying = dspadpcm::EncodePayload(ramp, 22050, false);
    lying[4] = 0x7F;   // claims far more frames than it holds
    out.Add("lying", lying);
    out.Add("header-only", fuzz::Bytes(lying.begin(), lying.begin() + 96));
    out.Add("short", fuzz::Bytes(lying.begin(), lying.begin() + 50));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
