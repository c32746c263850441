/*
 * Runs the EPath functions over small tables of paths and compares each result with the expected
 * text. The functions that build a new path share one signature (destination, capacity, source),
 * so a table row can hold the function itself and Apply can call it on a fresh buffer. Separate
 * tests cover small destinations, a destination that is also the source, and the functions that
 * edit a string in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "text/e_path.h"

namespace path_test {

typedef void (*PathFn)(char*, u32, const char*);

// The 'X' fill makes a missing terminator visible, since the returned string would run on into the
// X's and differ from the expected text. The capacity passed in must not exceed the 272 bytes of
// the local array.
std::string Apply(PathFn fn, const char* source, u32 capacity = 272)
{
    char out[272];
    std::memset(out, 'X', sizeof out);
    fn(out, capacity, source);
    return out;
}

TEST(Path, HelpersCutPathsIntoParts)
{
    struct Case { PathFn fn; const char* source; const char* want; };
    // Both slash kinds separate parts, and most results come back with forward slashes, but
    // EPathCollapseDots keeps the backslashes it finds. EPathStripTrailingSlash leaves the roots
    // "/" and "c:/" whole, while "1:/" loses its slash because a digit is not taken as a drive
    // letter. A ".." with nothing before it to remove gives an empty result.
    const Case cases[] = {
        {EPathFileName, "a\\b\\c.txt", "c.txt"},
        {EPathFileName, "dev:file", "file"},
        {EPathFileName, "dev:dir/file", "file"},
        {EPathFileName, "plain", "plain"},
        {EPathBaseName, "dir/name.tar.gz", "name.tar"},
        {EPathBaseName, "dir.d/name", "name"},        // a dot in a directory is no extension
        {EPathDirectory, "name.txt", "./"},
        {EPathDirectory, "c:name", "c:"},
        {EPathDirectory, "a\\b\\c", "a/b/"},
        {EPathExtension, "a/b.txt", "txt"},
        {EPathExtension, "a.d/b", ""},
        {EPathExtension, "a.d\\b", ""},
        {EPathExtension, "noext", ""},
        {EPathAsDirectory, "a\\b", "a/b/"},
        {EPathAsDirectory, "a/b\\", "a/b/"},
        {EPathAsDirectory, "", ""},
        {EPathStripDrive, "c:\\x\\y", "/x/y"},
        {EPathStripDrive, "xy\\z", "xy/z"},
        {EPathStripTrailingSlash, "a/b/", "a/b"},
        {EPathStripTrailingSlash, "a\\b\\", "a/b"},
        {EPathStripTrailingSlash, "/", "/"},
        {EPathStripTrailingSlash, "c:/", "c:/"},
        {EPathStripTrailingSlash, "c:\\", "c:/"},
        {EPathStripTrailingSlash, "1:/", "1:"},
        {EPathCollapseDots, "a/b/../c", "a/c"},
        {EPathCollapseDots, "a/./b", "a/b"},
        {EPathCollapseDots, "a/.b", "ab"},
        {EPathCollapseDots, "../x", ""},
        {EPathCollapseDots, "..\\x", ""},
        {EPathCollapseDots, "a\\b\\..\\c", "a\\c"},
        {EPathCollapseDots, "d:/a/../b", "d:/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.fn, c.source), c.want) << c.source;
}

TEST(Path, ResultsAreCutToTheDestinationAndMayOverwriteTheSource)
{
    // The capacity includes the terminator, so 4 bytes hold three characters.
    EXPECT_EQ(Apply(EPathFileName, "dir/abcdef", 4), "abc");
    EXPECT_EQ(Apply(EPathAsDirectory, "abc", 4), "abc");   // no room for the slash
    // A bare name has the directory "./", which 2 bytes cut to ".".
    EXPECT_EQ(Apply(EPathDirectory, "x", 2), ".");

    char path[32] = "c:\\dir\\file.txt";
    EPathFileName(path, sizeof path, path);
    EXPECT_STREQ(path, "file.txt");
    std::strcpy(path, "c:\\dir\\");
    EPathStripDrive(path, sizeof path, path);
    EXPECT_STREQ(path, "/dir/");

    // The path is 407 characters long and would collapse to "a/c" if it were taken whole. The
    // destination has room for 600, so the length checked below comes from the work buffer and not
    // from the destination.
    std::string longPath = "a/" + std::string(400, 'b') + "/../c";
    char out[600];
    EPathCollapseDots(out, sizeof out, longPath.c_str());
    EXPECT_EQ(std::strlen(out), kPathCollapseBytes - 1);   // cut, never past the work buffer
}

TEST(Path, InPlaceEdits)
{
    // Each reserved character becomes one underscore, so the length stays the same. Both slashes
    // and the colon are replaced too, which makes this fit for a single name and not for a whole
    // path.
    char text[] = "a\"b#c*d/e:f<g>h?i\\j|k";
    EPathMakeSafe(text);
    EXPECT_STREQ(text, "a_b_c_d_e_f_g_h_i_j_k");
    char slashes[] = "a\\b/c";
    EPathToSlashes(slashes);
    EXPECT_STREQ(slashes, "a/b/c");
    EPathToBackslashes(slashes);
    EXPECT_STREQ(slashes, "a\\b\\c");
}

} // namespace path_test
