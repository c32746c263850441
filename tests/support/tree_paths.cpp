/*
 * Resolves paths against the running executable's folder, read from /proc, so the working
 * directory plays no part.
 */
#include "tree_paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace treepaths {

std::string FromProgram(const std::string& relative)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "tree paths: the running program cannot find itself (/proc/self/exe)\n");
        std::abort();
    }
    // readlink adds no terminating zero, so the returned length bounds the string.
    std::string folder(self, static_cast<size_t>(length));
    // "/b/tests/prog" becomes "/b/tests".
    folder.erase(folder.rfind('/'));
    return relative.empty() ? folder : folder + "/" + relative;
}

} // namespace treepaths
