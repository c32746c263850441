// What the game program's tests share about the sample disc: the generator's list of resources and whole
// files read from the disc the build wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "heap_test_support.h"
#include "sample_catalog.h"
#include "sample_movies.h"
#include "sample_objects.h"
#include "sample_resources.h"
#include "tree_paths.h"

namespace sampletest {

using sampledisc::Bytes;

// The price of the cheapest seat the buy catalogue offers (objects.txt's catalogue words: the price at word 18,
// the categories at word 40, seating bit 0); -1 (with a failure) when the sources cannot be read.
inline int CheapestSeatPrice()
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    const bool read = sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem) &&
                      sampledisc::ReadObjectCatalogue(treepaths::SampleDiscSources(), &objects, &problem);
    EXPECT_TRUE(read) << problem;
    int cheapest = -1;
    for (const sampledisc::ObjectSource& object : objects) {
        int price = -1, categories = 0;
        for (const auto& [offset, value] : object.catalogueWords) {
            if (offset == 2 * 18)
                price = value;
            if (offset == 2 * 40)
                categories = value;
        }
        if ((categories & 1) != 0 && (cheapest < 0 || price < cheapest))
            cheapest = price;
    }
    return read ? cheapest : -1;
}

// The generator's resources, from the repository's readable sources, its movies with them, as the generator
// writes them. The engine's writers build stored graphs (the font) in MainHeap's blocks, so MainHeap gets its
// memory first.
inline std::vector<sampledisc::Resource> SampleResources()
{
    heaptest::GiveMainHeap();
    std::string problem;
    auto resources = sampledisc::Resources(treepaths::SampleDiscSources(), &problem);
    EXPECT_FALSE(resources.empty()) << problem;
    EXPECT_TRUE(resources.empty() || sampledisc::AddMovies(treepaths::SampleDiscSources(), &resources, &problem))
        << problem;
    return resources;
}

// A whole file, read in one piece (the archives are megabytes, and the corrupt-disc case reads each many
// times); empty when it cannot be read.
inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    Bytes bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return {};
    return bytes;
}

// The archive of a set on the disc: its first eight letters, ".arc".
inline std::string ArchivePath(const std::string& disc, const std::string& set)
{
    return disc + "/data/" + set.substr(0, 8) + ".arc";
}

// The {offset, size} the index gives `id` in set `set`; false when the set or the id is missing or the
// index's words lie outside it.
inline bool IndexEntry(const Bytes& index, const std::string& set, u32 id, u32* offset, u32* size)
{
    auto word = [&](u64 at, u32* out) {
        if (at + 4 > index.size())
            return false;
        *out = EBE::Read32(index.data() + at);
        return true;
    };
    u32 words = 0;
    if (!word(0, &words))
        return false;
    for (u32 pair = 0; pair < words / 2; ++pair) {
        u32 nameAt = 0, tableAt = 0, count = 0;
        if (!word(4 + 8 * u64(pair), &nameAt) || !word(8 + 8 * u64(pair), &tableAt) || nameAt >= index.size())
            return false;
        if (std::string(reinterpret_cast<const char*>(index.data() + nameAt),
                        strnlen(reinterpret_cast<const char*>(index.data() + nameAt), index.size() - nameAt)) != set)
            continue;
        if (!word(tableAt, &count))
            return false;
        for (u32 i = 0; i < count; ++i) {
            u32 at = 0;
            if (!word(tableAt + 4 + 4 * u64(i), &at))
                return false;
            if (at == id)
                return word(tableAt + 4 + 4 * u64(count) + 8 * u64(i), offset)
                    && word(tableAt + 8 + 4 * u64(count) + 8 * u64(i), size);
        }
        return false;
    }
    return false;
}

} // namespace sampletest
