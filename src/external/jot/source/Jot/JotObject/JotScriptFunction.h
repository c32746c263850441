// Script functions: the values DefineFunction (type 43) and DefineFunction2 (type 44) make, and the function
// over a bare action block (type 45) that clip events wrap their code in. A function does not copy its code:
// types 43 and 44 point at their definition record inside the movie image (the body follows the record),
// type 45 at its block. Each remembers the instance it was defined on (the body runs with it as target), the
// movie or level root above that instance (whose level hold count it raises while it lives, so that the
// level is not unloaded under it) and the frame stack of the call it was defined in (its closure).
//
// The call sequence is the interpreter's (callFunction); here is what a function does at each step of it:
// PrepareForExecution saves the caller's frame stack (and, for type 44, opens a register frame above the
// caller's registers and preloads this, arguments, super, _root, _parent and _global as its flags ask),
// SetArgument binds a parameter, CleanupAfterExecution closes what PrepareForExecution opened.
//
// Player-wide state (the player is single-threaded): the current frame stack (null outside functions and at
// the start of every call until it needs one) and the register storage, one array of start-up word 12 slots
// shared by nested register frames. A register number beyond the storage is never written (a store is
// dropped) and reads as undefined.
#pragma once

#include "JotObject/JotObject.h"

class JotCIH;
class JotFrameStack;
struct JotInitParams;

// The caller's record of one call.
struct JotScriptFunctionState {
    JotFrameStack* savedFrameStack = nullptr;   // the frame stack current before the call (its reference)
    u32            savedRegisterBase = 0;       // type 44: the register frame base before the call
};

// The constant pool a function runs with: its count and the address of its items (an array of big-endian
// console addresses of values, inside the movie image), null for none.
struct JotConstantPool {
    u32       count = 0;
    const u8* items = nullptr;
};

class JotScriptFunctionBase : public JotObject {
public:
    // ---- The function interface ----
    virtual JotScriptFunctionBase* Clone(JotCIH* instance) = 0;   // null for type 45
    virtual const char*     GetName() const = 0;
    virtual s32             GetParameterCount() const = 0;
    virtual const u8*       GetCode() const = 0;
    virtual s32             GetCodeLength() const = 0;
    virtual JotConstantPool GetConstantPool() const = 0;
    virtual void            PrepareForExecution(JotScriptFunctionState& state, JotValue* thisObject);
    virtual void            SetArgument(JotValue* value, s32 index) = 0;
    virtual void            CleanupAfterExecution(JotScriptFunctionState& state);
    void                    CreateFrameStackIfNone();

    void    DestroyGCPointers() override;
    void    MarkGCPointers() override;

    // The instance the function was defined on: a JotCIH, or the undefined value once a call found it gone.
    JotValue* DefiningInstance() const { return mInstance; }
    void      ForgetDefiningInstance();            // the undefined value takes its place
    // Another instance (counted) stands for the defining one, e.g. for the length of a call on a super value.
    void      SetDefiningInstance(JotValue* instance);
    JotCIH*   ParentMovie() const { return mParentMovie; }
    JotFrameStack* EnclosingFrameStack() const { return mParentScope; }
    u16       FrameSizeHint() const { return mFrameHint; }
    // The movie image the code lies in (null: not known), which bounds the body's run.
    const u8* ImageBegin() const { return mImageBegin; }
    const u8* ImageEnd() const { return mImageEnd; }
    void      SetImage(const u8* begin, const u8* end) { mImageBegin = begin; mImageEnd = end; }

    // ---- Local variables (the current frame stack, else the enclosing one, then each parent) ----
    bool      IsLocal(const JotNativeString& name) const;
    JotValue* FindLocal(const JotNativeString& name) const;
    void      SetLocal(const JotNativeString& name, JotValue* value);
    int       SetExistingLocal(const JotNativeString& name, JotValue* value);

    // ---- Player-wide state ----
    static void      InitStaticData(const JotInitParams& params);
    static void      FreeStaticData();
    static u32       PushStaticData();              // opens an empty register frame; answers the old base
    static void      PopStaticData(u32 savedBase);  // releases the frame's registers, restores the outer frame
    static JotValue* GetRegisterValue(u32 n);       // undefined for a register never stored or beyond the storage
    static void      SetRegisterValue(u32 n, JotValue* value);   // dropped beyond the storage
    static u32       RegisterBase();
    static u32       RegisterExtent();
    static u32       RegisterCapacity();
    static JotFrameStack* CurrentFrameStack();
    static void      MarkStaticData();              // the registers and the current frame stack, for the collector

protected:
    JotScriptFunctionBase(JotVirtualFunctionTable_Indices type, JotScriptFunctionBase* parent, JotCIH* instance,
                          bool makePrototype);
    JotScriptFunctionBase(JotVirtualFunctionTable_Indices type, JotScriptFunctionBase* source, JotCIH* instance);

