/*
 * Packs a frame's tree id and flag into one word, copies headers and streams a frame in two parts.
 * StreamHeader must run before StreamValuesAndSource, which uses the counts to place and size the
 * values.
 */
#include "simulator/interpreter/stackframe.h"

#include "sdk_memory.h"
#include "simulator/core/recon.h"

namespace {

// The version from which a saved frame names its stack object.
constexpr u32 kStackObjectVersion = 26;

}  // namespace

s32 StackFrame::GetTreeId() const { return mTreeWord == kNoTree ? -1 : s32(mTreeWord & kTreeIdMask); }

void StackFrame::SetTreeId(s32 id)
{
    if (id == -1) {
        mTreeWord = kNoTree;
        return;
    }
    // Bit 15 survives, so CopyFrom and StreamHeader zero the word first to drop an old flag.
    mTreeWord = u16((mTreeWord & kFlagBit) | (u32(id) & kTreeIdMask));
}

void StackFrame::SetFlag(bool on)
{
    // Clearing bit 15 of 0xFFFF would leave 0x7FFF, an ordinary tree id, and the sentinel would be
    // lost.
    if (mTreeWord == kNoTree)
        return;
    mTreeWord = on ? u16(mTreeWord | kFlagBit) : u16(mTreeWord & ~kFlagBit);
}

TreeSource* StackFrame::GetTreeSource() const { return FromAddr32As<TreeSource>(mTreeSource); }

void StackFrame::SetTreeSource(TreeSource* source) { mTreeSource = ToAddr32(source); }

void StackFrame::CopyFrom(const StackFrame& other)
{
    mTreeWord = 0;
    SetTreeId(other.GetTreeId());
    mNode = other.mNode;
    mStackObject = other.mStackObject;
    mLocalCount = other.mLocalCount;
    mArgumentCount = other.mArgumentCount;
    mPrimitiveState = other.mPrimitiveState;
    mTreeSource = other.mTreeSource;
    mReserved = 0;
}

void StackFrame::StreamHeader(Recon& stream, u32 version)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    if (version >= kStackObjectVersion)
        stream.StreamShorts(&mStackObject, 1);
    else if (load)
        mStackObject = 0;   // a version-25 record does not hold it
    // The id is written without the flag; -1 becomes 0xFFFF, which loading must map back before
    // the mask reduces it to 0x7FFF.
    u16 tree = u16(GetTreeId());
    stream.StreamShorts(&tree, 1);
    if (load) {
        mTreeWord = 0;
        SetTreeId(tree == kNoTree ? -1 : s32(tree));
    }
    stream.StreamShorts(&mNode, 1);
    stream.StreamBytes(&mLocalCount, 1);
    stream.StreamBytes(&mArgumentCount, 1);
}

void StackFrame::StreamValuesAndSource(Recon& stream, u32 version, TreeSourceStreamer& streamer)
{
    if (mArgumentCount != 0)
        stream.StreamShorts(GetArguments(), mArgumentCount);
    if (mLocalCount != 0)
        stream.StreamShorts(GetLocals(), mLocalCount);
    stream.StreamWords(&mPrimitiveState, 1);
    // The streamer needs a real pointer to read or replace, so the stored address is converted
    // both ways around the call.
    TreeSource* source = GetTreeSource();
    streamer.StreamTreeSourceRef(source, stream, version);
    SetTreeSource(source);
}
