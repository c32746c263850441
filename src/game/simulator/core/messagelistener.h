// Message listeners: how the simulator's long-lived services tell each other about events.
//
// A service that wants to hear broadcasts derives from MessageListener. Constructing the base puts the
// object at the front of one global list (newest first) and gives it the next registration number;
// destroying it takes it off. Broadcast hands a message number and a 32-bit argument to every listener on
// the list, newest first, and answers 1 when at least one of them handled it. Every listener is called:
// a handled message does not stop the walk. A handler may take itself or any other listener off the list
// (by destroying it) while the walk is under way; the walk then goes on with the listener that follows
// the removed one. Listeners constructed during a walk are not called by it (they go in front of it).
//
// Application thread only: the list has no lock.
#pragma once

#include "base/e_types.h"

// Message numbers the simulator sends. The argument each carries is named after the number.
enum SimMessage : u32 {
    kMsgStartupDone         = 132,   // simulator start-up (after 141) and house load
    kMsgObjectRemoved       = 135,   // argument: the removed object's id
    kMsgObjectRemovedAfter  = 136,
    kMsgStartupBegin        = 141,   // simulator start-up, before 132
    kMsgRebuildRooms        = 145,   // house load, lot eviction, build tools (argument 0)
    kMsgHouseSave           = 146,   // argument: the file
    kMsgHouseLoadFirst      = 147,   // argument: the file
    kMsgSpeedChanged        = 189,   // speed change, pause and resume
    kMsgFundsLoaded         = 214,   // argument: funds plus pending funds
    kMsgMinutePassed        = 215,
    kMsgDayPassed           = 216,   // sent instead of 215
    kMsgPeriodChanged       = 217,   // the time-of-day period changed (every room is rescored); house load
    kMsgObjectDatabase      = 220,   // the object database was initialised or unloaded
    kMsgObjectCreated       = 222,   // argument: object id
    kMsgFamilyChanged       = 228,
    kMsgRoomsBuilt          = 236,   // argument: level
    kMsgRoomChanged         = 237,   // a room's light changed; argument: room id
    kMsgObjectRoomChanged   = 238,   // argument: object id
    kMsgRoomDirty           = 239,   // an object changed rooms; argument: room id
    kMsgHouseReady          = 242,   // the neighbourhood finished loading a house
    kMsgRefreshFlagged      = 252,
    kMsgTypeDeleted         = 255,
    kMsgFocusObject         = 259,
    kMsgObjectRegistration  = 260,
    kMsgRoomStatistics      = 1012,  // the room scorer writes its statistics to the debug text stream
};

class MessageListener {
public:
    MessageListener();
    virtual ~MessageListener();

    MessageListener(const MessageListener&) = delete;
    MessageListener& operator=(const MessageListener&) = delete;

    virtual u32 HandleMessage(u32 message, u32 argument);   // nonzero: handled; the base answers 0

    static u32  Broadcast(u32 message, u32 argument);      // 1 when any listener handled it, else 0

    u32         Kind() const { return mKind; }
    u32         Sequence() const { return mSequence; }
    MessageListener* Next() const { return mNext; }

    static MessageListener* Head();                         // the newest listener, or null
    static u32  RegistrationCount();                        // constructions so far; never decreases

protected:
    u32         mKind = 0;

private:
    MessageListener* mNext = nullptr;
    u32         mSequence = 0;
};
