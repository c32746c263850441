// make_sample_disc: writes the resources of the sample disc, each in its stored format through the
// project's own writers and byte builders, as one file a resource: OUT/<set>/<id as eight hex digits>.
// tools/make_disc_index.py packs them into the disc's index and archives. The resources are small stand-ins
// that the game's readers accept: plain white shaders, empty models, still animations and empty data sets,
// enough for the game's start-up to find everything it asks for. The default neighbourhood file is a disc
// file of its own, written into the disc folder DISC as DEFAULT.NGH. The vector-UI movies come from their
// sources in movies/ (sample_movies.h). With INPUT, each recorded input SOURCES/NAME_input.txt becomes the pad
// log INPUT/NAME.padlog, which `game --replay-input` replays (sample_input.h; `make run INPUT=NAME`).
//
// Usage: make_sample_disc SOURCES OUT DISC [INPUT] (SOURCES: the folder of the readable sources,
// tools/sample_disc)
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "memory/e_heap.h"
#include "sample_input.h"
#include "sample_movies.h"
#include "sample_neighborhood.h"
#include "sample_resources.h"
#include "sdk_os.h"

namespace {

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteFile(const std::string& path, const sampledisc::Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Writes INPUT/NAME.padlog for every SOURCES/NAME_input.txt; false (with the reason) at the first failure.
bool WriteInputs(const std::string& sources, const std::string& input, std::string* problem)
{
    if (!MakeFolder(input)) {
        *problem = "cannot make " + input + ": " + std::strerror(errno);
        return false;
    }
    DIR* folder = opendir(sources.c_str());
    if (!folder) {
        *problem = "cannot read " + sources + ": " + std::strerror(errno);
        return false;
    }
    const std::string suffix = "_input.txt";
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder)) {
        const std::string file = entry->d_name;
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    closedir(folder);
    for (const std::string& name : names) {
        std::vector<sampledisc::InputRow> rows;
        if (!sampledisc::ReadInputSource(sources + "/" + name + suffix, &rows, problem))
            return false;
        const std::string path = input + "/" + name + ".padlog";
        if (!WriteFile(path, sampledisc::InputPadLog(rows))) {
            *problem = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make_sample_disc SOURCES OUT DISC [INPUT]\n");
        return 2;
    }
    // The engine's writers build stored graphs in MainHeap's blocks, as on the console. The maker holds every
    // resource of the disc at once, and the neighbourhood file on top of them, so MainHeap takes all of the
    // arena the VM heap leaves: a fixed 8 MiB ran out once the disc passed 5 MiB, and from there on operator
    // new served the maker from the host's allocator.
    constexpr u32 kVMHeapBytes = 4u << 20;
    u8* arena = static_cast<u8*>(OSGetArenaLo());
    const u32 arenaBytes = u32(static_cast<u8*>(OSGetArenaHi()) - arena);
    if (arenaBytes <= kVMHeapBytes) {
        std::fprintf(stderr, "make_sample_disc: the arena (%u bytes) leaves no room for MainHeap\n", arenaBytes);
        return 1;
    }
    const u32 mainHeapBytes = arenaBytes - kVMHeapBytes;
    EHeap::GetMainHeap()->AddMemory(arena, mainHeapBytes);
    EHeap::GetVMHeap()->AddMemory(arena + mainHeapBytes, kVMHeapBytes);
    std::string problem;
    std::vector<sampledisc::Resource> resources = sampledisc::Resources(argv[1], &problem);
    // The vector-UI movies (movies/*.txt), written from their sources beside the resources above.
    if (resources.empty() || !sampledisc::AddMovies(argv[1], &resources, &problem)) {
        std::fprintf(stderr, "make_sample_disc: %s\n", problem.c_str());
        return 1;
    }
    const std::string out = argv[2];
    if (!MakeFolder(out)) {
        std::fprintf(stderr, "make_sample_disc: cannot make %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    for (const sampledisc::Resource& r : resources) {
        if (r.bytes.empty()) {
            std::fprintf(stderr, "make_sample_disc: %s %08X (%s) came out empty\n", r.set, r.id, r.what);
            return 1;
        }
        const std::string folder = out + "/" + r.set;
        char name[16];
        std::snprintf(name, sizeof name, "/%08X", r.id);
        if (!MakeFolder(folder) || !WriteFile(folder + name, r.bytes)) {
            std::fprintf(stderr, "make_sample_disc: cannot write %s%s: %s\n", folder.c_str(), name,
                         std::strerror(errno));
            return 1;
        }
    }
    const sampledisc::Bytes neighborhood = sampledisc::DefaultNeighborhood(argv[1], &problem);
    const std::string disc = argv[3];
    if (neighborhood.empty()) {
        std::fprintf(stderr, "make_sample_disc: %s\n", problem.c_str());
        return 1;
    }
    if (!MakeFolder(disc) || !WriteFile(disc + "/" + sampledisc::kDefaultNeighborhoodFile, neighborhood)) {
        std::fprintf(stderr, "make_sample_disc: cannot write %s/%s: %s\n", disc.c_str(),
                     sampledisc::kDefaultNeighborhoodFile, std::strerror(errno));
        return 1;
    }
    if (argc == 5 && !WriteInputs(argv[1], argv[4], &problem)) {
        std::fprintf(stderr, "make_sample_disc: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
