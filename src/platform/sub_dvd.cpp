// The disc drive: a host directory indexed without regard to case, files read through host descriptors,
// asynchronous reads completed as interrupts, and a drive status that tests can script.
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_cpu.h"
#include "sub_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct DiscFile {
    std::string path;      // relative to the root, as the host spells it
    u32         number;    // position in the index, reported as the file's disc address
};

struct OpenFile {
    int fd;
    u32 size;
};

struct Drive {
    std::mutex lock;
    bool       indexed = false;
    std::string root;                                              // resolved host path of the disc root
    std::unordered_map<std::string, std::vector<DiscFile>> index;  // lower-case path -> files of that name
    std::unordered_map<u32, OpenFile> files;
    u32        nextHandle = 1;

    s32        status = DVD_STATE_END;
    std::deque<s32> script;
    bool       autoFatal = false;
    std::unordered_map<std::string, u32> hidden;                   // lower-case path -> failing opens left
    std::unordered_map<std::string, std::string> openErrors;       // lower-case path -> why its last open failed
    u32        failReads = 0;
    bool       holdReads = false;
    std::vector<std::function<void()>> heldCompletions;
};

// Never destroyed: static constructors call in before main and interrupt handlers may run during exit.
Drive& TheDrive()
{
    // On the host allocator, like everything the drive allocates under its lock: LeakSanitizer does not
    // look into console memory, so host blocks held only from there would read as leaks.
    static Drive* drive = [] {
        SubHostSection host;
        return new Drive;
    }();
    return *drive;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// True when `path` is `root` itself or lies below it.
bool IsBelow(const std::string& path, const std::string& root)
{
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::string Resolve(const std::string& path)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return std::string();
    return buf;
}

// Splits a disc path into its segments. Empty and "." segments are dropped; a ".." segment refuses the
// whole path, so that no spelling of a name can climb out of the disc.
bool Normalise(const char* path, std::string* out)
{
    out->clear();
    if (!path)
        return false;
    const char* p = path;
    while (*p) {
        const char* start = p;
        while (*p && *p != '/')
            ++p;
        std::string segment(start, size_t(p - start));
        if (*p == '/')
            ++p;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..")
            return false;
        if (!out->empty())
            *out += '/';
        *out += segment;
    }
    return !out->empty() && out->size() < PATH_MAX;
}

void Walk(Drive& d, const std::string& rel, std::set<std::pair<dev_t, ino_t>>& visited, u32& number)
{
    std::string dirPath = rel.empty() ? d.root : d.root + "/" + rel;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());   // the same disc always gets the same file numbers
    for (const std::string& name : names) {
        std::string childRel = rel.empty() ? name : rel + "/" + name;
        std::string full = d.root + "/" + childRel;
        std::string target = Resolve(full);
        if (!IsBelow(target, d.root))
            continue;   // a link that leaves the disc does not exist on it
        struct stat st;
        if (stat(target.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (visited.insert({st.st_dev, st.st_ino}).second)
                Walk(d, childRel, visited, number);
        } else if (S_ISREG(st.st_mode)) {
            d.index[Lower(childRel)].push_back(DiscFile{childRel, number++});
        }
    }
}

// True when `dir` holds the rest of a disc path, from segment `i` on, as the drive would find it: each segment
// without regard to case, through folders, to a regular file, never leaving the root.
bool FindBelow(const std::string& root, const std::string& dir, const std::vector<std::string>& segments, size_t i)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    std::vector<std::string> matches;
    std::string wanted = Lower(segments[i]);
    while (dirent* e = readdir(d))
        if (Lower(e->d_name) == wanted)
            matches.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& name : matches) {
        std::string full = dir + "/" + name;
        std::string target = Resolve(full);
        struct stat st;
        if (!IsBelow(target, root) || stat(target.c_str(), &st) != 0)
            continue;
        bool last = i + 1 == segments.size();
        if (last ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode) && FindBelow(root, full, segments, i + 1))
            return true;
    }
    return false;
}

