// XML and XMLNode objects over a recording provider: nodes made afresh on each read and kept alive through
// their XML object, string and node members, the methods and their wrong-this answers, assignments that are
// never stored (nodeName and attribute strings reach the node), and the answers without a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JotArray.h"
#include "JotCollector.h"
#include "JotObject/JotExtObject.h"
#include "JotObject/JotXml.h"
#include "JotObject/JotXmlNode.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotXmlInterface.h"
#include "jot_script_run.h"

namespace jotxml_test {

// What the fakes were asked, in order, shared by provider, documents and nodes. Destructors write
// here too, which is how the tests see when a document goes away.
std::vector<std::string> gLog;

// A node of a fixed tree: element "name" with attributes and children, or a text node (null name).
class FakeNode : public JotXmlNodeInterface {
public:
    // A null name marks a text node: the name is left empty and the text sits in the value. Both
    // strings are copied, so the arguments need not outlive the call.
    FakeNode(const char* name, const char* value) : mName(name ? name : ""), mValue(value ? value : ""),
                                                    mIsText(!name) {}
    ~FakeNode() override { gLog.push_back("~" + (mIsText ? mValue : mName)); }

    // Takes ownership and returns a plain pointer to the child. The vector holds pointers, so
    // growing it does not move a node, and the parent links and returned pointers stay good. The
    // index is fixed here and stays right because children are not removed or reordered.
    FakeNode* Add(std::unique_ptr<FakeNode> child)
    {
        child->mParent = this;
        child->mIndex = int(mChildren.size());
        mChildren.push_back(std::move(child));
        return mChildren.back().get();
    }
    void AddAttribute(const char* n, const char* v) { mAttributes.emplace_back(n, v); }

    // A walk is a cursor kept in the node: this call resets it and NextAttribute steps until it
    // answers a null name. There is one cursor per node, so two walks over the same node at once
    // would disturb each other.
    JotXmlAttribute FirstAttribute() override { mAttr = 0; return NextAttribute(); }
    JotXmlAttribute NextAttribute() override
    {
        if (mAttr >= mAttributes.size())
            return {nullptr, nullptr};
        const auto& a = mAttributes[mAttr++];
        // The pointers lead into the node's own strings, so they hold as long as the node lives
        // and its attribute list is not extended.
        return {a.first.c_str(), a.second.c_str()};
    }
    // Logs the request and leaves mAttributes as it was, so a later read still gives the old
    // value. The suffix appears if the value object is null, so an entry without it shows that the
    // object was passed along with its text.
    void SetAttribute(const char* n, const char* v, JotValue* s) override
    {
        gLog.push_back(std::string("SetAttribute ") + n + "=" + v + (s ? "" : " without value"));
    }
    JotXmlNodeInterface* FirstChildNode() override { mChild = 0; return NextChildNode(); }
    // Returns the child at the cursor and then steps. Past the end the cursor stays put and the
    // answer remains null until FirstChildNode resets it.
    JotXmlNodeInterface* NextChildNode() override { return mChild < mChildren.size() ? mChildren[mChild++].get() : nullptr; }
    JotXmlNodeInterface* GetFirstChild() override { return mChildren.empty() ? nullptr : mChildren.front().get(); }
    bool HasChildNodes() override { return !mChildren.empty(); }
    JotXmlNodeInterface* GetLastChild() override { return mChildren.empty() ? nullptr : mChildren.back().get(); }
    JotXmlNodeInterface* GetNextSibling() override { return Sibling(1); }
    const char* GetNodeName() override { return mIsText ? nullptr : mName.c_str(); }
    // Logs without renaming, so a test that reads the name afterwards still gets the old one from
    // the node.
    void SetNodeName(const char* n) override { gLog.push_back(std::string("SetNodeName ") + n); }
    // The DOM's numbers: 1 for an element and 3 for text, with 9 for the document in FakeDocument.
    s32 GetNodeType() override { return mIsText ? 3 : 1; }
    const char* GetNodeValue() override { return mIsText ? mValue.c_str() : nullptr; }
    void SetNodeValue(const char* v) override { gLog.push_back(std::string("SetNodeValue ") + v); }
    JotXmlNodeInterface* GetParentNode() override { return mParent; }
    JotXmlNodeInterface* GetPreviousSibling() override { return Sibling(-1); }
    // Null for a text node makes the script method deal with a missing text; it answers null to
    // the script.
    const char* ToString() override { return mIsText ? nullptr : "<node/>"; }

private:
    // Finds a neighbour through the parent's list. With two children, index 0 has none at step -1
    // and index 1 none at step 1, so the bounds are checked on both sides. The top node has no
    // parent and therefore no siblings.
    JotXmlNodeInterface* Sibling(int step)
    {
        if (!mParent)
            return nullptr;
        const int i = mIndex + step;
        return i >= 0 && i < int(mParent->mChildren.size()) ? mParent->mChildren[size_t(i)].get() : nullptr;
    }

