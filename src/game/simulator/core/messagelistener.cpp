#include "simulator/core/messagelistener.h"

namespace {

MessageListener* gHead = nullptr;
u32 gRegistrations = 0;

// A broadcast under way, on the stack of Broadcast. Walks nest (a handler may broadcast), so they form a
// list of their own; removing a listener moves every walk whose next listener it was past it.
struct Walk {
    MessageListener* next;
    Walk* outer;
};
Walk* gWalks = nullptr;

}  // namespace

MessageListener::MessageListener()
    : mNext(gHead), mSequence(gRegistrations++)
{
    gHead = this;
}

MessageListener::~MessageListener()
{
    MessageListener** link = &gHead;
    while (*link != nullptr && *link != this)
        link = &(*link)->mNext;
    if (*link == nullptr)
        return;   // not on the list: nothing to undo
    *link = mNext;
    for (Walk* walk = gWalks; walk != nullptr; walk = walk->outer) {
        if (walk->next == this)
            walk->next = mNext;
    }
}

u32 MessageListener::HandleMessage(u32, u32) { return 0; }

u32 MessageListener::Broadcast(u32 message, u32 argument)
{
    u32 handled = 0;
    Walk walk{gHead, gWalks};
    gWalks = &walk;
    while (walk.next != nullptr) {
        MessageListener* listener = walk.next;
        walk.next = listener->mNext;   // read before the call: the handler may remove this listener
        if (listener->HandleMessage(message, argument) != 0)
            handled = 1;
    }
    gWalks = walk.outer;
    return handled;
}

MessageListener* MessageListener::Head() { return gHead; }

u32 MessageListener::RegistrationCount() { return gRegistrations; }