void IndexLocked(Drive& d)
{
    d.index.clear();
    d.openErrors.clear();   // what failed on the disc read before says nothing of this one
    d.root = Resolve(SubConfig().discRoot);
    d.indexed = true;
    if (d.root.empty())
        return;   // no disc in the drive: every open fails
    struct stat st;
    if (stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        d.root.clear();
        return;
    }
    std::set<std::pair<dev_t, ino_t>> visited;
    visited.insert({st.st_dev, st.st_ino});
    u32 number = 0;
    Walk(d, std::string(), visited, number);
}

// Reads into `addr`, zero-filling what lies past the end of the file. Answers the length, or -1.
s32 ReadFile(u32 handle, void* addr, s32 length, s32 offset)
{
    int fd;
    u32 size;
    {
        Drive& d = TheDrive();
        SubHostLock g(d.lock);
        auto it = d.files.find(handle);
        if (it == d.files.end())
            return DVD_RESULT_FATAL_ERROR;
        fd = it->second.fd;
        size = it->second.size;
    }
    u8* dst = static_cast<u8*>(addr);
    u64 begin = u64(offset);
    u64 end = begin + u64(length);
    u64 fileEnd = end < size ? end : size;
    u64 done = 0;
    while (begin + done < fileEnd) {
        ssize_t n = pread(fd, dst + done, size_t(fileEnd - begin - done), off_t(begin + done));
        if (n <= 0)
            break;   // the file shrank under us: the rest reads as zero
        done += u64(n);
    }
    std::memset(dst + done, 0, size_t(u64(length) - done));
    return length;
}

bool CheckReadArguments(const char* who, s32 length, s32 offset)
{
#ifndef NDEBUG
    if (length % 32 != 0 || offset % 4 != 0)
        SubFatal("%s: length %d must be a multiple of 32 and offset %d a multiple of 4", who, length, offset);
#else
    (void)who;
#endif
    return length >= 0 && offset >= 0;
}

bool TakeReadFailure(Drive& d)
{
    if (d.failReads == 0)
        return false;
    --d.failReads;
    return true;
}

[[noreturn]] void FatalDiscStop()
{
    const char* text = "A disc error has occurred. The disc could not be read. Please switch the console off and "
                       "refer to the instruction booklet.\n";
    SubWriteLog(text);
    std::fputs(text, stderr);
    sub::Exit(1);   // writes the memory cards first
}

// A fresh process's drive: no file open, indexed again at the next open, no test setting left.
void ResetDrive()
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    for (auto& [handle, file] : d.files)
        close(file.fd);
    d.files.clear();
    d.indexed = false;
    d.index.clear();
    d.status = DVD_STATE_END;
    d.script.clear();
    d.autoFatal = false;
    d.hidden.clear();
    d.openErrors.clear();
    d.failReads = 0;
    d.holdReads = false;
    d.heldCompletions.clear();
}

const bool kResetDriveAdded = SubAddCaseReset(&ResetDrive);

} // namespace

void DVDInit()
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    IndexLocked(d);
}

namespace {

// Notes why the open of `key` failed (for SubDiscOpenError) and answers FALSE.
BOOL OpenFailed(Drive& d, const std::string& key, const std::string& why)
{
    SubHostLock g(d.lock);
    d.openErrors[key] = why;
    return FALSE;
}

} // namespace

BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo)
{
    SubCountCall("DVDOpen");
    if (!fileInfo)
        return FALSE;
    std::string path;
    if (!Normalise(fileName, &path))
        return FALSE;
    std::string key = Lower(path);

    Drive& d = TheDrive();
    std::string hostPath;
    u32 number = 0;
    {
        SubHostLock g(d.lock);
        if (!d.indexed)
            IndexLocked(d);
        auto hidden = d.hidden.find(key);
        if (hidden != d.hidden.end()) {
            if (--hidden->second == 0)
                d.hidden.erase(hidden);
            d.openErrors[key] = "the drive does not answer";
            return FALSE;
        }
        auto it = d.index.find(key);
        if (it == d.index.end() || d.root.empty()) {
            d.openErrors[key] = "not on the disc";
            return FALSE;
        }
        // Two host files may differ only in case; the exact spelling wins, else the first in index order.
        const DiscFile* file = &it->second.front();
        for (const DiscFile& f : it->second)
            if (f.path == path)
                file = &f;
        hostPath = d.root + "/" + file->path;
        number = file->number;
    }

    // The directory may have changed since it was indexed: resolve again and stay inside the root.
    std::string target = Resolve(hostPath);
    {
        SubHostLock g(d.lock);
        if (!IsBelow(target, d.root)) {
            d.openErrors[key] = "it leads outside the disc folder";
            return FALSE;
        }
    }
    int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OpenFailed(d, key, hostPath + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || u64(st.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return OpenFailed(d, key, hostPath + ": not a regular file of at most 4 GiB");
    }

    SubHostLock g(d.lock);
    d.openErrors.erase(key);
    u32 handle = d.nextHandle++;
    if (d.nextHandle == 0)
        d.nextHandle = 1;
    d.files[handle] = OpenFile{fd, u32(st.st_size)};
    std::memset(fileInfo, 0, sizeof *fileInfo);
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->startAddr = number;
    fileInfo->length = u32(st.st_size);
    fileInfo->handle = handle;
    return TRUE;
}

std::string SubDiscOpenError(const char* name)
{
    std::string path;
    if (!name || !Normalise(name, &path))
        return "";
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    auto it = d.openErrors.find(Lower(path));
    return it == d.openErrors.end() ? std::string() : it->second;
}

BOOL DVDClose(DVDFileInfo* fileInfo)
{
    SubCountCall("DVDClose");
    if (!fileInfo)
        return FALSE;
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    auto it = d.files.find(fileInfo->handle);
    if (it == d.files.end())
        return FALSE;
    close(it->second.fd);
    d.files.erase(it);
    fileInfo->handle = 0;
    return TRUE;
}

s32 DVDRead(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset)
{
    return DVDReadPrio(fileInfo, addr, length, offset, 2);
}

s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 /*prio*/)
{
    SubCountCall("DVDRead");
    if (!fileInfo || !CheckReadArguments("DVDRead", length, offset))
        return DVD_RESULT_FATAL_ERROR;
    {
        Drive& d = TheDrive();
        SubHostLock g(d.lock);
        if (TakeReadFailure(d))
            return DVD_RESULT_FATAL_ERROR;
    }
    s32 result = ReadFile(fileInfo->handle, addr, length, offset);
    fileInfo->cb.offset = u32(offset);
    fileInfo->cb.length = u32(length);
    fileInfo->cb.addr = addr;
    fileInfo->cb.transferredSize = result < 0 ? 0 : u32(result);
    return result;
}