    std::string mName, mValue;
    bool mIsText;
    std::vector<std::pair<std::string, std::string>> mAttributes;
    std::vector<std::unique_ptr<FakeNode>> mChildren;
    // Not owned: the parent owns the child, and an owning pointer back would keep both alive for
    // good.
    FakeNode* mParent = nullptr;
    int mIndex = 0;
    size_t mAttr = 0, mChild = 0;
};

// <a k="v">hi<b/></a> whatever the text; records what it is asked.
class FakeDocument final : public JotXmlDocumentInterface {
public:
    // The top element gets the text "hi" at index 0 and the element b at index 1. The tests count
    // on this order when they go from one to the other.
    FakeDocument()
    {
        mTop = std::make_unique<FakeNode>("a", nullptr);
        mTop->AddAttribute("k", "v");
        mTop->Add(std::make_unique<FakeNode>(nullptr, "hi"));
        mTop->Add(std::make_unique<FakeNode>("b", nullptr));
    }
    // The entry comes before those of the nodes, because a destructor's body runs before the
    // members, and with them the tree, are destroyed.
    ~FakeDocument() override { gLog.push_back("~document"); }
    JotXmlAttribute FirstAttribute() override { return {nullptr, nullptr}; }
    JotXmlAttribute NextAttribute() override { return {nullptr, nullptr}; }
    void SetAttribute(const char*, const char*, JotValue*) override {}
    JotXmlNodeInterface* FirstChildNode() override { mDone = false; return NextChildNode(); }
    // The document has a single child, so a flag is enough of a cursor. The comma sets the flag
    // and then yields the node, and the next call answers null.
    JotXmlNodeInterface* NextChildNode() override { return mDone ? nullptr : (mDone = true, mTop.get()); }
    JotXmlNodeInterface* GetFirstChild() override { return mTop.get(); }
    bool HasChildNodes() override { return true; }
    JotXmlNodeInterface* GetLastChild() override { return mTop.get(); }
    JotXmlNodeInterface* GetNextSibling() override { return nullptr; }
    const char* GetNodeName() override { return nullptr; }
    // Written to the log so that a name which did reach the document would be seen; a test expects
    // that it does not.
    void SetNodeName(const char* n) override { gLog.push_back(std::string("document SetNodeName ") + n); }
    s32 GetNodeType() override { return 9; }
    const char* GetNodeValue() override { return nullptr; }
    void SetNodeValue(const char*) override {}
    JotXmlNodeInterface* GetParentNode() override { return nullptr; }
    JotXmlNodeInterface* GetPreviousSibling() override { return nullptr; }
    const char* ToString() override { return "<document/>"; }
    const char* GetContentType() override { return "text/xml"; }
    const char* GetDocTypeDecl() override { return nullptr; }
    // Total and loaded bytes differ, 12 and 7, so a method wired to the wrong one of the two would
    // be noticed.
    s32 GetBytesTotal() override { return 12; }
    s32 GetBytesLoaded() override { return 7; }
    bool GetIgnoreWhite() override { return true; }
    void Load(const char* url) override { gLog.push_back(std::string("Load ") + url); }
    bool IsLoaded() override { return true; }
    void ParseXml(const char* text) override { gLog.push_back(std::string("ParseXml ") + text); }
    s32 GetStatus() override { return 1; }

    std::unique_ptr<FakeNode> mTop;
    bool mDone = false;
};

class FakeProvider final : public JotXmlProvider {
public:
    // Makes a new document on each call and gives it away by plain pointer; the caller has to
    // delete it, which the "~document" entries let a test count. A null text is logged as "(null)"
    // because a null pointer cannot be appended to a string.
    JotXmlDocumentInterface* CreateDocument(const char* text) override
    {
        gLog.push_back(std::string("CreateDocument ") + (text ? text : "(null)"));
        return answerNull ? nullptr : new FakeDocument();
    }
    bool answerNull = false;
};

// Lives outside the fixture because its address is registered globally and must stay valid beyond
// a single test. Its switch is therefore reset in SetUp.
FakeProvider gProvider;

class XmlObjects : public jotscript::ScriptTest {
protected:
    // The script environment comes up first, and the log is cleared after it, so entries from an
    // earlier test or from the base set-up do not count.
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        gLog.clear();
        gProvider.answerNull = false;
        JotSetXmlProvider(&gProvider);
    }

