// The game's XML reader: the tree its rules build from a text, names, raw values and attributes read into the
// shared buffers, entities, documents parsed twice, and a deeply nested text on a small thread stack.
#include "xml/uixmldocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk_os.h"
#include "xml/uixmlscan.h"

namespace uixmldocument_test {

struct DocumentDeleter {
    void operator()(JotXmlDocumentInterface* d) const { delete d; }
};
using Document = std::unique_ptr<JotXmlDocumentInterface, DocumentDeleter>;

Document Parse(const char* text)
{
    UIXmlFactory factory;
    return Document(factory.CreateDocument(text));
}

// A node as one line: elements by name with their children in brackets, text nodes quoted by raw value.
std::string Shape(JotXmlNodeInterface* node)
{
    std::string out;
    if (node->GetNodeType() == UIXmlNode::kElement) {
        EXPECT_EQ(node->GetNodeValue(), nullptr);
        out = node->GetNodeName();
    } else {
        EXPECT_EQ(node->GetNodeType(), UIXmlNode::kText);
        EXPECT_EQ(node->GetNodeName(), nullptr) << "a text node has no name";
        out = std::string("'") + node->GetNodeValue() + "'";
    }
    if (node->HasChildNodes()) {
        out += "[";
        for (JotXmlNodeInterface* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
            EXPECT_EQ(c->GetParentNode(), node);
            out += Shape(c);
            if (c->GetNextSibling())
                out += ",";
        }
        out += "]";
    }
    return out;
}

TEST(UIXmlReader, TheChildAndTextRulesBuildTheseTrees)
{
    struct Case {
        const char* text;
        const char* shape;
    };
    const Case cases[] = {
        {"<a>x<b/>y</a>", "a[b,'y']"},                     // x comes before the first child: in no node
        {"<a><b/>y<c/></a>", "a[b,'y'[c]]"},               // c is a child of the text y
        {"<a k='1/2'><b/></a>", "a"},                       // a slash in the start tag: childless
        {"<?xml version='1.0'?><root/>", "?xml[root]"},     // the declaration is the top node
        {"<a>  \n </a>", "a"},                              // only whitespace: no children
        {"<a/>", "a"},
        {"<a>hi</a>", "a['hi']"},
        {"<a>hi", "a['']"},                                 // text to the end: one empty text child at the end
        // Comments are elements named "!--"; like a declaration, one takes the element after it as a child too.
        {"<a><!-- note --><b>t</b></a>", "a[!--[b['t']],b['t']]"},
        {"<list><i>1</i><i>2</i><i>3</i></list>", "list[i['1'],i['2'],i['3']]"},
        {"<a><b><c/></b><d/></a>", "a[b[c],d]"},
        {"<a>x&amp;y</a>", "a['x&amp;y']"},                 // a raw value keeps its entities
        {"  <a/>", "'  '[a]"},                               // leading whitespace is a text node
    };
    for (const Case& c : cases) {
        Document doc = Parse(c.text);
        ASSERT_TRUE(doc) << c.text;
        ASSERT_TRUE(doc->GetFirstChild()) << c.text;
        EXPECT_EQ(doc->GetFirstChild(), doc->GetLastChild()) << c.text;
        EXPECT_EQ(Shape(doc->GetFirstChild()), c.shape) << c.text;
    }
}

TEST(UIXmlReader, AttributesAreReadInOrderWithTheirEntitiesDecoded)
{
    struct Case {
        const char*              text;
        std::vector<std::string> pairs;   // name=value
    };
    const Case cases[] = {
        {"<r k='v&lt;'/>", {"k=v<"}},
        {"<e v=\"&#x7A;&quot;&foo;\"/>", {"v=z\"~foo;"}},
        {"<e v='a&amp;b' w=\"&#65;&#x41;\"/>", {"v=a&b", "w=AA"}},
        {"<e a=\"it's\" b='say \"hi\"'>t</e>", {"a=it's", "b=say \"hi\""}},
        {"<e a = 'x'/>", {"a =x"}},                 // spaces before the '=' stay in the name
        {"<e a=x>", {"a=x"}},                       // an unquoted value runs to the '>'
        {"<e &amp>", {}},                           // no '=' before the '>'
        {"<e>", {}},
        {"<a><b k='1'/></a>", {}},                  // a's tag holds no attribute: b's is not a's
        // Names are consumed without their ';'; the unquoted value is not stepped over, so its "gt=" starts
        // the next attribute.
        {"<e lt=&lt gt=&gt;>", {"lt=< gt=>", "&lt gt=>"}},
    };
    for (const Case& c : cases) {
        Document doc = Parse(c.text);
        JotXmlNodeInterface* node = doc->GetFirstChild();
        std::vector<std::string> got;
        for (JotXmlAttribute a = node->FirstAttribute(); a.name && a.value; a = node->NextAttribute())
            got.push_back(std::string(a.name) + "=" + a.value);
        EXPECT_EQ(got, c.pairs) << c.text;
        JotXmlAttribute again = node->FirstAttribute();
        if (!c.pairs.empty()) {
            EXPECT_EQ(std::string(again.name) + "=" + again.value, c.pairs[0]) << "FirstAttribute restarts";
        }
    }
    Document text = Parse("<a>hi</a>");
    JotXmlAttribute none = text->GetFirstChild()->GetFirstChild()->FirstAttribute();
    EXPECT_EQ(none.name, nullptr);
    EXPECT_EQ(none.value, nullptr);
}

TEST(UIXmlReader, EntitiesDecodeToOneCharacter)
{
    struct Case {
        const char* entity;   // the text after '&'
        char        c;
        size_t      consumed;
    };
    const Case cases[] = {
        {"amp;", '&', 4}, {"amp", '&', 3}, {"apos;", '\'', 5}, {"quot;x", '"', 5}, {"lt;", '<', 3},
        {"gt", '>', 2}, {"#65;", 'A', 4}, {"#x41;", 'A', 5}, {"#x7a", 'z', 4}, {"#321;", char(321 & 0xFF), 5},
        {"#;", '\0', 2}, {"foo;", '~', 0}, {";", '~', 1}, {"", '~', 0}, {"#99999999999999999999", char(0), 21},
    };
    for (const Case& c : cases) {
        const char* next = nullptr;
        const char got = uixml::DecodeEntity(c.entity, &next);
        if (std::string(c.entity) != "#99999999999999999999") {
            EXPECT_EQ(got, c.c) << c.entity;
        }
        EXPECT_EQ(size_t(next - c.entity), c.consumed) << c.entity;
    }
}

TEST(UIXmlReader, NamesValuesAndAttributesAreCutTo127Bytes)
{
    const std::string name(300, 'n'), value(300, 'v'), text(300, 't');
    Document doc = Parse(("<" + name + " " + name + "='" + value + "'>" + text + "</x>").c_str());
    JotXmlNodeInterface* top = doc->GetFirstChild();
    EXPECT_EQ(std::string(top->GetNodeName()), name.substr(0, 127));
    JotXmlAttribute a = top->FirstAttribute();
    EXPECT_EQ(std::string(a.name), name.substr(0, 127));
    EXPECT_EQ(std::string(a.value), value.substr(0, 127));
    EXPECT_EQ(std::string(top->GetFirstChild()->GetNodeValue()), text.substr(0, 127));
}

TEST(UIXmlReader, IterationAndSiblingsFollowTheChildArray)
{
    Document doc = Parse("<a><b/><c/><d/></a>");
    JotXmlNodeInterface* a = doc->GetFirstChild();
    std::vector<std::string> names;
    for (JotXmlNodeInterface* c = a->FirstChildNode(); c; c = a->NextChildNode())
        names.push_back(c->GetNodeName());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(a->NextChildNode(), nullptr);
    JotXmlNodeInterface* d = a->GetLastChild();
    EXPECT_STREQ(d->GetNodeName(), "d");
    EXPECT_EQ(d->GetNextSibling(), nullptr);
    EXPECT_STREQ(d->GetPreviousSibling()->GetNodeName(), "c");
    EXPECT_EQ(a->GetFirstChild()->GetPreviousSibling(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), nullptr) << "the top node is the document's only child";
    EXPECT_EQ(a->GetParentNode(), doc.get()) << "the top node's parent is the document";
    EXPECT_EQ(doc->GetParentNode(), nullptr);
    EXPECT_EQ(a->ToString(), nullptr);
}

TEST(UIXmlReader, DocumentsAnswerTheFixedValues)
{
    for (const char* text : {"<a/>", "", static_cast<const char*>(nullptr)}) {
        Document doc = Parse(text);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetStatus(), 1);
        EXPECT_TRUE(doc->IsLoaded());
        EXPECT_TRUE(doc->GetIgnoreWhite());
        EXPECT_EQ(doc->GetBytesTotal(), 0);
        EXPECT_EQ(doc->GetBytesLoaded(), 0);
        EXPECT_EQ(doc->GetContentType(), nullptr);
        EXPECT_EQ(doc->GetDocTypeDecl(), nullptr);
        doc->Load("http://example.invalid/x.xml");   // does nothing
        EXPECT_EQ(doc->HasChildNodes(), text && text[0]) << (text ? text : "null");
    }
}

