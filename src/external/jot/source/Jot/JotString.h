// The script string value (type 1): one native string and a link word.
//
// The link chains the value in a string-pool bucket while it is interned and in the string free list while
// it is free. String cells come from the general pool and are recycled: destroying one puts it on the free
// list (a block of more than 33 bytes' capacity is dropped, smaller ones are kept for reuse), and making a
// string value takes the list's head first. The free list goes back to the pool at each collection and at
// player shutdown.
#pragma once

#include "JotValue.h"

class JotString final : public JotValue {
public:
    static JotString* Create();                            // the empty text
    static JotString* Create(const char* text);
    static JotString* Create(const JotNativeString& text);

    const JotNativeString& Text() const { return mText; }
    JotNativeString&       Text() { return mText; }
    void    Assign(const JotNativeString& text) { mText = text; }
    void    Assign(const char* text) { mText.Assign(text); }
    void    Append(const JotNativeString& text) { mText.Append(text); }
    void    Append(const char* text) { mText.Append(text); }

    JotString* GetLink() const { return static_cast<JotString*>(FromAddr32(mLink)); }
    void    SetLink(JotString* next) { mLink = ToAddr32(next); }

    void    Destroy() override;            // onto the free list
    void    Delete() override;             // the same
    // The String class's members (letter case counts): "length" a new integer of the character count, a
    // method name its cached method value; null for every other name, which the caller looks up itself.
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    int     IsGCManaged() override { return 0; }
    void    MarkGCPointers() override {}

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

    static void  FlushFreeList();          // frees every free cell to the general pool
    static u32   FreeCount();

    // The method value for a member id of the String name table (made on first use with a lock count of 1,
    // kept until shutdown); null for "length" and ids that name no method.
    static JotValue* MethodValue(u32 id);
    // Releases the cached method values (player reset and shutdown).
    static void  CleanNativeFunctions();

protected:
    const JotNativeString* TextPayload() const override { return &mText; }

private:
    JotString() : JotValue(kJotTypeString), mLink(0) {}
    explicit JotString(const char* text) : JotValue(kJotTypeString), mText(text), mLink(0) {}
    static JotString* TakeFree();

    JotNativeString mText;
    EAddr32         mLink;
};
