/*
 * Cuts paths into parts and edits them in terminated arrays that the caller owns. Most helpers
 * work out their range on the source first and then hand it to Put, which copies, cuts and
 * normalises it. That order lets destination and source be the same array, since the source is not
 * read again after the copy. EPathCollapseDots resolves its dots in a local buffer instead and
 * copies the result out last.
 */
#include "text/e_path.h"

#include <cstring>
#include "text/e_textops.h"

using namespace ETextOps;

namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }

// Copies `length` bytes of `text` (may overlap the destination), cut to the capacity, terminated and with
// slashes normalised.
void Put(char* destination, u32 capacity, const char* text, size_t length)
{
    CopyCut(destination, capacity, text, length);
    // With capacity 0 there is no room for a terminator, which the in-place pass needs to find its
    // end.
    if (capacity != 0)
        EPathToSlashes(destination);
}

// Index just past the last "/" or backslash, else past the last ":", else 0.
size_t FileNameStart(const char* source) { return NameStart(source, u32(std::strlen(source)), IsSlash); }

} // namespace

void EPathToSlashes(char* path) { MapUnits(path, [](char c) { return c == '\\' ? '/' : c; }); }
void EPathToBackslashes(char* path) { MapUnits(path, [](char c) { return c == '/' ? '\\' : c; }); }

void EPathMakeSafe(char* text)
{
    // strchr also finds the terminator of the set, so character 0 would become "_"; the mapping
    // must stay in front of the terminator.
    MapUnits(text, [](char c) { return std::strchr("\"#*/:<>?\\|", c) != nullptr ? '_' : c; });
}

void EPathAsDirectory(char* destination, u32 capacity, const char* source)
{
    size_t length = std::strlen(source);
    Put(destination, capacity, source, length);
    size_t kept = std::strlen(destination);
    // Both the slash and a new terminator must fit: "ab" in 4 bytes becomes "ab/", while "abc" in
    // 4 bytes stays as it is.
    if (kept > 0 && destination[kept - 1] != '/' && kept + 1 < capacity) {
        destination[kept] = '/';
        destination[kept + 1] = 0;
    }
}

void EPathStripDrive(char* destination, u32 capacity, const char* source)
{
    const char* rest = (source[0] != 0 && source[1] == ':') ? source + 2 : source;
    Put(destination, capacity, rest, std::strlen(rest));
}

void EPathStripTrailingSlash(char* destination, u32 capacity, const char* source)
{
    size_t length = std::strlen(source);
    bool root = (length == 1 && IsSlash(source[0])) ||
                (length == 3 && ETextOps::IsAsciiLetter(source[0]) && source[1] == ':' && IsSlash(source[2]));
    // Drops one slash per call: "a//" gives "a/".
    if (!root && length > 0 && IsSlash(source[length - 1]))
        --length;
    Put(destination, capacity, source, length);
}

void EPathFileName(char* destination, u32 capacity, const char* source)
{
    const char* name = source + FileNameStart(source);
    Put(destination, capacity, name, std::strlen(name));
}

void EPathBaseName(char* destination, u32 capacity, const char* source)
{
    size_t start = FileNameStart(source);
    const char* dot = std::strrchr(source, '.');
    // A dot in front of the name belongs to a directory: in "a.b/c" the name starts at 4 and the
    // dot is at 1, so "c" is kept whole.
    size_t end = (dot != nullptr && size_t(dot - source) >= start) ? size_t(dot - source) : std::strlen(source);
    Put(destination, capacity, source + start, end - start);
}

void EPathDirectory(char* destination, u32 capacity, const char* source)
{
    size_t end = FileNameStart(source);
    if (end == 0)
        Put(destination, capacity, "./", 2);
    else
        Put(destination, capacity, source, end);
}

void EPathExtension(char* destination, u32 capacity, const char* source)
{
    size_t length = std::strlen(source);
    size_t start = ExtensionStart(source, u32(length), IsSlash);
    Put(destination, capacity, source + start, length - start);
}

void EPathCollapseDots(char* destination, u32 capacity, const char* source)
{
    char work[kPathCollapseBytes];
    std::memset(work, 0, sizeof work);
    size_t length = 0;
    if (!(source[0] == '.' && source[1] == '.' && IsSlash(source[2]))) {
        bool afterSeparator = false;   // the last copied character was a separator
        bool inDots = false;           // the previous character was a "." that cut a segment
        for (const char* p = source; *p != 0 && length < sizeof work - 1; ++p) {
            // The first dot drops the separator before it, and each further dot drops one segment
            // with its separator. For "a/b/../c", "a/b/" becomes "a/b", then "a"; the source's
            // next "/" and "c" then give "a/c". A dot inside a name, as in "b.c", is copied.
            if (*p == '.' && (afterSeparator || inDots)) {
                // Cut back to the last separator; the source's next separator takes its place.
                while (length > 0 && !IsSlash(work[length - 1]) && work[length - 1] != ':')
                    --length;
                if (length > 0)
                    --length;
                work[length] = 0;
                afterSeparator = false;
                inDots = true;
                continue;
            }
            inDots = false;
            work[length++] = *p;
            afterSeparator = IsSlash(*p);
        }
        work[length] = 0;
    }
    CopyCut(destination, capacity, work, length);
}
