/*
 * Turns a tree failure into a diagnostic line and a restart, in two calls. ReportTreeError sets a
 * mark on the object and ReportTreeAssert consumes it, so one mark leads to at most one restart.
 * The hooks and the sink are shared by all objects.
 */
#include "simulator/interpreter/treeerrors.h"

#include "foundation/fixedstring.h"
#include "sdk_os.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/treesource.h"

namespace {

TreeErrors::Hooks gHooks = {nullptr, nullptr};
TreeErrors::AssertSink gSink = nullptr;

void WriteLine(const char* line)
{
    if (gSink) {
        gSink(line);
        return;
    }
    OSReport("%s\n", line);
}

}  // namespace

void TreeErrors::SetHooks(const Hooks& hooks) { gHooks = hooks; }

void TreeErrors::SetAssertSink(AssertSink sink) { gSink = sink; }

void TreeErrors::ReportTreeError(TreeErrorObject& object)
{
    object.SetFlags(kFlagTreeError, 1);
    if (gHooks.setObjectFlag)
        gHooks.setObjectFlag(object.GetObjectId(), kModuleFlagAssert, true);
}

void TreeErrors::ReportTreeAssert(TreeErrorObject& object, TreeRunner& runner)
{
    if (!object.TestFlags(kFlagTreeError))
        return;
    object.SetFlags(kFlagTreeError, 0);
    if (runner.GetErrorCode() == 0)
        return;

    StackFrame* top = runner.GetTopFrame();
    char lineBuffer[kLineCapacity];
    char partBuffer[kLineCapacity];
    FixedString line(lineBuffer, kLineCapacity);
    FixedString part(partBuffer, kLineCapacity);

    line.Append("TREEASSERT:");
    object.GetDisplayName(part);
    line.AppendFixed(part);
    line.Append(" this=\"");
    // One buffer serves three names in turn, so it is emptied before each reuse.
    part.Clear();
    object.GetDebugName(part);
    line.AppendFixed(part);
    line.Append("\", obj=\"");
    part.Clear();
    if (top && object.GetDebugNameOfObject(top->GetStackObject(), part))
        line.AppendFixed(part);
    else
        line.Append("?");
    line.Append("\" TreeID=");
    if (top) {
        // This prints the raw word as signed: the sentinel shows as -1, and tree 5 with its flag
        // set (0x8005) as -32763.
        line.AppendInt(s16(top->GetTreeWord()));
        line.Append(",NodeID=");
        line.AppendInt(top->GetNode());
        line.Append(", from behavior=");
        const TreeSource* source = top->GetTreeSource();
        if (source && source->GetType())
            line.Append(source->GetType()->GetName());
    } else {
        line.Append("?,?");
    }
    WriteLine(line.CStr());

    // The line and the hook come before the restart, while the runner still holds the failed
    // frames.
    if (gHooks.noteRestart)
        gHooks.noteRestart(runner);
    object.Restart(0);
}
