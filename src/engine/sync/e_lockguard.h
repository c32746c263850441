// Scoped lock over any synchronisation object.
//
// The guard is built with the object, whether to lock at once and whether to unlock when it is destroyed.
// Locking waits without limit (time-out -1) and remembers whether the object was taken; unlocking and
// releasing act only while the guard holds the object.
#pragma once

#include "sync/e_sync.h"

class ELockGuard {
public:
    ELockGuard(ESyncObject& object, bool lockNow, bool unlockOnDestroy)
        : mObject(object), mHeld(false), mUnlockOnDestroy(unlockOnDestroy)
    {
        if (lockNow)
            Lock();
    }
    ~ELockGuard()
    {
        if (mUnlockOnDestroy)
            Unlock();
    }
    ELockGuard(const ELockGuard&) = delete;
    ELockGuard& operator=(const ELockGuard&) = delete;

    int  Lock()                        // 1 when the guard now holds the object
    {
        mHeld = mObject.Wait(-1) != 0;
        return mHeld ? 1 : 0;
    }
    int  Unlock()                      // 1: the guard no longer holds the object
    {
        if (mHeld) {
            mObject.Signal();
            mHeld = false;
        }
        return 1;
    }
    int  Release()                     // as Unlock, through the object's Release
    {
        if (mHeld) {
            mObject.Release();
            mHeld = false;
        }
        return 1;
    }
    bool IsHeld() const { return mHeld; }

private:
    ESyncObject& mObject;
    bool         mHeld;
    bool         mUnlockOnDestroy;
};
