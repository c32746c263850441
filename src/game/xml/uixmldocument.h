// The game's XML reader: the provider the UI host installs in the vector-UI player, and its documents.
//
// A small reader that never fails: a document keeps its own copy of the text and builds, at parse time, a
// tree of nodes that only point into that copy (xml/uixmlscan.h gives the rules). Names, values and
// attributes are produced on demand into two program-wide 128-byte buffers: A holds node names, text values
// and attribute names, B attribute values; every text answered is one of them and is overwritten by the next
// such call. Element nodes have type 1 (their text begins with '<': declarations and comments too), text
// nodes type 3.
//
// The tree is built and destroyed without recursion, so a deeply nested text parses on a small stack.
// Allocations are checked: one that fails leaves its node without children (or the document as it was) and
// the reader goes on. A parse makes at most two nodes per byte of text (the rules can point several nodes at
// one place of a malformed text; the bound keeps such a text from multiplying them).
//
// One thread at a time (the buffers and the nodes' iteration indexes are shared); the player calls it only
// from the thread that runs the player.
#pragma once

#include "JotXmlInterface.h"
#include "base/e_types.h"

class UIXmlNode : public JotXmlNodeInterface {
public:
    static constexpr s32 kElement = 1;
    static constexpr s32 kText = 3;

    UIXmlNode(const char* text, UIXmlNode* parent, s32 index);
    ~UIXmlNode() override;   // every descendant, deepest first

    JotXmlAttribute      FirstAttribute() override;
    JotXmlAttribute      NextAttribute() override;
    void                 SetAttribute(const char*, const char*, JotValue*) override {}
    JotXmlNodeInterface* FirstChildNode() override;
    JotXmlNodeInterface* NextChildNode() override;
    JotXmlNodeInterface* GetFirstChild() override;
    bool                 HasChildNodes() override { return mChildCount > 0; }
    JotXmlNodeInterface* GetLastChild() override;
    JotXmlNodeInterface* GetNextSibling() override;
    const char*          GetNodeName() override;
    void                 SetNodeName(const char*) override {}
    s32                  GetNodeType() override { return mType; }
    const char*          GetNodeValue() override;
    void                 SetNodeValue(const char*) override {}
    JotXmlNodeInterface* GetParentNode() override;
    JotXmlNodeInterface* GetPreviousSibling() override;
    const char*          ToString() override { return nullptr; }

    const char* Text() const { return mText; }
    s32         ChildCount() const { return mChildCount; }
    UIXmlNode*  Child(s32 i) const { return i >= 0 && i < mChildCount ? mChildren[i] : nullptr; }

    // Builds the subtree under `top` (whose children are not made yet), at most `budget` nodes; the nodes
    // made.
    static u32 BuildTree(UIXmlNode* top, u32 budget);

protected:
    // What GetParentNode answers for a child of this node: the node itself, or for a document's node part the
    // document.
    JotXmlNodeInterface* mFace = this;
    const char*          mText;
    s32                  mType;
    UIXmlNode*           mParent;
    s32                  mIndex;   // the place in the parent's child array
    s32                  mChildCount = 0;
    s32                  mChildIndex = 0;
    s32                  mAttributeIndex = 0;
    UIXmlNode**          mChildren = nullptr;

private:
    friend class UIXmlDocument;
    bool MakeChildren(u32* budget);   // false when no child could be made
    void DestroyDescendants();
};

class UIXmlDocument final : public JotXmlDocumentInterface {
public:
    UIXmlDocument();
    ~UIXmlDocument() override;   // the current tree, every earlier one and their text copies

    // Node operations: those of the document's node part, whose one child is the top-level node.
    JotXmlAttribute      FirstAttribute() override { return mNode.FirstAttribute(); }
    JotXmlAttribute      NextAttribute() override { return mNode.NextAttribute(); }
    void                 SetAttribute(const char*, const char*, JotValue*) override {}
    JotXmlNodeInterface* FirstChildNode() override { return mNode.FirstChildNode(); }
    JotXmlNodeInterface* NextChildNode() override { return mNode.NextChildNode(); }
    JotXmlNodeInterface* GetFirstChild() override { return mNode.GetFirstChild(); }
    bool                 HasChildNodes() override { return mNode.HasChildNodes(); }
    JotXmlNodeInterface* GetLastChild() override { return mNode.GetLastChild(); }
    JotXmlNodeInterface* GetNextSibling() override { return nullptr; }
    const char*          GetNodeName() override { return nullptr; }
    void                 SetNodeName(const char*) override {}
    s32                  GetNodeType() override { return 0; }   // no parse sets it: the document is no element
    const char*          GetNodeValue() override { return nullptr; }
    void                 SetNodeValue(const char*) override {}
    JotXmlNodeInterface* GetParentNode() override { return nullptr; }
    JotXmlNodeInterface* GetPreviousSibling() override { return nullptr; }
    const char*          ToString() override { return nullptr; }

    const char* GetContentType() override { return nullptr; }
    const char* GetDocTypeDecl() override { return nullptr; }
    s32         GetBytesTotal() override { return 0; }
    s32         GetBytesLoaded() override { return 0; }
    bool        GetIgnoreWhite() override { return true; }
    void        Load(const char*) override {}
    bool        IsLoaded() override { return true; }
    // The tree of the text replaces the current one; the current tree and its text stay until the document
    // is destroyed, since the player may still hold nodes of it.
    void        ParseXml(const char* text) override;
    s32         GetStatus() override { return 1; }

    UIXmlNode*  Top() const { return mNode.Child(0); }   // the top-level node, or null without a text
    const char* Text() const;                             // the current text copy, or null

private:
    struct TextBlock;   // a text copy with the tree that was parsed from it before

    UIXmlNode   mNode;
    TextBlock*  mBlock = nullptr;
};

class UIXmlFactory final : public JotXmlProvider {
public:
    // A new document; with a non-empty text, parsed from it. Null only when memory for the document object
    // cannot be had.
    JotXmlDocumentInterface* CreateDocument(const char* text) override;
};
