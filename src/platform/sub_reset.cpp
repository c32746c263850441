// The console's reset button and the system reset.
//
// The button's callback hears one edge: when the button goes down or up the installed callback is taken out
// and posted as an interrupt, so a caller installs it again to hear the next edge. A reset ends the host
// process after the memory cards are written.
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_cpu.h"
#include "sub_internal.h"

#include <cstdio>
#include <mutex>

namespace {

struct ResetButton {
    std::mutex      lock;
    OSResetCallback callback = nullptr;
    bool            held = false;
};

ResetButton& TheButton()
{
    static ResetButton* button = SubHostNew<ResetButton>();
    return *button;
}

// The button up, no callback installed.
void ResetButtonState()
{
    ResetButton& b = TheButton();
    SubHostLock g(b.lock);
    b.callback = nullptr;
    b.held = false;
}

const bool kResetButtonStateAdded = SubAddCaseReset(&ResetButtonState);

void SetHeld(bool held)
{
    ResetButton& b = TheButton();
    OSResetCallback callback;
    {
        SubHostLock g(b.lock);
        if (b.held == held)
            return;
        b.held = held;
        callback = b.callback;
        b.callback = nullptr;
    }
    if (callback)
        SubPostInterrupt([callback]() { callback(); });
}

const char* KindName(int kind)
{
    switch (kind) {
    case 0: return "restart";
    case 1: return "hot reset";
    case 2: return "shutdown";
    default: return "unknown";
    }
}

} // namespace

OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    ResetButton& b = TheButton();
    SubHostLock g(b.lock);
    OSResetCallback previous = b.callback;
    b.callback = callback;
    return previous;
}

BOOL OSGetResetButtonState()
{
    ResetButton& b = TheButton();
    SubHostLock g(b.lock);
    return b.held ? TRUE : FALSE;
}

void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu)
{
    char text[160];
    std::snprintf(text, sizeof text, "OSResetSystem: %s (kind %d), code %u, %s\n", KindName(reset), reset,
                  resetCode, forceMenu ? "to the console menu" : "no menu");
    SubWriteLog(text);
    std::fputs(text, stderr);
    sub::Exit(0);   // writes the memory cards first
}

void SubPressResetButton()   { SetHeld(true); }
void SubReleaseResetButton() { SetHeld(false); }
