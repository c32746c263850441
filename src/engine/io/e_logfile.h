// The log file: a copy of every log message written to a file.
//
// ELogFileOpen opens the named file for writing ("w") through the file system's openers and attaches it
// to the log, so that each message after that is also written to it, whole; ELogFileClose detaches and
// closes it. A name goes nowhere but to the openers. Opening while a file is open closes that one first.
// When the open fails (there is no write opener in the system) nothing is attached and logging goes on as
// before. Messages are written under the log mutex; the file is used by nothing else.
#pragma once

#include "base/e_types.h"

int  ELogFileOpen(const char* name);   // 1 when the file is open and attached
void ELogFileClose();                  // nothing when no file is open
bool ELogFileIsOpen();
