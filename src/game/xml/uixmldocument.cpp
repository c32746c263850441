// The game's XML reader: nodes, documents and the provider (see xml/uixmldocument.h).
#include "xml/uixmldocument.h"

#include <cstring>
#include <new>

#include "xml/uixmlscan.h"

namespace uixmldocument {

char gBufferA[uixml::kTextBytes];   // node names, text values, attribute names
char gBufferB[uixml::kTextBytes];   // attribute values

constexpr char kNoText[] = "";

} // namespace uixmldocument

// ---- Nodes --------------------------------------------------------------------------------------------------

UIXmlNode::UIXmlNode(const char* text, UIXmlNode* parent, s32 index)
    : mText(text), mType(*text == '<' ? kElement : kText), mParent(parent), mIndex(index)
{
}

UIXmlNode::~UIXmlNode()
{
    DestroyDescendants();
    delete[] mChildren;
}

// Deepest first, last child first: each node is deleted once its own children are gone, so no destructor
// recurses.
void UIXmlNode::DestroyDescendants()
{
    UIXmlNode* node = this;
    for (;;) {
        if (node->mChildCount > 0) {
            node = node->mChildren[node->mChildCount - 1];
            continue;
        }
        if (node == this)
            return;
        UIXmlNode* parent = node->mParent;
        parent->mChildren[--parent->mChildCount] = nullptr;
        delete node;
        node = parent;
    }
}

bool UIXmlNode::MakeChildren(u32* budget)
{
    const s32 count = uixml::CountChildren(mText);
    if (count <= 0 || *budget == 0)
        return false;
    const s32 wanted = u32(count) > *budget ? s32(*budget) : count;
    mChildren = new (std::nothrow) UIXmlNode*[size_t(wanted)];
    if (!mChildren)
        return false;
    // The same walk as the count: the first child and the elements after it, or the one text child.
    const char* s = uixml::FirstChildStart(mText);
    if (!s) {
        const char* end = mText;
        while (*end && *end != '>')
            ++end;
        s = *end ? end + 1 : end;
    }
    for (s32 i = 0; i < wanted && s; ++i) {
        UIXmlNode* child = new (std::nothrow) UIXmlNode(s, this, i);
        if (!child)
            break;
        mChildren[mChildCount++] = child;
        s = uixml::SkipElement(s);
        if (s && s[0] == '<' && s[1] == '/')
            s = nullptr;
    }
    *budget -= u32(mChildCount);
    if (mChildCount == 0) {
        delete[] mChildren;
        mChildren = nullptr;
    }
    return mChildCount > 0;
}

// Pre-order, children in order, as a recursive build would make them; the way back up goes through the
// parent links and each node's place in its parent.
u32 UIXmlNode::BuildTree(UIXmlNode* top, u32 budget)
{
    const u32 start = budget;
    UIXmlNode* node = top;
    bool descend = node->MakeChildren(&budget);
    for (;;) {
        if (descend) {
            node = node->mChildren[0];
            descend = node->MakeChildren(&budget);
            continue;
        }
        while (node != top && node->mIndex + 1 >= node->mParent->mChildCount)
            node = node->mParent;
        if (node == top)
            return start - budget;
        node = node->mParent->mChildren[node->mIndex + 1];
        descend = node->MakeChildren(&budget);
    }
}

JotXmlAttribute UIXmlNode::FirstAttribute()
{
    mAttributeIndex = 0;
    return NextAttribute();
}

JotXmlAttribute UIXmlNode::NextAttribute()
{
    const char* start = uixml::AttributeStart(mText, mAttributeIndex);
    if (!start)
        return {nullptr, nullptr};
    uixml::ReadAttribute(start, uixmldocument::gBufferA, uixmldocument::gBufferB);
    ++mAttributeIndex;
    return {uixmldocument::gBufferA, uixmldocument::gBufferB};
}

JotXmlNodeInterface* UIXmlNode::FirstChildNode()
{
    mChildIndex = 0;
    return NextChildNode();
}

JotXmlNodeInterface* UIXmlNode::NextChildNode()
{
    if (mChildIndex < 0 || mChildIndex >= mChildCount)
        return nullptr;
    return mChildren[mChildIndex++];
}

JotXmlNodeInterface* UIXmlNode::GetFirstChild() { return mChildCount >= 1 ? mChildren[0] : nullptr; }
JotXmlNodeInterface* UIXmlNode::GetLastChild() { return mChildCount >= 1 ? mChildren[mChildCount - 1] : nullptr; }

JotXmlNodeInterface* UIXmlNode::GetNextSibling()
{
    if (!mParent || mParent->mChildCount < 2 || mIndex + 1 >= mParent->mChildCount)
        return nullptr;
    return mParent->mChildren[mIndex + 1];
}

JotXmlNodeInterface* UIXmlNode::GetPreviousSibling()
{
    if (!mParent || mParent->mChildCount < 2 || mIndex <= 0)
        return nullptr;
    return mParent->mChildren[mIndex - 1];
}

JotXmlNodeInterface* UIXmlNode::GetParentNode() { return mParent ? mParent->mFace : nullptr; }

const char* UIXmlNode::GetNodeName()
{
    if (mType != kElement)
        return nullptr;
    uixml::ReadTagName(mText, uixmldocument::gBufferA);
    return uixmldocument::gBufferA;
}

const char* UIXmlNode::GetNodeValue()
{
    if (mType != kText)
        return nullptr;
    uixml::ReadRawText(mText, uixmldocument::gBufferA);
    return uixmldocument::gBufferA;
}

// ---- Documents ----------------------------------------------------------------------------------------------

struct UIXmlDocument::TextBlock {
    TextBlock* older;   // the parse before this one, kept for the nodes handed out of it
    char*      text;
    UIXmlNode* top;
};

UIXmlDocument::UIXmlDocument() : mNode(uixmldocument::kNoText, nullptr, 0)
{
    mNode.mFace = this;
}

UIXmlDocument::~UIXmlDocument()
{
    // The node part's one child is the current block's top node: the blocks own every tree.
    mNode.mChildCount = 0;
    delete[] mNode.mChildren;
    mNode.mChildren = nullptr;
    while (TextBlock* block = mBlock) {
        mBlock = block->older;
        delete block->top;
        delete[] block->text;
        delete block;
    }
}

const char* UIXmlDocument::Text() const { return mBlock ? mBlock->text : nullptr; }

void UIXmlDocument::ParseXml(const char* text)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    TextBlock* block = new (std::nothrow) TextBlock{mBlock, nullptr, nullptr};
    char* copy = block ? new (std::nothrow) char[length + 1] : nullptr;
    if (copy)
        std::memcpy(copy, text, length + 1);   // before the top node, whose type is its first character's
    if (!mNode.mChildren)
        mNode.mChildren = new (std::nothrow) UIXmlNode*[1];
    UIXmlNode* top = copy && mNode.mChildren ? new (std::nothrow) UIXmlNode(copy, &mNode, 0) : nullptr;
    if (!top) {   // the document keeps what it had
        delete[] copy;
        delete block;
        return;
    }
    block->text = copy;
    block->top = top;
    mBlock = block;
    mNode.mText = copy;
    mNode.mChildren[0] = top;
    mNode.mChildCount = 1;
    UIXmlNode::BuildTree(top, u32(length) * 2 + 2);
}

JotXmlDocumentInterface* UIXmlFactory::CreateDocument(const char* text)
{
    UIXmlDocument* document = new (std::nothrow) UIXmlDocument();
    if (document && text && text[0])
        document->ParseXml(text);
    return document;
}
