// Stand-in for the simulation objects and the behaviour-tree interpreter, as far as the simulation clock and
// the lookup-error report use them: an object's id, its tree runner's error code, one tree tick, the tree
// error and assertion reports, and the interpreter's interrupt flag and dialog mode word.
//
// The real classes come with the behaviour-tree interpreter; until then an object's tick is whatever its
// `onTick` does (by default a tick that asks the pass to go on), and every report is counted so that tests
// see it. Application thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/e_types.h"

// The tree runner of one object: while its error code is nonzero the object's tree is in error.
class TreeRunner {
public:
    s16     GetErrorCode() const { return mErrorCode; }
    void    SetErrorCode(s16 code, s32 detail, const char* tableName = nullptr);

    s32         ErrorDetail() const { return mErrorDetail; }        // the detail given with the code
    std::string ErrorTable() const { return mErrorTable; }          // the table named with it, or empty

private:
    s16         mErrorCode = 0;
    s32         mErrorDetail = 0;
    std::string mErrorTable;
};

class WorldObjectImpl {
public:
    s16         GetObjectId() const { return mObjectId; }
    void        SetObjectId(s16 id) { mObjectId = id; }          // the object module names its objects
    TreeRunner& GetTreeRunner() { return mRunner; }

    u32     TickTree(u32 tickCounter);        // 0: the object pass must end at once
    void    ReportTreeError();
    void    ReportTreeAssert();

    // Stand-in only: what one tick does, and what the object was asked.
    std::function<u32(WorldObjectImpl& object, u32 tickCounter)> onTick;
    std::vector<u32> ticks;                   // the tick counter of every tick run
    u32     treeErrorReports = 0;
    u32     treeAssertReports = 0;

private:
    s16         mObjectId = 0;
    TreeRunner  mRunner;
};

// Set by primitives; while it is set, an object pass of the simulation clock reports itself complete.
extern u32 TreeInterruptFlag;
// Shared by the generic-call and dialog primitives; the simulation globals' initialisation sets it to 4.
extern u32 DialogPrimitiveMode;
