// Extension objects: script objects through which native code outside the value model answers scripts.
//
// An extension object is an ordinary object (its members are those in its member hash) that remembers a
// native handler and hands it certain assignments instead of storing them: no assignment is ever stored.
// The only ones the player makes are the attributes objects of XML nodes (type 34), filled with the node's
// attributes when made; a string assigned to one of their members reaches the node's `SetAttribute`, and the
// member still reads what it held. Type 37 is the kind the host's extension registry would hold; this game's
// host registers none.
//
// The handler is borrowed: an attributes object also holds a counted reference to the value that keeps the
// handler's document alive (the XML object), so that the handler lives as long as the object can call it.
#pragma once

#include "JotObject/JotObject.h"

class JotXmlNodeInterface;

class JotExtObject final : public JotObject {
public:
    // An object of 8 buckets; `keeper` (may be null) is referenced until the object is finalised.
    static JotExtObject* Create(u32 type, JotXmlNodeInterface* handler, JotValue* keeper);

    JotXmlNodeInterface* Handler() const { return mHandler; }

    // Reports every assignment handled; on an XML attributes object a defined string or String object
    // reaches the handler's SetAttribute (name, text, value). Nothing is stored.
    bool    objectMemberSet(const JotNativeString& name, JotValue* value) override;
    void    Finalize() override;
    void    DestroyGCPointers() override;
    void    MarkGCPointers() override;

private:
    JotExtObject(u32 type, JotXmlNodeInterface* handler) : JotObject(type, 8), mHandler(handler) {}
    ~JotExtObject() override;
    void    ReleaseKeeper();

    JotXmlNodeInterface* mHandler;
    JotValue*            mKeeper = nullptr;
};
