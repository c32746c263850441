// The option registry's records, buckets and debug-menu entries.
#include "registry/optionregistry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/e_crc.h"
#include "text/e_format.h"

namespace {

// Both ends are inclusive.
struct IntRange {
    s32 low;
    s32 high;
};

// The default serves kS16. Callers test IsInteger first, so a bool, float or text type does not
// pick up the 16-bit range by accident.
IntRange RangeOf(u32 type)
{
    switch (type) {
    case OptionRecord::kU8:  return {0, 255};
    case OptionRecord::kS8:  return {-128, 127};
    default:                 return {-32768, 32767};
    }
}

bool IsInteger(u32 type)
{
    return type == OptionRecord::kU8 || type == OptionRecord::kS8 || type == OptionRecord::kS16;
}

// The value the game reads from an integer option's variable: a byte as the option's type says, a wider
// variable as the signed number it holds.
s32 ReadInt(const OptionRecord& record)
{
    // The variable's width picks the read, not the option's type. The type matters only for a
    // single byte, where 0xFF is 255 for kU8 and -1 for kS8; a kU8 option kept in a 32-bit word
    // reads the whole word and may yield more than 255.
    switch (record.valueBytes) {
    case 1: {
        u8 byte;
        std::memcpy(&byte, record.value, 1);
        return record.type == OptionRecord::kU8 ? s32(byte) : s32(s8(byte));
    }
    case 2: {
        s16 half;
        std::memcpy(&half, record.value, 2);
        return half;
    }
    default: {
        s32 word;
        std::memcpy(&word, record.value, 4);
        return word;
    }
    }
}

// Writes the full width of the variable, so no stale upper bytes remain in a wide one. Narrowing
// keeps the low bits: -1 in a one-byte variable is stored as 0xFF, which ReadInt turns back into
// -1 for kS8. Callers bring the value into the type's range first.
void WriteInt(const OptionRecord& record, s32 value)
{
    switch (record.valueBytes) {
    case 1: {
        u8 byte = u8(value);
        std::memcpy(record.value, &byte, 1);
        break;
    }
    case 2: {
        s16 half = s16(value);
        std::memcpy(record.value, &half, 2);
        break;
    }
    default:
        std::memcpy(record.value, &value, 4);
        break;
    }
}

// Takes four bytes whatever valueBytes says, which fits kBool because its variable is a 32-bit
// word.
u32 ReadWord(const OptionRecord& record)
{
    u32 word;
    std::memcpy(&word, record.value, 4);
    return word;
}

f32 ReadFloat(const OptionRecord& record)
{
    f32 value;
    std::memcpy(&value, record.value, 4);
    return value;
}

void WriteFloat(const OptionRecord& record, f32 value)
{
    std::memcpy(record.value, &value, 4);
}

// The width used when a registration passes 0. Text falls into the default too, so a text option
// has to pass its real capacity; otherwise WriteText would accept at most three characters.
u32 NaturalWidth(u32 type)
{
    switch (type) {
    case OptionRecord::kU8:
    case OptionRecord::kS8:  return 1;
    case OptionRecord::kS16: return 2;
    default:                 return 4;
    }
}

// The value `text` spells, written into the record's variable as the game reads it; false (nothing written)
// when the whole text is not a value of the record's type.
bool WriteText(const OptionRecord& record, const char* text)
{
    if (!text || !record.value)
        return false;
    if (record.IsText()) {
        const size_t length = std::strlen(text);
        // The terminator has to fit as well: a variable of 8 bytes takes at most 7 characters.
        if (length >= record.valueBytes)
            return false;
        std::memcpy(record.value, text, length + 1);
        return true;
    }
    if (record.type == OptionRecord::kBool) {
        // The match is exact, so "TRUE" or "2" is refused, although any nonzero word already in
        // the variable counts as on.
        const bool on = std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
        if (!on && std::strcmp(text, "false") != 0 && std::strcmp(text, "0") != 0)
            return false;
        WriteInt(record, on ? 1 : 0);
        return true;
    }
    if (record.type == OptionRecord::kFloat) {
        // Digits first (no blanks, signs of '+', "inf" or "nan"), as far as strtof takes it: the whole text.
        const char* digits = text[0] == '-' ? text + 1 : text;
        // Looks past one '-' only, then wants a digit or a point followed by a digit: "-.5"
        // passes, while "." and "+1" do not.
        if (!std::isdigit(u8(digits[0])) && !(digits[0] == '.' && std::isdigit(u8(digits[1]))))
            return false;
        char* end = nullptr;
        const f32 value = std::strtof(text, &end);
        // Text left over after the number, as in "1.5x", stops `end` short of the terminator. A
        // number too large for a float, such as "1e99", comes back infinite and is refused here.
        if (*end != '\0' || !std::isfinite(value))
            return false;
        WriteFloat(record, value);
        return true;
    }
    if (!IsInteger(record.type))
        return false;
    const char* digits = text[0] == '-' ? text + 1 : text;
    // Six digits give at most 999999, so the sum below cannot overflow, and the widest range needs
    // only five. A lone "-" has no digits and is refused.
    if (digits[0] == '\0' || std::strlen(digits) > 6)
        return false;
    s32 magnitude = 0;
    for (const char* c = digits; *c; ++c) {
        if (!std::isdigit(u8(*c)))
            return false;
        magnitude = magnitude * 10 + (*c - '0');
    }
    // `digits` equals `text` exactly when there was no '-'. The range is tested after the sign is
    // applied, so for kS8 "-128" is accepted while "128" is refused.
    const s32 value = digits == text ? magnitude : -magnitude;
    const IntRange range = RangeOf(record.type);
    if (value < range.low || value > range.high)
        return false;
    WriteInt(record, value);
    return true;
}

constexpr f32 kFloatStep = 0.1f;
// StepBy reaches this limit at an amount of 1.0, since it multiplies by 10.
constexpr s32 kMaxAnalogSteps = 10;

} // namespace

