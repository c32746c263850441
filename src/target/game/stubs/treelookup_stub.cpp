// Stand-in for the tree lookup until it is built: no source has any tree, node or constants.
#include "simulator/interpreter/treelookup.h"

u8   TreeNode::OperandByte(u32 n) const { return n < 8 ? u8(u16(operands[n / 2]) >> (n % 2 == 0 ? 8 : 0)) : 0; }
s32  TreeLookup::ScopeOfId(s32) { return 0; }
s32  TreeLookup::ScopeBase(s32) { return 0; }
bool TreeLookup::FindTree(TreeSource*, s32, ResBehavTree**, bool) { return false; }
bool TreeLookup::FindNode(TreeSource*, s32, s32, const u8** out)
{
    if (out)
        *out = nullptr;
    return false;
}
bool TreeLookup::CopyNode(TreeSource*, s32, s32, TreeNode*) { return false; }
bool TreeLookup::IsNodeTargeted(TreeSource*, s32, s32) { return false; }
u32  TreeLookup::TreeClosureStamp(TreeSource*, s32) { return 0; }
bool TreeLookup::FindConstants(TreeSource*, s32, QdBcon**) { return false; }
void TreeLookup::SourceAttached() {}
void TreeLookup::SourceDetached() {}
