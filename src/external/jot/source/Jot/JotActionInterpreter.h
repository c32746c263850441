// The action interpreter: runs the action streams of movies (frame actions, events, queued actions, function
// bodies) over a value stack, a this stack and an instance-call stack, and resolves the names and target
// paths scripts use. The player owns one, made at JotInit from the start-up block (value stack word 8, the
// two call stacks word 9) and destroyed at JotShutdown.
//
// Streams come from the disc, so every run is bounded: each entry into script from native code runs at most
// the action budget (player-wide, settable by the host), after which the run stops as an uncaught throw does,
// with one Trace line; the stacks test their capacity before every push (a push that does not fit stops the
// run the same way); a body run stays within its length. An opcode without a handler stops the run as 0x00
// does. The handlers are filled in by the opcode sets as they land (SetHandler).
#pragma once

#include <cstdint>

#include "JotNativeString.h"
#include "JotPrimitive.h"
#include "JotValue.h"

class JotCIH;
class JotScriptFunctionBase;
struct JotInitParams;

// A stack of counted value references with a fixed capacity. A slot holds a value's address with one
// reference, or, for the integers and booleans the counting actions make, the value itself: its 32-bit word in
// the upper half and a tag in the low bits (a value's address is a multiple of 4, so its low bits are clear).
// Such a slot becomes a real value with the stack's reference the first time anything asks for it (At, Top,
// TopSlots), so that every reader outside the counting actions sees values as they were pushed.
class JotValueStack {
public:
    using Slot = std::uintptr_t;
    static_assert(sizeof(Slot) == 8, "a slot holds a 32-bit word beside its tag");
    static constexpr Slot kTagMask = 3;
    static constexpr Slot kTagInteger = 1;
    static constexpr Slot kTagBoolean = 2;

    bool      Init(u32 capacity);
    void      Free();
    // Push and Pop run for nearly every action: they are defined here, so that the handlers inline them.
    bool      Push(JotValue* value)           // false (nothing stored) when full, or for no value (null or
                                              // an address that is no multiple of 4)
    {
        const Slot slot = reinterpret_cast<Slot>(value);
        if (mCount >= mCapacity || !value || (slot & kTagMask) != 0)
            return false;
        value->AddRefQuick();
        mItems[mCount++] = value;
        return true;
    }
    // An integer or a boolean kept in its slot; false when full.
    bool      PushInteger(s32 value) { return PushSlot(IntegerSlot(value)); }
    bool      PushBoolean(bool value) { return PushSlot(BooleanSlot(value)); }
    void      Pop()                           // nothing when empty
    {
        if (mCount == 0)
            return;
        const Slot slot = SlotAt(--mCount);
        mItems[mCount] = nullptr;
        if ((slot & kTagMask) == 0)
            reinterpret_cast<JotValue*>(slot)->ReleaseQuick();
    }
    void      Pop(u32 n)                      // only when at least n are there
    {
        if (mCount < n)
            return;
        while (n-- > 0)
            Pop();
    }
    void      PopTo(u32 count)                // pops until count remain
    {
        while (mCount > count)
            Pop();
    }
    // Replaces the top n values by one (which takes its reference before theirs are released); only when at
    // least n (one or more) are there: answers false, changing nothing, otherwise.
    bool      PopAndPush(u32 n, JotValue* value)
    {
        const Slot slot = reinterpret_cast<Slot>(value);
        if (n == 0 || mCount < n || !value || (slot & kTagMask) != 0)
            return false;
        value->AddRefQuick();
        while (n-- > 1)
            Pop();
        const Slot lowest = SlotAt(mCount - 1);
        mItems[mCount - 1] = value;
        if ((lowest & kTagMask) == 0)
            reinterpret_cast<JotValue*>(lowest)->ReleaseQuick();
        return true;
    }
    JotValue* Top() const { return mCount ? ValueAt(mCount - 1) : nullptr; }
    JotValue* At(u32 i) const { return i < mCount ? ValueAt(i) : nullptr; }
    // The top n slots as values (the top one at the address answered, the others below it), each made real
    // first; null when the stack is empty. n is at most the count.
    JotValue* const* TopSlots(u32 n) const;
    // Whether the top is that very value (no value is made for a slot that holds its own).
    bool      TopIs(const JotValue* value) const { return mCount && mItems[mCount - 1] == value; }
    u32       Count() const { return mCount; }
    u32       Capacity() const { return mCapacity; }

