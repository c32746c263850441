// make_sample_disc: writes the resources of the sample disc, each in its stored format through the
// project's own writers and byte builders, as one file a resource: OUT/<set>/<id as eight hex digits>.
// tools/make_disc_index.py packs them into the disc's index and archives. The resources are small stand-ins
// that the game's readers accept: plain white shaders, empty models, still animations and empty data sets,
// enough for the game's start-up to find everything it asks for.
//
// Usage: make_sample_disc OUT
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "sample_resources.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_disc OUT\n");
        return 2;
    }
    const std::string out = argv[1];
    if (!MakeFolder(out)) {
        std::fprintf(stderr, "make_sample_disc: cannot make %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    for (const sampledisc::Resource& r : sampledisc::Resources()) {
        const std::string folder = out + "/" + r.set;
        char name[16];
        std::snprintf(name, sizeof name, "/%08X", r.id);
        if (!MakeFolder(folder) || !WriteFile(folder + name, r.bytes)) {
            std::fprintf(stderr, "make_sample_disc: cannot write %s%s: %s\n", folder.c_str(), name,
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
