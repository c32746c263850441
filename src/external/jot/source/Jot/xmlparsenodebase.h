// The abstract base of the XML text parser's nodes and documents in the vector-UI player's script library.
//
// A node and a document implement the same 21 operations, in this slot order; their destructors end in this
// one, which does nothing of its own. Nothing in the game parses XML through it yet.
#pragma once

#include <cstddef>

class XmlParseNodeBase {
public:
    virtual ~XmlParseNodeBase();

    virtual const char*       GetName() const = 0;
    virtual void              SetName(const char* name) = 0;
    virtual const char*       GetText() const = 0;
    virtual void              SetText(const char* text) = 0;
    virtual int               GetAttributeCount() const = 0;
    virtual const char*       GetAttributeName(int index) const = 0;    // null outside the attributes
    virtual const char*       GetAttributeValue(int index) const = 0;   // null outside the attributes
    virtual const char*       FindAttribute(const char* name) const = 0;   // its value, or null
    virtual bool              SetAttribute(const char* name, const char* value) = 0;
    virtual XmlParseNodeBase* GetParent() const = 0;
    virtual int               GetChildCount() const = 0;
    virtual XmlParseNodeBase* GetChild(int index) const = 0;          // null outside the children
    virtual XmlParseNodeBase* FindChild(const char* name) const = 0;  // the first of that name, or null
    virtual bool              AddChild(XmlParseNodeBase* child) = 0;  // the node owns it from then on
    virtual bool              RemoveChild(XmlParseNodeBase* child) = 0;
    virtual XmlParseNodeBase* GetNextSibling() const = 0;
    virtual XmlParseNodeBase* GetPreviousSibling() const = 0;
    virtual bool              Parse(const char* text, std::size_t length) = 0;   // false on malformed text
    virtual std::size_t       Write(char* out, std::size_t size) const = 0;      // the bytes the text needs
    virtual void              Clear() = 0;
    virtual bool              IsDocument() const = 0;

protected:
    XmlParseNodeBase() = default;
    XmlParseNodeBase(const XmlParseNodeBase&) = default;
    XmlParseNodeBase& operator=(const XmlParseNodeBase&) = default;
};