BOOL DVDReadAsync(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback)
{
    return DVDReadAsyncPrio(fileInfo, addr, length, offset, callback, 2);
}

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback,
                      s32 /*prio*/)
{
    SubCountCall("DVDReadAsync");
    if (!fileInfo || !CheckReadArguments("DVDReadAsync", length, offset))
        return FALSE;
    Drive& d = TheDrive();
    std::function<void()> completion;
    {
        SubHostLock g(d.lock);
        if (d.files.find(fileInfo->handle) == d.files.end() || fileInfo->cb.state == DVD_STATE_BUSY)
            return FALSE;
        fileInfo->cb.state = DVD_STATE_BUSY;
        fileInfo->cb.offset = u32(offset);
        fileInfo->cb.length = u32(length);
        fileInfo->cb.addr = addr;
        fileInfo->cb.transferredSize = 0;
        fileInfo->callback = callback;
        bool fail = TakeReadFailure(d);
        u32 handle = fileInfo->handle;
        // The data arrives with the interrupt, not before: a caller that looks early sees its old buffer.
        completion = [fileInfo, handle, addr, length, offset, fail]() {
            s32 result = fail ? DVD_RESULT_FATAL_ERROR : ReadFile(handle, addr, length, offset);
            fileInfo->cb.transferredSize = result < 0 ? 0 : u32(result);
            fileInfo->cb.state = result < 0 ? DVD_STATE_FATAL_ERROR : DVD_STATE_END;
            if (fileInfo->callback)
                fileInfo->callback(result, fileInfo);
        };
        if (d.holdReads) {
            d.heldCompletions.push_back(std::move(completion));
            return TRUE;
        }
    }
    // A read takes drive time: about a millisecond to seek plus the transfer at 3 MB/s. Completing at once
    // would let a loop that keeps a read going (the disc monitor while the drive reports an error) spin
    // without the clock ever moving on.
    OSTime duration = OSMillisecondsToTicks(1) + OSTime(length) * (OS_TIMER_CLOCK / 3000000);
    SubAddTimedEvent(OSGetTime() + duration, 0, std::move(completion));
    return TRUE;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block)
{
    return block ? block->state : DVD_STATE_FATAL_ERROR;
}

s32 DVDGetDriveStatus()
{
    Drive& d = TheDrive();
    s32 status;
    bool fatal;
    {
        SubHostLock g(d.lock);
        if (!d.script.empty()) {
            d.status = d.script.front();
            d.script.pop_front();
        }
        status = d.status;
        fatal = d.autoFatal && status == DVD_STATE_FATAL_ERROR;
    }
    if (fatal)
        FatalDiscStop();
    return status;
}

BOOL DVDCheckDisk()
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    return d.status != DVD_STATE_NO_DISK && d.status != DVD_STATE_COVER_OPEN;
}

void DVDSetAutoFatalMessaging(BOOL enable)
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    d.autoFatal = enable != FALSE;
}

bool SubDiscHasFile(const std::string& rootPath, const char* path)
{
    std::string root = Resolve(rootPath);
    std::string normalised;
    if (root.empty() || !Normalise(path, &normalised))
        return false;
    std::vector<std::string> segments;
    for (size_t at = 0; at <= normalised.size();) {
        size_t slash = normalised.find('/', at);
        if (slash == std::string::npos)
            slash = normalised.size();
        segments.push_back(normalised.substr(at, slash - at));
        at = slash + 1;
    }
    return FindBelow(root, root, segments, 0);
}

// ---- Test hooks ----------------------------------------------------------------------------------------

void SubDvdSetDriveStatus(s32 status)
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    d.script.clear();
    d.status = status;
}

void SubDvdScriptDriveStatus(std::initializer_list<s32> statuses)
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    d.script.assign(statuses.begin(), statuses.end());
}

void SubDvdHideFile(const char* path, u32 opens)
{
    std::string normalised;
    if (!Normalise(path, &normalised))
        return;
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    if (opens == 0)
        d.hidden.erase(Lower(normalised));
    else
        d.hidden[Lower(normalised)] = opens;
}

void SubDvdFailReads(u32 reads)
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    d.failReads = reads;
}

void SubDvdHoldReads(bool hold)
{
    Drive& d = TheDrive();
    std::vector<std::function<void()>> release;
    {
        SubHostLock g(d.lock);
        d.holdReads = hold;
        if (!hold)
            release.swap(d.heldCompletions);
    }
    for (auto& completion : release)
        SubPostInterrupt(std::move(completion));
}

bool SubDvdAutoFatalMessaging()
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    return d.autoFatal;
}

u32 SubDvdOpenFileCount()
{
    Drive& d = TheDrive();
    SubHostLock g(d.lock);
    return u32(d.files.size());
}
