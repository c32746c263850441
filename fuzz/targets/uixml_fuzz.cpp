// The game's XML reader: a document made of any text, then a walk of every node (names, values, attributes,
// children, siblings and parents) and the typed readers over the text; nothing reads past the text's
// terminator, no text answered is longer than 127 bytes, the tree hangs together and is never larger than
// the reader's bound.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "xml/uixmldocument.h"
#include "xml/uixmlqueries.h"

namespace {

void CheckText(const char* text)
{
    if (text && std::strlen(text) > 127)
        fuzz::Fail("a text longer than 127 bytes");
}

void Queries(const char* p)
{
    uixml::ContentAsInteger(p, 0);
    uixml::ContentAsFourCC(p, 0);
    uixml::ContentAsDate(p, 0);
    u8 bytes[16];
    if (uixml::ContentAsBytes(p, bytes, sizeof bytes) > s32(sizeof bytes))
        fuzz::Fail("more bytes than the capacity");
    uixml::ContentAsBytes(p, nullptr, 0);
    char value[32];
    if (uixml::AttributeAsText(p, "k", value, sizeof value, "d") >= s32(sizeof value))
        fuzz::Fail("an attribute past its buffer");
    uixml::AttributeAsInteger(p, "id", 0);
    uixml::AttributeAsFourCC(p, "k", 0);
    uixml::AttributeAsDate(p, "when", 0);
}

void Input(const u8* data, size_t size)
{
    // The text in a buffer of its exact size, terminator included, so that the sanitizer sees a read past it.
    std::vector<char> text(size + 1);
    std::memcpy(text.data(), data, size);
    text[size] = 0;
    const size_t length = std::strlen(text.data());

    UIXmlFactory factory;
    JotXmlDocumentInterface* document = factory.CreateDocument(text.data());
    if (!document)
        fuzz::Fail("no document");
    std::vector<JotXmlNodeInterface*> todo{document};
    size_t nodes = 0;
    while (!todo.empty()) {
        JotXmlNodeInterface* node = todo.back();
        todo.pop_back();
        if (++nodes > 2 * length + 4)
            fuzz::Fail("more nodes than the reader's bound");
        CheckText(node->GetNodeName());
        CheckText(node->GetNodeValue());
        node->GetNodeType();
        node->HasChildNodes();
        for (JotXmlAttribute a = node->FirstAttribute(); a.name && a.value; a = node->NextAttribute()) {
            CheckText(a.name);
            CheckText(a.value);
        }
        JotXmlNodeInterface* previous = nullptr;
        for (JotXmlNodeInterface* child = node->FirstChildNode(); child; child = node->NextChildNode()) {
            if (child->GetParentNode() != node)
                fuzz::Fail("a child whose parent is another node");
            if (child->GetPreviousSibling() != previous || (previous && previous->GetNextSibling() != child))
                fuzz::Fail("siblings out of the child order");
            previous = child;
            todo.push_back(child);
        }
        if (node->GetLastChild() != previous)
            fuzz::Fail("the last child is not the last of the iteration");
        if (UIXmlNode* own = dynamic_cast<UIXmlNode*>(node))
            Queries(own->Text());
    }
    // A second parse of the text's second half keeps the first tree.
    JotXmlNodeInterface* first = document->GetFirstChild();
    document->ParseXml(text.data() + size / 2);
    if (first)
        CheckText(first->GetNodeName());
    delete document;

    Queries(text.data());
    uixml::FindByPath(text.data(), "a.b.");
    uixml::FindByPath(text.data(), "root.item");
    uixml::NextSameName(text.data());
    uixml::DateSeconds(text.data(), 0);
}

void Seeds(const fuzz::Seeds& out)
{
    const char* texts[] = {
        "<a>x<b/>y</a>",
        "<a><b/>y<c/></a>",
        "<?xml version='1.0'?><root id='7'><item k=\"v&lt;\" when='2000-01-01 00:00:00'>12</item><item/></root>",
        "<a k='1/2'><b/></a>",
        "<e v=\"&#x7A;&quot;&foo;\"/><!-- note --><b>0aFF</b>",
        "<card w='240' h='56'><mark/></card>",
        "<a><b><c>deep</c></b></a>",
    };
    int i = 0;
    for (const char* text : texts)
        out.Add("text-" + std::to_string(i++), fuzz::Bytes(text, text + std::strlen(text)));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