TEST(UIXmlReader, ASecondParseKeepsTheEarlierTreeUntilTheDocumentGoes)
{
    Document doc = Parse("<first k='1'><x/></first>");
    JotXmlNodeInterface* oldTop = doc->GetFirstChild();
    JotXmlNodeInterface* oldChild = oldTop->GetFirstChild();
    doc->ParseXml("<second/>");
    EXPECT_STREQ(doc->GetFirstChild()->GetNodeName(), "second");
    EXPECT_FALSE(doc->GetFirstChild()->HasChildNodes());
    // The earlier nodes and their text are still whole (the sanitizer tree would catch a freed one).
    EXPECT_STREQ(oldTop->GetNodeName(), "first");
    EXPECT_STREQ(oldChild->GetNodeName(), "x");
    EXPECT_STREQ(oldTop->FirstAttribute().value, "1");
    doc->ParseXml(nullptr);   // no text: nothing changes
    EXPECT_STREQ(doc->GetFirstChild()->GetNodeName(), "second");
}

// ---- A deep text on a thread with a 64 KB stack -------------------------------------------------------------

constexpr int kDepth = 5000;

struct DeepRun {
    std::string text;
    int         depth = 0;
    std::string innermost;
    bool        done = false;
};

void* ParseDeep(void* arg)
{
    DeepRun& run = *static_cast<DeepRun*>(arg);
    UIXmlFactory factory;
    JotXmlDocumentInterface* doc = factory.CreateDocument(run.text.c_str());
    JotXmlNodeInterface* node = doc->GetFirstChild();
    for (JotXmlNodeInterface* next = node; next; next = next->GetFirstChild()) {
        node = next;
        ++run.depth;
    }
    run.innermost = node->GetNodeValue() ? node->GetNodeValue() : "";
    delete doc;   // destroyed on the same small stack
    run.done = true;
    return nullptr;
}