    // The two empty answers mean different things: a null pointer says there is no such member,
    // while the undefined singleton says the member exists and has nothing to give. The tests tell
    // them apart.
    JotValue* Get(JotValue* object, const char* name) { return object->objectMemberLookup(JotNativeString(name)); }
    // A missing member gives a text of its own, so a failed lookup shows as a readable mismatch
    // instead of a null dereference.
    std::string Text(JotValue* v)
    {
        if (!v)
            return "(not found)";
        JotNativeString t;
        v->toString(t);
        return t.c_str();
    }
    // Calls a native method value with no arguments on `self`.
    JotValue* Call(JotValue* method, JotValue* self)
    {
        if (!method || method->GetType() != kJotTypeNativeFunction)
            return nullptr;
        JotValue* result = static_cast<JotNativeFunction*>(method)->Function()(self, 0);
        // A method that answers null counts as having returned undefined. Null from Call itself is
        // thus kept for the case that no native method was passed in.
        return result ? result : JotUndefined();
    }
    // Takes a reference so that the object outlives the temporaries list; the test pairs it with a
    // Release at its end.
    JotXml* Held(JotXml* xml)
    {
        xml->AddRef(JOT_HERE);
        return xml;
    }
};

TEST_F(XmlObjects, NewXmlAsksTheProviderForADocumentOfItsOnlyStringArgument)
{
    struct Case {
        std::string actions;
        const char* asked;
    };
    // The values are pushed first, then the argument count, then the class name, so "push 5 1"
    // means one argument that is a number. A text is handed on for exactly one argument that is a
    // string; otherwise the provider still makes a document, from null.
    const Case cases[] = {
        {"push \"<a/>\" 1 \"XML\"\nnewObject", "CreateDocument <a/>"},
        {"push 0 \"XML\"\nnewObject", "CreateDocument (null)"},
        {"push 5 1 \"XML\"\nnewObject", "CreateDocument (null)"},           // not a string
        {"push \"x\" \"y\" 2 \"XML\"\nnewObject", "CreateDocument (null)"},  // two arguments
    };
    for (const Case& c : cases) {
        gLog.clear();
        const jotscript::Noted noted = Result(c.actions);
        EXPECT_EQ(noted.type, u32(kJotTypeXmlDocument)) << c.actions;
        // Must stop the test on failure, since the next line reads the first entry.
        ASSERT_FALSE(gLog.empty()) << c.actions;
        EXPECT_EQ(gLog[0], c.asked) << c.actions;
    }
    // A script reads a node's name and attribute through the members.
    Run("push \"x\" \"<a/>\" 1 \"XML\"\nnewObject\nsetVariable");
    // Each getMember replaces the object and the name with the member's value, so the reads chain:
    // the variable x, its firstChild, then that node's nodeName.
    EXPECT_EQ(Result("push \"x\"\ngetVariable\npush \"firstChild\"\ngetMember\npush \"nodeName\"\ngetMember").text, "a");
    EXPECT_EQ(Result("push \"x\"\ngetVariable\npush \"firstChild\"\ngetMember\npush \"attributes\"\ngetMember\n"
                     "push \"k\"\ngetMember").text, "v");
    EXPECT_EQ(Result("push \"x\"\ngetVariable\npush \"firstChild\"\ngetMember\npush \"nodeType\"\ngetMember").text, "1");
}

