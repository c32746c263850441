// The XML provider's interfaces: what the player reads of a parsed XML document through its host.
//
// The player parses no XML. The host installs one provider (`JotSetXmlProvider`) that makes documents from
// text; a document and every node in it are reached only through the two abstract classes below, in this
// slot order. Texts they answer are zero-terminated, owned by the host and valid only until the next call of
// any operation of these interfaces: the player copies them at once. A node pointer stays valid as long as
// its document. The operations named `Unused…` hold slots the player never calls; implementations give them
// empty bodies.
#pragma once

#include "base/e_types.h"

class JotValue;

// One attribute of a node: the iteration has ended when either text is null.
struct JotXmlAttribute {
    const char* name;
    const char* value;
};

class JotXmlNodeInterface {
public:
    virtual ~JotXmlNodeInterface();                                  // the node and everything it owns
    virtual void                 Unused2();
    virtual JotXmlAttribute      FirstAttribute() = 0;               // restarts the attribute iteration
    virtual JotXmlAttribute      NextAttribute() = 0;
    // The slot an XML node's attributes object calls when a script assigns one of its members a string.
    virtual void                 SetAttribute(const char* name, const char* value, JotValue* string) = 0;
    virtual JotXmlNodeInterface* FirstChildNode() = 0;               // restarts the child iteration
    virtual JotXmlNodeInterface* NextChildNode() = 0;
    virtual void                 Unused8();
    virtual JotXmlNodeInterface* GetFirstChild() = 0;
    virtual bool                 HasChildNodes() = 0;
    virtual void                 Unused11();
    virtual JotXmlNodeInterface* GetLastChild() = 0;
    virtual JotXmlNodeInterface* GetNextSibling() = 0;
    virtual const char*          GetNodeName() = 0;
    virtual void                 SetNodeName(const char* name) = 0;
    virtual s32                  GetNodeType() = 0;
    virtual const char*          GetNodeValue() = 0;
    virtual void                 SetNodeValue(const char* value) = 0;
    virtual JotXmlNodeInterface* GetParentNode() = 0;
    virtual JotXmlNodeInterface* GetPreviousSibling() = 0;
    virtual void                 Unused21();
    virtual const char*          ToString() = 0;

protected:
    JotXmlNodeInterface() = default;
    JotXmlNodeInterface(const JotXmlNodeInterface&) = default;
    JotXmlNodeInterface& operator=(const JotXmlNodeInterface&) = default;
};

// A document is the parent of its top-level node.
class JotXmlDocumentInterface : public JotXmlNodeInterface {
public:
    virtual const char* GetContentType() = 0;
    virtual void        Unused24();
    virtual void        Unused25();
    virtual void        Unused26();
    virtual const char* GetDocTypeDecl() = 0;
    virtual void        Unused28();
    virtual s32         GetBytesTotal() = 0;
    virtual s32         GetBytesLoaded() = 0;
    virtual void        Unused31();
    virtual bool        GetIgnoreWhite() = 0;
    virtual void        Load(const char* url) = 0;
    virtual bool        IsLoaded() = 0;
    virtual void        ParseXml(const char* text) = 0;   // the document's content becomes the tree of the text
    virtual void        Unused36();
    virtual void        Unused37();
    virtual s32         GetStatus() = 0;
};

// The installed provider; the player never destroys it.
class JotXmlProvider {
public:
    virtual JotXmlDocumentInterface* CreateDocument(const char* text) = 0;   // text may be null; null: none

protected:
    JotXmlProvider() = default;
    ~JotXmlProvider() = default;
};
