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
    // "length": the number of characters (the String methods join it with the String class).
    JotValue* objectMemberLookup(const JotNativeString& name) override;
    int     IsGCManaged() override { return 0; }
    void    MarkGCPointers() override {}

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

    static void  FlushFreeList();          // frees every free cell to the general pool
    static u32   FreeCount();

protected:
    const JotNativeString* TextPayload() const override { return &mText; }

private:
    JotString() : JotValue(kJotTypeString), mLink(0) {}
    explicit JotString(const char* text) : JotValue(kJotTypeString), mText(text), mLink(0) {}
    static JotString* TakeFree();

    JotNativeString mText;
    EAddr32         mLink;
};
