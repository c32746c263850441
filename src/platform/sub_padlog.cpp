// The pad log: recording the statuses the console reads, and replaying them into a later run.
#include "sub_padlog.h"
#include "sub_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr s8 kKnownErrors[] = {PAD_ERR_NONE, PAD_ERR_NO_CONTROLLER, PAD_ERR_NOT_READY, PAD_ERR_TRANSFER};

struct PadLog {
    std::vector<SubPadRead> replay;
    size_t                  replayed = 0;
    bool                    replaying = false;
    bool                    toldReplayEnd = false;
    int                     recordFd = -1;
    size_t                  recorded = 0;
    bool                    recordFailed = false;
    dev_t                   replayDev = 0;
    ino_t                   replayIno = 0;
};

std::mutex& PadLogLock()
{
    // Never destroyed: a read may still come while the process exits.
    static std::mutex* lock = SubHostNew<std::mutex>();
    return *lock;
}

PadLog& Log()
{
    static PadLog* log = SubHostNew<PadLog>();
    return *log;
}

void ResetPadLog()
{
    SubHostLock g(PadLogLock());
    PadLog& l = Log();
    if (l.recordFd >= 0)
        close(l.recordFd);
    l = PadLog{};
}

const bool kResetPadLogAdded = SubAddCaseReset(&ResetPadLog);

std::string Errno(const char* what, int error)
{
    return std::string(what) + " (" + std::strerror(error) + ")";
}

// What an open log file is: "" for a regular file, else why it cannot serve (and the file is closed).
std::string RegularFile(int fd, struct stat* st)
{
    if (fstat(fd, st) != 0) {
        const int error = errno;
        close(fd);
        return Errno("cannot be examined", error);
    }
    if (!S_ISREG(st->st_mode)) {
        close(fd);
        return "not a regular file";
    }
    return "";
}

// The header's and a record's bytes, each into an array of its size (so that the writer and the compiler both
// see the bound).
void PackHeader(u8 (&out)[SUB_PADLOG_HEADER])
{
    std::memcpy(out, SUB_PADLOG_MAGIC, sizeof SUB_PADLOG_MAGIC);
    out[4] = u8(SUB_PADLOG_VERSION >> 8);
    out[5] = u8(SUB_PADLOG_VERSION);
    out[6] = u8(PAD_MAX_CONTROLLERS);
    out[7] = u8(SUB_PADLOG_PORT_BYTES);
}

void PackRecord(const SubPadRead& read, u8 (&out)[SUB_PADLOG_RECORD])
{
    for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
        const PADStatus& s = read.port[port];
        u8*              p = out + size_t(port) * SUB_PADLOG_PORT_BYTES;
        p[0] = u8(s.button >> 8);
        p[1] = u8(s.button);
        p[2] = u8(s.stickX);
        p[3] = u8(s.stickY);
        p[4] = u8(s.substickX);
        p[5] = u8(s.substickY);
        p[6] = s.triggerL;
        p[7] = s.triggerR;
        p[8] = s.analogA;
        p[9] = s.analogB;
        p[10] = u8(s.err);
    }
}

} // namespace

void SubPadLogWriteHeader(std::vector<u8>& out)
{
    u8 header[SUB_PADLOG_HEADER];
    PackHeader(header);
    out.insert(out.end(), header, header + SUB_PADLOG_HEADER);
}

void SubPadLogWriteRecord(const SubPadRead& read, std::vector<u8>& out)
{
    u8 record[SUB_PADLOG_RECORD];
    PackRecord(read, record);
    out.insert(out.end(), record, record + SUB_PADLOG_RECORD);
}

SubPadLogError SubPadLogParse(const u8* data, size_t size, std::vector<SubPadRead>* reads)
{
    reads->clear();
    auto fail = [&](size_t offset, std::string what) {
        reads->clear();
        SubPadLogError e;
        e.failed = true;
        e.offset = offset;
        e.what = std::move(what);
        return e;
    };
    for (size_t i = 0; i < 4; ++i) {
        if (i >= size)
            return fail(i, "the file ends inside its header");
        if (data[i] != SUB_PADLOG_MAGIC[i])
            return fail(i, "not a pad log (it starts with \"PADL\")");
    }
    if (size < SUB_PADLOG_HEADER)
        return fail(size, "the file ends inside its header");
    const u16 version = u16(u16(data[4]) << 8 | data[5]);
    if (version != SUB_PADLOG_VERSION)
        return fail(4, "version " + std::to_string(version) + ", not " + std::to_string(SUB_PADLOG_VERSION));
    if (data[6] != PAD_MAX_CONTROLLERS)
        return fail(6, std::to_string(data[6]) + " ports a record, not " + std::to_string(PAD_MAX_CONTROLLERS));
    if (data[7] != SUB_PADLOG_PORT_BYTES)
        return fail(7, std::to_string(data[7]) + " bytes a port, not " + std::to_string(SUB_PADLOG_PORT_BYTES));
    const size_t body = size - SUB_PADLOG_HEADER;
    if (body % SUB_PADLOG_RECORD != 0)
        return fail(size - body % SUB_PADLOG_RECORD, "the file ends inside a record");
    reads->reserve(body / SUB_PADLOG_RECORD);
    for (size_t at = SUB_PADLOG_HEADER; at < size; at += SUB_PADLOG_RECORD) {
        SubPadRead read;
        for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
            const size_t p = at + size_t(port) * SUB_PADLOG_PORT_BYTES;
            PADStatus& s = read.port[port];
            s = PADStatus{};
            s.button = u16(u16(data[p]) << 8 | data[p + 1]);
            if (s.button & ~SUB_PAD_KNOWN_BUTTONS)
                return fail(p, "buttons with bits no pad has");
            s.stickX = s8(data[p + 2]);
            s.stickY = s8(data[p + 3]);
            s.substickX = s8(data[p + 4]);
            s.substickY = s8(data[p + 5]);
            s.triggerL = data[p + 6];
            s.triggerR = data[p + 7];
            s.analogA = data[p + 8];
            s.analogB = data[p + 9];
            s.err = s8(data[p + 10]);
            bool known = false;
            for (s8 e : kKnownErrors)
                known = known || s.err == e;
            if (!known)
                return fail(p + 10, "a port status that is no pad error code");
        }
        reads->push_back(read);
    }
    return SubPadLogError{};
}