TEST_F(XmlObjects, EachReadOfANodeMemberMakesANewNodeObjectAroundTheSameNode)
{
    // The text does not matter to the fake, which builds the same small tree for any input; that
    // is why "<a/>" turns out to have children.
    JotXml* xml = Held(JotXml::Create(1, JotString::Create("<a/>")));
    JotValue* first = Get(xml, "firstChild");
    JotValue* again = Get(xml, "firstChild");
    ASSERT_EQ(first->GetType(), u32(kJotTypeXmlNode));
    EXPECT_NE(first, again);
    // The two script objects differ but wrap the same node. Comparing them by address says nothing
    // about the node, so compare Node() instead.
    EXPECT_EQ(static_cast<JotXmlNode*>(first)->Node(), static_cast<JotXmlNode*>(again)->Node());
    EXPECT_EQ(Text(Get(first, "nodeName")), "a");
    JotValue* text = Get(first, "firstChild");
    EXPECT_EQ(Text(Get(text, "nodeName")), "null") << "a text node's name";
    EXPECT_EQ(Text(Get(text, "nodeValue")), "hi");
    EXPECT_EQ(Text(Get(text, "nodeType")), "3");
    EXPECT_EQ(Text(Get(Get(text, "nextSibling"), "nodeName")), "b");
    // The text is the first child, so there is nothing before it. The member exists, so the answer
    // is the undefined singleton and not the null pointer that an unknown name such as onLoad
    // gives below.
    EXPECT_EQ(Get(text, "previousSibling"), JotUndefined());
    EXPECT_EQ(Text(Get(Get(first, "lastChild"), "nodeName")), "b");
    EXPECT_EQ(Text(Get(Get(text, "parentNode"), "nodeName")), "a");
    EXPECT_EQ(Get(Get(first, "lastChild"), "firstChild"), JotUndefined());
    EXPECT_EQ(Get(first, "onLoad"), nullptr) << "no XMLNode member";
    xml->Release(JOT_HERE);
}

TEST_F(XmlObjects, ChildNodesAndAttributesAreFreshObjects)
{
    JotXml* xml = Held(JotXml::Create(1, JotString::Create("<a/>")));
    JotValue* a = Get(xml, "firstChild");
    JotValue* children = Get(a, "childNodes");
    ASSERT_EQ(children->GetType(), u32(kJotTypeArray));
    // Stops the test here if the length is wrong, because element 1 is read next.
    ASSERT_EQ(static_cast<JotArray*>(children)->Length(), 2);
    EXPECT_EQ(Text(Get(static_cast<JotArray*>(children)->At(1), "nodeName")), "b");
    JotValue* b = static_cast<JotArray*>(children)->At(1);
    JotValue* none = Get(b, "childNodes");
    ASSERT_EQ(none->GetType(), u32(kJotTypeArray));
    EXPECT_EQ(static_cast<JotArray*>(none)->Length(), 0) << "a childless node's childNodes is an empty Array";
    JotValue* empty = Get(b, "attributes");
    ASSERT_EQ(empty->GetType(), u32(kJotTypeXmlAttributes));
    // An element without attributes still gets an attributes object, with an empty hash, so a
    // script can read a member from it without first checking for undefined.
    EXPECT_EQ(empty->GetNativeHash()->LiveCount(), 0u);

    JotValue* attributes = Get(a, "attributes");
    ASSERT_EQ(attributes->GetType(), u32(kJotTypeXmlAttributes));
    // Its members are ordinary members of its hash, filled when it was made.
    EXPECT_EQ(Text(Member(attributes, "k")), "v");
    // Assignments are never stored: a number is dropped, a string reaches the node and the member keeps what
    // it held when the object was made.
    EXPECT_TRUE(attributes->objectMemberSet(JotNativeString("k"), JotInteger::Create(5)));
    // A name the node does not have is treated the same way: the answer is true, yet the number
    // reaches neither the node nor the hash, as the last lookup of "n" confirms.
    EXPECT_TRUE(attributes->objectMemberSet(JotNativeString("n"), JotInteger::Create(5)));
    EXPECT_TRUE(gLog.size() == 1) << "only CreateDocument so far";
    EXPECT_TRUE(attributes->objectMemberSet(JotNativeString("k"), JotString::Create("w")));
    // Undefined is not a string, so it is dropped as the number was. The next line relies on this:
    // the newest entry must still be the one for "w".
    EXPECT_TRUE(attributes->objectMemberSet(JotNativeString("k"), JotUndefined()));
    EXPECT_EQ(gLog.back(), "SetAttribute k=w");
    EXPECT_EQ(Text(Member(attributes, "k")), "v");
    EXPECT_EQ(Member(attributes, "n"), nullptr);
    xml->Release(JOT_HERE);
}

