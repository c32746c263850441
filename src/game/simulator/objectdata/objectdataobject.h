// The interface objects of object data: reference-counted objects answering queries by interface number.
//
// Every object the object resource factory makes derives from `ObjectDataObject`. `QueryInterface` (id, out)
// answers 1 for interface number 1 and for the object's own number: it adds a reference and stores the
// object in out; any other number, or a null out, answers 0 and leaves out alone. `Release` that takes the
// count to 0 destroys the object. `Counted` supplies these three operations for one interface number.
// `LoadKey` reads the resource a key names into an object the factory made empty: 1 when it was read; a
// class that is not read by key keeps the default, which reads nothing and answers 0.
#pragma once

#include "base/e_types.h"
#include "foundation/resourcekey.h"

class ObjectDataObject {
public:
    virtual s32 QueryInterface(u32 id, ObjectDataObject** out) = 0;
    virtual u32 AddRef() = 0;
    virtual u32 Release() = 0;   // the new count; the object is gone when it is 0
    virtual u32 GetInterfaceNumber() const = 0;
    virtual s32 LoadKey(const ResourceKey&) { return 0; }

protected:
    virtual ~ObjectDataObject() = default;
};

template <class Base, u32 kInterface> class Counted : public Base {
public:
    using Base::Base;
    static constexpr u32 kInterfaceNumber = kInterface;

    s32 QueryInterface(u32 id, ObjectDataObject** out) override
    {
        if (!out || (id != 1 && id != kInterface))
            return 0;
        AddRef();
        *out = this;
        return 1;
    }
    u32 AddRef() override { return ++mRefCount; }
    u32 Release() override
    {
        if (mRefCount == 0)
            return 0;
        u32 count = --mRefCount;
        if (count == 0)
            delete this;   // the virtual destructor finds the most derived class's own operator delete
        return count;
    }
    u32 GetInterfaceNumber() const override { return kInterface; }
    u32 GetRefCount() const { return mRefCount; }

private:
    u32 mRefCount = 0;
};
