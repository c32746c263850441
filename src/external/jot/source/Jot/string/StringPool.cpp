// The string pool (see StringPool.h).
#include "string/StringPool.h"

#include <cstring>

#include "JotMemoryPool.h"
#include "JotString.h"

// Fills the table of built-in names and keeps script strings in a hash table of linked chains, so
// that equal texts end up as one shared value. Init must run first: it sets the names and
// allocates the buckets. GetFromPool walks the chain its hash selects and prepends a new value on
// a miss, and RemoveFromPool unlinks the value once its count falls to 0. The chain runs through
// the values' own link fields, so a value can sit in only one chain. Teardown empties the chains
// and then frees the bucket array.
JotNativeString StringPool::sBuiltin[kJotBuiltinNameCount];
JotString**     StringPool::sBuckets = nullptr;
u32             StringPool::sBucketCount = 0;

namespace {

#define JOT_POOL_HERE __PRETTY_FUNCTION__, "src/external/jot/source/Jot/string/StringPool", __LINE__

char JotPoolFold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// <0, 0, >0 as a is below, equal to or above b, ASCII letters folded to lower case.
int JotPoolCompareNoCase(const char* a, const char* b)
{
    // Bytes are compared unsigned, so those above 0x7F sort after ASCII. Folding to lower case
    // rather than upper matters for the table order: '_' (0x5F) lies below 'a' (0x61) but above
    // 'Z' (0x5A), which is why "_yscale" comes before "aa".
    for (;; ++a, ++b) {
        const u8 x = u8(JotPoolFold(*a));
        const u8 y = u8(JotPoolFold(*b));
        if (x != y || x == 0)
            return int(x) - int(y);
    }
}

void JotPoolAddLock(JotString* value)
{
    const u32 lock = value->GetLockCount();
    if (lock != kJotPoolLockSaturated)
        value->SetLockCount(lock + 1);
}

} // namespace

void StringPool::Init(u32 buckets)
{
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i)
        sBuiltin[i].Assign(kJotBuiltinNameTexts[i]);
    // At least one bucket, so that the modulo in GetFromPool never divides by zero.
    sBucketCount = buckets ? buckets : 1;
    sBuckets = static_cast<JotString**>(JotPoolAlloc(sBucketCount * u32(sizeof(JotString*))));
    std::memset(sBuckets, 0, sBucketCount * sizeof(JotString*));
}

u32 StringPool::BucketOf(const char* text)
{
    if (sBucketCount == 0)
        return 0;
    return JotNativeString::NameHash(text, u32(std::strlen(text))) % sBucketCount;
}

JotString* StringPool::GetFromPool(const char* text)
{
    if (!text)
        text = "";
    if (!sBuckets)
        return JotString::Create(text);   // no pool (before Init): an ordinary new value
    const u16 hash = JotNativeString::NameHash(text, u32(std::strlen(text)));
    // A reference to the bucket slot itself, so that assigning to head below relinks the chain.
    JotString*& head = sBuckets[hash % sBucketCount];
    for (JotString* entry = head; entry; entry = entry->GetLink()) {
        if (entry->Text().Hash() == hash && std::strcmp(entry->Text().c_str(), text) == 0) {
            JotPoolAddLock(entry);
            return entry;
        }
    }
    JotString* value = JotString::Create(text);
    value->Text().Hash();
    value->SetLink(head);
    head = value;
    value->AddRef(JOT_POOL_HERE);
    JotPoolAddLock(value);
    return value;
}

void StringPool::RemoveFromPool(JotString* value)
{
    if (!value)
        return;
    const u32 lock = value->GetLockCount();
    // A saturated count no longer knows how many requests were made, so it can't be counted down.
    if (lock == kJotPoolLockSaturated || lock == 0)
        return;
    value->SetLockCount(lock - 1);
    // A count of 2 drops to 1 and ends here; only 1 to 0 goes on to unlink.
    if (lock != 1 || !sBuckets)
        return;
    JotString* entry = sBuckets[value->Text().Hash() % sBucketCount];
    if (entry == value) {
        sBuckets[value->Text().Hash() % sBucketCount] = value->GetLink();
    } else {
        while (entry && entry->GetLink() != value)
            entry = entry->GetLink();
        if (!entry)
            return;   // not in its bucket: not a pooled value, nothing to drop
        entry->SetLink(value->GetLink());
    }
    value->SetLink(nullptr);
    value->Release(JOT_POOL_HERE);
}

void StringPool::Teardown()
{
    for (u32 b = 0; b < sBucketCount; ++b) {
        JotString* entry = sBuckets[b];
        if (!entry)
            continue;
        sBuckets[b] = nullptr;
        while (entry) {
            // The link is read before Release, which may destroy the entry.
            JotString* next = entry->GetLink();
            entry->SetLink(nullptr);
            entry->SetLockCount(0);   // its cell goes to the string free list: no request is left on it
            entry->Release(JOT_POOL_HERE);
            entry = next;
        }
        if (gJotTempList)
            gJotTempList->Flush();
    }
    if (sBuckets)
        JotPoolFree(sBuckets, sBucketCount * u32(sizeof(JotString*)));
    sBuckets = nullptr;
    sBucketCount = 0;
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i)
        sBuiltin[i].Clear();
}

const JotNativeString* StringPool::FindBuiltinName(const char* text)
{
    if (!text)
        return nullptr;
    const u32 length = u32(std::strlen(text));
    for (const JotNativeString& name : sBuiltin)
        if (name.Length() == length && JotPoolCompareNoCase(name.c_str(), text) == 0)
            return &name;
    return nullptr;
}

bool StringPool::CheckBuiltinNames()
{
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i) {
        if (sBuiltin[i].IsEmpty())
            return false;
        // The last name has no successor, and a result of 0 fails too, so two names differing only
        // in case are rejected.
        if (i + 1 < kJotBuiltinNameCount && JotPoolCompareNoCase(sBuiltin[i].c_str(), sBuiltin[i + 1].c_str()) >= 0)
            return false;
    }
    return true;
}
