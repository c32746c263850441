// Script objects (see JotObject.h).
#include "JotObject/JotObject.h"

#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotObject/JotBuiltinObjects.h"

// Gives script objects, prototypes, native functions and the global object their own member rules,
// and holds the two records through which the interpreter passes state to native functions and to
// the generic lookup. The special names are answered by the lookup and set overrides of each
// class. Counted links kept outside the member hash have to be both reported when marking and
// dropped in DestroyGCPointers, as the prototype does with its super-constructor.
JotNativeCallArgs gJotNativeArgs;
JotScriptTops gJotScriptTops;

namespace {

// Walks of __proto__ links stop after this many steps: scripts can link objects in a ring.
constexpr u32 kJotObjectChainLimit = 4096;

bool JotObjectNameIs(const JotNativeString& name, const char* text) { return name.SameName(text); }

} // namespace

void* JotObjectBase::operator new(std::size_t size) { return gJotValuePool->Alloc(u32(size)); }
// The destructor is virtual, so the size passed here is that of the object's real class, even when
// it is deleted through a base pointer. The pool therefore gets back the same size it was asked
// for.
void  JotObjectBase::operator delete(void* p, std::size_t size) { gJotValuePool->Free(p, u32(size)); }

// ---- JotObject ----------------------------------------------------------------------------------------------

JotObject* JotObject::Create() { return new JotObject(kJotTypeObject, 8); }
JotObject* JotObject::Create(u32 type, s32 buckets) { return new JotObject(type, buckets); }

// Only the one bit changes; the construction mark and the interface count in the top byte stay as
// they were.
void JotObject::SetExtendsFlag(bool on) { mFlags = on ? (mFlags | kJotObjectExtends) : (mFlags & ~kJotObjectExtends); }

void JotObject::SetConstructing(bool on)
{
    mFlags = on ? (mFlags | kJotObjectConstructing) : (mFlags & ~kJotObjectConstructing);
}

JotValue* JotObject::objectMemberLookup(const JotNativeString& name)
{
    if (JotObjectNameIs(name, "registerClass"))
        return JotGetRegisterClassFunction();
    return nullptr;
}

void JotObject::SetInterfaces(JotObject* object, JotValue* interfaces, u32 count)
{
    if (!object)
        return;
    object->mHash.Set(JotNativeString("__INTERFACEs__"), interfaces);
    // The mask keeps the low 24 flag bits and replaces the old count, so a count of 2 adds
    // 0x02000000. Only eight bits are available, which limits the count to 255.
    object->mFlags = (object->mFlags & ((1u << kJotObjectInterfaceShift) - 1)) | (count << kJotObjectInterfaceShift);
}

JotValue* JotObject::GetInterfaces(JotObject* object, u32* count)
{
    // A null object counts as having no interfaces, and the count is written even when the result
    // is null.
    const u32 n = object ? object->InterfaceCount() : 0;
    if (count)
        *count = n;
    if (n == 0)
        return nullptr;
    return object->mHash.Lookup(JotNativeString("__INTERFACES__"));
}

bool JotObject::InstanceOf(JotObject* object, JotValue* value)
{
    if (!object || !value)
        return false;
    // The search starts at the first link, so an object is not an instance of itself unless its
    // links form a ring.
    JotValue* link = object->mHash.Get__Proto__();
    for (u32 steps = 0; link && steps < kJotObjectChainLimit; ++steps) {
        if (link == value)
            return true;
        // A link that is no object is still compared with the value above before it ends the walk.
        if (!link->IsObject())
            break;
        JotNativeHash* hash = link->GetNativeHash();
        link = hash ? hash->Get__Proto__() : nullptr;
    }
    u32 count = 0;
    JotValue* interfaces = GetInterfaces(object, &count);
    if (!interfaces)
        return false;
    // The interfaces Array answers its elements by their index names.
    for (u32 i = 0; i < count; ++i) {
        JotNativeString index;
        index.Format("%u", unsigned(i));
        // The comparison is by identity, not by content. A count of 2 tries the elements "0" and
        // "1".
        if (interfaces->objectMemberLookup(index) == value)
            return true;
    }
    return false;
}

// ---- Native functions ---------------------------------------------------------------------------------------

JotNativeFunction* JotNativeFunction::Create(JotNativeFunctionPtr function) { return new JotNativeFunction(function); }

void JotNativeFunction::ClassText(JotNativeString& out) const
{
    JotNativeFunctionText(reinterpret_cast<const void*>(mFunction), out);
}

JotValue* JotNativeArgument(int i)
{
    // These checks let a native function ask for an argument before it has tested its argument
    // count, since an index outside the window gives null.
    if (i < 0 || i >= gJotNativeArgs.count || !gJotNativeArgs.top)
        return nullptr;
    // The window runs downwards: with three arguments, index 2 reads the slot two below the top.
    return *(gJotNativeArgs.top - i);
}

// ---- Prototypes ---------------------------------------------------------------------------------------------

JotPrototype::JotPrototype() : JotObjectBase(kJotTypePrototype, 8) { ClearCollected(); }

JotPrototype* JotPrototype::Create() { return new JotPrototype(); }

void JotPrototype::SetSuperConstructor(JotValue* value)
{
    // The new value is referenced before the old one is released, so setting the value already
    // held cannot destroy it in between.
    if (value)
        value->AddRef(JOT_HERE);
    JotValue* old = mSuperConstructor;
    mSuperConstructor = value;
    if (old)
        old->Release(JOT_HERE);
}

JotValue* JotPrototype::objectMemberLookup(const JotNativeString& name)
{
    // The link is returned without a new reference; the prototype keeps its own.
    if (JotObjectNameIs(name, "__constructor__"))
        return mSuperConstructor;
    return nullptr;
}

bool JotPrototype::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    if (!JotObjectNameIs(name, "__constructor__"))
        return false;
    SetSuperConstructor(value);
    return true;
}

void JotPrototype::DestroyGCPointers()
{
    // Setting null releases the link and clears it, so a repeated call has no link left to
    // release. The hash is handled here too because this override replaces the base version.
    SetSuperConstructor(nullptr);
    mHash.DestroyGCPointers();
}

void JotPrototype::MarkGCPointers()
{
    mHash.Mark(this);
    JotMarkReference(this, mSuperConstructor, "SuperConstructor");
}

// ---- The global object --------------------------------------------------------------------------------------

JotGlobalObject* JotGlobalObject::Create() { return new JotGlobalObject(); }

JotValue* JotGlobalObject::objectMemberLookup(const JotNativeString& name)
{
    if (JotObject* registry = JotGetExtensionRegistry()) {
        JotValue* extension = registry->Hash().Lookup(name);
        // An extension entry that holds the undefined value does not hide the global object's own
        // member.
        if (extension && extension->IsDefined())
            return extension;
    }
    return mHash.Lookup(name);
}

bool JotGlobalObject::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    JotObject* registry = JotGetExtensionRegistry();
    // The mere presence of the name decides here, whatever its value, and the assignment is
    // reported as handled either way.
    if (registry && registry->Hash().Lookup(name))
        return true;   // an extension owns the name: the assignment is ignored
    mHash.Set(name, value);
    return true;
}
