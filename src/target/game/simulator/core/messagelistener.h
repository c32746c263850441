// Message listeners: the simulator's long-lived services hear numbered broadcasts through one global list.
//
// Constructing a `MessageListener` pushes it at the front of the list and gives it the next registration
// number; destroying it takes it off (a listener not on the list is left alone). `Broadcast` hands a message
// number and a 32-bit argument to every listener, newest first, and answers 1 when any of them handled it.
// The walk reads each listener's successor before calling it, so a listener may leave the list, or be
// destroyed, while it handles a message. Application thread only: the list has no lock.
#pragma once

#include "base/e_types.h"

class MessageListener {
public:
    MessageListener();
    virtual ~MessageListener();
    MessageListener(const MessageListener&) = delete;
    MessageListener& operator=(const MessageListener&) = delete;

    virtual s32 HandleMessage(u32 message, u32 argument);   // nonzero: handled; the base answers 0

    static s32              Broadcast(u32 message, u32 argument);   // 1 when a listener handled it
    static MessageListener* GetFirst();                             // the newest listener, null when none
    MessageListener*        GetNext() const { return mNext; }
    u32                     GetKind() const { return mKind; }
    u32                     GetSequence() const { return mSequence; }

private:
    MessageListener* mNext;
    u32              mKind;       // 0; the listeners of this game do not set it
    u32              mSequence;   // the registration counter's value at construction
};

// The message numbers sent by the services built so far.
enum : u32 {
    kMessageObjectDatabaseChanged = 220,   // end of the object database's Init and Unload, and type deletion
};
