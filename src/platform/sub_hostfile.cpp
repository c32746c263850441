// The development host's file service over one host folder. Every name is resolved segment by segment from
// the folder's own descriptor without following symbolic links, so no name reaches outside the folder.
#include "sdk_hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct HostFiles {
    int folder = -1;                      // the service's folder, open; -1 while the service is absent
    int files[HOSTFILE_MAX_OPEN];         // -1: a free handle

    HostFiles()
    {
        for (int& f : files)
            f = -1;
    }
};

HostFiles& State()
{
    static HostFiles state;
    return state;
}

bool EndsWithNoCase(const char* text, size_t length, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return length >= n && strncasecmp(text + length - n, suffix, n) == 0;
}

// Opens the folder that holds the name's last segment and copies that segment to `leaf`; -1 when the name
// is refused or a folder on its way is missing or is a link.
int OpenParent(const char* name, char (&leaf)[HOSTFILE_NAME_MAX])
{
    const int folder = State().folder;
    if (folder < 0 || name == nullptr)
        return -1;
    const size_t length = strnlen(name, HOSTFILE_NAME_MAX);
    if (length == 0 || length >= HOSTFILE_NAME_MAX || name[0] == '/' || name[0] == '\\' || name[1] == ':')
        return -1;
    int at = dup(folder);
    const char* segment = name;
    while (at >= 0) {
        size_t n = 0;
        while (segment[n] != '\0' && segment[n] != '/' && segment[n] != '\\')
            ++n;
        char part[HOSTFILE_NAME_MAX];
        std::memcpy(part, segment, n);
        part[n] = '\0';
        if (n == 0 || std::strcmp(part, ".") == 0 || std::strcmp(part, "..") == 0)
            break;
        if (segment[n] == '\0') {
            if (EndsWithNoCase(part, n, ".card") || EndsWithNoCase(part, n, ".card.tmp"))
                break;   // the memory-card images live beside these files
            std::memcpy(leaf, part, n + 1);
            return at;
        }
        const int next = openat(at, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(at);
        at = next;
        segment += n + 1;
    }
    if (at >= 0)
        close(at);
    return -1;
}

s32 Keep(int fd)
{
    struct stat st;
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    for (s32 handle = 0; handle < HOSTFILE_MAX_OPEN; ++handle) {
        if (State().files[handle] < 0) {
            State().files[handle] = fd;
            return handle;
        }
    }
    close(fd);
    return -1;
}

s32 OpenName(const char* name, int flags)
{
    char leaf[HOSTFILE_NAME_MAX];
    const int parent = OpenParent(name, leaf);
    if (parent < 0)
        return -1;
    // Non-blocking, so that a special file in the folder cannot stall the open; only regular files are kept.
    const int fd = openat(parent, leaf, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    close(parent);
    return Keep(fd);
}

int FileOf(s32 handle)
{
    return handle >= 0 && handle < HOSTFILE_MAX_OPEN ? State().files[handle] : -1;
}

} // namespace

s32 HostFileInit(void)
{
    return State().folder >= 0 ? 0 : -1;
}

s32 HostFileOpen(const char* name, BOOL write)
{
    return OpenName(name, write ? O_RDWR : O_RDONLY);
}

s32 HostFileCreate(const char* name)
{
    // Truncation waits until the file is known to be a regular one.
    const s32 handle = OpenName(name, O_RDWR | O_CREAT);
    if (handle >= 0 && ftruncate(FileOf(handle), 0) != 0) {
        HostFileClose(handle);
        return -1;
    }
    return handle;
}

s32 HostFileClose(s32 handle)
{
    const int fd = FileOf(handle);
    if (fd < 0)
        return -1;
    State().files[handle] = -1;
    return close(fd) == 0 ? 0 : -1;
}

s32 HostFileRead(s32 handle, void* buffer, u32 length)
{
    const int fd = FileOf(handle);
    if (fd < 0 || (buffer == nullptr && length != 0) || length > 0x7FFFFFFFu)
        return -1;
    u32 done = 0;
    while (done < length) {
        const ssize_t n = read(fd, static_cast<u8*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += u32(n);
    }
    return s32(done);
}

s32 HostFileWrite(s32 handle, const void* buffer, u32 length)
{
    const int fd = FileOf(handle);
    if (fd < 0 || (buffer == nullptr && length != 0) || length > 0x7FFFFFFFu)
        return -1;
    u32 done = 0;
    while (done < length) {
        const ssize_t n = write(fd, static_cast<const u8*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += u32(n);
    }
    return s32(done);
}

s32 HostFileSeek(s32 handle, s32 offset, s32 whence)
{
    const int fd = FileOf(handle);
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (fd < 0 || how < 0)
        return -1;
    const off_t before = lseek(fd, 0, SEEK_CUR);
    const off_t at = lseek(fd, off_t(offset), how);
    if (at < 0 || at > 0x7FFFFFFF) {
        if (before >= 0)
            lseek(fd, before, SEEK_SET);
        return -1;
    }
    return s32(at);
}

s32 HostFileRename(const char* from, const char* to)
{
    char fromLeaf[HOSTFILE_NAME_MAX], toLeaf[HOSTFILE_NAME_MAX];
    const int fromParent = OpenParent(from, fromLeaf);
    if (fromParent < 0)
        return -1;
    const int toParent = OpenParent(to, toLeaf);
    if (toParent < 0) {
        close(fromParent);
        return -1;
    }
    // Only a regular file moves, and only onto nothing or another regular file (never a folder or a link).
    struct stat st;
    bool sound = fstatat(fromParent, fromLeaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (sound && fstatat(toParent, toLeaf, &st, AT_SYMLINK_NOFOLLOW) == 0)
        sound = S_ISREG(st.st_mode);
    else if (sound)
        sound = errno == ENOENT;
    sound = sound && renameat(fromParent, fromLeaf, toParent, toLeaf) == 0;
    close(fromParent);
    close(toParent);
    return sound ? 0 : -1;
}

void SubSetHostFileFolder(const std::string& folder)
{
    HostFiles& s = State();
    for (s32 handle = 0; handle < HOSTFILE_MAX_OPEN; ++handle)
        HostFileClose(handle);
    if (s.folder >= 0)
        close(s.folder);
    s.folder = -1;
    if (folder.empty())
        return;
    mkdir(folder.c_str(), 0777);   // an existing folder is kept as it is
    s.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
