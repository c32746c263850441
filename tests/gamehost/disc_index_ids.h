// The ids the built sample disc's index lists in one set's table (the layout tools/make_disc_index.py writes),
// for the tests that check the generator's resources reached the disc.
#pragma once

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/e_endian.h"

namespace discindextest {

// The ids of the built disc's index table `set` (the layout tools/make_disc_index.py writes).
inline std::set<u32> IndexIds(const char* set)
{
    std::ifstream in(std::string(SAMPLE_DISC_PATH) + "/data/index.ind", std::ios::binary);
    const std::vector<u8> index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<u32> ids;
    if (index.size() < 8)
        return ids;
    const u32 words = EBE::Read32(index.data());
    for (u32 pair = 0; pair < words / 2 && 4 * (2 * pair + 3) <= index.size(); ++pair) {
        const u32 name = EBE::Read32(index.data() + 4 + pair * 8);
        const u32 table = EBE::Read32(index.data() + 8 + pair * 8);
        if (name >= index.size() || table + 4 > index.size())
            continue;
        if (std::string(reinterpret_cast<const char*>(index.data() + name)) != set)
            continue;
        const u32 count = EBE::Read32(index.data() + table);
        for (u32 i = 0; i < count && table + 8 + 4 * i <= index.size(); ++i)
            ids.insert(EBE::Read32(index.data() + table + 4 + 4 * i));
    }
    return ids;
}

} // namespace discindextest
