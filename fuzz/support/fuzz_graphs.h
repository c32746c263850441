// Object graphs for the targets of graph readers: an input whose first byte picks the stream a graph is read
// from (bit 0 set: a file stream; clear: a storable stream over an exact-size copy) and the seeds written the
// same way, and the bytes a memory stream holds.
#pragma once

#include "byte_builders.h"
#include "fuzz_target.h"
#include "io/e_storable.h"

namespace fuzz {

inline Bytes BytesOf(const EMemoryStream& memory)
{
    Bytes bytes(memory.GetSize());
    for (u32 i = 0; i < memory.GetSize(); ++i)
        bytes[i] = memory.ByteAt(i);
    return bytes;
}

// The root of the graph the input holds; null for an empty input or a null root.
inline EStorable* ReadGraph(const u8* data, size_t size)
{
    EStorable* root = nullptr;
    if (size == 0)
        return root;
    if (data[0] & 1) {
        streamtest::ByteStream file(Bytes(data + 1, data + size));
        file.ReadObjectRef(root);
    } else {
        ExactCopy graph(data + 1, size - 1);
        EMemoryReadStream stream(graph.Data(), u32(graph.Size()));
        stream.ReadObjectRef(root);
    }
    return root;
}

// The graph rooted at `root` as an input read from the stream kind `kind`.
inline Bytes GraphInput(u8 kind, const EStorable* root)
{
    EMemoryStream memory;
    memory.WriteObjectRef(root);
    Bytes bytes = {kind};
    const Bytes graph = BytesOf(memory);
    bytes.insert(bytes.end(), graph.begin(), graph.end());
    return bytes;
}

} // namespace fuzz
