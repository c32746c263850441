// The XML script object (type 33): a document that is also a node.
//
// `new XML (text)` asks the host's installed provider (`JotSetXmlProvider`) for a document: with exactly one
// argument that is a string or String object, of its text, else of no text. The XML object owns the document
// and destroys it when it is finalised. Its members are the XMLNode members of the document's node part,
// then the document's own (contentType, docTypeDecl, getBytesTotal, getBytesLoaded, ignoreWhite, load,
// loaded, parseXml, status). Without a provider, or when the provider answers null, it has no document: its
// string members read "null", its node members undefined, getBytesTotal and getBytesLoaded 0, ignoreWhite and
// loaded false and status undefined; load and parseXml do nothing.
#pragma once

#include "JotObject/JotXmlNode.h"

class JotXmlDocumentInterface;

class JotXml final : public JotXmlNode {
public:
    // The object `new XML` makes of its arguments (argc of them, the first given; may be null).
    static JotXml* Create(int argc, JotValue* first);
    // An XML object around a document it then owns (nothing in the player calls it).
    static JotXml* Create(JotXmlDocumentInterface* document);

    JotXmlDocumentInterface* Document() const;

    JotValue* objectMemberLookup(const JotNativeString& name) override;
    void      Finalize() override;   // destroys the document

    // Releases the four cached method values (player shutdown).
    static void CleanNativeFunctions();

private:
    explicit JotXml(JotXmlDocumentInterface* document);
    ~JotXml() override;
};
