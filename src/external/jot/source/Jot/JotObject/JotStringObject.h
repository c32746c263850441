// The String object (type 42): what `new String (x)` makes. An ordinary object with a member hash that wraps
// one string value holding the text of x: scripts use it as a string (its text is the wrapped string's, and
// the wrapped string answers its members first, such as "length") and as an object (members can be set on it).
#pragma once

#include "JotObject/JotObject.h"

class JotString;

class JotStringObject final : public JotObject {
public:
    // A String object of 8 buckets wrapping a new string of the value's text (the empty text for null).
    static JotStringObject* Create(JotValue* value);

    // Takes a reference on the string and wraps it (called once, on a fresh object).
    void       setString(JotString* string);
    JotString* GetString() const { return mString; }

    // The wrapped string's members first, then the member hash and the prototype chain.
    JotValue*  objectMemberLookup(const JotNativeString& name) override;
    void       DestroyGCPointers() override;

protected:
    const JotNativeString* TextPayload() const override;

private:
    JotStringObject() : JotObject(kJotTypeStringObject, 8) {}
    ~JotStringObject() override;
    void       ReleaseString();

    JotString* mString = nullptr;
};
