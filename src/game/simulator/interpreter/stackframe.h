// One running behaviour tree on an object's call stack: a frame.
//
// A frame lives inside its object's frame arena (`TreeStack`): a 20-byte header, then the tree's signed
// 16-bit arguments, then its locals, the whole rounded to a multiple of 4 so that the next frame's header
// stays aligned (`SizeOf`). The header names the tree (low 15 bits of the tree word; bit 15 is a flag; the
// word 0xFFFF is the sentinel frame of an immediate run), the node that runs next, the object the tree works
// on (the stack object, 0 none), the two counts, a word of state a primitive keeps while it waits (0 while
// the frame simply steps) and the tree source that resolves the frame's tree ids. The source is held as a
// 32-bit console address, never as a host pointer, so the header is 20 bytes on every host: the saved arena
// capacity and the frames' offsets depend on it.
//
// Frame addresses die with the next growth of the arena: nothing keeps one across a push (refetch by index).
// A header is written field by field; nothing casts it over stored bytes. Application thread only.
#pragma once

#include "base/e_types.h"

class Recon;
class TreeSource;
class TreeSourceStreamer;

class StackFrame {
public:
    static constexpr u32 kHeaderBytes = 20;
    static constexpr u16 kNoTree = 0xFFFF;       // the whole tree word: the sentinel of an immediate run
    static constexpr u16 kFlagBit = 0x8000;
    static constexpr u16 kTreeIdMask = 0x7FFF;

    // Header bytes plus 2 x (arguments + locals) rounded up to a multiple of 8.
    static constexpr u32 SizeOf(u32 arguments, u32 locals) { return kHeaderBytes + ((arguments + locals + 3) * 2 & ~7u); }

    StackFrame() = default;                      // tree 0, node 0, no object, no values, state 0, no source

    s32         GetTreeId() const;               // low 15 bits; -1 for the word 0xFFFF
    void        SetTreeId(s32 id);               // -1 stores 0xFFFF; otherwise the id with bit 15 kept
    u16         GetTreeWord() const { return mTreeWord; }
    bool        GetFlag() const { return mTreeWord != kNoTree && (mTreeWord & kFlagBit) != 0; }
    void        SetFlag(bool on);                // leaves the word 0xFFFF alone
    s16         GetNode() const { return mNode; }
    void        SetNode(s16 node) { mNode = node; }
    s16         GetStackObject() const { return mStackObject; }
    void        SetStackObject(s16 id) { mStackObject = id; }
    s16*        GetStackObjectCell() { return &mStackObject; }   // the operand scope of the stack object id
    u8          GetLocalCount() const { return mLocalCount; }
    u8          GetArgumentCount() const { return mArgumentCount; }
    void        SetCounts(u8 arguments, u8 locals) { mArgumentCount = arguments; mLocalCount = locals; }
    u32         GetPrimitiveState() const { return mPrimitiveState; }
    void        SetPrimitiveState(u32 state) { mPrimitiveState = state; }
    TreeSource* GetTreeSource() const;
    void        SetTreeSource(TreeSource* source);

    // The values after the header; only meaningful for a frame that lives in an arena.
    s16*        GetArguments() { return reinterpret_cast<s16*>(reinterpret_cast<u8*>(this) + kHeaderBytes); }
    const s16*  GetArguments() const { return reinterpret_cast<const s16*>(reinterpret_cast<const u8*>(this) + kHeaderBytes); }
    s16*        GetLocals() { return GetArguments() + mArgumentCount; }
    const s16*  GetLocals() const { return GetArguments() + mArgumentCount; }
    u32         SizeOf() const { return SizeOf(mArgumentCount, mLocalCount); }
    StackFrame* NextInArena() { return reinterpret_cast<StackFrame*>(reinterpret_cast<u8*>(this) + SizeOf()); }

    // The header fields of another frame; the tree word through `GetTreeId`, so the copy's flag is clear.
    void        CopyFrom(const StackFrame& other);

    // Saves, loads or measures the frame's stored fields (version 25 on): [26 on: stack object], tree id,
    // node, locals count, argument count, arguments, locals, primitive state, the tree source through the
    // streamer. Loading writes the values behind the header: the caller has made room for the counts that
    // `StreamHeader` read first.
    void        StreamHeader(Recon& stream, u32 version);
    void        StreamValuesAndSource(Recon& stream, u32 version, TreeSourceStreamer& streamer);

private:
    u16 mTreeWord = 0;
    s16 mNode = 0;
    s16 mStackObject = 0;
    u8  mLocalCount = 0;
    u8  mArgumentCount = 0;
    u32 mPrimitiveState = 0;
    u32 mTreeSource = 0;     // console address of the tree source, 0 none
    u32 mReserved = 0;       // keeps the header at its 20 bytes; always 0
};

static_assert(sizeof(StackFrame) == StackFrame::kHeaderBytes, "a frame header is 20 bytes in the arena");
static_assert(alignof(StackFrame) <= 4, "frame sizes are multiples of 4: headers must not need more");
static_assert(StackFrame::SizeOf(0, 0) == 20 && StackFrame::SizeOf(4, 0) == 28 && StackFrame::SizeOf(4, 1) == 36);

// Saves or loads the reference to a frame's tree source (the object type's resource holder answers one).
class TreeSourceStreamer {
public:
    virtual ~TreeSourceStreamer() = default;
    virtual void StreamTreeSourceRef(TreeSource*& source, Recon& stream, u32 version) = 0;
};
