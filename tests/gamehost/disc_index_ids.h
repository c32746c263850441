// The ids the built sample disc's index lists in one set's table (the layout tools/make_disc_index.py writes),
// for the tests that check the generator's resources reached the disc.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "tree_paths.h"

namespace discindextest {

// The entries {id: (archive offset, size)} of the built disc's index table `set`.
inline std::map<u32, std::pair<u32, u32>> IndexEntries(const char* set)
{
    std::ifstream in(treepaths::SampleDisc() + "/data/index.ind", std::ios::binary);
    const std::vector<u8> index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<u32, std::pair<u32, u32>> entries;
    if (index.size() < 8)
        return entries;
    const u32 words = EBE::Read32(index.data());
    for (u32 pair = 0; pair < words / 2 && 4 * (2 * pair + 3) <= index.size(); ++pair) {
        const u32 name = EBE::Read32(index.data() + 4 + pair * 8);
        const u32 table = EBE::Read32(index.data() + 8 + pair * 8);
        if (name >= index.size() || table + 4 > index.size())
            continue;
        if (std::string(reinterpret_cast<const char*>(index.data() + name)) != set)
            continue;
        const u32 count = EBE::Read32(index.data() + table);
        if (u64(table) + 4 + 12 * u64(count) > index.size())
            continue;
        for (u32 i = 0; i < count; ++i) {
            const u8* pairAt = index.data() + table + 4 + 4 * count + 8 * i;
            entries[EBE::Read32(index.data() + table + 4 + 4 * i)] = {EBE::Read32(pairAt), EBE::Read32(pairAt + 4)};
        }
    }
    return entries;
}

// The ids of the built disc's index table `set` (the layout tools/make_disc_index.py writes).
inline std::set<u32> IndexIds(const char* set)
{
    std::set<u32> ids;
    for (const auto& entry : IndexEntries(set))
        ids.insert(entry.first);
    return ids;
}

} // namespace discindextest
