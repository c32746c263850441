/*
 * Threads the list through the listeners themselves, so joining and leaving allocate nothing. Only
 * the constructor and destructor change links; Broadcast just follows them.
 */
#include "simulator/core/messagelistener.h"

namespace {

MessageListener* gFirstListener = nullptr;
u32              gRegistrations = 0;

} // namespace

MessageListener::MessageListener() : mNext(gFirstListener), mKind(0), mSequence(gRegistrations++)
{
    gFirstListener = this;
}

MessageListener::~MessageListener()
{
    // link addresses the pointer leading to the current listener, so removing the first one needs
    // no special case.
    for (MessageListener** link = &gFirstListener; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            return;
        }
    }
}

s32 MessageListener::HandleMessage(u32, u32) { return 0; }

s32 MessageListener::Broadcast(u32 message, u32 argument)
{
    s32 handled = 0;
    for (MessageListener* listener = gFirstListener; listener;) {
        // The successor is taken first: the handler may take its own listener off the list.
        MessageListener* next = listener->mNext;
        // A handled message still goes on to the remaining listeners.
        if (listener->HandleMessage(message, argument))
            handled = 1;
        listener = next;
    }
    return handled;
}

MessageListener* MessageListener::GetFirst() { return gFirstListener; }
