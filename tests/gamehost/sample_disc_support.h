// What the game program's tests share about the sample disc: the generator's list of resources and whole
// files read from the disc the build wrote.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "sample_resources.h"

namespace sampletest {

using sampledisc::Bytes;

// The generator's resources, from the repository's readable sources. The engine's writers build stored
// graphs (the font) in MainHeap's blocks, so MainHeap gets its memory first.
inline std::vector<sampledisc::Resource> SampleResources()
{
    heaptest::GiveMainHeap();
    std::string problem;
    auto resources = sampledisc::Resources(SAMPLE_DISC_SOURCES, &problem);
    EXPECT_FALSE(resources.empty()) << problem;
    return resources;
}

// A whole file; empty when it cannot be read.
inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The archive of a set on the disc: its first eight letters, ".arc".
inline std::string ArchivePath(const std::string& disc, const std::string& set)
{
    return disc + "/data/" + set.substr(0, 8) + ".arc";
}

} // namespace sampletest
