// Shared by the audio tests: the sound sets over a test audio heap, and sound resources built as the disc
// holds them and read through the sets' own readers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "audio/e_rsoundevent.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

namespace audiotest {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

// A resource header without a name, then the payload.
inline Bytes Resource(const char* signature, u32 version, const Bytes& payload)
{
    BE out;
    out.u32v(version).text(signature, false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
    return out.raw(payload).bytes;
}

inline u32 Word(u8 op, u8 a, u8 b, u8 c) { return u32(op) << 24 | u32(a) << 16 | u32(b) << 8 | c; }

// One patch entry of a sound list.
struct Patch {
    u32 streamId;
    u32 sampleId;
};

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetAudioHeap(), 1u << 20);
        gSoundTrackDataSet.Init("soundtrackdatas");
        gSoundEventSet.Init("soundevents");
        ERSoundEvent::InstallReaders();
    }

    // A soundtrack of the given stored words, read through its set's reader.
    ERSoundTrackData* Soundtrack(u32 id, const std::vector<u32>& stored)
    {
        BE payload;
        for (u32 word : stored)
            payload.u32v(word);
        ByteStream stream(Resource("STRD", 1, payload.bytes));
        return EStorableCast<ERSoundTrackData>(gSoundTrackDataSet.Create(&stream, 0, id));
    }

    // An event with the given sound lists and soundtrack (none for id 0; a soundtrack made before it is found),
    // read through its set's reader; its 13 setting bytes (payload bytes 2 to 14) are zero unless given.
    ERSoundEvent* Event(u32 id, const std::vector<std::vector<Patch>>& lists, const std::vector<u8>& settings = {},
                        u32 soundtrackId = 0)
    {
        BE payload;
        payload.u8v(1).u8v(1);
        for (size_t i = 0; i < 13; ++i)
            payload.u8v(i < settings.size() ? settings[i] : 0);
        payload.u32v(u32(lists.size()));
        for (const auto& list : lists) {
            payload.u32v(u32(list.size()));
            for (const Patch& p : list)
                payload.u32v(p.streamId).u32v(p.sampleId);
        }
        payload.u32v(soundtrackId);
        ByteStream stream(Resource("SEVT", 1, payload.bytes));
        return EStorableCast<ERSoundEvent>(gSoundEventSet.Create(&stream, 0, id));
    }
};

}   // namespace audiotest
