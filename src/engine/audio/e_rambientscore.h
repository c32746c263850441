// Ambient-score resources ("ambientscores" set): the data the ambient score player plays.
//
// A score holds a few score-wide words and bytes (the channel count among them: the player makes that many
// playback channels), an opaque data block and a list of layers, each with six values, ten bytes and a list
// of 32-bit items. What they mean is the player's; this kind only stores them. Read once on the Resource
// Loader thread by the reader `InstallReader` puts in the set; afterwards only read.
//
// Stored form, no resource header (the archive entry is the payload), big-endian: words A, B, C (u32);
// block length L (u32) and L bytes; word D (u32); byte E, channel count, byte G; layer count (u32); per
// layer: item count n (u32) — before the values it follows in memory —, six f32, ten bytes, n u32 items.
#pragma once

#include "containers/e_growvector.h"
#include "resource/e_resource.h"

class ERAmbientScore : public EResource {
    E_STORABLE_DECLARE(ERAmbientScore)

public:
    struct Layer {
        f32          values[6] = {};
        u8           bytes[10] = {};
        EVector<u32> items;
    };

    ERAmbientScore();
    ~ERAmbientScore() override;

    static void InstallReader();

    // Reads a payload of `size` bytes (a reload, which knows no size, reads what the stream holds); false
    // when a stored length or count does not fit in it, with what was read so far kept.
    bool ReadPayload(EStream* stream, u32 size);
    void Reload(EStream* stream) override;

    u32            wordA;
    u32            wordB;
    u32            wordC;
    u8*            dataBlock;      // allocated with new[]; its length is not kept
    u32            wordD;
    u8             byteE;
    u8             channelCount;
    u8             byteG;
    EVector<Layer> layers;
};
