// Primitive values (see JotPrimitive.h).
#include "JotPrimitive.h"

#include <cstring>

#include "JotMemoryPool.h"

namespace {

// One free list a type (5, 6, 7); a free cell's payload word holds the console address of the next.
JotPrimitive* gJotPrimitiveFree[3] = {nullptr, nullptr, nullptr};

JotPrimitive*& JotPrimitiveFreeHead(u32 type) { return gJotPrimitiveFree[type - kJotTypeBoolean]; }

u32 JotFloatBits(float f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

} // namespace

void* JotPrimitive::operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
void  JotPrimitive::operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }

void JotPrimitive::Destroy()
{
    JotPrimitive*& head = JotPrimitiveFreeHead(GetType());
    mPayload = ToAddr32(head);
    head = this;
}

void JotPrimitive::Delete() { JotPrimitive::Destroy(); }

JotPrimitive* JotPrimitive::TakeFree(u32 type, u32 payload)
{
    JotPrimitive*& head = JotPrimitiveFreeHead(type);
    JotPrimitive* cell = head;
    if (!cell)
        return nullptr;
    head = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload));
    cell->Park();   // the rest of the header stays as the cell left it: count 0, its type
    cell->mPayload = payload;
    return cell;
}

void JotPrimitive::FlushFreeLists()
{
    for (JotPrimitive*& head : gJotPrimitiveFree) {
        while (JotPrimitive* cell = head) {
            head = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload));
            cell->DestroyGCPointers();
            delete cell;
        }
    }
}

u32 JotPrimitive::FreeCount(u32 type)
{
    u32 n = 0;
    for (JotPrimitive* cell = JotPrimitiveFreeHead(type); cell;
         cell = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload)))
        ++n;
    return n;
}

JotBoolean* JotBoolean::Create(bool value)
{
    if (JotPrimitive* cell = TakeFree(kJotTypeBoolean, value ? 1u : 0u))
        return static_cast<JotBoolean*>(cell);
    return new JotBoolean(value);
}

JotNumber::JotNumber(float value) : JotPrimitive(kJotTypeNumber, JotFloatBits(value)) {}

float JotNumber::Value() const
{
    float f;
    std::memcpy(&f, &mPayload, 4);
    return f;
}

JotNumber* JotNumber::Create(float value)
{
    if (JotPrimitive* cell = TakeFree(kJotTypeNumber, JotFloatBits(value)))
        return static_cast<JotNumber*>(cell);
    return new JotNumber(value);
}

JotInteger* JotInteger::Create(s32 value)
{
    if (JotPrimitive* cell = TakeFree(kJotTypeInteger, u32(value)))
        return static_cast<JotInteger*>(cell);
    return new JotInteger(value);
}
