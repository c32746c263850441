// What happens to an object whose tree failed: the tree error report and, at the object's next turn, the
// tree assertion that restarts it. These are the generic object's behaviour; every simulation object calls
// them from its own report operations.
//
// `ReportTreeError` (the code is already stored in the runner) marks the object: bit 0x100 of its flag word
// and the object module's per-object flag 4 for its id. The scheduler sees that flag at the object's next
// turn; while the error code stands it calls the object's `ReportTreeAssert`, which writes one diagnostic
// line ("TREEASSERT:" naming the object, the stack object, the tree, the node and the object type whose tree
// source the frame runs from) to the assertion sink,
// tells the object module that the object restarts and restarts it (`Restart(0)`: the main tree again, the
// error code cleared). An object whose code was cleared in the meantime only loses bit 0x100.
//
// The object module lies above the interpreter: it installs its two services (`SetHooks`) when it starts; a
// missing hook does nothing. The line is built by appending into a 256-character buffer (cut to fit); no
// name or text in it is ever used as a format. The sink defaults to the console's report output; tests
// install their own. Application thread only.
#pragma once

#include "base/e_types.h"

class FixedString;
class TreeRunner;

// What the report and the assertion need of an object.
class TreeErrorObject {
public:
    virtual ~TreeErrorObject() = default;
    virtual void SetFlags(u32 mask, u32 on) = 0;                           // on: nonzero
    virtual bool TestFlags(u32 mask) const = 0;
    virtual s16  GetObjectId() const = 0;
    virtual void GetDisplayName(FixedString& out) const = 0;               // empty for the generic object
    virtual void GetDebugName(FixedString& out) const = 0;
    virtual bool GetDebugNameOfObject(s16 id, FixedString& out) const = 0; // false: no object has the id
    virtual void Restart(s32 mode) = 0;
};

class TreeErrors {
public:
    // The error a primitive raises when the operand it is to write has no 16-bit location it can write.
    static constexpr s16 kErrorNotWritable = 19;
    static constexpr u32 kFlagTreeError = 0x100;        // in the object's flag word
    static constexpr u32 kModuleFlagAssert = 4;         // the object module's per-object flag
    static constexpr s32 kLineCapacity = 256;

    struct Hooks {
        void (*setObjectFlag)(s16 id, u32 flag, bool on);   // the module's per-object flag of an id
        void (*noteRestart)(TreeRunner& runner);             // the module hears that the object restarts
    };
    typedef void (*AssertSink)(const char* line);

    static void SetHooks(const Hooks& hooks);
    static void SetAssertSink(AssertSink sink);          // null: the console's report output

    static void ReportTreeError(TreeErrorObject& object);
    static void ReportTreeAssert(TreeErrorObject& object, TreeRunner& runner);
};
