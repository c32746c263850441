// The object resource factory: the one place that makes object-data objects, by 32-bit interface number.
//
// `CreateFor` (interface, key, out) makes an empty object of the class that serves the interface, gives it
// one reference, asks it `QueryInterface` (interface, out) and drops its own reference again, so that the
// caller ends up the only holder; the caller then loads it. The key only chooses a mode from the policy map,
// which the game leaves empty, so every object is made in its default mode (3 for trees and tree sources, 0
// for the rest). For a tree source the mode is its kind: 1 reads resource files, 3 behaviour-tree sets, any
// other makes nothing. A null out, or an interface number no class serves, answers 0 and makes nothing.
#pragma once

#include <map>
#include <utility>

#include "foundation/interfaceobject.h"
#include "foundation/resourcekey.h"
#include "simulator/objectdata/objectdataobject.h"

// The object-data operations under other names, so that one class can be both an object-data object and an
// `InterfaceObject`, whose AddRef and Release answer signed counts.
class ObjectDataFace : public ObjectDataObject {
public:
    u32 AddRef() final { return FaceAddRef(); }
    u32 Release() final { return FaceRelease(); }

protected:
    virtual u32 FaceAddRef() = 0;
    virtual u32 FaceRelease() = 0;
};

// The plain interface object (0x6BC37BC5) as an object-data object: an `InterfaceObject` with one count,
// whose object-data face answers the same numbers. `From` gives the `InterfaceObject` back (null for any
// other object). The factory hands out the string table built on it (simulator/objectdata/stringtable.h).
class FactoryInterfaceObject : public InterfaceObject, public ObjectDataFace {
public:
    static constexpr u32 kInterfaceNumber = InterfaceObject::kInterfaceObject;
    static InterfaceObject* From(ObjectDataObject* object);

    using InterfaceObject::QueryInterface;
    s32 QueryInterface(u32 id, ObjectDataObject** out) override;   // as the InterfaceObject answers
    u32 GetInterfaceNumber() const override { return kInterfaceNumber; }

protected:
    u32 FaceAddRef() override { return u32(InterfaceObject::AddRef()); }
    u32 FaceRelease() override { return u32(InterfaceObject::Release()); }
};

class ObjectResourceFactory : public Counted<ObjectDataObject, 0x0BC37D68> {
public:
    static ObjectResourceFactory* Instance();   // made on first use, kept for the run

    ObjectResourceFactory();
    ~ObjectResourceFactory() override;

    virtual s32  CreateFor(u32 interfaceNumber, const ResourceKey& key, ObjectDataObject** out);
    virtual s32  CreateForSource(u32 interfaceNumber, u32 source, ObjectDataObject** out);
    virtual void SetMode(u32 interfaceNumber, const ResourceKey& key, u32 mode);
    void         ClearModes() { mPolicy.clear(); }   // every object made in its default mode again

    u32          GetMode(u32 interfaceNumber, const ResourceKey& key) const;
    u32          GetPolicyCount() const { return u32(mPolicy.size()); }

    // Typed convenience: the object for T's interface number, or null.
    template <class T> T* Create(const ResourceKey& key)
    {
        ObjectDataObject* made = nullptr;
        return CreateFor(T::kInterfaceNumber, key, &made) ? static_cast<T*>(made) : nullptr;
    }

private:
    std::map<std::pair<u32, ResourceKey>, u32> mPolicy;
};
