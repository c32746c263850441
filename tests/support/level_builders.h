// Hand-made level files, byte by byte: a format word, an object graph whose object 0 is the level (of a
// chosen class version, its body words after the header given by the caller), then plain instances and
// bound-tree group nodes, and a trailing word. References inside the bodies are object index + 1: the level
// is 1, instance i is InstanceRef(i), node i is NodeRef(i). No test framework here, so that the fuzz
// targets' seeds can use it too.
#pragma once

#include <vector>

#include "byte_builders.h"
#include "io/e_storable.h"
#include "math/e_bound.h"
#include "resource/e_resource.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"

namespace leveltest {

struct InstanceSpec {
    u32 nameId;
    u32 flags;
};

struct NodeSpec {
    u32 child1;     // references
    u32 child2;
};

struct LevelGraph {
    u16                       levelVersion = 6;
    streamtest::Bytes         body;        // the level's words after its four header words
    std::vector<InstanceSpec> instances;
    std::vector<NodeSpec>     nodes;
    u32                       formatWord = 0;

    u32 InstanceRef(u32 i) const { return 2 + i; }
    u32 NodeRef(u32 i) const { return 2 + u32(instances.size()) + i; }
};

inline void Group(streamtest::BE& be, const EClassRecord& record, u16 version, u32 count)
{
    be.u32v(record.id).u16v(version).u32v(count);
}

// The graph alone: its object count first, as a level file's root reference stands.
inline streamtest::Bytes LevelGraphBytes(const LevelGraph& g)
{
    streamtest::BE be;
    const u32 n = 1 + u32(g.instances.size()) + u32(g.nodes.size());
    be.u32v(n);
    Group(be, EStorable::sClassRecord, EStorable::sClassRecord.version, 0);
    Group(be, EResource::sClassRecord, 0, 0);
    Group(be, EInstance::sClassRecord, 1, 0);
    Group(be, ERLevel::sClassRecord, g.levelVersion, 1);
    if (!g.instances.empty())
        Group(be, EIGameInstance::sClassRecord, 0, u32(g.instances.size()));
    if (!g.nodes.empty())
        Group(be, EBoundTreeNode::sClassRecord, 0, u32(g.nodes.size()));
    be.text("N/A").u32v(ERLevel::kFileHeaderWord).u32v(0).u32v(0).u32v(0).raw(g.body);
    be.u8v(EStorableStream::kBodyMarker);
    for (const InstanceSpec& instance : g.instances) {
        be.u32v(instance.nameId).u32v(0).u32v(0).u32v(instance.flags);
        for (u32 i = 0; i < 6; ++i)
            be.u32v(0);
        be.u8v(EStorableStream::kBodyMarker);
    }
    for (const NodeSpec& node : g.nodes) {
        for (u32 i = 0; i < 6; ++i)
            be.u32v(0);
        be.u32v(0).u32v(node.child1).u32v(node.child2);
        be.u8v(EStorableStream::kBodyMarker);
    }
    be.u32v(0);    // the root: the level
    return be.bytes;
}

inline streamtest::Bytes LevelFileBytes(const LevelGraph& g)
{
    streamtest::BE be;
    be.u32v(g.formatWord).raw(LevelGraphBytes(g)).u32v(0);
    return be.bytes;
}

// Body words: a count and references.
inline streamtest::BE& RefList(streamtest::BE& be, const std::vector<u32>& refs)
{
    be.u32v(u32(refs.size()));
    for (u32 ref : refs)
        be.u32v(ref);
    return be;
}

} // namespace leveltest