std::string SubPadStartReplay(const std::string& path)
{
    if (path.empty())
        return "an empty path names no file";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Errno("cannot be opened", errno);
    struct stat st;
    if (std::string wrong = RegularFile(fd, &st); !wrong.empty())
        return wrong;
    if (u64(st.st_size) > SUB_PADLOG_MAX_BYTES) {
        close(fd);
        return "larger than " + std::to_string(SUB_PADLOG_MAX_BYTES >> 20) + " MiB";
    }
    std::vector<u8> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            return Errno("cannot be read", error);
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    close(fd);
    bytes.resize(got);
    std::vector<SubPadRead> reads;
    const SubPadLogError error = SubPadLogParse(bytes.data(), bytes.size(), &reads);
    if (error.failed)
        return "byte " + std::to_string(error.offset) + ": " + error.what;
    SubHostLock g(PadLogLock());
    PadLog& l = Log();
    l.replay = std::move(reads);
    l.replayed = 0;
    l.replaying = true;
    l.toldReplayEnd = false;
    l.replayDev = st.st_dev;
    l.replayIno = st.st_ino;
    return "";
}

std::string SubPadStartRecording(const std::string& path)
{
    if (path.empty())
        return "an empty path names no file";
    // Never through a final symbolic link, never blocking on a pipe, and emptied only once it is known to be
    // a regular file that is not the replay.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return errno == ELOOP ? "a symbolic link (give the file itself)" : Errno("cannot be opened for writing", errno);
    struct stat st;
    if (std::string wrong = RegularFile(fd, &st); !wrong.empty())
        return wrong;
    SubHostLock g(PadLogLock());
    PadLog& l = Log();
    if (l.replaying && st.st_dev == l.replayDev && st.st_ino == l.replayIno) {
        close(fd);
        return "the file being replayed";
    }
    u8 header[SUB_PADLOG_HEADER];
    PackHeader(header);
    if (ftruncate(fd, 0) != 0 || !SubWriteAll(fd, header, SUB_PADLOG_HEADER)) {
        const int error = errno;
        close(fd);
        return Errno("cannot be written", error);
    }
    if (l.recordFd >= 0)
        close(l.recordFd);
    l.recordFd = fd;
    l.recorded = 0;
    l.recordFailed = false;
    return "";
}

void SubPadLogAtRead(PADStatus* status)
{
    SubHostLock g(PadLogLock());
    PadLog& l = Log();
    if (l.replaying) {
        if (l.replayed < l.replay.size()) {
            std::memcpy(status, l.replay[l.replayed].port, sizeof(SubPadRead::port));
            ++l.replayed;
        } else if (!l.toldReplayEnd) {
            l.toldReplayEnd = true;
            std::fprintf(stderr, "%s: the input replay ended after %zu reads; the controllers are live again\n",
                         SubConfig().program.c_str(), l.replayed);
            std::fflush(stderr);
        }
    }
    if (l.recordFd < 0 || l.recordFailed)
        return;
    SubPadRead read;
    std::memcpy(read.port, status, sizeof read.port);
    u8 record[SUB_PADLOG_RECORD];
    PackRecord(read, record);
    if (!SubWriteAll(l.recordFd, record, SUB_PADLOG_RECORD)) {
        // A recording with a hole replays as a different run: say so once, and end the run.
        const int error = errno;
        l.recordFailed = true;
        std::fprintf(stderr, "%s: the input recording cannot be written after %zu reads (%s); the run ends\n",
                     SubConfig().program.c_str(), l.recorded, std::strerror(error));
        std::fflush(stderr);
        SubRequestExit(1);
        return;
    }
    ++l.recorded;
}

size_t SubPadReplayedReads()
{
    SubHostLock g(PadLogLock());
    return Log().replayed;
}

size_t SubPadRecordedReads()
{
    SubHostLock g(PadLogLock());
    return Log().recorded;
}
