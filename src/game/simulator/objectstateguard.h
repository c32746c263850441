// The guard of the temporaries that availability tests may change: while a menu is built, the first test
// that runs a tree saves the temporaries 0 to 7 of the test context's object in the menu's guard, and the
// guard writes them back, in order, when it goes, after all tests of the menu.
//
// A guard also holds an owner pointer and a value taken from a given object (`GetGuardValue`; 0 without an
// object), or given directly; one made that way saves nothing until asked. Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

class ObjectStateGuard {
public:
    ObjectStateGuard(WorldObjectImpl* owner, WorldObjectImpl* object);   // the value from the object
    ObjectStateGuard(WorldObjectImpl* owner, s32 value);
    virtual ~ObjectStateGuard();                                        // writes saved temporaries back
    ObjectStateGuard(const ObjectStateGuard&) = delete;
    ObjectStateGuard& operator=(const ObjectStateGuard&) = delete;

    // Records the parameter object and saves the object's temporaries 0 to 7; only the first call counts.
    void    Save(WorldObjectImpl* object, WorldObjectImpl* parameterObject);
    bool    HasSaved() const { return mSavedObject != nullptr; }

    WorldObjectImpl* GetOwner() const { return mOwner; }
    s32     GetValue() const { return mValue; }
    WorldObjectImpl* GetSavedObject() const { return mSavedObject; }
    WorldObjectImpl* GetParameterObject() const { return mParameterObject; }
    s16     GetSavedTemporary(u32 i) const { return i < 8 ? mTemporaries[i] : 0; }

private:
    WorldObjectImpl* mOwner;
    s32              mValue;
    s16              mTemporaries[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    WorldObjectImpl* mSavedObject = nullptr;
    WorldObjectImpl* mParameterObject = nullptr;
};
