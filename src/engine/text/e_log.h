// The diagnostic log.
//
// ELog formats one message under the log mutex into a 10240-byte buffer (longer messages are cut), writes
// every byte that is not printable ASCII, a line feed or a tab as \xNN (messages quote bytes from files;
// cut again at 10240 bytes, never inside an escape) and hands it to the log output, which passes the text,
// never as a format, to the substitute's log sink in pieces of at most 511 bytes. Whole messages are
// serialised: a thread that logs while another is logging waits for it. The mutex is created by the first
// ELog call (or the first attach below), which start-up makes on the main thread before any other thread
// exists.
//
// A second output can be attached (the log file of io/e_logfile.h): it receives every whole message after
// the sink, under the log mutex, so it must not log itself. Attaching and detaching take the same mutex, so
// no message is ever handed to an output that has been detached.
#pragma once

#include "base/e_types.h"

constexpr u32 kLogMessageBytes = 10240;

void ELog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs `count` bytes as lines of at most 85 upper-case hex pairs, each followed by a space.
void ELogHexDump(const void* bytes, u32 count);

// Receives one whole message (`length` bytes, also terminated).
typedef void (*ELogOutput)(const char* text, u32 length, void* context);
// Attaches the second output, replacing the one before; null detaches it.
void ELogSetFileOutput(ELogOutput output, void* context);
