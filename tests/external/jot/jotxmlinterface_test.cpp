// The XML provider's interfaces: a host's document is used and destroyed through them, its own overrides
// answering, and the slots the player never calls do nothing.
#include "JotXmlInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jotxmlinterface_test {

// Log shared by the test doubles, in call order. The test compares the whole vector at the end, so
// a missing, extra or reordered entry fails it. Being global, it outlives the objects whose
// destructors write to it, and it has to be cleared before use.
std::vector<std::string> gCalls;

class Node : public JotXmlNodeInterface {
public:
    explicit Node(std::string name) : mName(std::move(name)) {}
    ~Node() override { gCalls.push_back("~" + mName); }
    // Rewinds the enumeration and hands over to NextAttribute, so the first attribute comes back
    // and mAttr stands at 1 afterwards.
    JotXmlAttribute FirstAttribute() override { mAttr = 0; return NextAttribute(); }
    JotXmlAttribute NextAttribute() override
    {
        // The post-increment makes this a list of one attribute: at 0 it gives k=v, from 1 on it
        // gives a null name, which marks the end.
        return mAttr++ == 0 ? JotXmlAttribute{"k", "v"} : JotXmlAttribute{nullptr, nullptr};
    }
    // The name and value are concatenated into a std::string, so neither may be null; the JotValue
    // argument is ignored.
    void SetAttribute(const char* n, const char* v, JotValue*) override { gCalls.push_back(std::string("set ") + n + "=" + v); }
    JotXmlNodeInterface* FirstChildNode() override { return nullptr; }
    JotXmlNodeInterface* NextChildNode() override { return nullptr; }
    JotXmlNodeInterface* GetFirstChild() override { return nullptr; }
    bool HasChildNodes() override { return false; }
    JotXmlNodeInterface* GetLastChild() override { return nullptr; }
    JotXmlNodeInterface* GetNextSibling() override { return nullptr; }
    const char* GetNodeName() override { return mName.c_str(); }
    // Logs the new name without storing it, so mName stays "top" and the destructor still logs
    // "~top" after the test has passed "m".
    void SetNodeName(const char* n) override { gCalls.push_back(std::string("name ") + n); }
    s32 GetNodeType() override { return 1; }
    const char* GetNodeValue() override { return nullptr; }
    void SetNodeValue(const char* v) override { gCalls.push_back(std::string("value ") + v); }
    JotXmlNodeInterface* GetParentNode() override { return nullptr; }
    JotXmlNodeInterface* GetPreviousSibling() override { return nullptr; }
    const char* ToString() override { return "<n/>"; }

private:
    std::string mName;
    int         mAttr = 0;
};

class Document final : public JotXmlDocumentInterface {
public:
    // The document owns its single child; the child getters hand out this same pointer as a
    // borrowed one, which callers must not delete.
    Document() : mTop(new Node("top")) {}
    // The child goes before the document's own entry is written, which fixes the order "~top",
    // "~document" that the test expects.
    ~Document() override { delete mTop; gCalls.push_back("~document"); }
    JotXmlAttribute FirstAttribute() override { return {nullptr, nullptr}; }
    JotXmlAttribute NextAttribute() override { return {nullptr, nullptr}; }
    void SetAttribute(const char*, const char*, JotValue*) override {}
    JotXmlNodeInterface* FirstChildNode() override { return mTop; }
    JotXmlNodeInterface* NextChildNode() override { return nullptr; }
    JotXmlNodeInterface* GetFirstChild() override { return mTop; }
    bool HasChildNodes() override { return true; }
    JotXmlNodeInterface* GetLastChild() override { return mTop; }
    JotXmlNodeInterface* GetNextSibling() override { return nullptr; }
    const char* GetNodeName() override { return nullptr; }
    void SetNodeName(const char*) override {}
    s32 GetNodeType() override { return 0; }
    const char* GetNodeValue() override { return nullptr; }
    void SetNodeValue(const char*) override {}
    JotXmlNodeInterface* GetParentNode() override { return nullptr; }
    JotXmlNodeInterface* GetPreviousSibling() override { return nullptr; }
    const char* ToString() override { return nullptr; }
    const char* GetContentType() override { return "text/xml"; }
    const char* GetDocTypeDecl() override { return nullptr; }
    s32 GetBytesTotal() override { return 12; }
    s32 GetBytesLoaded() override { return 6; }
    bool GetIgnoreWhite() override { return false; }
    void Load(const char* url) override { gCalls.push_back(std::string("load ") + url); }
    bool IsLoaded() override { return true; }
    void ParseXml(const char* text) override { gCalls.push_back(std::string("parse ") + text); }
    s32 GetStatus() override { return 1; }

private:
    Node* mTop;
};

class Provider final : public JotXmlProvider {
public:
    JotXmlDocumentInterface* CreateDocument(const char* text) override
    {
        // Ownership passes to the caller, which ends the document with delete.
        Document* d = new Document();
        // A null text gives a document on which ParseXml was not called; the check also keeps null
        // out of the string concatenation there.
        if (text)
            d->ParseXml(text);
        return d;
    }
};

TEST(JotXmlInterface, AHostDocumentIsUsedAndDestroyedThroughTheInterfaces)
{
    gCalls.clear();
    Provider provider;
    // Calling through the base reference makes the call dispatch virtually, the way a user that
    // knows just the interface would make it.
    JotXmlProvider& asProvider = provider;
    JotXmlDocumentInterface* doc = asProvider.CreateDocument("<top/>");
    JotXmlNodeInterface* top = doc->GetFirstChild();
    EXPECT_STREQ(top->GetNodeName(), "top");
    JotXmlAttribute a = top->FirstAttribute();
    EXPECT_STREQ(a.name, "k");
    EXPECT_STREQ(a.value, "v");
    // FirstAttribute has already moved the counter to 1, so this call gets the end mark.
    EXPECT_EQ(top->NextAttribute().name, nullptr);
    top->SetAttribute("x", "1", nullptr);
    top->SetNodeName("m");
    top->SetNodeValue("w");
    doc->Load("u");
    EXPECT_EQ(doc->GetBytesTotal(), 12);
    EXPECT_EQ(doc->GetBytesLoaded(), 6);
    EXPECT_STREQ(doc->GetContentType(), "text/xml");
    // The slots nobody calls have bodies of their own and do nothing.
    top->Unused2();
    top->Unused8();
    top->Unused11();
    top->Unused21();
    doc->Unused24();
    doc->Unused37();
    // Narrowing to the node interface before the delete checks that the destructor is virtual from
    // the lowest interface up: Document's destructor has to run although the static type is the
    // node's.
    JotXmlNodeInterface* asNode = doc;
    delete asNode;
    // The getters and the unused slots leave no trace here; the entries are the parse from
    // creation, the four logged calls, then the two destructors.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"parse <top/>", "set x=1", "name m", "value w", "load u", "~top",
                                                "~document"}));
}

} // namespace jotxmlinterface_test
