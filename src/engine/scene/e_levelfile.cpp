// Level files: the level's stored body, the level file around its object graph, the replacement of a
// level's file content and the "levels" set's reader (see scene/e_level.h).
#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include "containers/e_growvector.h"
#include "io/e_payloadreader.h"
#include "io/e_stream.h"
#include "math/e_bound.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "text/e_log.h"

// An entry of the level's priority map. Not file-local: the level's file body (declared by the level's
// header) holds them.
struct ELevelMapPair {
    u32        priority;
    EInstance* instance;
};

namespace {

typedef EVector<EInstance*> InstanceList;

// Reads a level body's references. A reference or count that is wrong but whose words are there is read
// past and marks the body invalid, so that the graph's later bodies stay in step; false answers a body
// whose words are not there (a short read, or a count beyond the bytes left).
template <typename Stream> struct BodyReader {
    Stream& stream;
    bool    valid = true;

    // One reference inside a graph: null for 0, else the object of that index. An index beyond the graph's
    // table, or a reference outside a graph (where it would be a graph of its own), is invalid.
    bool Reference(EStorable*& object)
    {
        object = nullptr;
        u32 value = 0;
        if (!stream.ReadBE32(value))
            return false;
        if (value == 0)
            return true;
        if (!stream.mInGraph || !stream.mObjectTable || value > stream.mObjectCount)
            valid = false;
        else
            object = stream.mObjectTable[value - 1];
        return true;
    }

    // A reference that must name an instance.
    bool Instance(EInstance*& instance)
    {
        EStorable* object = nullptr;
        if (!Reference(object))
            return false;
        instance = EStorableCast<EInstance>(object);
        valid = valid && instance;
        return true;
    }

    // A count of records of `recordWords` words, held to what the bytes left can hold before any storage
    // is sized by it; one above `capacity` is read past.
    bool Count(u32 recordWords, u32 capacity, u32& count, bool& fits)
    {
        if (!stream.ReadBE32(count) || count > stream.Remaining() / (4 * recordWords))
            return false;
        fits = count <= capacity;
        valid = valid && fits;
        return true;
    }

    bool Skip(u32 words)
    {
        u32 word = 0;
        for (u32 i = 0; i < words; ++i)
            if (!stream.ReadBE32(word))
                return false;
        return true;
    }

    bool Instances(u32 capacity, InstanceList& out)
    {
        u32 count = 0;
        bool fits = false;
        if (!Count(1, capacity, count, fits))
            return false;
        if (!fits)
            return Skip(count);
        if (!out.Resize(count))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!Instance(out[i]))
                return false;
        return true;
    }

    bool UpdateMap(EVector<ELevelMapPair>& out)
    {
        u32 count = 0;
        bool fits = false;
        if (!Count(2, ERLevel::kUpdateMapCapacity, count, fits))
            return false;
        if (!fits)
            return Skip(2 * count);
        if (!out.Resize(count))
            return false;
        for (u32 i = 0; i < count; ++i)
            if (!stream.ReadBE32(out[i].priority) || !Instance(out[i].instance))
                return false;
        return true;
    }
};

bool Append(InstanceList& to, const InstanceList& from)
{
    for (u32 i = 0; i < from.Count(); ++i)
        if (!to.PushBack(from[i]))
            return false;
    return true;
}

