// The global filter chain and its application to textures.
#include <cstring>
#include <new>

#include "base/e_endian.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_imagefilters.h"
#include "material/e_texturepixels.h"
#include "memory/e_heap.h"

namespace {

// Owned by this file and allocated from VMHeap. It changes together with gChainCount, so a null
// chain goes with a count of 0 and loops bounded by the count never read a null pointer.
EFilterStep* gChain = nullptr;
s32          gChainCount = 0;

constexpr u8 kScratchFormat = 130;   // 16-bit colour
constexpr u8 kPixelBits = 16;

// The picture of a 16-bit texture into `out` (width x height host-order pixels); false when refused.
bool ReadPicture(ETexture* texture, u16* out, u32 width, u32 height)
{
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessRead))
        return false;
    // Texture pixels are big-endian and each row is located through Row(y), while `out` is
    // host-order and tightly packed at `width` pixels a row.
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            out[y * width + x] = EBE::Read16(pixels.Row(y) + x * 2);
    return true;
}

bool WritePicture(ETexture* texture, const u16* in, u32 width, u32 height)
{
    ETexturePixels pixels;
    if (!pixels.Begin(texture, ETexture::kAccessWrite))
        return false;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            EBE::Write16(pixels.Row(y) + x * 2, in[y * width + x]);
    return true;
}

bool Is16Bit(const ETexture* texture)
{
    return texture && texture->IsAlive() && texture->GetDesc().bitsPerTexel == kPixelBits;
}

} // namespace

// The old chain goes first, whatever happens next: a count below 1 or a failed allocation returns
// null and leaves no chain. Pointers from an earlier GetFilterChain are dead after this call.
EFilterStep* CreateFilterChain(s32 count)
{
    DestroyFilterChain();
    if (count < 1)
        return nullptr;
    void* memory = EHeap::GetVMHeap()->Alloc(u32(count) * sizeof(EFilterStep));
    if (!memory)
        return nullptr;
    gChain = static_cast<EFilterStep*>(memory);
    // The heap hands out raw memory, so each step is constructed in place before anyone can read
    // or assign it.
    for (s32 i = 0; i < count; ++i)
        new (&gChain[i]) EFilterStep();
    gChainCount = count;
    return gChain;
}

// The memory is freed without running step destructors, so EFilterStep must not come to own
// anything.
void DestroyFilterChain()
{
    if (gChain)
        EHeap::GetVMHeap()->Free(gChain);
    gChain = nullptr;
    gChainCount = 0;
}

EFilterStep* GetFilterChain() { return gChain; }
s32          GetFilterChainCount() { return gChainCount; }

// An index outside the chain, or a missing chain, is silently ignored.
void SetFilterStep(s32 index, const EFilterStep& step)
{
    if (gChain && index >= 0 && index < gChainCount)
        gChain[index] = step;
}

void ClearFilterParams(EFilterParams* params)
{
    if (params)
        *params = EFilterParams{};
}

// Returns 1 on success, 0 on refusal or failure. The destination may be larger than the source;
// only its top left w x h pixels are written.
int ApplyFilterChain(ETexture* source, ETexture* destination)
{
    if (!Is16Bit(source) || !Is16Bit(destination) || !gRenderer)
        return 0;
    const u32 w = source->GetDesc().width, h = source->GetDesc().height;
    if (destination->GetDesc().width < w || destination->GetDesc().height < h || w == 0 || h == 0)
        return 0;

    ETextureDesc desc;
    desc.width = u16(w);
    desc.height = u16(h);
    desc.format = kScratchFormat;
    desc.bitsPerTexel = kPixelBits;
    // Runs alternate between the two textures, so writing one result leaves the texture of the
    // result before it intact.
    ETexture* scratch[2] = {gRenderer->CreateTexture(&desc), gRenderer->CreateTexture(&desc)};
    u16* current = static_cast<u16*>(EHeap::GetVMHeap()->Alloc(w * h * 2));
    u16* next = static_cast<u16*>(EHeap::GetVMHeap()->Alloc(w * h * 2));
    int done = 0;
    if (scratch[0] && scratch[1] && current && next && ReadPicture(source, current, w, h)) {
        // A picture too small for a 3 x 3 neighbourhood is copied through unfiltered.
        const bool filter = w >= 3 && h >= 3;
        // Callbacks of steps that come before the first filter run receive the source itself.
        ETexture* holder = source;
        u32 runs = 0;
        bool failed = false;
        for (s32 i = 0; i < gChainCount && !failed; ++i) {
            const EFilterStep step = gChain[i];
            // A step whose type is out of range, or any step on a tiny picture, filters nothing
            // but still has its callback called.
            if (filter && step.type < kFilterTypeCount) {
                ETexture* target = scratch[runs % 2];
                // The next filter reads the memory buffer, not this texture, so what a callback
                // draws into a scratch texture does not reach later steps or the destination.
                if (!RunImageFilter(step.type, current, next, w, h, step.params) || !WritePicture(target, next, w, h)) {
                    failed = true;
                    break;
                }
                u16* swap = current;
                current = next;
                next = swap;
                holder = target;
                ++runs;
            }
            if (step.callback)
                step.callback(holder);
        }
        // The two are equal only when source and destination are one texture and no filter ran;
        // there is then nothing to copy.
        if (!failed)
            done = holder == destination ? 1 : WritePicture(destination, current, w, h) ? 1 : 0;
    }
    if (current)
        EHeap::GetVMHeap()->Free(current);
    if (next)
        EHeap::GetVMHeap()->Free(next);
    gRenderer->DestroyTexture(scratch[1]);
    gRenderer->DestroyTexture(scratch[0]);
    return done;
}

// The callback runs even when the chain failed; only the return value tells the difference.
int ApplyFilterChainThen(ETexture* source, ETexture* destination, EFilterCallback done)
{
    const int result = ApplyFilterChain(source, destination);
    if (done)
        done(destination);
    return result;
}
