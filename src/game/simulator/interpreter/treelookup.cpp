#include "simulator/interpreter/treelookup.h"

#include "base/e_endian.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/objectresourcefactory.h"

namespace {

// Most recently used first. Entries are made once, when the first source attaches, and rebound in place.
ResBehavTree* sCache[TreeLookup::kCacheSize];
u32           sCacheCount = 0;

constexpr u32 kNodeOpcodeAt = 0;
constexpr u32 kNodeTrueAt = 2;
constexpr u32 kNodeFalseAt = 3;
constexpr u32 kNodeOperandsAt = 4;

void MoveToFront(u32 position)
{
    ResBehavTree* entry = sCache[position];
    for (u32 i = position; i > 0; --i)
        sCache[i] = sCache[i - 1];
    sCache[0] = entry;
}

// An entry counts as bound to a key only while it holds the tree's data: a failed rebind leaves the key
// behind without data.
bool IsBoundTo(const ResBehavTree* entry, const ResourceKey& key) { return entry->GetData() && entry->GetKey() == key; }

// The cache entry bound to the source's tree of that id, moved to the front; null when the tree is missing.
ResBehavTree* BoundTree(TreeSource* source, s32 treeId)
{
    const s32 file = source ? source->SourceForId(treeId) : TreeSource::kNoFile;
    if (file < 0 || sCacheCount == 0)
        return nullptr;
    const ResourceKey key{u32(file), u16(treeId)};
    for (u32 i = 0; i < sCacheCount; ++i)
        if (IsBoundTo(sCache[i], key)) {
            MoveToFront(i);
            return sCache[0];
        }
    // The least recently used entry is rebound; when that fails the order stays as it was.
    ResBehavTree* last = sCache[sCacheCount - 1];
    if (!TreeSource::FindTree(source, treeId, &last, false))
        return nullptr;
    MoveToFront(sCacheCount - 1);
    return sCache[0];
}

} // namespace

u8 TreeNode::OperandByte(u32 n) const
{
    if (n >= 2 * 4)
        return 0;
    const u16 word = u16(operands[n / 2]);
    return (n & 1) ? u8(word) : u8(word >> 8);
}

void TreeLookup::Install()
{
    TreeSource::CacheHooks hooks;
    hooks.attached = &SourceAttached;
    hooks.detached = &SourceDetached;
    TreeSource::SetCacheHooks(hooks);
    if (TreeSource::GetLiveCount() != 0)
        SourceAttached();
}

void TreeLookup::SourceAttached()
{
    if (sCacheCount != 0)
        return;
    for (u32 i = 0; i < kCacheSize; ++i) {
        ObjectDataObject* made = nullptr;
        if (!ObjectResourceFactory::Instance()->CreateFor(ResBehavTree::kInterface,
                                                          ResourceKey{ResourceKey::kNoSource, 0}, &made))
            break;
        sCache[sCacheCount++] = static_cast<ResBehavTree*>(made);
    }
}

void TreeLookup::SourceDetached()
{
    if (TreeSource::GetLiveCount() != 0)
        return;
    while (sCacheCount != 0) {
        ResBehavTree* entry = sCache[--sCacheCount];
        sCache[sCacheCount] = nullptr;
        entry->Release();
    }
}

u32 TreeLookup::CacheCount() { return sCacheCount; }

ResBehavTree* TreeLookup::CacheEntry(u32 position) { return position < sCacheCount ? sCache[position] : nullptr; }

bool TreeLookup::FindNode(TreeSource* source, s32 treeId, s32 node, const u8** out)
{
    if (!out)
        return false;
    *out = nullptr;
    const ResBehavTree* tree = BoundTree(source, treeId);
    if (!tree || node < 0 || node >= tree->GetNodeCount())
        return false;
    *out = tree->GetNode(node);
    return *out != nullptr;
}

bool TreeLookup::CopyNode(TreeSource* source, s32 treeId, s32 node, TreeNode* out)
{
    const u8* bytes = nullptr;
    if (!out || !FindNode(source, treeId, node, &bytes))
        return false;
    out->opcode = EBE::Read16(bytes + kNodeOpcodeAt);
    out->trueTarget = bytes[kNodeTrueAt];
    out->falseTarget = bytes[kNodeFalseAt];
    for (u32 k = 0; k < 4; ++k)
        out->operands[k] = s16(EBE::Read16(bytes + kNodeOperandsAt + 2 * k));
    return true;
}

bool TreeLookup::IsNodeTargeted(TreeSource* source, s32 treeId, s32 node)
{
    const u8* bytes = nullptr;
    if (!FindNode(source, treeId, node, &bytes))
        return false;
    // The fetch left the tree's entry at the front.
    const ResBehavTree* tree = sCache[0];
    const s32 count = tree->GetNodeCount();
    for (s32 n = 0; n < count; ++n) {
        const u8* other = tree->GetNode(n);
        if (!other)
            break;
        if (n != node && (other[kNodeTrueAt] == node || other[kNodeFalseAt] == node))
            return true;
    }
    return false;
}
