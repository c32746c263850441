// Three small script classes. LoadVars (type 35) exchanges name=value variables with the host: it sends its
// own members as query text through the host's LoadVarsRequest and loads the host's variable text into an
// object. Error (type 41) carries a message and a name for script exceptions. Stage (type 39, one object)
// reports the host's stage size. Every request reaches the host through the callback table and is answered
// at once; nothing here does input or output itself.
#pragma once

#include "JotObject/JotObject.h"

class JotLoadVars final : public JotObject {
public:
    static JotLoadVars* Create();   // not loaded, 8 buckets

    bool    Loaded() const { return mLoaded != 0; }

    // The LoadVars table's names answer first ("loaded" and "contentType" as values, the rest as cached
    // methods); other names are left to the generic lookup, so a member named like one is stored but hidden.
    JotValue* objectMemberLookup(const JotNativeString& name) override;

    // Releases the cached method values (player shutdown).
    static void CleanNativeFunctions();

    // Removes every member but "__proto__" and "prototype".
    void    RemoveVariables();
    void    SetLoaded(bool loaded) { mLoaded = loaded ? 1 : 0; }

private:
    JotLoadVars() : JotObject(kJotTypeLoadVars, 8) {}

    s32     mLoaded = 0;
};

class JotError final : public JotObject {
public:
    // Message and name "Error"; with a message, that message.
    static JotError* Create();
    static JotError* Create(const JotNativeString& message);

    const JotNativeString& Message() const { return mMessage; }
    const JotNativeString& Name() const { return mName; }

    // "message" and "name" (exact names) answer new strings of the fields, "toString" its cached method.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    // "message" and "name" store the string form of the value in their field; other names are ordinary.
    bool    objectMemberSet(const JotNativeString& name, JotValue* value) override;

    static void CleanNativeFunctions();

protected:
    void    ClassText(JotNativeString& out) const override;   // the message

private:
    JotError() : JotObject(kJotTypeError, 8), mMessage("Error"), mName("Error") {}
    ~JotError() override = default;

    JotNativeString mMessage;
    JotNativeString mName;
};

class JotStage final : public JotObject {
public:
    static JotStage* Create();       // lock count 1: the player's one Stage is a collector root

    // "width" and "height" answer the host's stage size as numbers, "align" and "scaleMode" undefined;
    // "addListener" and "removeListener", like every other name, are left to the generic lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;

private:
    JotStage() : JotObject(kJotTypeStage, 8) {}
};
