// Script string values (see JotString.h).
#include "JotString.h"

#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"

namespace {

// Head of the free cells, chained through the same link word that a pool bucket uses. An interned
// cell must therefore leave its bucket before Destroy, which overwrites the link.
JotString* gJotStringFree = nullptr;

constexpr u32 kJotKeptStringCapacity = 33;   // free cells keep blocks up to this capacity for reuse
constexpr u32 kJotStringLengthId = 1;                  // "length" in the String name table

} // namespace

void* JotString::operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
void  JotString::operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }

JotString* JotString::TakeFree()
{
    JotString* cell = gJotStringFree;
    if (!cell)
        return nullptr;
    gJotStringFree = cell->GetLink();
    // The cell is now in neither chain, so its link must not lead back into the free list.
    cell->mLink = 0;
    cell->Park();
    if (!cell->mText.IsEmpty())
        cell->mText.Truncate(0);   // a private block keeps its memory, a shared one is dropped
    return cell;
}

JotString* JotString::Create()
{
    if (JotString* cell = TakeFree())
        return cell;
    return new JotString();
}

JotString* JotString::Create(const char* text)
{
    if (JotString* cell = TakeFree()) {
        cell->mText.Assign(text);
        return cell;
    }
    return new JotString(text);
}

JotString* JotString::Create(const JotNativeString& text)
{
    JotString* cell = Create();
    cell->mText = text;
    return cell;
}

void JotString::Destroy()
{
    // A capacity of 33 is kept and 34 is dropped. A kept text stays in the free cell until
    // TakeFree truncates it.
    if (mText.CapacityExceeds(kJotKeptStringCapacity))
        mText.Clear();
    SetLink(gJotStringFree);
    gJotStringFree = this;
}

void JotString::Delete() { JotString::Destroy(); }

JotValue* JotString::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotStringNames.Lookup(name.c_str(), name.Length());
    // Null, not undefined, tells the caller that the name is not a String member.
    if (!entry)
        return nullptr;
    if (entry->id == kJotStringLengthId)
        return JotInteger::Create(mText.CharCount());
    return MethodValue(entry->id);
}

void JotString::FlushFreeList()
{
    while (JotString* cell = gJotStringFree) {
        // The head moves on before the delete, because the link lies inside the cell being freed.
        gJotStringFree = cell->GetLink();
        cell->DestroyGCPointers();
        delete cell;
    }
}

u32 JotString::FreeCount()
{
    u32 n = 0;
    // Walks the whole list, so the cost grows with the number of free cells.
    for (JotString* cell = gJotStringFree; cell; cell = cell->GetLink())
        ++n;
    return n;
}
