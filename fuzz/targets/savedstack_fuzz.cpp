// Saved frame stacks: any bytes loaded as an object's stack at the record versions whose layouts differ,
// packed or not, into a runner that already holds a frame. A refused stack leaves no frames; a loaded one
// has every frame inside its arena, an arena no larger than the bound allows, and saves at the current
// version to bytes that load back to the same frames.
//
// Input: one option byte (bit 0: packed; the rest picks the version), then the stream.
#include <vector>

#include "../../tests/game/support/tree_test_object.h"
#include "fuzz_recon.h"
#include "fuzz_target.h"
#include "simulator/core/recon.h"
#include "simulator/interpreter/treerunner.h"

namespace {

constexpr u32 kVersions[] = {10, 11, 24, 25, 26, 46, 47, 97};
constexpr u32 kVersionCount = sizeof kVersions / sizeof kVersions[0];
constexpr u32 kSaveVersion = 97;
constexpr u8  kPackedOption = 1;

treetest::TableSourceStreamer* gStreamer = nullptr;

struct FrameValues {
    s32              tree;
    s16              node, stackObject;
    u32              state;
    TreeSource*      source;
    std::vector<s16> arguments, locals;
    bool operator==(const FrameValues&) const = default;
};

std::vector<FrameValues> Take(TreeRunner& runner)
{
    std::vector<FrameValues> frames;
    TreeStack& stack = runner.GetStack();
    const u8* begin = stack.ArenaBegin();
    for (s32 i = 0; i < stack.Count(); ++i) {
        StackFrame* frame = stack.At(i);
        const u8* at = reinterpret_cast<const u8*>(frame);
        if (at < begin || at + frame->SizeOf() > begin + stack.Capacity())
            fuzz::Fail("a loaded frame lies outside its arena");
        FrameValues v{frame->GetTreeId(), frame->GetNode(), frame->GetStackObject(), frame->GetPrimitiveState(),
                      frame->GetTreeSource(), {}, {}};
        v.arguments.assign(frame->GetArguments(), frame->GetArguments() + frame->GetArgumentCount());
        v.locals.assign(frame->GetLocals(), frame->GetLocals() + frame->GetLocalCount());
        frames.push_back(v);
    }
    if (stack.Capacity() > 2 * TreeRunner::kMaxSavedCapacity)
        fuzz::Fail("a loaded arena passed its bound");
    return frames;
}

// The stack of a runner as a thing with a `Stream` routine; `accepted` is what the last pass answered.
struct StackRecord {
    TreeRunner& runner;
    bool        accepted = false;
    void Stream(Recon& stream, u32 version) { accepted = runner.StreamStack(stream, version, *gStreamer); }
};

bool Load(TreeRunner& runner, const u8* data, size_t size, u32 version, bool packed)
{
    StackRecord record{runner};
    fuzz::LoadByStream(record, data, size, version, packed);
    return record.accepted;
}

fuzz::Bytes Save(TreeRunner& runner)
{
    StackRecord record{runner};
    return fuzz::SaveByStream(record, kSaveVersion, false);
}

void SetUp()
{
    gStreamer = new treetest::TableSourceStreamer();
    for (int i = 0; i < 3; ++i)
        gStreamer->sources.push_back(treetest::ConsoleIdentity());
}

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    const bool packed = (data[0] & kPackedOption) != 0;
    const u32 version = kVersions[(data[0] >> 1) % kVersionCount];

    treetest::TestTreeObject runner;
    StackFrame header;
    header.SetTreeId(4100);
    header.SetCounts(2, 2);
    header.SetTreeSource(gStreamer->sources[0]);
    runner.GetStack().Push(header, nullptr, 0);
    const std::vector<FrameValues> before = Take(runner);

    const bool loaded = Load(runner, data + 1, size - 1, version, packed);
    if (!loaded) {
        if (runner.GetFrameCount() != 0)
            fuzz::Fail("a refused stack left frames");
        return;
    }
    const std::vector<FrameValues> frames = Take(runner);
    if (version <= 10 && frames != before)
        fuzz::Fail("a record without a stack changed the frames");

    const fuzz::Bytes saved = Save(runner);
    treetest::TestTreeObject again;
    if (!Load(again, saved.data(), saved.size(), kSaveVersion, false))
        fuzz::Fail("a saved stack did not load back");
    if (Take(again) != frames)
        fuzz::Fail("a saved stack loaded back to other frames");
}

void MakeSeeds(const fuzz::Seeds& out)
{
    using recontest::LE;
    auto option = [](u32 versionIndex) { return LE().u8v(u8(versionIndex << 1)); };
    out.Add("current", option(7)
                           .u32v(2).u32v(512)
                           .u16v(3).u16v(4100).u16v(0).u8v(1).u8v(2).u16v(5).u16v(6).u16v(7).u32v(0).u16v(0)
                           .u16v(0).u16v(0xFFFF).u16v(0).u8v(0).u8v(0).u32v(1).u16v(0xFFFF)
                           .bytes);
    out.Add("v25", option(3).u32v(1).u32v(64).u16v(300).u16v(2).u8v(0).u8v(1).u16v(9).u32v(0).u16v(1).bytes);
    out.Add("v24", option(2)
                       .u16v(2)
                       .u16v(4100).u16v(5).u16v(3).u32v(7).u16v(0).u16v(1).u16v(2).u16v(3).u16v(4).u16v(2)
                       .u16v(0xFFFF).u16v(0).u16v(0).u32v(1).u16v(0).u16v(0).u16v(0).u16v(0).u16v(0).u16v(0xFFFF)
                       .bytes);
    out.Add("small-capacity", option(7)
                                  .u32v(2).u32v(40)
                                  .u16v(1).u16v(300).u16v(0).u8v(0).u8v(4).u16v(1).u16v(2).u16v(3).u16v(4).u32v(0).u16v(0)
                                  .u16v(2).u16v(301).u16v(0).u8v(1).u8v(4).u16v(5).u16v(6).u16v(7).u16v(8).u16v(9).u32v(0).u16v(1)
                                  .bytes);
}

}  // namespace

const fuzz::Target gFuzzTarget = {&SetUp, &Input, &MakeSeeds, true};
