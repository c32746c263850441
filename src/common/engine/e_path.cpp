/*
 * Takes paths apart and rewrites them as plain functions on zero-terminated strings, with no
 * shared state. Either slash is accepted as a separator on input. Most results pass through Put,
 * which cuts them to the capacity, terminator included, and turns backslashes into "/"; as it
 * copies with memmove, source and destination may be the same buffer. EPathCollapseDots copies by
 * itself and keeps the separators as they are.
 */
#include "e_path.h"

#include <cstring>

namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Copies `length` bytes of `text` (may overlap the destination), cut to the capacity, terminated and with
// slashes normalised.
void Put(char* destination, u32 capacity, const char* text, size_t length)
{
    if (capacity == 0)
        return;
    if (length > capacity - 1)
        length = capacity - 1;
    std::memmove(destination, text, length);
    destination[length] = 0;
    EPathToSlashes(destination);
}

// Index just past the last "/" or backslash, else past the last ":", else 0.
size_t FileNameStart(const char* source)
{
    // Positions are stored one past the character, so 0 can mean none: for "C:/a" slash becomes 3
    // and colon 2.
    size_t slash = 0, colon = 0;
    for (size_t i = 0; source[i] != 0; ++i) {
        if (IsSlash(source[i]))
            slash = i + 1;
        else if (source[i] == ':')
            colon = i + 1;
    }
    return slash != 0 ? slash : colon;
}

} // namespace

void EPathToSlashes(char* path)
{
    for (char* p = path; *p != 0; ++p)
        if (*p == '\\')
            *p = '/';
}

void EPathToBackslashes(char* path)
{
    for (char* p = path; *p != 0; ++p)
        if (*p == '/')
            *p = '\\';
}

// Separators and colons are replaced too, so this suits a single name, not a path: "a/b:c" becomes
// "a_b_c".
void EPathMakeSafe(char* text)
{
    for (char* p = text; *p != 0; ++p)
        if (std::strchr("\"#*/:<>?\\|", *p) != nullptr)
            *p = '_';
}

void EPathAsDirectory(char* destination, u32 capacity, const char* source)
{
    size_t length = std::strlen(source);
    Put(destination, capacity, source, length);
    size_t kept = std::strlen(destination);
    // The slash and a terminator must both fit: with capacity 5, "abc" becomes "abc/" but "abcd"
    // stays. Testing for "/" is enough, since Put has converted backslashes.
    if (kept > 0 && destination[kept - 1] != '/' && kept + 1 < capacity) {
        destination[kept] = '/';
        destination[kept + 1] = 0;
    }
}

void EPathStripDrive(char* destination, u32 capacity, const char* source)
{
    // Checking the first character keeps an empty source from being read past its end. Whatever
    // character precedes the colon counts as a drive.
    const char* rest = (source[0] != 0 && source[1] == ':') ? source + 2 : source;
    Put(destination, capacity, rest, std::strlen(rest));
}

void EPathStripTrailingSlash(char* destination, u32 capacity, const char* source)
{
    size_t length = std::strlen(source);
    // "/" and "C:/" keep their slash, which makes them roots. Elsewhere one slash goes: "a//"
    // becomes "a/".
    bool root = (length == 1 && IsSlash(source[0])) ||
                (length == 3 && IsLetter(source[0]) && source[1] == ':' && IsSlash(source[2]));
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
    // A dot before the name belongs to a directory: "a.b/c" has start 4 and its dot at 1, so the
    // whole "c" is kept.
    size_t end = (dot != nullptr && size_t(dot - source) >= start) ? size_t(dot - source) : std::strlen(source);
    Put(destination, capacity, source + start, end - start);
}

void EPathDirectory(char* destination, u32 capacity, const char* source)
{
    // The end lies past the separator, so that stays: "a/b.txt" gives "a/", and "C:x" gives "C:".
    size_t end = FileNameStart(source);
    if (end == 0)
        Put(destination, capacity, "./", 2);
    else
        Put(destination, capacity, source, end);
}

void EPathExtension(char* destination, u32 capacity, const char* source)
{
    const char* dot = std::strrchr(source, '.');
    // A slash after the last dot means that the dot is in a directory name.
    if (dot == nullptr || std::strpbrk(dot, "/\\") != nullptr)
        dot = nullptr;
    const char* extension = dot != nullptr ? dot + 1 : "";
    Put(destination, capacity, extension, std::strlen(extension));
}

// Resolves "." and ".." segments in a local buffer, so the source may also be the destination. For
// "a/b/../c", the first dot cuts "a/b/" to "a/b", the second cuts that to "a", and "/c" follows,
// giving "a/c". In "a/./b" the single dot drops just one separator, which the next one restores.
void EPathCollapseDots(char* destination, u32 capacity, const char* source)
{
    char work[kPathCollapseBytes];
    std::memset(work, 0, sizeof work);
    size_t length = 0;
    // A source that starts by climbing out with ".." and a slash leaves the result empty.
    if (!(source[0] == '.' && source[1] == '.' && IsSlash(source[2]))) {
        bool afterSeparator = false;   // the last copied character was a separator
        bool inDots = false;           // the previous character was a "." that cut a segment
        // One byte of the buffer is held back for the terminator; a longer result is cut there.
        for (const char* p = source; *p != 0 && length < sizeof work - 1; ++p) {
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
    if (capacity == 0)
        return;
    if (length > capacity - 1)
        length = capacity - 1;
    std::memcpy(destination, work, length);
    destination[length] = 0;
}
