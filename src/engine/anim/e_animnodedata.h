// One bone's track record of an animation: eight channel words.
//
// Each word names where one channel of the bone comes from: 0 means the channel is absent and the player
// uses its default; a positive word w is the index of the channel's constant value among the animation's
// constant words (four words for a rotation, three for a vector, one otherwise); a negative word is the
// negated bit position of the channel's compressed curve in the animation's curve bits.
//
// As a storable object it is registered ("EAnimNodeDataPos", version 0) but its body in an object graph is
// empty: the eight words travel only through `WriteWords` / `ReadWords`, each word 4 bytes big-endian in
// channel order.
#pragma once

#include "io/e_storable.h"

class EAnimNodeDataPos : public EStorable {
    E_STORABLE_DECLARE(EAnimNodeDataPos)

public:
    // The channels in stored order.
    enum Channel : u32 {
        kRotation,      // a quaternion; default identity
        kScale,         // three components; default 1, 1, 1
        kTranslation,   // three components; default 0, 0, 0
        kFlag,          // an on/off track
        kVector,        // a further three-component value
        kScalar0,       // three scalars
        kScalar1,
        kScalar2,
        kChannelCount
    };

    EAnimNodeDataPos();
    // Copies the words (the storable part has nothing to copy); the animation's track array assigns records
    // when it moves them.
    EAnimNodeDataPos& operator=(const EAnimNodeDataPos& other);

    void WriteWords(EStorableStream& stream) const;
    bool ReadWords(EStorableStream& stream);       // false: the stream ended first (missing words read 0)

    u32  words[kChannelCount];
};
