// The neighbourhood-file test fixture: MainHeap and VMHeap with memory, a scratch disc the resource loader
// reads from, a recording memory card in place of the console's, and helpers that look at a file object's
// chunk lists and at the save cache.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/heap_test_support.h"
#include "../../support/stream_test_support.h"
#include "ngh_builders.h"
#include "recording_card.h"
#include "resource/e_resourceloader.h"
#include "simulator/core/nghresfile.h"

namespace nghtest {

// Adds a copy of each chunk to the file (in the current house for house types).
inline void AddChunks(NghResFile& file, const std::vector<Chunk>& chunks)
{
    char none[1];
    FixedString name(none, 1);
    for (const Chunk& c : chunks) {
        ResourceBlob* blob = NewResourceBlob(u32(c.data.size()));
        if (!c.data.empty())
            std::memcpy(blob->data, c.data.data(), c.data.size());
        file.AddResource(blob, c.type, s16(c.id), name, 0);
    }
}

class NghFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both heaps fit in the test arena (24 MiB) with room to spare: MainHeap 12 MiB, VMHeap 10 MiB.
        heaptest::GiveMainHeap(12u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 10u << 20);
        NghResFile::ResetPart1Checksums();
    }
    // A loader this fixture started stops again: a later test in the same process meets no loader thread
    // that an earlier case left running.
    void TearDown() override
    {
        if (startedLoader && gResourceLoader)
            gResourceLoader->Stop();
        startedLoader = false;
    }

    // Writes the disc file and starts the loader, through which the file object reads the disc.
    void PutDisc(const std::string& name, const Bytes& bytes)
    {
        disc.Put(name, bytes);
        if (!gResourceLoader->IsRunning())
            startedLoader = true;
        ASSERT_TRUE(gResourceLoader->Start());
    }

    // Every chunk of a type in the current house's or the neighbourhood's lists, in list order.
    static std::vector<Chunk> ChunksOf(NghResFile& file, u32 type)
    {
        std::vector<Chunk> out;
        for (s32 i = 1; ResourceBlob* blob = file.GetResourceAt(type, i, nullptr); ++i) {
            s16 id = 0;
            file.GetResourceId(blob, id);
            out.push_back({type, u16(id), Bytes(blob->data, blob->data + blob->size)});
        }
        return out;
    }
    static std::vector<Chunk> ChunksOf(NghResFile& file, const std::vector<u32>& types)
    {
        std::vector<Chunk> out;
        for (u32 t : types)
            for (const Chunk& c : ChunksOf(file, t))
                out.push_back(c);
        return out;
    }
    // Adds a copy of each chunk to the file (in the current house for house types).
    static void Add(NghResFile& file, const std::vector<Chunk>& chunks) { AddChunks(file, chunks); }
    // Part 0 chunks by position: 'TATT' in the neighbourhood, each pair in its house.
    static void AddPart0(NghResFile& file, const std::vector<Chunk>& chunks)
    {
        const u32 current = file.GetCurrentHouse();
        Add(file, {chunks[0]});
        for (u32 h = 1; h <= 16; ++h) {
            file.SetCurrentHouse(h);
            Add(file, {chunks[2 * h - 1], chunks[2 * h]});
        }
        file.SetCurrentHouse(current);
    }
    static std::vector<Chunk> Part0Of(NghResFile& file)
    {
        const u32 current = file.GetCurrentHouse();
        std::vector<Chunk> out = ChunksOf(file, Tag("TATT"));
        for (u32 h = 1; h <= 16; ++h) {
            file.SetCurrentHouse(h);
            for (const Chunk& c : ChunksOf(file, {Tag("SIMI"), Tag("HOUS")}))
                out.push_back(c);
        }
        file.SetCurrentHouse(current);
        return out;
    }
    static std::vector<Chunk> HouseOf(NghResFile& file, u32 house)
    {
        const u32 current = file.GetCurrentHouse();
        file.SetCurrentHouse(house);
        std::vector<Chunk> out = ChunksOf(file, {Tag("Arry"), Tag("objt"), Tag("ObjM"), Tag("DUMP")});
        file.SetCurrentHouse(current);
        return out;
    }
    // The cache entry at an offset as stored (its used size).
    static Bytes CacheEntry(NghResFile& file, u32 offset)
    {
        NghSaveCache& cache = file.GetSaveCache();
        const u32 used = cache.UsedSize(offset);
        Bytes out(used);
        if (used)
            cache.ReadEntry(out.data(), offset, used);
        return out;
    }

    streamtest::ScratchDisc disc;
    bool                    startedLoader = false;
    RecordingCard           card;
};

} // namespace nghtest
