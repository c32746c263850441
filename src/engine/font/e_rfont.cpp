// ERFont: the FONT reader, size selection and page binding.
#include "font/e_rfont.h"

#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "text/e_string.h"

E_STORABLE_DEFINE(ERFont, EResource, 0)

static_assert(ERFont::kSignature == ESignature("FONT"), "the font's resource signature");

f32 ERFont::sTextScale = 1.0f;
f32 ERFont::sSecondTextScale = 1.0f;

namespace {

EResource* ReadFont(EKindSet&, EStream* stream, u32 size, u32 id)
{
    ERFont* font = new ERFont();
    if (!font)
        return nullptr;
    font->SetId(id);
    if (stream)
        font->ReadPayload(*stream, size);
    return font;
}

} // namespace

void ERFont::InstallReader()
{
    gFontSet.SetReader(&ReadFont);
}

void* ERFont::operator new(std::size_t size)
{
    return EHeap::GetMainHeap()->AllocAligned(u32(size), 16);
}

void ERFont::operator delete(void* block)
{
    EHeap::GetMainHeap()->Free(block);
}

ERFont::ERFont()
    : mRequestedSize(-1.0f), mSpacingScale(1.0f), mCurrentSize(nullptr), mColour{1.0f, 1.0f, 1.0f, 1.0f},
      mBoundPage(-1)
{
}

ERFont::~ERFont()
{
    ReleasePageShaders();
}

void ERFont::SetColour(f32 red, f32 green, f32 blue, f32 alpha)
{
    mColour[0] = red;
    mColour[1] = green;
    mColour[2] = blue;
    mColour[3] = alpha;
}

// ---- Reading ---------------------------------------------------------------------------------------------

void ERFont::ReadFromFile(EStream& stream)
{
    ReadPayload(stream, stream.Remaining());
}

bool ERFont::ReadPayload(EStream& stream, u32 size)
{
    ReleasePageShaders();
    // The sizes are about to be replaced: nothing may point into them any more.
    mCurrentSize = nullptr;
    mBoundPage = -1;

    EPayloadStream entry(stream, size);
    EResourceHeader header;
    u32 payloadSize = entry.GetSize();
    if (header.Read(entry, kSignature, kVersion, kVersion)) {
        EResource::SetSize(header.mPayloadSize);   // the text size setter hides this one
        payloadSize = header.mPayloadSize;
    } else {
        // A file without the header: the font's name, then its data. The header reader has logged why.
        EString name;
        entry.ReadString(name);
    }
    EPayloadStream payload(entry, payloadSize);
    payload.ReadEmbedded(mData);

    EFontSize* first = mData.FirstSize();
    if (!first)
        return false;
    mCurrentSize = first;
    mRequestedSize = f32(first->pixelSize);
    return true;
}

// ---- Size selection --------------------------------------------------------------------------------------

void ERFont::SetSize(u32 pick, f32 size, f32 spacing)
{
    const f32 requested = size * sTextScale;
    if (sSecondTextScale != 0.0f)
        spacing *= sTextScale / sSecondTextScale;
    if (pick != 0) {
        // A smaller size never replaces a larger one already taken; a larger one replaces a smaller one
        // when it is closer, or at most twice the request. The outcome depends on the list order.
        EFontSize* best = nullptr;
        f32        bestDiff = 0.0f;
        for (const EListNode* node = mData.sizes.head; node; node = node->next) {
            EFontSize* candidate = reinterpret_cast<EFontSize*>(node->value);
            const f32  pixels = f32(candidate->pixelSize);
            const f32  d = pixels - requested;
            bool take = false;
            if (d == 0.0f) {
                best = candidate;
                break;
            }
            if (!best)
                take = true;
            else if (d < 0.0f)
                take = d > bestDiff;
            else if (d < (bestDiff < 0.0f ? -bestDiff : bestDiff))
                take = true;
            else
                take = bestDiff < 0.0f && pixels / requested <= 2.0f;
            if (take) {
                best = candidate;
                bestDiff = d;
            }
        }
        mCurrentSize = best;
    }
    mRequestedSize = requested;
    mSpacingScale = spacing;
}

// ---- Page shaders ----------------------------------------------------------------------------------------

void ERFont::Prepare()
{
    LoadPageShaders();
    mBoundPage = -1;
}

void ERFont::LoadPageShaders()
{
    if (!mCurrentSize)
        return;
    for (u32 i = 0; i < mCurrentSize->PageCount(); ++i) {
        EFontPage* page = mCurrentSize->GetPage(i);
        if (!page || page->shader)
            continue;
        EResource* resource = gShaderSet.GetAndWait(page->shaderId, nullptr, 0);
        page->shader = EStorableCast<ERShader>(resource);
        if (resource && !page->shader)
            resource->Release();   // the id names something that is not a shader
    }
}

void ERFont::ReleasePageShaders()
{
    mData.ReleasePageShaders();
}

bool ERFont::BindPage(ERenderDevice* device, s32 index)
{
    if (mBoundPage == index)
        return true;
    // A page whose shader has not loaded (or has no pass) cannot be drawn yet; it is not marked bound, so
    // that it is applied once its shader is there.
    EFontPage*   page = mCurrentSize && index >= 0 ? mCurrentSize->GetPage(u32(index)) : nullptr;
    EShaderPass* pass = page && page->shader ? page->shader->GetPass() : nullptr;
    if (!device || !pass)
        return false;
    mBoundPage = index;
    // The page's pass may change the depth mode; text keeps the one in force.
    const u8 enable = device->GetDepthEnable();
    const u8 function = device->GetDepthFunction();
    const u8 writeDisable = device->GetDepthWriteDisable();
    pass->Apply(device, 0);
    device->SetDepthState(enable, function, writeDisable);
    return true;
}
