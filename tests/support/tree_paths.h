// Where a test program finds the tree's files: the sample disc's readable sources, the built sample disc, the
// game and smoke programs. Each program's build names them relative to the folder the program is built in
// (ENGINE_TREE_FROM_PROGRAM, the tree's root, and ENGINE_BUILD_FROM_PROGRAM, the build tree's), so that no
// compile carries a checkout's own absolute paths: two checkouts of the tree then share their compiled objects
// through the compiler cache. The paths are made whole at run time from where the running program is, so a
// program finds them however it is started.
#pragma once

#include <string>

namespace treepaths {

// `relative` (a folder below the program's own, then up and down from it) joined to the running program's
// folder. A program that cannot find itself writes why and ends: no test can go on without its files.
std::string FromProgram(const std::string& relative);

#if defined(ENGINE_TREE_FROM_PROGRAM) && defined(ENGINE_BUILD_FROM_PROGRAM)
// The tree's root and the build tree's, whole.
inline const std::string& TreeRoot()
{
    static const std::string root = FromProgram(ENGINE_TREE_FROM_PROGRAM);
    return root;
}
inline const std::string& BuildRoot()
{
    static const std::string root = FromProgram(ENGINE_BUILD_FROM_PROGRAM);
    return root;
}

// tools/sample_disc: the sample disc's readable sources.
inline const std::string& SampleDiscSources()
{
    static const std::string path = TreeRoot() + "/tools/sample_disc";
    return path;
}
// The sample disc the build writes (its disc folder).
inline const std::string& SampleDisc()
{
    static const std::string path = BuildRoot() + "/disc";
    return path;
}
#endif

#ifdef GAME_FROM_BUILD
// The game program (the build gives its path in the build tree).
inline const std::string& GameProgram()
{
    static const std::string path = BuildRoot() + "/" + GAME_FROM_BUILD;
    return path;
}
#endif

#ifdef SMOKE_FROM_BUILD
// The smoke program (the build gives its path in the build tree).
inline const std::string& SmokeProgram()
{
    static const std::string path = BuildRoot() + "/" + SMOKE_FROM_BUILD;
    return path;
}
#endif

} // namespace treepaths
