// ERefusalScope and ENoteRefusal: the reason a reader gives, kept for the caller of the read.
#include "io/e_refusal.h"

#include <cstdarg>

#include "sdk_os.h"
#include "sync/e_sync.h"
#include "text/e_format.h"

namespace {

ERefusalScope* gInnermost = nullptr;           // the scope opened last, on any thread

} // namespace

ERefusalScope::ERefusalScope() : mThread(OSGetCurrentThread()), mOuter(nullptr), mReason{}
{
    EScopedInterruptsOff atomic;
    mOuter = gInnermost;
    gInnermost = this;
}

ERefusalScope::~ERefusalScope()
{
    // Another thread's scope may have been opened after this one and still be open: unlink this one
    // wherever it stands.
    EScopedInterruptsOff atomic;
    for (ERefusalScope** link = &gInnermost; *link; link = &(*link)->mOuter) {
        if (*link == this) {
            *link = mOuter;
            break;
        }
    }
}

void ENoteRefusal(const char* format, ...)
{
    OSThread* const thread = OSGetCurrentThread();
    EScopedInterruptsOff atomic;
    ERefusalScope* scope = gInnermost;
    while (scope && scope->mThread != thread)
        scope = scope->mOuter;
    if (!scope)
        return;
    va_list args;
    va_start(args, format);
    EVsnprintf(scope->mReason, ERefusalScope::kRefusalBytes, format, args);
    va_end(args);
}