    // ---- The slots themselves, for the counting actions ----
    static constexpr Slot IntegerSlot(s32 value) { return (Slot(u32(value)) << 32) | kTagInteger; }
    static constexpr Slot BooleanSlot(bool value) { return (Slot(value ? 1u : 0u) << 32) | kTagBoolean; }
    static constexpr s32  WordOf(Slot slot) { return s32(u32(slot >> 32)); }
    // The slot `i` from the bottom, as it is (i below the count).
    Slot      SlotAt(u32 i) const { return reinterpret_cast<Slot>(mItems[i]); }
    // Pushes a slot as it is: a tagged one, or a value's address, which takes a reference.
    bool      PushSlot(Slot slot)
    {
        if (mCount >= mCapacity)
            return false;
        if ((slot & kTagMask) == 0)
            reinterpret_cast<JotValue*>(slot)->AddRefQuick();
        mItems[mCount++] = reinterpret_cast<JotValue*>(slot);
        return true;
    }
    // Replaces the top n slots (n one or more, at most the count) by a tagged one.
    void      ReplaceTop(u32 n, Slot tagged)
    {
        while (n-- > 1)
            Pop();
        const Slot lowest = SlotAt(mCount - 1);
        mItems[mCount - 1] = reinterpret_cast<JotValue*>(tagged);
        if ((lowest & kTagMask) == 0)
            reinterpret_cast<JotValue*>(lowest)->ReleaseQuick();
    }

private:
    friend class JotActionInterpreter;   // its counting run steps the slots directly

    // The value of slot i, made real (with the stack's reference) when the slot holds its own.
    JotValue* ValueAt(u32 i) const
    {
        return (SlotAt(i) & kTagMask) == 0 ? mItems[i] : MakeReal(i);
    }
    JotValue* MakeReal(u32 i) const;

    u32        mCount = 0;
    u32        mCapacity = 0;
    // A tagged slot is kept as an address that is none (never followed); a slot made real stands for the same
    // value it held, so making it is no change of the stack.
    JotValue** mItems = nullptr;
};

class JotActionInterpreter {
public:
    struct LocalContextT {
        const u8* pc = nullptr;               // the next stream byte
        JotCIH*   target = nullptr;
        JotValue* override = nullptr;         // stands in for the target (SetTarget, With); one reference
        const u8* overrideEnd = nullptr;      // where a With's override ends; null: until changed
        JotValue* superValue = nullptr;
        u32       returnFlag = 0;
        void*     characterInstance = nullptr;
        const u8* start = nullptr;            // the stream
        s32       length = -1;                // -1: a top-level run; else the body's length in bytes
        const u8* begin = nullptr;            // the movie image the stream lies in (null: not known)
        const u8* end = nullptr;
    };
    using Handler = void (*)(JotActionInterpreter& interpreter, LocalContextT& context);
    static constexpr u32 kOpcodes = 0xB9;
    static constexpr u32 kDefaultActionBudget = 1000000;

    static JotActionInterpreter* Create(const JotInitParams& params);
    void Destroy();

    static void    SetHandler(u8 opcode, Handler handler);
    static Handler GetHandler(u8 opcode);

    // Runs a stream for the target; answers the address one past the last opcode byte read. A length of -1
    // is a top-level run (its target on the this stack, every value it leaves popped); 0 or more a body run
    // that stays within that many bytes and leaves its lowest value (undefined when it ran off its end or
    // met 0x00).
    const u8* runStream(const u8* stream, JotCIH* target, s32 length = -1, void* characterInstance = nullptr);

    // Names and paths. _getVariable never answers null (undefined for nothing found); _setVariable answers 1
    // when the assignment was carried out or taken by the object, 0 when the path named no object or a shape.
    JotValue* _getVariable(JotValue* target, JotValue* scope, const JotNativeString& name, int passOn,
                           int scopeChain, int plainName);
    int       _setVariable(JotValue* target, JotValue* scope, const JotNativeString& name, JotValue* value,
                           int assign, int searchLocals, int plainName);
    // Splits a name into an object (null for none) and its last segment; absolute when it started at "/".
    void      _resolvePath(JotValue* target, JotValue* scope, const JotNativeString& name, JotValue** object,
                           JotNativeString* last, bool* absolute = nullptr);
    JotValue* _resolveTarget(JotValue* target, JotValue* scope, const JotNativeString& path);
    JotValue* _toTargetObject(JotValue* target, JotValue* scope, JotValue* value);
    // An instance's path: "_level0.a.b" and "/a/b"; an unnamed instance is named "instance" and its stored
    // depth on the way (in itself and in its parent's members).
    void      _getDotPath(JotCIH* instance, JotNativeString& out);
    void      _getSlashPath(JotCIH* instance, JotNativeString& out);