// ---- OptionMenuItem ----

void OptionMenuItem::GetName(char* buffer, u32 size) const
{
    if (!buffer || size == 0)
        return;
    u32 n = u32(std::strlen(mRecord->name));
    // One byte is kept for the terminator, so a buffer of size 1 receives the empty text.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, mRecord->name, n);
    buffer[n] = 0;
}

void OptionMenuItem::GetValueText(char* buffer, u32 size) const
{
    if (!buffer || size == 0)
        return;
    const OptionRecord& r = *mRecord;
    if (r.type == OptionRecord::kBool)
        ESnprintf(buffer, size, "%s", ReadWord(r) ? "true" : "false");
    else if (IsInteger(r.type))
        ESnprintf(buffer, size, "%d", int(ReadInt(r)));
    else if (r.type == OptionRecord::kFloat)
        ESnprintf(buffer, size, "%f", double(ReadFloat(r)));
    else
        buffer[0] = 0;
}

// Edits the game's variable in place, so the new value is there at the game's next read. Unlike
// StepBy, integers wrap here.
void OptionMenuItem::Step(s32 direction)
{
    if (direction != 0 && direction != 1)
        return;
    const OptionRecord& r = *mRecord;
    const bool up = direction == 1;
    if (r.type == OptionRecord::kBool) {
        // Any nonzero word is on: stepping turns it off, so a word of 2 does not stay on as 3.
        u32 word = ReadWord(r) ? 0 : 1;
        std::memcpy(r.value, &word, 4);
    } else if (IsInteger(r.type)) {
        const IntRange range = RangeOf(r.type);
        s32 value = ReadInt(r);
        // A wider variable may hold a value outside the option's type; stepping starts from the nearest end.
        if (value < range.low)
            value = range.low;
        if (value > range.high)
            value = range.high;
        // With kU8, up from 255 gives 0 and down from 0 gives 255. Testing for the end before
        // adding keeps the value inside the type's range throughout.
        if (up)
            value = value == range.high ? range.low : value + 1;
        else
            value = value == range.low ? range.high : value - 1;
        WriteInt(r, value);
    } else if (r.type == OptionRecord::kFloat) {
        // No range applies to floats, and repeated steps gather rounding error because 0.1 has no
        // exact binary form.
        WriteFloat(r, ReadFloat(r) + (up ? kFloatStep : -kFloatStep));
    }
}