// The leaves of a group tree in first-then-second order, and its nodes. False when the tree is deeper than
// the bound, loops, shares a node or has a leaf that is not an instance. A tree of a graph of
// `objectCount` objects reaches each object at most once, so more visits than that mean a loop or a
// shared node, and the walk stops there.
bool FlattenGroups(EStorable* root, u32 objectCount, InstanceList& leaves, EVector<EBoundTreeNode*>& nodes)
{
    struct Pending {
        EStorable* object;
        u32        depth;
    };
    EVector<Pending> stack;
    if (!stack.PushBack(Pending{root, 1}))
        return false;
    u32 visits = 0;
    while (!stack.IsEmpty()) {
        const Pending next = stack[stack.Count() - 1];
        stack.Resize(stack.Count() - 1, stack.Capacity());
        if (!next.object)
            continue;
        if (++visits > objectCount)
            return false;
        if (EBoundTreeNode::IsNode(next.object)) {
            EBoundTreeNode* node = static_cast<EBoundTreeNode*>(next.object);
            if (next.depth > ERLevel::kMaxGroupDepth || !nodes.PushBack(node) ||
                !stack.PushBack(Pending{node->child2, next.depth + 1}) ||
                !stack.PushBack(Pending{node->child1, next.depth + 1}))
                return false;
            continue;
        }
        EInstance* leaf = EStorableCast<EInstance>(next.object);
        if (!leaf || !leaves.PushBack(leaf))
            return false;
    }
    std::sort(nodes.begin(), nodes.end());
    return std::adjacent_find(nodes.begin(), nodes.end()) == nodes.end();
}

} // namespace

// A body as read, before the graph's other bodies are: taken whole by TakeFileBody or dropped.
struct ERLevel::FileBody {
    bool             grouped = false;
    u32              objectCount = 0;
    EStorable*       groupRoot = nullptr;
    InstanceList     listA;
    InstanceList     listB;
    InstanceList     draw;
    InstanceList     fade;
    InstanceList     overlay;
    InstanceList     spare;
    EVector<ELevelMapPair> map;
    u32              regions[3] = {0, 0, 0};
};

// ---- The body -----------------------------------------------------------------------------------------

void ERLevel::Read(EStorableStream& stream)
{
    EResource::Read(stream);
    ReadBody(stream, true);
}

void ERLevel::ReadFromFile(EStream& stream)
{
    EResource::ReadFromFile(stream);
    ReadBody(stream, false);
}

template <typename Stream> void ERLevel::ReadBody(Stream& stream, bool grouped)
{
    DiscardFileBody();
    mFileRefused = false;
    auto refuse = [this] { mFileRefused = true; };
    for (u32 i = 0; i < 4; ++i) {
        u32 header = 0;
        if (!stream.ReadBE32(header)) {
            refuse();
            return;
        }
    }
    // A version this reader does not know is no refusal: the level stays empty.
    const s32 version = sClassRecord.loadedVersion;
    if (version < (grouped ? 0 : 2) || version > 6)
        return;
    FileBody* body = new (std::nothrow) FileBody();
    if (!body) {
        refuse();
        return;
    }
    body->objectCount = stream.mObjectCount;
    BodyReader<Stream> read{stream};
    bool ok;
    if (version <= 1) {
        body->grouped = true;
        EStorable* unused = nullptr;
        ok = read.Reference(body->groupRoot) && read.Instances(kDrawCapacity, body->listA) &&
             read.Instances(kDrawCapacity, body->listB) && read.UpdateMap(body->map) && read.Reference(unused);
        read.valid = read.valid && (!body->groupRoot || EBoundTreeNode::IsNode(body->groupRoot) ||
                                    EStorable::IsKindOf(body->groupRoot, &EInstance::sClassRecord));
    } else {
        ok = read.UpdateMap(body->map);
        if (version == 6) {
            ok = ok && stream.ReadBE32(body->regions[0]) && read.Instances(kOverlayCapacity, body->overlay) &&
                 stream.ReadBE32(body->regions[1]) && stream.ReadBE32(body->regions[2]) &&
                 read.Instances(kFadeCapacity, body->fade);
        } else {
            ok = ok && (version < 5 || read.Instances(kSpareCapacity, body->spare));
            ok = ok && (version < 4 || read.Instances(kOverlayCapacity, body->overlay));
            ok = ok && (version < 3 || read.Instances(kFadeCapacity, body->fade));
        }
        ok = ok && read.Instances(kDrawCapacity, body->draw);
    }
    ok = ok && read.valid;
    if (!ok) {
        delete body;
        refuse();
        return;
    }
    mFileBody = body;
}