    // Calls (JotCalls.cpp). The n arguments are on the value stack, the first on top; callFunction leaves
    // exactly one result in their place (none when a throw is in flight). Native code brackets its calls
    // with PushCallState and PopCallState, which clears a throw the call left.
    void      callFunction(JotValue* thisObject, JotValue* function, u32 argumentCount);
    u32       PushCallState();
    void      PopCallState(u32 saved);
    // A new object of the named class with one reference for the caller, or null (its arguments popped)
    // when the name is no constructor; with callConstructor the constructor runs on it.
    JotValue* _createObject(JotValue* target, JotValue* scope, const JotNativeString& name, u32 argumentCount = 0,
                            bool callConstructor = true);
    // Places the source instance's character again in its parent's display list at the stored depth under the
    // name, replacing what is there, with the source's matrix, colour transform, morph ratio and clip actions
    // and the init object's members; the new instances get their first update at once. The new instance (no
    // reference taken), or null when the value designates no instance with a parent.
    JotCIH*   _cloneInstance(JotValue* target, JotValue* scope, JotValue* source, const JotNativeString& name,
                             s32 depth, JotValue* initObject);
    // Replaces the top of the value stack by undefined and the names of the members of the object it
    // designates, level by level up the prototype chain.
    void      _doEnumerate(JotValue* target, JotValue* scope);
    JotValue* CurrentFunction() const { return mFunction; }

    // Variables from query text ("a=1&b=2", JotGlobals.cpp): the text the host answers for the URL (none: the
    // host's text for no URL) is split into pairs, each set on the target as a string (a name may be a path).
    void      _loadVariables(JotValue* target, JotValue* scope, JotValue* url);
    // The escaped ("%%%X" for every byte but ASCII letters and digits) and unescaped forms, in place.
    static void _urlEncode(JotNativeString& text);
    static void _urlDecode(JotNativeString& text);
    // The next pair of query text from `at`: its name and value unescaped; answers the position after the
    // pair, or null at the end of the text or for a pair without "=".
    static const char* _nextQueryPair(const char* at, JotNativeString& name, JotNativeString& value);
    // Whether a URL is a command for the host ("FSCommand:..."), and its hand-over: the rest of the URL and
    // the target go to the host's FSCommand; answers 1.
    static bool IsFSCommand(const char* url);
    static int  SendFSCommand(const char* url, const char* target);
    // The global functions isNaN, escape, unescape and Boolean (native functions: this value, argument count).
    static JotValue* cbCallMethod_isNaN(JotValue* self, int argc);
    static JotValue* cbCallMethod_escape(JotValue* self, int argc);
    static JotValue* cbCallMethod_unescape(JotValue* self, int argc);
    static JotValue* cbCallMethod_Boolean(JotValue* self, int argc);

    // The constant pool in force: its count and the address of its items (big-endian console addresses of
    // values inside the movie image).
    u32       ConstantPoolCount() const { return mPoolCount; }
    const u8* ConstantPoolItems() const { return mPool; }
    void      SetConstantPool(u32 count, const u8* items) { mPoolCount = count; mPool = items; }

    // The end of the movie image a run's stream lies in bounds every jump and body of the run. A top-level
    // run finds it in the loaded movies; a stream of an image the loader does not hold (a host's own) is
    // bounded by the image given here, when it lies in it. Function bodies keep the end their definition saw.
    void      SetHostImage(const u8* begin, u32 size) { mHostImage = begin; mHostImageSize = size; }
    // The image holding a stream: its end, and its start in `begin`; null when no image is known to hold it.
    const u8* ImageEndOf(const u8* stream, const u8** begin) const;
    // The image the body run about to start lies in (callFunction sets it from the function).
    void      SetBodyImage(const u8* begin, const u8* end) { mBodyBegin = begin; mBodyEnd = end; mBodySet = true; }

