#include "text/e_log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include "sub_host.h"
#include "sync/e_lockguard.h"
#include "sync/e_sync.h"
#include "text/e_format.h"

namespace {

constexpr u32 kLineBytes = 512;
constexpr u32 kHexBytesPerLine = 85;

alignas(EMutex) unsigned char gMutexStorage[sizeof(EMutex)];
EMutex* gMutex = nullptr;
char    gMessage[kLogMessageBytes];    // shared, used only under gMutex
char    gEscaped[kLogMessageBytes];    // the message as it is output; likewise
ELogOutput gFileOutput;                // used only under gMutex
void*      gFileContext;

void DestroyMutex()
{
    gMutex->~EMutex();
    gMutex = nullptr;
}

EMutex& LogMutex()
{
    if (gMutex == nullptr) {
        gMutex = new (gMutexStorage) EMutex();
        std::atexit(DestroyMutex);
    }
    return *gMutex;
}

// The log output: formats through a 512-byte line buffer and hands every full buffer to the sink.
struct LineBuffer {
    char text[kLineBytes];
    u32  used;
};

void Flush(LineBuffer* line)
{
    if (line->used == 0)
        return;
    line->text[line->used] = 0;
    SubWriteLog(line->text);
    line->used = 0;
}

int ToSink(const char* chars, u32 count, void* argument)
{
    LineBuffer* line = static_cast<LineBuffer*>(argument);
    while (count > 0) {
        u32 room = kLineBytes - 1 - line->used;
        u32 n = count < room ? count : room;
        std::memcpy(line->text + line->used, chars, n);
        line->used += n;
        chars += n;
        count -= n;
        if (line->used == kLineBytes - 1)
            Flush(line);
    }
    return 1;
}

void LogOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogOutput(const char* format, ...)
{
    LineBuffer line;
    line.used = 0;
    va_list args;
    va_start(args, format);
    EFormatCore(ToSink, &line, format, args);
    va_end(args);
    Flush(&line);
}

// What the outputs may show as it is: printable ASCII, line feeds and tabs.
bool ShownAsIs(u8 c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t';
}

// The message with every other byte written as \xNN, so that bytes taken from a file (a signature, a name)
// never reach a terminal or the log file as control codes; cut at the buffer, never inside an escape.
const char* Escaped(const char* message)
{
    static const char kDigits[] = "0123456789ABCDEF";
    u32 used = 0;
    for (const char* p = message; *p; ++p) {
        const u8 c = u8(*p);
        const u32 width = ShownAsIs(c) ? 1 : 4;
        if (used + width > kLogMessageBytes - 1)
            break;
        if (width == 1) {
            gEscaped[used++] = char(c);
        } else {
            gEscaped[used++] = '\\';
            gEscaped[used++] = 'x';
            gEscaped[used++] = kDigits[c >> 4];
            gEscaped[used++] = kDigits[c & 15];
        }
    }
    gEscaped[used] = 0;
    return gEscaped;
}

} // namespace

void ELog(const char* format, ...)
{
    ELockGuard guard(LogMutex(), true, true);
    gMessage[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // Bounded: a message longer than the buffer is cut, never written past it.
        EVsnprintf(gMessage, kLogMessageBytes, format, args);
        va_end(args);
    }
    if (gMessage[0] == 0)
        return;
    const char* shown = Escaped(gMessage);
    LogOutput("%s", shown);
    if (gFileOutput)
        gFileOutput(shown, u32(std::strlen(shown)), gFileContext);
}

void ELogSetFileOutput(ELogOutput output, void* context)
{
    ELockGuard guard(LogMutex(), true, true);
    gFileOutput = output;
    gFileContext = context;
}

void ELogHexDump(const void* bytes, u32 count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const u8* p = static_cast<const u8*>(bytes);
    while (count > 0) {
        char line[256];
        std::memset(line, 0, sizeof line);
        u32 n = count < kHexBytesPerLine ? count : kHexBytesPerLine;
        for (u32 i = 0; i < n; ++i) {
            line[i * 3] = kDigits[p[i] >> 4];
            line[i * 3 + 1] = kDigits[p[i] & 15];
            line[i * 3 + 2] = ' ';
        }
        ELog("%s\n", line);
        p += n;
        count -= n;
    }
}