namespace {

// The kinds a level file holds: instances, group nodes and levels. None owns another object of a graph (a
// level owns only what it took), so each can go alone.
bool IsFileKind(const EStorable* object)
{
    return EStorable::IsKindOf(object, &EInstance::sClassRecord) || EBoundTreeNode::IsNode(object) ||
           EStorable::IsKindOf(object, &ERLevel::sClassRecord);
}

// The objects of a level file's graph that no level took. An object of another kind may own others of the
// graph, which nothing here knows: it is left alone, as the graph's reader leaves a graph without a root.
void DropGraphObjects(const EVector<EStorable*>& made, const EStorable* kept)
{
    for (u32 i = 0; i < made.Count(); ++i)
        if (made[i] != kept && IsFileKind(made[i]))
            made[i]->Destroy();
}

} // namespace

void ERLevel::DiscardFileBody()
{
    delete mFileBody;
    mFileBody = nullptr;
}

bool ERLevel::TakeFileBody()
{
    FileBody* body = mFileBody;
    mFileBody = nullptr;
    if (!body)
        return false;
    InstanceList grouped;
    EVector<EBoundTreeNode*> nodes;
    bool ok = true;
    if (body->grouped)
        ok = FlattenGroups(body->groupRoot, body->objectCount, grouped, nodes) && Append(body->draw, grouped) &&
             Append(body->draw, body->listA) && Append(body->draw, body->listB);
    const InstanceList& draw = body->draw;
    const u64 regionSum = u64(body->regions[0]) + body->regions[1] + body->regions[2];
    ok = ok && draw.Count() <= kDrawCapacity && regionSum <= draw.Count() && mDrawCount == 0 && mFadeCount == 0 &&
         mOverlayCount == 0 && mSpareCount == 0;
    for (u32 i = 0; ok && i < draw.Count(); ++i)
        ok = !(draw[i]->flags & (EInstance::kShadowCaster | EInstance::kRoomInstance));

    // No instance may stand twice: the level destroys what it holds.
    InstanceList held;
    ok = ok && Append(held, draw) && Append(held, body->fade) && Append(held, body->overlay) &&
         Append(held, body->spare);
    if (ok) {
        std::sort(held.begin(), held.end());
        ok = std::adjacent_find(held.begin(), held.end()) == held.end();
    }
    // The update map: a later pair of an equal priority replaces the earlier one's instance; what stays
    // must be held by the level, each instance once.
    EVector<ELevelMapPair>& map = body->map;
    std::stable_sort(map.begin(), map.end(), [](const ELevelMapPair& a, const ELevelMapPair& b) {
        return s32(a.priority) < s32(b.priority);
    });
    EVector<ELevelMapPair> kept;
    for (u32 i = 0; ok && i < map.Count(); ++i)
        if (i + 1 == map.Count() || map[i + 1].priority != map[i].priority)
            ok = std::binary_search(held.begin(), held.end(), map[i].instance) && kept.PushBack(map[i]);
    InstanceList mapped;
    for (u32 i = 0; ok && i < kept.Count(); ++i)
        ok = mapped.PushBack(kept[i].instance);
    if (ok) {
        std::sort(mapped.begin(), mapped.end());
        ok = std::adjacent_find(mapped.begin(), mapped.end()) == mapped.end();
    }
    if (!ok) {
        delete body;
        return false;
    }

    for (u32 i = 0; i < draw.Count(); ++i) {
        mDrawArray[i] = draw[i];
        draw[i]->level = this;
    }
    mDrawCount = draw.Count();
    for (u32 i = 0; i < grouped.Count(); ++i) {
        grouped[i]->group = nullptr;
        grouped[i]->flags &= ~EInstance::kGrouped;
    }
    for (auto [from, set, count] : {std::tuple{&body->fade, mFadeSet, &mFadeCount},
                                    std::tuple{&body->overlay, mOverlaySet, &mOverlayCount},
                                    std::tuple{&body->spare, mSpareSet, &mSpareCount}}) {
        for (u32 i = 0; i < from->Count(); ++i) {
            set[i] = (*from)[i];
            set[i]->level = this;
        }
        *count = from->Count();
    }
    SetPrePassCounts(s32(body->regions[0]), s32(body->regions[1]), s32(body->regions[2]), s32(regionSum));
    // The entries read are recorded in their instances, so that taking one out of the level also takes
    // out its entry.
    while (EMapNode* node = updateMap.First()) {
        reinterpret_cast<EInstance*>(node->value)->updateNode = nullptr;
        updateMap.RemoveNode(node);
    }
    for (u32 i = 0; i < kept.Count(); ++i)
        kept[i].instance->updateNode = updateMap.Insert(UpdateKey(s32(kept[i].priority)), uintptr_t(kept[i].instance), true);
    // The group nodes were only the tree's shape.
    for (u32 i = 0; i < nodes.Count(); ++i)
        nodes[i]->Destroy();
    delete body;
    return true;
}

