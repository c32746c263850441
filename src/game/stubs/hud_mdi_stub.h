// Stand-in for the UI framework's message dialog of the 2D HUD, as the HUD host uses it: messages are queued
// (title, body, icon), the open one is closed, and the host asks whether one is open or waiting. Until the
// framework's message dialog comes, this one keeps the queue in order, opens the first message queued while
// none is open, and counts its closes. Made and destroyed with the host; application thread only.
#pragma once

#include <deque>

#include "base/e_types.h"
#include "ui/base/hudlink.h"

class MDITarget {
public:
    void QueueMessage(const DialogSnapshot& message)
    {
        if (open)
            pending.push_back(message);
        else {
            shown = message;
            open = true;
        }
        ++queued;
    }
    void Close()
    {
        ++closes;
        open = false;
        if (!pending.empty()) {
            shown = pending.front();
            pending.pop_front();
            open = true;
        }
    }
    bool IsOpen() const { return open; }
    bool HasPending() const { return !pending.empty(); }

    // Stand-in only.
    bool                       open = false;
    DialogSnapshot             shown{};
    std::deque<DialogSnapshot> pending;
    u32                        queued = 0;
    u32                        closes = 0;
};
