#include "audio/e_rambientscore.h"

#include "io/e_payloadreader.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERAmbientScore, EResource, 0)

namespace {

// A layer is at least its count, six values and ten bytes.
constexpr u32 kLayerBytes = 4 + 6 * 4 + 10;

} // namespace

ERAmbientScore::ERAmbientScore()
    : wordA(0), wordB(0), wordC(0), dataBlock(nullptr), wordD(0), byteE(0), channelCount(0), byteG(0)
{
}

ERAmbientScore::~ERAmbientScore() { delete[] dataBlock; }

void ERAmbientScore::InstallReader() { gAmbientScoreSet.SetReader(&EReadPayloadKind<ERAmbientScore>); }

void ERAmbientScore::Reload(EStream* stream)
{
    if (stream)
        ReadPayload(stream, stream->Remaining());
}

bool ERAmbientScore::ReadPayload(EStream* stream, u32 size)
{
    if (!stream)
        return false;
    EPayloadReader in(*stream, size);
    u32 blockLength = 0;
    if (!in.BE32(wordA) || !in.BE32(wordB) || !in.BE32(wordC) || !in.BE32(blockLength))
        return false;
    if (blockLength > in.Left())
        return false;
    // A reload reads a new block: the old one goes (it would otherwise be lost).
    delete[] dataBlock;
    dataBlock = new u8[blockLength ? blockLength : 1];
    if (!dataBlock || !in.Bytes(dataBlock, blockLength))
        return false;
    u32 layerCount = 0;
    if (!in.BE32(wordD) || !in.U8(byteE) || !in.U8(channelCount) || !in.U8(byteG) || !in.BE32(layerCount))
        return false;
    if (!in.Fits(layerCount, kLayerBytes) || !layers.Resize(layerCount))
        return false;
    for (Layer& layer : layers) {
        // The item count comes first in the stored layer.
        u32 itemCount = 0;
        if (!in.BE32(itemCount))
            return false;
        for (f32& v : layer.values)
            if (!in.BEF32(v))
                return false;
        if (!in.Bytes(layer.bytes, 10) || !in.Fits(itemCount, 4) || !layer.items.Resize(itemCount))
            return false;
        for (u32& item : layer.items)
            if (!in.BE32(item))
                return false;
    }
    return true;
}
