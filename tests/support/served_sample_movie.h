// A movie source of the tests' data packed as the sample disc's generator packs a movie (its own reader and
// writer), made resident in the "flashes" set under its name; the stage's colour in `stage`. Assertions
// report a missing file, a malformed source or a package the generator refused.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/e_types.h"
#include "data/e_rflash.h"
#include "jot_movie_source.h"
#include "resource/e_resourcesets.h"
#include "sample_movies.h"
#include "stream_test_support.h"

namespace servedmovie {

inline void Serve(const std::string& path, const std::string& name, u32* stage)
{
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << name;
    std::stringstream source;
    source << file.rdbuf();
    std::string problem;
    streamtest::ByteStream stream(sampledisc::MoviePackage(name, source.str(), &problem));
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_GT(stream.GetSize(), 0u) << name;
    jotsource::Parsed parsed;
    ASSERT_TRUE(jotsource::Parse(source.str(), &parsed, &problem)) << problem;
    *stage = parsed.source.background;
    const u32 id = EResourceNameToId(name.c_str());
    EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
    ASSERT_NE(flash, nullptr);
    gFlashSet.AddResource(flash, id);
}

} // namespace servedmovie