TEST(UIXmlReader, ADocumentNested5000DeepParsesOnA64KStack)
{
    DeepRun run;
    for (int i = 0; i < kDepth; ++i)
        run.text += "<e>";
    run.text += "deep";
    for (int i = 0; i < kDepth; ++i)
        run.text += "</e>";
    static u8 stack[64 * 1024];
    OSThread thread{};
    // More urgent than the test's thread, so it runs to its end as soon as it is resumed.
    ASSERT_TRUE(OSCreateThread(&thread, ParseDeep, &run, stack + sizeof stack, sizeof stack, 10, 0));
    OSResumeThread(&thread);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    EXPECT_EQ(run.depth, kDepth + 1) << "every element and the innermost text";
    EXPECT_EQ(run.innermost, "deep");
}

TEST(UIXmlReader, ReadsNeverPassTheTerminatorOfUnfinishedTexts)
{
    // Each is copied into a buffer of its exact size, so that the sanitizer tree catches a read past it.
    const char* texts[] = {"<", "<?", "<?x?", "<??", "<!", "<!-", "<a", "<a k", "<a k=", "<a k='", "<a k=\"v",
                           "<a>&", "<a>&#", "<a>&#x", "<a></", "<a/", "</", "</>", "<a><b></>", "&", "<a b='&#"};
    for (const char* text : texts) {
        std::vector<char> copy(text, text + std::char_traits<char>::length(text) + 1);
        Document doc = Parse(copy.data());
        std::vector<JotXmlNodeInterface*> todo{doc.get()};
        int nodes = 0;
        while (!todo.empty() && nodes < 1000) {
            JotXmlNodeInterface* n = todo.back();
            todo.pop_back();
            ++nodes;
            n->GetNodeName();
            n->GetNodeValue();
            for (JotXmlAttribute a = n->FirstAttribute(); a.name && a.value; a = n->NextAttribute()) {
            }
            for (JotXmlNodeInterface* c = n->FirstChildNode(); c; c = n->NextChildNode())
                todo.push_back(c);
        }
        EXPECT_LT(nodes, 1000) << text;
    }
}

} // namespace uixmldocument_test
