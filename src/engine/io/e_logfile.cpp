// The log file, attached to the log as its second output.
#include "io/e_logfile.h"

#include "io/e_filesystem.h"
#include "text/e_log.h"

namespace {

EStream* gLogFile;

void WriteMessage(const char* text, u32 length, void* stream)
{
    EFileWrite(text, 1, length, static_cast<EStream*>(stream));
}

} // namespace

int ELogFileOpen(const char* name)
{
    ELogFileClose();
    EStream* stream = EFileOpen(name, "w");
    if (!stream)
        return 0;
    gLogFile = stream;
    ELogSetFileOutput(WriteMessage, stream);
    return 1;
}

void ELogFileClose()
{
    if (!gLogFile)
        return;
    // Detached first: once this returns no message can reach the stream.
    ELogSetFileOutput(nullptr, nullptr);
    EFileClose(gLogFile);
    gLogFile = nullptr;
}

bool ELogFileIsOpen() { return gLogFile != nullptr; }
