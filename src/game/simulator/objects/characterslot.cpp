// Character-slot records (see characterslot.h).
#include "simulator/objects/characterslot.h"

#include <new>

CharacterSlotRecord::CharacterSlotRecord()
    : shortWords{}, leadWords{}, description{}, word(0), values{}, trailWord(0), tailWords{}
{
    description.InitForGender(0);
}

CharacterSlotRecord* CharacterSlotRecord::CreateBlock()
{
    // A failed allocation gives null instead of throwing. The array form must be released through
    // `DestroyBlock`, which uses the matching `delete[]`.
    return new (std::nothrow) CharacterSlotRecord[kSlotsPerBlock];
}

void CharacterSlotRecord::DestroyBlock(CharacterSlotRecord* block)
{
    delete[] block;
}

ObjectRecordBlock* ObjectRecordBlock::Create()
{
    ObjectRecordBlock* block = new (std::nothrow) ObjectRecordBlock{nullptr, {}, {}};
    if (!block)
        return nullptr;
    block->slots = CharacterSlotRecord::CreateBlock();
    // The caller gets a complete block or null, so the half-built block is freed here.
    if (!block->slots) {
        delete block;
        return nullptr;
    }
    return block;
}

void ObjectRecordBlock::Destroy(ObjectRecordBlock* block)
{
    if (!block)
        return;
    // The slots go first, while the block that points to them still exists.
    CharacterSlotRecord::DestroyBlock(block->slots);
    delete block;
}