// Moves several values at once and stops at the ends of the range instead of wrapping, so a large
// push cannot jump from one end to the other.
void OptionMenuItem::StepBy(s32 direction, f32 amount)
{
    if (direction != 0 && direction != 1)
        return;
    const OptionRecord& r = *mRecord;
    if (!IsInteger(r.type))
        return;
    const f32 scaled = amount * 10.0f;
    s32 n = 1;
    // The upper limit is tested before the conversion, so a huge or infinite amount never reaches
    // the cast to s32. An amount of 0.35 scales to 3.5 and steps by 3.
    if (scaled > f32(kMaxAnalogSteps))
        n = kMaxAnalogSteps;
    else if (scaled >= 1.0f)
        n = s32(scaled);                 // truncated; a NaN or anything below 1 steps by 1
    const IntRange range = RangeOf(r.type);
    // The value is not limited before the step, only after it: a wide kU8 variable holding 300,
    // stepped down by 3, becomes 297 and then 255.
    s32 value = ReadInt(r) + (direction == 1 ? n : -n);
    if (value < range.low)
        value = range.low;
    if (value > range.high)
        value = range.high;
    WriteInt(r, value);
}

// ---- OptionRegistry ----

OptionRegistry::OptionRegistry() : mCount(0), mRegistered(0)
{
    for (OptionRecord*& head : mBuckets)
        head = nullptr;
}

OptionRegistry::~OptionRegistry()
{
    RemoveFromDebugMenu();
    Clear();
}

// Fills in every field but links the record nowhere; Register does that. The name is copied into
// the record, while `help` and `value` are kept as pointers, so both must stay valid as long as
// the record does.
void OptionRegistry::NewOption(OptionRecord& record, u32 index, const char* name, u32 type, void* value,
                               const char* help, u32 groupEnd, u32 menu, u32 valueBytes)
{
    record.next = nullptr;
    record.index = index;
    u32 n = name ? u32(std::strlen(name)) : 0;
    if (n > OptionRecord::kNameCapacity - 1)
        n = OptionRecord::kNameCapacity - 1;
    std::memcpy(record.name, name ? name : "", n);
    record.name[n] = 0;
    record.help = (help && std::strlen(help) < OptionRecord::kHelpLimit) ? help : "";
    record.type = type;
    record.value = value;
    record.valueBytes = valueBytes ? valueBytes : NaturalWidth(type);
    record.menu = menu;
    record.groupEnd = groupEnd;
    record.menuItem = nullptr;
}

// The index and count advance only after the allocation succeeds, so a failure leaves no gap in
// the numbering. Names are not checked for duplicates: a second record of the same name goes to
// the head of the bucket and is the one Find returns.
OptionRecord* OptionRegistry::Register(const char* name, u32 type, void* value, u32 valueBytes,
                                       const char* help, u32 groupEnd, u32 menu)
{
    OptionRecord* record = new (std::nothrow) OptionRecord;
    if (!record)
        return nullptr;
    NewOption(*record, mCount, name, type, value, help, groupEnd, menu, valueBytes);
    ++mCount;
    // The mask stands in for a modulo because the bucket count, 64, is a power of two. `head` is a
    // reference, so assigning to it below changes the bucket itself.
    OptionRecord*& head = mBuckets[HashOfRecord(*record) & (kBucketCount - 1)];
    record->next = head;
    head = record;
    return record;
}

