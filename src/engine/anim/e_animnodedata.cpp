#include "anim/e_animnodedata.h"

E_STORABLE_DEFINE(EAnimNodeDataPos, EStorable, 0)

// Every word starts at 0: a record that is never filled names no channel.
EAnimNodeDataPos::EAnimNodeDataPos() : words{} {}

EAnimNodeDataPos& EAnimNodeDataPos::operator=(const EAnimNodeDataPos& other)
{
    for (u32 i = 0; i < kChannelCount; ++i)
        words[i] = other.words[i];
    return *this;
}

void EAnimNodeDataPos::WriteWords(EStorableStream& stream) const
{
    for (u32 word : words)
        stream.WriteBE32(word);
}

bool EAnimNodeDataPos::ReadWords(EStorableStream& stream)
{
    bool complete = true;
    for (u32& word : words)
        complete = stream.ReadBE32(word) && complete;
    return complete;
}
