// A message box double for the HUD's tests (the real one is the UI framework's, above the HUD): it keeps the
// queue as the real box does (the first message shown, the others waiting in order, the open count set by
// the first message and kept until Close, Close dropping them all) and counts what it was asked. `Expire`
// stands for the shown message's time running out. While installed (`Install`) the HUD host makes it
// through the UI framework's hook.
#pragma once

#include <deque>

#include "ui/base/hudlink.h"
#include "ui/base/uiframework.h"
#include "ui/base/uimessagebox.h"

class MessageBoxDouble : public UIMessageBox {
public:
    MessageBoxDouble() { sLast = this; }
    ~MessageBoxDouble() override
    {
        if (sLast == this)
            sLast = nullptr;
    }

    void QueueMessage(const DialogSnapshot& message) override
    {
        queue.push_back(message);
        count = queue.size() == 1 ? 1 : s32(queue.size());
        ++queued;
    }
    void Close() override
    {
        queue.clear();
        count = 0;
        ++closes;
    }
    s32 IsOpen() const override { return count; }
    u32 IsVisible() const override { return queue.empty() ? 0 : 1; }

    void Expire()
    {
        if (!queue.empty())
            queue.pop_front();
    }
    const DialogSnapshot& Shown() const { return queue.front(); }
    bool HasPending() const { return queue.size() > 1; }

    static void Install(bool on) { UIFrameworkHooks().makeMessageBox = on ? &Make : nullptr; }
    static UIMessageBox* Make() { return new MessageBoxDouble(); }

    std::deque<DialogSnapshot> queue;
    s32 count = 0;
    u32 queued = 0, closes = 0;
    static inline MessageBoxDouble* sLast = nullptr;
};