TEST_F(XmlObjects, AssignmentsReachTheNodeOnlyForItsNameAndValueInAnyCase)
{
    JotXml* xml = Held(JotXml::Create(1, JotString::Create("<a/>")));
    JotValue* a = Get(xml, "firstChild");
    struct Case {
        const char* name;
        JotValue*   value;
        const char* logged;   // null: nothing reaches the node
    };
    // The name matches in any case, but the value has to be a string: the 3 for nodeName is
    // dropped without a conversion to "3". A name other than these two is dropped even with a
    // string value.
    const Case cases[] = {
        {"nodeName", JotString::Create("z"), "SetNodeName z"},
        {"NODENAME", JotString::Create("y"), "SetNodeName y"},
        {"nodevalue", JotString::Create("t"), "SetNodeValue t"},
        {"nodeName", JotInteger::Create(3), nullptr},
        {"onLoad", JotString::Create("f"), nullptr},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that comparing the whole log shows exactly one call and no
        // second one beside it.
        gLog.clear();
        EXPECT_TRUE(a->objectMemberSet(JotNativeString(c.name), c.value)) << c.name;
        if (c.logged)
            EXPECT_EQ(gLog, std::vector<std::string>{c.logged}) << c.name;
        else
            EXPECT_TRUE(gLog.empty()) << c.name;
        EXPECT_EQ(a->GetNativeHash()->LiveCount(), 0u) << "nothing is stored";
    }
    // The fake node ignored the new names, so "a" shows that the read asks the node and does not
    // return a copy remembered from the assignments.
    EXPECT_EQ(Text(Get(a, "nodeName")), "a");
    gLog.clear();
    EXPECT_TRUE(xml->objectMemberSet(JotNativeString("nodeName"), JotString::Create("q")));
    // FakeDocument would have logged the call, so an empty log means that the assignment was
    // stopped before it got there, although it was answered with true.
    EXPECT_TRUE(gLog.empty()) << "an XML document takes no name";
    EXPECT_EQ(xml->GetNativeHash()->LiveCount(), 0u);
    xml->Release(JOT_HERE);
}

TEST_F(XmlObjects, MethodsAnswerByTheirThis)
{
    JotXml* xml = Held(JotXml::Create(1, JotString::Create("<a/>")));
    JotValue* a = Get(xml, "firstChild");
    EXPECT_EQ(Text(Call(Get(a, "hasChildNodes"), a)), "true");
    // The method and its this come from two separate reads and so from two different objects
    // around b. That works because the method goes by the this it is given and not by the object
    // it was read from.
    EXPECT_EQ(Text(Call(Get(Get(a, "lastChild"), "hasChildNodes"), Get(a, "lastChild"))), "false");
    EXPECT_EQ(Text(Call(Get(a, "toString"), a)), "<node/>");
    EXPECT_EQ(Text(Call(Get(Get(a, "firstChild"), "toString"), Get(a, "firstChild"))), "null");
    EXPECT_EQ(Call(Get(a, "cloneNode"), a), JotUndefined());
    EXPECT_EQ(Call(Get(a, "appendChild"), a), JotUndefined());
    // On the XML document itself: hasChildNodes and toString are the XMLNode's and want an XMLNode.
    EXPECT_EQ(Text(Call(Get(xml, "hasChildNodes"), xml)), "false");
    EXPECT_EQ(Call(Get(xml, "toString"), xml), JotUndefined());
    EXPECT_EQ(Text(Call(Get(xml, "getBytesTotal"), xml)), "12");
    EXPECT_EQ(Text(Call(Get(xml, "getBytesLoaded"), xml)), "7");
    // The method is taken from the XML object but called on an element, so it finds no document to
    // ask and answers 0 instead of 12.
    EXPECT_EQ(Text(Call(Get(xml, "getBytesTotal"), a)), "0") << "this is no XML document";
    EXPECT_EQ(Get(a, "getBytesTotal"), nullptr) << "no XMLNode member";
    EXPECT_EQ(Text(Get(xml, "contentType")), "text/xml");
    EXPECT_EQ(Text(Get(xml, "docTypeDecl")), "null");
    EXPECT_EQ(Text(Get(xml, "status")), "1");
    EXPECT_EQ(Text(Get(xml, "loaded")), "true");
    EXPECT_EQ(Text(Get(xml, "ignoreWhite")), "true");
    // parseXml is found only in that spelling; it takes a string argument.
    EXPECT_NE(Get(xml, "parseXml"), nullptr);
    EXPECT_EQ(Get(xml, "parseXML"), nullptr);
    EXPECT_EQ(Get(xml, "ParseXml"), nullptr);
    EXPECT_EQ(Get(xml, "createElement"), nullptr);
    xml->Release(JOT_HERE);
    Run("push \"x\" \"<a/>\" 1 \"XML\"\nnewObject\nsetVariable");
    // Drops the entry made by creating the document, so that the comparison below sees the method
    // calls alone.
    gLog.clear();
    // Four calls: parseXml with a text, parseXml with a number, load without an argument, and load
    // with a text. The middle two lack a string argument and do not reach the document, which
    // leaves the first and the last in the log, in that order.
    Run("push \"<c/>\" 1 \"x\"\ngetVariable\npush \"parseXml\"\ncallMethod\npop\n"
        "push 5 1 \"x\"\ngetVariable\npush \"parseXml\"\ncallMethod\npop\n"
        "push 0 \"x\"\ngetVariable\npush \"load\"\ncallMethod\npop\n"
        "push \"u.xml\" 1 \"x\"\ngetVariable\npush \"load\"\ncallMethod\npop");
    EXPECT_EQ(gLog, (std::vector<std::string>{"ParseXml <c/>", "Load u.xml"}));
}