void OptionRegistry::AddToDebugMenu()
{
    if (mCount == 0)
        return;
    // The buckets hold the records in hash order; the menu lists them in registration order.
    OptionRecord** byIndex = new (std::nothrow) OptionRecord*[mCount];
    if (!byIndex)
        return;
    // Slots are cleared first so that an index no record fills is skipped in the last loop instead
    // of being followed as a wild pointer.
    for (u32 i = 0; i < mCount; ++i)
        byIndex[i] = nullptr;
    for (OptionRecord* head : mBuckets)
        for (OptionRecord* r = head; r; r = r->next)
            if (r->index < mCount)
                byIndex[r->index] = r;
    for (u32 i = 0; i < mCount; ++i) {
        OptionRecord* r = byIndex[i];
        // A record that already has an entry is passed over, so calling this again after more
        // registrations adds only the new ones.
        if (!r || !r->menu || r->menuItem)
            continue;
        r->menuItem = new (std::nothrow) OptionMenuItem(*r);
        gDebugItemList.PushBack(r->menuItem);
    }
    delete[] byIndex;
}

// Each entry leaves the engine's list before it is deleted, so the list never holds a freed item.
// Clearing the pointer makes a second call do nothing and lets AddToDebugMenu create the entry
// anew.
void OptionRegistry::RemoveFromDebugMenu()
{
    for (OptionRecord* head : mBuckets)
        for (OptionRecord* r = head; r; r = r->next) {
            if (!r->menuItem)
                continue;
            gDebugItemList.Remove(r->menuItem);
            delete r->menuItem;
            r->menuItem = nullptr;
        }
}

void OptionRegistry::Clear()
{
    // An entry left in the engine's menu would point at a freed record.
    RemoveFromDebugMenu();
    for (OptionRecord*& head : mBuckets) {
        while (head) {
            // The link is read before the record that holds it is freed.
            OptionRecord* next = head->next;
            delete head;
            head = next;
        }
    }
    // Starts the indices at 0 again, which AddToDebugMenu needs: it sizes its table by the count
    // and places records by index.
    mCount = 0;
}

void OptionRegistry::Shutdown()
{
    OnShutdown();
    Clear();
}

u32 OptionRegistry::HashOfRecord(const OptionRecord& record)
{
    return ECrc32::OfString(record.name);
}

// Must hash exactly as HashOfRecord does, because Register picks the bucket with that one and Find
// with this one.
u32 OptionRegistry::HashOfName(const char* name)
{
    return ECrc32::OfString(name ? name : "");
}

bool OptionRegistry::NameEquals(const OptionRecord& record, const char* name)
{
    return name && std::strcmp(record.name, name) == 0;
}

OptionRecord* OptionRegistry::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Only one bucket is searched. Different names can share it, so the full name is compared as
    // well.
    for (OptionRecord* r = mBuckets[HashOfName(name) & (kBucketCount - 1)]; r; r = r->next)
        if (NameEquals(*r, name))
            return r;
    return nullptr;
}

// ---- Setting by name ----

OptionRegistry::SetResult OptionRegistry::SetFromText(const char* name, const char* text)
{
    const OptionRecord* record = Find(name);
    if (!record)
        return SetResult::kUnknownName;
    return WriteText(*record, text) ? SetResult::kSet : SetResult::kBadValue;
}

// Builds a temporary record from the fixed description and runs it through the same WriteText as
// SetFromText, so both judge a text by the same rules.
OptionRegistry::SetResult OptionRegistry::CheckText(const char* name, const char* text)
{
    OptionRecord record;
    if (!DescribeFixed(name, &record.type, &record.valueBytes))
        return SetResult::kUnknownName;
    // Written into scratch room as wide as the widest variable, never into the game's options.
    alignas(8) char scratch[512] = {};
    // WriteText limits a text by valueBytes alone, so a width beyond the scratch room has to be
    // refused before the write.
    if (record.valueBytes > sizeof scratch)
        return SetResult::kBadValue;
    record.value = scratch;
    return WriteText(record, text) ? SetResult::kSet : SetResult::kBadValue;
}
