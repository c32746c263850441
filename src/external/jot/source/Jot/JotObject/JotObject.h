// Script objects: values with a member hash, and the classes every other class derives from.
//
// `JotObjectBase` is a value-pool cell with an embedded member hash; `JotObject` (type 27, the base of nearly
// every class) adds a flag word (interface count, extends flag, construction mark); `JotPrototype` (type 28)
// adds the super-constructor link and is never parked; the native-function value (type 9) carries the
// address of a native function. The global object (type 25) answers the extension registry's members before
// its own and refuses assignments to names an extension occupies.
//
// A native function takes the this value and the argument count and reads its arguments from the caller's
// argument window (`JotNativeArgument`), first argument first, without taking them.
#pragma once

#include "JotNativeHash.h"
#include "JotValue.h"

class JotObjectBase : public JotValue {
public:
    JotNativeHash* GetNativeHash() override { return &mHash; }
    bool    IsObject() override { return true; }
    void    DestroyGCPointers() override { mHash.DestroyGCPointers(); }
    int     IsGCManaged() override { return 1; }
    void    MarkGCPointers() override { mHash.Mark(this); }

    JotNativeHash&       Hash() { return mHash; }
    const JotNativeHash& Hash() const { return mHash; }

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

protected:
    JotObjectBase(u32 type, s32 buckets, JotValueForm form = JotValueForm::kCollected)
        : JotValue(type, form), mHash(buckets)
    {
    }

    JotNativeHash mHash;
};

// The flag word of a JotObject.
constexpr u32 kJotObjectInterfaceShift = 24;          // bits 24-31: interfaces the class implements
constexpr u32 kJotObjectExtends = 1u << 23;
constexpr u32 kJotObjectConstructing = 1u << 22;      // set while a constructor runs for the object

class JotObject : public JotObjectBase {
public:
    // A plain object (type 27) of 8 buckets.
    static JotObject* Create();
    // An object of a kind that has no class of its own yet (Math, Key, Stage, the extension registry).
    static JotObject* Create(u32 type, s32 buckets);

    u32     GetExtendsFlag() override { return (mFlags & kJotObjectExtends) ? 1u : 0u; }
    void    SetExtendsFlag(bool on) override;
    // Only "registerClass": the registerClass native function; every other name is left to the generic lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;

    u32     Flags() const { return mFlags; }
    void    SetFlags(u32 flags) { mFlags = flags; }
    bool    IsConstructing() const { return mFlags & kJotObjectConstructing; }
    void    SetConstructing(bool on);
    u32     InterfaceCount() const { return mFlags >> kJotObjectInterfaceShift; }

    // The interfaces Array of the object's class and how many of its elements count.
    static void      SetInterfaces(JotObject* object, JotValue* interfaces, u32 count);
    static JotValue* GetInterfaces(JotObject* object, u32* count);
    // Whether `value` is on the object's __proto__ chain or among its class's interfaces.
    static bool      InstanceOf(JotObject* object, JotValue* value);

protected:
    JotObject(u32 type, s32 buckets) : JotObjectBase(type, buckets) {}

private:
    u32     mFlags = 0;
};

// A native function: (this value, argument count) -> its result, a new or shared value (null: undefined).
using JotNativeFunctionPtr = JotValue* (*)(JotValue* self, int argc);

class JotNativeFunction final : public JotObject {
public:
    static JotNativeFunction* Create(JotNativeFunctionPtr function);
    JotNativeFunctionPtr Function() const { return mFunction; }

protected:
    void    ClassText(JotNativeString& out) const override;

private:
    explicit JotNativeFunction(JotNativeFunctionPtr function)
        : JotObject(kJotTypeNativeFunction, 8), mFunction(function)
    {
    }

    JotNativeFunctionPtr mFunction;
};

class JotPrototype final : public JotObjectBase {
public:
    static JotPrototype* Create();       // 8 buckets, no super-constructor; never parked, not collected

    JotValue* GetSuperConstructor() const { return mSuperConstructor; }
    void    SetSuperConstructor(JotValue* value);

    // "__constructor__" (any letter case) is the super-constructor link.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    bool    objectMemberSet(const JotNativeString& name, JotValue* value) override;
    void    DestroyGCPointers() override;
    void    MarkGCPointers() override;

private:
    JotPrototype();

    JotValue* mSuperConstructor = nullptr;
};

// The global object: the extension registry answers first, and its names cannot be assigned here.
class JotGlobalObject final : public JotObject {
public:
    static JotGlobalObject* Create();
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    bool    objectMemberSet(const JotNativeString& name, JotValue* value) override;

private:
    JotGlobalObject() : JotObject(kJotTypeGlobal, 11) {}
};

// ---- Native calls --------------------------------------------------------------------------------------------

// The argument window of the native call in progress: the caller (the interpreter) points `top` at the first
// argument; the following ones lie below it, as on its value stack.
struct JotNativeCallArgs {
    JotValue* const* top = nullptr;
    int              count = 0;
};
extern JotNativeCallArgs gJotNativeArgs;
JotValue* JotNativeArgument(int i);      // the i-th argument (0: the first), null beyond the window

// The tops of the interpreter's stacks that the generic member lookup consults; the interpreter keeps them.
struct JotScriptTops {
    JotValue* thisTop = nullptr;             // the this stack
    JotValue* instanceCallTop = nullptr;     // the instance-call stack (null: empty)
    JotValue* functionParent = nullptr;      // the parent movie of the script function running, or null
};
extern JotScriptTops gJotScriptTops;