    void    CreateFrameStack();

    const u8* mRecord = nullptr;     // types 43 and 44: the definition record

private:
    void    TakeInstance(JotCIH* instance);

    JotValue*      mInstance = nullptr;      // counted
    JotCIH*        mParentMovie = nullptr;   // counted, holds the level
    JotFrameStack* mParentScope = nullptr;   // counted
    const u8*      mImageBegin = nullptr;
    const u8*      mImageEnd = nullptr;
    u16            mFrameHint = 0;
};

// Type 43: DefineFunction's 24-byte record {name, parameter count, parameter names, body length, pool count,
// pool items}; every parameter is a local.
class JotScriptFunction1 final : public JotScriptFunctionBase {
public:
    static JotScriptFunction1* Create(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance);
    JotScriptFunctionBase* Clone(JotCIH* instance) override;
    const char*     GetName() const override;
    s32             GetParameterCount() const override;
    const u8*       GetCode() const override { return mRecord + 24; }
    s32             GetCodeLength() const override;
    JotConstantPool GetConstantPool() const override;
    void            SetArgument(JotValue* value, s32 index) override;

private:
    JotScriptFunction1(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance);
    JotScriptFunction1(JotScriptFunction1* source, JotCIH* instance);
};

// Type 44: DefineFunction2's 28-byte record {name, parameter count, unused half, preload flags, parameter
// records {register, name}, body length, pool count, pool items}; it has a register frame of its own.
class JotScriptFunction2 final : public JotScriptFunctionBase {
public:
    static constexpr u16 kPreloadThis = 0x0001;
    static constexpr u16 kPreloadArguments = 0x0004;
    static constexpr u16 kPreloadSuper = 0x0010;
    static constexpr u16 kPreloadRoot = 0x0040;
    static constexpr u16 kPreloadParent = 0x0080;
    static constexpr u16 kPreloadGlobal = 0x0100;

    static JotScriptFunction2* Create(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance);
    JotScriptFunctionBase* Clone(JotCIH* instance) override;
    const char*     GetName() const override;
    s32             GetParameterCount() const override;
    const u8*       GetCode() const override { return mRecord + 28; }
    s32             GetCodeLength() const override;
    JotConstantPool GetConstantPool() const override;
    void            PrepareForExecution(JotScriptFunctionState& state, JotValue* thisObject) override;
    void            SetArgument(JotValue* value, s32 index) override;
    void            CleanupAfterExecution(JotScriptFunctionState& state) override;

private:
    JotScriptFunction2(JotScriptFunctionBase* parent, const u8* record, JotCIH* instance);
    JotScriptFunction2(JotScriptFunction2* source, JotCIH* instance);
};

// Type 45: a bare action block (clip events); no parameters, no prototype, no register frame.
class JotActionBlockFunction final : public JotScriptFunctionBase {
public:
    static JotActionBlockFunction* Create(const u8* code, s32 length, JotConstantPool pool, const char* name,
                                          JotCIH* instance, JotScriptFunctionBase* parent);
    JotScriptFunctionBase* Clone(JotCIH*) override { return nullptr; }
    const char*     GetName() const override { return mName ? mName : ""; }
    s32             GetParameterCount() const override { return 0; }
    const u8*       GetCode() const override { return mCode; }
    s32             GetCodeLength() const override { return mLength; }
    JotConstantPool GetConstantPool() const override { return mPool; }
    void            SetArgument(JotValue*, s32) override {}

private:
    JotActionBlockFunction(const u8* code, s32 length, JotConstantPool pool, const char* name, JotCIH* instance,
                           JotScriptFunctionBase* parent);

    const u8*       mCode;
    s32             mLength;
    const char*     mName;
    JotConstantPool mPool;
};

// Whether a value is a defined script function (types 43 to 45), and that function or null.
bool JotIsScriptFunction(const JotValue* value);
JotScriptFunctionBase* JotAsScriptFunction(JotValue* value);
// Whether a script function may run: its defining instance is a live instance that is no placeholder level
// without a movie. The interval timers and the call sequence ask this.
bool JotScriptFunctionCallable(const JotScriptFunctionBase* function);
