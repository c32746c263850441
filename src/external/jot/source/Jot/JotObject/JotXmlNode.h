// The XMLNode script object (type 32): a read-only view of one node of a document the host parsed.
//
// Scripts never make one: a member that answers a node (firstChild, childNodes, parentNode…) makes a new
// XMLNode around it each time it is read, so two reads give two objects around one node. Every member is
// read from the node at the time of the read; assignments are never stored (a string assigned to nodeName or
// nodeValue, in any letter case, reaches the node's SetNodeName or SetNodeValue).
//
// The node is borrowed from a document that the XML object it came from owns. Each XMLNode holds a counted
// reference to that XML object, so the document lives as long as any of its nodes is referenced: a script
// that keeps a node and drops the XML object still reads a live node.
#pragma once

#include "JotObject/JotObject.h"

class JotXml;
class JotXmlNodeInterface;

class JotXmlNode : public JotObject {
public:
    // An XMLNode around the node (null: undefined instead) kept alive through `owner`.
    static JotValue* Make(JotXmlNodeInterface* node, JotXml* owner);

    JotXmlNodeInterface* Node() const { return mNode; }
    JotXml*              Owner() const { return mOwner; }

    JotValue* objectMemberLookup(const JotNativeString& name) override;
    bool      objectMemberSet(const JotNativeString& name, JotValue* value) override;
    void      Finalize() override;   // the node is let go
    void      DestroyGCPointers() override;
    void      MarkGCPointers() override;

    // Releases the six cached method values (player shutdown).
    static void CleanNativeFunctions();

protected:
    JotXmlNode(u32 type, JotXmlNodeInterface* node) : JotObject(type, 8), mNode(node) {}
    ~JotXmlNode() override;

    // The XMLNode members of `node` read for a value whose owner is `owner`: a value (undefined for a null
    // node where the member answers a node or a number), or null for a name that is no XMLNode member.
    static JotValue* LookupNodeMember(JotXmlNodeInterface* node, JotXml* owner, u32 id);
    void      ReleaseOwner();

    JotXmlNodeInterface* mNode;
    u32                  mReserved = 0;   // kept for the object's layout; never read
    JotXml*              mOwner = nullptr;
};

// A string value of the text, or of "null" when the text is null.
JotValue* JotXmlText(const char* text);
