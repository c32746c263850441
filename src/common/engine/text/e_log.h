// The diagnostic log.
//
// ELog formats one message under the log mutex into a 10240-byte buffer (longer messages are cut) and hands
// it to the log output, which passes the text, never as a format, to the substitute's log sink in pieces
// of at most 511 bytes. Whole messages are serialised: a thread that logs while another is logging waits
// for it. The mutex is created by the first ELog call, which start-up makes on the main thread before any
// other thread exists.
#pragma once

#include "base/e_types.h"

constexpr u32 kLogMessageBytes = 10240;

void ELog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs `count` bytes as lines of at most 85 upper-case hex pairs, each followed by a space.
void ELogHexDump(const void* bytes, u32 count);