    // Stacks, for the handlers. A push that does not fit stops the run (one Trace line) and answers false.
    bool      Push(JotValue* value) { return mValues.Push(value) || PushFailed(value); }
    // An integer, a boolean or a slot as it is (see JotValueStack), the same way.
    bool      PushInteger(s32 value) { return mValues.PushInteger(value) || PushFailed(); }
    bool      PushBoolean(bool value) { return mValues.PushBoolean(value) || PushFailed(); }
    bool      PushSlot(JotValueStack::Slot slot) { return mValues.PushSlot(slot) || PushFailed(); }
    void      Pop() { mValues.Pop(); }
    JotValueStack& Values() { return mValues; }
    JotValueStack& ThisStack() { return mThis; }
    JotValueStack& InstanceCalls() { return mInstanceCalls; }

    // The stop of every running loop: a thrown value (a script's throw) or the player's stop (a bound).
    JotValue* Thrown() const { return mThrown; }
    void      SetThrown(JotValue* value);
    bool      Stopping() const { return mThrown != nullptr || mStopped; }
    // Stops every loop up to the native boundary, with one Trace line naming why.
    void      Stop(const char* why);

    void      SetActionBudget(u32 actions) { mBudget = actions; }
    u32       ActionBudget() const { return mBudget; }
    u32       ActionsRun() const { return mActionsRun; }   // in the current entry from native code
    u32       Depth() const { return mDepth; }
    u32       StackBase() const { return mStackBase; }

    u32       EventWord() const { return mEventWord; }
    void      SetEventWord(u32 word) { mEventWord = word; }
    bool      ShuttingDown() const { return mShuttingDown != 0; }
    void      SetShuttingDown(bool on) { mShuttingDown = on ? 1 : 0; }

private:
    JotActionInterpreter() = default;
    void BuildPath(JotCIH* instance, bool slash, JotNativeString& out);
    bool PushFailed(JotValue* value);     // a full stack stops the run (a null value stops nothing)
    bool PushFailed();                    // the stack is full: stops the run
    // Runs the counting loops' actions from the context's pc while each is their common case on slots that
    // hold their own integers and booleans, with the run loop's bounds; leaves the first other one (unrun).
    void RunCountingActions(LocalContextT& context);
    void CallScript(JotValue* thisObject, JotScriptFunctionBase* callee, u32 argumentCount);

    JotValueStack mValues;
    JotValueStack mInstanceCalls;
    JotValueStack mThis;
    JotValue*     mFunction = nullptr;        // the script function whose body runs (none at top level)
    const u8*     mBodyEnd = nullptr;         // the image end the body run about to start takes
    const u8*     mRunEnd = nullptr;          // the image end of the innermost run
    const u8*     mBodyBegin = nullptr;
    bool          mBodySet = false;           // the next body run takes mBodyBegin and mBodyEnd (null: unknown)
    const u8*     mRunBegin = nullptr;
    const u8*     mHostImage = nullptr;
    u32           mHostImageSize = 0;
    u32           mPoolCount = 0;
    const u8*     mPool = nullptr;
    u32           mEventWord = 0;
    JotValue*     mThrown = nullptr;
    u32           mStackBase = 0;
    u32           mShuttingDown = 0;
    bool          mStopped = false;
    u32           mBudget = kDefaultActionBudget;
    u32           mActionsRun = 0;
    u32           mDepth = 0;                 // runs in progress
};

// Gives DefineFunction and DefineFunction2 their handlers (the interpreter does it when it is made).
void JotInstallFunctionHandlers();
// The actions without stream operands: arithmetic, comparison, strings, variables, properties, timelines, trace.
void JotInstallBasicActions();
// The actions of the upper range: typed operators, conversions, bit operations, Push, branches, frames, URLs.
void JotInstallUpperActions();
// The compact actions: short pushes and the fused call, member, variable and branch forms.
void JotInstallCompactActions();
// Throw, Try and With.
void JotInstallTryActions();
// The entry `index` of the constant pool in force; undefined beyond its count.
JotValue* JotConstantPoolEntry(JotActionInterpreter& interpreter, u32 index);
// The member actions: GetMember, SetMember, CallMethod, NewMethod and the type operations.
void JotInstallMemberActions();
// The push action, which every script needs to name anything.
void JotInstallPushAction();
// The interval timers' call (gJotTimerCall while an interpreter lives): the function on the target (for none,
// a script function's defining instance) with the arguments, first argument first, inside one call state;
// the value stack is left as it was.
void JotCallTimerFunction(JotValue* function, JotValue* target, JotValue* const* arguments, u32 count);

JotActionInterpreter* JotGetInterpreter();    // null before JotInit and after JotShutdown
void JotSetInterpreter(JotActionInterpreter* interpreter);
