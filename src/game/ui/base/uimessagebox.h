// The in-game message box as the HUD host sees it: messages queued one after another (a dialog snapshot
// each: title, body, icon, how long it stays), all of them closed at once, whether any is queued and whether
// the box is on screen. The box itself is a screen of the UI framework above; the host makes it through
// the framework's hook (`UIFramework::makeMessageBox`) and deletes it. Application thread only.
#pragma once

#include "base/e_types.h"

struct DialogSnapshot;

class UIMessageBox {
public:
    virtual ~UIMessageBox() = default;
    virtual void QueueMessage(const DialogSnapshot& message) = 0;
    virtual void Close() = 0;                 // every queued message dropped; the box fades out
    virtual s32  IsOpen() const = 0;          // non-zero from the first message queued until Close
    virtual u32  IsVisible() const = 0;       // the box is shown
};
