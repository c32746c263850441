// The XML parse node base: a node implements its 21 operations and is destroyed through the base, its own
// destructor running first and ending in the base's.
#include "xmlparsenodebase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace xmlparsenodebase_test {

// A node with a name, a text, attributes and owned children; Parse takes the text as it is.
class Node : public XmlParseNodeBase {
public:
    // The counter is borrowed and shared by the whole tree, so it has to outlive every node.
    explicit Node(std::string name, int* destroyed) : mName(std::move(name)), mDestroyed(destroyed) {}
    // Clear deletes the children first, and each child counts itself in turn, so deleting the root
    // counts the entire tree. Within a destructor the virtual call to Clear resolves to this
    // class's version.
    ~Node() override
    {
        Clear();
        ++*mDestroyed;
    }

    const char* GetName() const override { return mName.c_str(); }
    void SetName(const char* name) override { mName = name; }
    const char* GetText() const override { return mText.c_str(); }
    void SetText(const char* text) override { mText = text; }
    int GetAttributeCount() const override { return int(mAttributes.size()); }
    const char* GetAttributeName(int i) const override { return InRange(i) ? mAttributes[size_t(i)].first.c_str() : nullptr; }
    const char* GetAttributeValue(int i) const override { return InRange(i) ? mAttributes[size_t(i)].second.c_str() : nullptr; }
    // Exact, case-sensitive search from the front. As SetAttribute appends without looking for the
    // name, a repeated name still finds its first value.
    const char* FindAttribute(const char* name) const override
    {
        for (const auto& a : mAttributes)
            if (a.first == name)
                return a.second.c_str();
        return nullptr;
    }
    bool SetAttribute(const char* name, const char* value) override
    {
        mAttributes.emplace_back(name, value);
        return true;
    }
    XmlParseNodeBase* GetParent() const override { return mParent; }
    int GetChildCount() const override { return int(mChildren.size()); }
    // Any index is allowed, negative ones too, and gives null outside the list; Sibling relies on
    // this at both ends.
    XmlParseNodeBase* GetChild(int i) const override { return i >= 0 && i < GetChildCount() ? mChildren[size_t(i)] : nullptr; }
    XmlParseNodeBase* FindChild(const char* name) const override
    {
        for (XmlParseNodeBase* child : mChildren)
            if (std::strcmp(child->GetName(), name) == 0)
                return child;
        return nullptr;
    }
    // Takes ownership of the child. The cast requires the child to be a Node, and the parent link
    // set here is a plain back pointer that owns nothing.
    bool AddChild(XmlParseNodeBase* child) override
    {
        mChildren.push_back(child);
        static_cast<Node*>(child)->mParent = this;
        return true;
    }
    bool RemoveChild(XmlParseNodeBase*) override { return false; }
    XmlParseNodeBase* GetNextSibling() const override { return Sibling(1); }
    XmlParseNodeBase* GetPreviousSibling() const override { return Sibling(-1); }
    bool Parse(const char* text, std::size_t length) override
    {
        // Copies exactly length bytes, so the text needs no terminator.
        mText.assign(text, length);
        return true;
    }
    // Copies all or nothing and in either case returns the size needed with the terminator. For
    // "<x/>" that is 5, so a buffer of 4 is left untouched and one of 5 is filled.
    std::size_t Write(char* out, std::size_t size) const override
    {
        if (out && size > mText.size())
            std::memcpy(out, mText.c_str(), mText.size() + 1);
        return mText.size() + 1;
    }
    void Clear() override
    {
        for (XmlParseNodeBase* child : mChildren)
            delete child;
        // Emptying the list matters because the destructor calls Clear again and would otherwise
        // delete the same children twice.
        mChildren.clear();
    }
    // A node counts as the document until AddChild gives it a parent.
    bool IsDocument() const override { return mParent == nullptr; }

private:
    bool InRange(int i) const { return i >= 0 && i < GetAttributeCount(); }
    // Finds this node's place in the parent's list and asks for the neighbour. For the first child
    // a step of -1 asks for index -1, for the last a step of 1 asks for the count, and GetChild
    // answers null to both.
    XmlParseNodeBase* Sibling(int step) const
    {
        if (!mParent)
            return nullptr;
        for (int i = 0; i < mParent->GetChildCount(); ++i)
            if (mParent->GetChild(i) == this)
                return mParent->GetChild(i + step);
        return nullptr;
    }

    std::string mName, mText;
    std::vector<std::pair<std::string, std::string>> mAttributes;
    std::vector<XmlParseNodeBase*> mChildren;
    Node* mParent = nullptr;
    int* mDestroyed;
};

TEST(XmlParseNodeBase, ANodeTreeIsUsedAndDestroyedThroughTheBase)
{
    // Declared before the tree, whose nodes write to it while they are being destroyed.
    int destroyed = 0;
    XmlParseNodeBase* document = new Node("doc", &destroyed);
    document->AddChild(new Node("a", &destroyed));
    document->AddChild(new Node("b", &destroyed));
    document->GetChild(1)->SetAttribute("k", "v");
    EXPECT_TRUE(document->IsDocument());
    EXPECT_FALSE(document->GetChild(0)->IsDocument());
    EXPECT_EQ(document->FindChild("a")->GetNextSibling(), document->GetChild(1));
    EXPECT_EQ(document->GetChild(1)->GetPreviousSibling(), document->GetChild(0));
    EXPECT_STREQ(document->GetChild(1)->FindAttribute("k"), "v");
    EXPECT_EQ(document->GetChild(5), nullptr);
    ASSERT_TRUE(document->Parse("<x/>", 4));
    char out[8];
    EXPECT_EQ(document->Write(out, sizeof out), 5u);
    EXPECT_STREQ(out, "<x/>");
    // Deletes the root alone; its two children follow through Clear, which makes the count 3.
    delete document;
    EXPECT_EQ(destroyed, 3) << "every node's own destructor ran through the base";
}

} // namespace xmlparsenodebase_test