TEST_F(XmlObjects, WithoutADocumentMembersReadNullUndefinedFalseAndZero)
{
    gProvider.answerNull = true;
    // The provider answers null, so the XML object exists with no document behind it, and the
    // members below have to cope with that on their own.
    JotXml* xml = Held(JotXml::Create(0, nullptr));
    EXPECT_EQ(xml->Document(), nullptr);
    EXPECT_EQ(Text(Get(xml, "nodeName")), "null");
    EXPECT_EQ(Text(Get(xml, "contentType")), "null");
    EXPECT_EQ(Get(xml, "firstChild"), nullptr) << "undefined: the generic lookup goes on";
    EXPECT_EQ(Get(xml, "childNodes"), nullptr);
    EXPECT_EQ(Text(Call(Get(xml, "getBytesTotal"), xml)), "0");
    EXPECT_EQ(Text(Call(Get(xml, "getBytesLoaded"), xml)), "0");
    EXPECT_EQ(Text(Get(xml, "ignoreWhite")), "false");
    EXPECT_EQ(Text(Get(xml, "loaded")), "false");
    EXPECT_EQ(Get(xml, "status"), JotUndefined());
    // Here too there is an attributes object rather than undefined, although there is no document
    // to fill it from.
    EXPECT_EQ(Get(xml, "attributes")->GetType(), u32(kJotTypeXmlAttributes));
    xml->Release(JOT_HERE);
}

TEST_F(XmlObjects, ANodeKeepsItsDocumentAliveAfterTheXmlObjectIsDropped)
{
    JotXml* xml = Held(JotXml::Create(1, JotString::Create("<a/>")));
    // The node and its attributes object held as a script's variables would hold them: collector roots.
    JotValue* a = Get(xml, "firstChild");
    a->AddRef(JOT_HERE);
    // Two separate holds: the reference keeps the value through the flush, and the lock count
    // makes it a root for the collector. Both are undone later, before the value is expected to
    // go.
    a->SetLockCount(1);
    JotValue* attributes = Get(a, "attributes");
    attributes->AddRef(JOT_HERE);
    attributes->SetLockCount(1);
    // Gives up the test's hold on the XML object. The flush comes before the collection because a
    // last release may just park a value, and a parked one is not finished with until the list is
    // emptied.
    xml->Release(JOT_HERE);
    gJotTempList->Flush();
    JotCollectGarbage();
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "~document"), 0) << "the node still refers to it";
    EXPECT_EQ(Text(Get(a, "nodeName")), "a");
    // From here the attributes object is the one thing held. It has to keep the document alive by
    // itself, without help from the node object it was read from.
    a->SetLockCount(0);
    a->Release(JOT_HERE);
    gJotTempList->Flush();
    JotCollectGarbage();
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "~document"), 0) << "the attributes object still does";
    // Clearing does not spoil the final count, because the check above has just shown that no
    // "~document" entry was in the log.
    gLog.clear();
    EXPECT_TRUE(attributes->objectMemberSet(JotNativeString("k"), JotString::Create("w")));
    // The assignment still reaches the element, so not just the document object but the tree
    // inside it is intact.
    EXPECT_EQ(gLog, std::vector<std::string>{"SetAttribute k=w"});
    attributes->SetLockCount(0);
    attributes->Release(JOT_HERE);
    gJotTempList->Flush();
    JotCollectGarbage();
    // Exactly one: 0 would mean that something still holds the document, and 2 that it was deleted
    // twice.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "~document"), 1) << "gone with the last of its objects";
}

} // namespace jotxml_test