void ERLevel::Write(EStorableStream& stream) const
{
    EResource::Write(stream);
    stream.WriteBE32(kFileHeaderWord);
    for (u32 i = 0; i < 3; ++i)
        stream.WriteBE32(0);
    // Only entries of instances the file holds: a reader refuses a map naming anything else.
    auto held = [this](const EInstance* instance) {
        for (auto [set, count] : {std::pair{mDrawArray, mDrawCount}, std::pair{mFadeSet, mFadeCount},
                                  std::pair{mOverlaySet, mOverlayCount}, std::pair{mSpareSet, mSpareCount}})
            for (u32 i = 0; i < count; ++i)
                if (set[i] == instance)
                    return true;
        return false;
    };
    u32 entries = 0;
    for (EMapNode* node = updateMap.First(); node; node = node->Next())
        entries += held(reinterpret_cast<const EInstance*>(node->value));
    stream.WriteBE32(entries);
    for (EMapNode* node = updateMap.First(); node; node = node->Next()) {
        const EInstance* instance = reinterpret_cast<const EInstance*>(node->value);
        if (!held(instance))
            continue;
        stream.WriteBE32(node->key ^ UpdateKey(0));
        stream.WriteObjectRef(instance);
    }
    auto writeSet = [&stream](EInstance* const* set, u32 count) {
        stream.WriteBE32(count);
        for (u32 i = 0; i < count; ++i)
            stream.WriteObjectRef(set[i]);
    };
    stream.WriteBE32(u32(prePassCounts[0]));
    writeSet(mOverlaySet, mOverlayCount);
    stream.WriteBE32(u32(prePassCounts[1]));
    stream.WriteBE32(u32(prePassCounts[2]));
    writeSet(mFadeSet, mFadeCount);
    writeSet(mDrawArray, mDrawCount);
}

// ---- The file -----------------------------------------------------------------------------------------

template <typename Stream> ERLevel* ERLevel::ReadFile(Stream& stream)
{
    u32 format = 0;
    if (!stream.ReadBE32(format))
        return nullptr;
    EStorable* root = nullptr;
    EVector<EStorable*> made;
    stream.ReadObjectRef(root, made);
    ERLevel* level = EStorableCast<ERLevel>(root);
    if (!level) {
        // No level: nothing of the graph is kept. A root of another kind goes as it always did, alone when
        // it may own others of the graph.
        if (!root || IsFileKind(root))
            DropGraphObjects(made, nullptr);
        else
            root->Destroy();
        return nullptr;
    }
    u32 trailing = 0;
    stream.ReadBE32(trailing);
    bool refused = level->mFileRefused;
    const bool hasBody = level->mFileBody != nullptr;
    if (!refused && hasBody)
        refused = !level->TakeFileBody();
    // A level that took nothing (refused, or of a version without a body) leaves nothing of its graph.
    if (refused || !hasBody)
        DropGraphObjects(made, level);
    if (refused) {
        ELog("ERLevel: a level file's body does not hold together; the file is refused\n");
        level->Destroy();
        return nullptr;
    }
    return level;
}

