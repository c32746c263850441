// A small simulation object for the interpreter's tests, until the real objects exist: a tree runner whose
// primitives a test scripts, whose tree reports go through the interpreter's generic report and assertion,
// and whose restart pushes its main tree again.
//
// `onPrimitive` answers each primitive (true when unset); every primitive run, popped frame, reported error
// code and restart is recorded. The object's names are plain texts a test sets; `others` names the objects
// the assertion may look up by id. The tree-source streamer keeps a table of sources and saves a source as
// its index (-1 for none or an unknown one). Objects that frames name as tree sources must lie in console
// memory (`ConsoleIdentity` hands out such addresses for tests that never look a tree up).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/fixedstring.h"
#include "memory/e_heap.h"
#include "simulator/core/recon.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treerunner.h"

namespace treetest {

class TestTreeObject : public TreeRunner, public TreeErrorObject {
public:
    struct PrimitiveCall {
        s16 opcode;
        s16 operands[4];
        s32 frameIndex;    // the frame's index on the stack when it ran
    };

    TestTreeObject() { Init(4, temps); }

    // IPrimitiveHandler.
    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        PrimitiveCall call{opcode, {operands[0], operands[1], operands[2], operands[3]}, -1};
        for (s32 i = 0; i < GetFrameCount(); ++i)
            if (GetFrameAt(s16(i)) == frame)
                call.frameIndex = i;
        primitives.push_back(call);
        return onPrimitive ? onPrimitive(*this, frame, opcode, operands) : kResultTrue;
    }
    void ReportTreeError(s16 code) override
    {
        reportedErrors.push_back(code);
        TreeErrors::ReportTreeError(*this);
    }
    void OnFramePopped() override { ++framesPopped; }
    s32  ResumeFrame(StackFrame* frame) override { return StepFrom(frame); }
    void ReportTreeAssert() override
    {
        ++assertions;
        TreeErrors::ReportTreeAssert(*this, *this);
    }

    // TreeErrorObject.
    void SetFlags(u32 mask, u32 on) override { flags = on != 0 ? (flags | mask) : (flags & ~mask); }
    bool TestFlags(u32 mask) const override { return (flags & mask) != 0; }
    s16  GetObjectId() const override { return id; }
    void GetDisplayName(FixedString& out) const override { out.Assign(displayName.c_str()); }
    void GetDebugName(FixedString& out) const override { out.Assign(debugName.c_str()); }
    bool GetDebugNameOfObject(s16 other, FixedString& out) const override
    {
        auto found = others.find(other);
        if (found == others.end())
            return false;
        out.Assign(found->second.c_str());
        return true;
    }
    void Restart(s32 mode) override
    {
        restarts.push_back(mode);
        if (mode == 0)
            ResetToTree(mainSource, mainTree);
    }

    std::function<s64(TestTreeObject& self, StackFrame* frame, s16 opcode, const s16* operands)> onPrimitive;
    std::vector<PrimitiveCall> primitives;
    std::vector<s16> reportedErrors;
    std::vector<s32> restarts;
    u32 framesPopped = 0;
    u32 assertions = 0;
    u32 flags = 0;
    s16 id = 1;
    std::string displayName;
    std::string debugName = "object";
    std::map<s16, std::string> others;
    TreeSource* mainSource = nullptr;
    s16 mainTree = 0;
    s16 temps[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Saves a tree source as its i16 index in `sources` (-1: none or not in the table).
class TableSourceStreamer : public TreeSourceStreamer {
public:
    void StreamTreeSourceRef(TreeSource*& source, Recon& stream, u32) override
    {
        s16 index = -1;
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i] == source)
                index = s16(i);
        stream.StreamShorts(&index, 1);
        if (stream.GetMode() == Recon::kLoad)
            source = index >= 0 && size_t(index) < sources.size() ? sources[size_t(index)] : nullptr;
    }

    std::vector<TreeSource*> sources;
};

// A distinct console address that stands for a tree source in tests that never look a tree up; it is a
// small main-heap block, freed with the heap.
inline TreeSource* ConsoleIdentity() { return static_cast<TreeSource*>(EHeap::GetMainHeap()->Alloc(8)); }

// Records every assertion line while alive.
class AssertCapture {
public:
    AssertCapture() { TreeErrors::SetAssertSink(&AssertCapture::Sink); Lines().clear(); }
    ~AssertCapture() { TreeErrors::SetAssertSink(nullptr); }
    const std::vector<std::string>& lines() const { return Lines(); }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Sink(const char* line) { Lines().push_back(line); }
};

// Records what the object module is asked through the interpreter's hooks while alive.
class ModuleHooksCapture {
public:
    struct FlagCall {
        s16  id;
        u32  flag;
        bool on;
    };
    ModuleHooksCapture()
    {
        State() = {};
        TreeErrors::SetHooks({&ModuleHooksCapture::SetFlag, &ModuleHooksCapture::NoteRestart});
    }
    ~ModuleHooksCapture() { TreeErrors::SetHooks({nullptr, nullptr}); }
    const std::vector<FlagCall>& flagCalls() const { return State().flags; }
    const std::vector<TreeRunner*>& restarts() const { return State().restarts; }

private:
    struct Calls {
        std::vector<FlagCall>    flags;
        std::vector<TreeRunner*> restarts;
    };
    static Calls& State()
    {
        static Calls calls;
        return calls;
    }
    static void SetFlag(s16 id, u32 flag, bool on) { State().flags.push_back({id, flag, on}); }
    static void NoteRestart(TreeRunner& runner) { State().restarts.push_back(&runner); }
};

}  // namespace treetest
