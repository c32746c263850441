// Helpers for the loader, index, set and purge tests: a resource and a set that record what the loader asks
// of them, a scratch disc with the loader started on it, and thread priorities.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case_reset.h"
#include "disc_index_test_support.h"
#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resprefetch.h"
#include "resource/e_resourceset.h"
#include "stream_test_support.h"
#include "resource_set_drain.h"

namespace restest {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

// The priorities the loader is measured against.
constexpr s32 kAboveLoader = 16;       // the test main thread's own: requests stay queued until it waits
constexpr s32 kApplication = 24;       // the game's: the loader runs as soon as it is asked

inline void RunAt(s32 priority)
{
    OSSetThreadPriority(OSGetCurrentThread(), priority);
}

// A resource whose payload is one big-endian word (when the stream has one).
class RecordedResource : public EResource {
public:
    static int sLive;
    RecordedResource() { ++sLive; }
    ~RecordedResource() override { --sLive; }
    bool CanPurge() override { return purgeable; }

    u32  value = 0;
    bool purgeable = true;
};
inline int RecordedResource::sLive = 0;

// What a set's Create saw.
struct CreateCall {
    u32  id;
    u32  position;     // of the stream on entry
    u32  size;
    bool onLoader;
};

class RecordingSet : public EResourceSet {
public:
    explicit RecordingSet(bool keep = true) : mKeep(keep) {}
    bool KeepUnused(EResource*) override { return mKeep; }
    EResource* Create(EStream* stream, u32 size, u32 id) override
    {
        calls.push_back({id, stream ? stream->Tell() : 0u, size, gResourceLoader->IsLoaderThread()});
        if (reader)
            reader(stream, size, id);
        RecordedResource* r = new RecordedResource();
        r->SetId(id);
        if (stream && size >= 4)
            stream->ReadBE32(r->value);
        return r;
    }
    std::vector<u32> Ids() const
    {
        std::vector<u32> ids;
        for (const CreateCall& c : calls)
            ids.push_back(c.id);
        return ids;
    }
    // Sets never destroy what their table holds at shutdown: the tests do.
    void Drain()
    {
        DestroyTableResources(*this);
    }

    std::vector<CreateCall>                         calls;
    std::function<void(EStream*, u32 size, u32 id)> reader;   // runs before the word is read

private:
    bool mKeep;
};

// An archive whose resources are big-endian words, one per id.
inline disctest::Archive WordArchive(std::initializer_list<std::pair<u32, u32>> idsAndValues)
{
    disctest::Archive archive;
    for (const auto& entry : idsAndValues)
        archive.Add(entry.first, BE().u32v(entry.second).bytes);
    return archive;
}

// The loader stops after each case that started it, so that the next case's Start reads that case's index.
inline void StopLoader()
{
    if (gResourceLoader && gResourceLoader->IsRunning())
        gResourceLoader->Stop();
}
inline const bool kLoaderReset = casereset::AfterEachCase(&StopLoader);

// The read-ahead buffer goes with the case that allocated it, so that the next case sizes its own.
inline const bool kPrefetchBufferReset = casereset::AfterEachCase(&EPrefetchBuffer::ResetForTest);

// A scratch disc for the case, MainHeap given memory; Start reads the index and starts the loader.
class LoaderFixture : public testing::Test {
protected:
    LoaderFixture() { heaptest::GiveMainHeap(); }
    void StartLoader() { ASSERT_TRUE(gResourceLoader->Start()); }

    streamtest::ScratchDisc disc;
};

} // namespace restest