ERLevel* ERLevel::ReadLevelFile(EStream& stream, u32 size)
{
    EPayloadStream payload(stream, size);
    ERLevel* level = ReadFile(payload);
    payload.Seek(0, 2);    // past the payload, whatever the graph used of it
    return level;
}

ERLevel* ERLevel::ReadLevelFile(EStorableStream& stream) { return ReadFile(stream); }

bool ERLevel::WriteLevelFile(EStorableStream& stream) const
{
    stream.WriteBE32(0);
    const u32 start = stream.Tell();
    stream.WriteObjectRef(this);
    // A graph that could not be written stands as a null reference, one word.
    const bool written = stream.Tell() - start > 4;
    stream.WriteBE32(0);
    return written;
}

bool ERLevel::ReplaceLoadedContent(EStream* stream)
{
    if (!stream)
        return false;
    // The new file first: one that is refused leaves this level's content as it was.
    ERLevel* second = ReadLevelFile(*stream, stream->Remaining());
    if (!second)
        return false;
    for (u32 i = mDrawCount; i-- > 0;) {
        EInstance* instance = mDrawArray[i];
        if (!(instance->flags & EInstance::kFromLevelFile) || (instance->flags & EInstance::kKeepOnReplace))
            continue;
        RemoveInstance(instance);
        if (i < mDrawCount && mDrawArray[i] == instance)
            continue;    // not this level's to destroy
        instance->Destroy();
    }
    DestroyOwned();
    // The second level's instances go to the front in their own order; what does not fit goes.
    for (u32 i = second->mDrawCount; i-- > 0;) {
        EInstance* instance = second->mDrawArray[i];
        instance->level = nullptr;
        instance->updateNode = nullptr;    // a node of the second level's map
        if (!AddInstanceFront(instance)) {
            instance->Destroy();
            continue;
        }
        Register(instance);
        instance->flags |= EInstance::kFromLevelFile;
    }
    for (auto [from, count, add] : {std::tuple{second->mFadeSet, second->mFadeCount, &ERLevel::AddToFadeSet},
                                    std::tuple{second->mOverlaySet, second->mOverlayCount, &ERLevel::AddToOverlaySet},
                                    std::tuple{second->mSpareSet, second->mSpareCount, &ERLevel::AddToSpareSet}}) {
        for (u32 i = 0; i < count; ++i) {
            // An update entry of the second level's map moves to this level's with the same key.
            const EMapNode* entry = static_cast<const EMapNode*>(from[i]->updateNode);
            const u32       key = entry ? entry->key : 0;
            from[i]->level = nullptr;
            from[i]->updateNode = nullptr;
            if (!(this->*add)(from[i]))
                from[i]->Destroy();
            else if (entry)
                from[i]->updateNode = updateMap.Insert(key, uintptr_t(from[i]), true);
        }
    }
    // The second level keeps nothing, so its destructor frees none of the moved instances.
    second->mDrawCount = 0;
    second->mFadeCount = second->mOverlayCount = second->mSpareCount = 0;
    second->updateMap.Clear();
    second->Release();
    return true;
}

// ---- The "levels" set ---------------------------------------------------------------------------------

void ERLevel::InstallReader() { gLevelSet.SetReader(&ReadForSet); }

EResource* ERLevel::ReadForSet(EKindSet&, EStream* stream, u32 size, u32 id)
{
    if (!stream)
        return nullptr;
    ERLevel* level = ReadLevelFile(*stream, size);
    if (level)
        level->SetId(id);
    return level;
}

ERLevel* ERLevel::RequestById(u32 id) { return EStorableCast<ERLevel>(gLevelSet.GetAndWait(id)); }

ERLevel* ERLevel::RequestByName(const char* name) { return RequestById(EResourceNameToId(name)); }
