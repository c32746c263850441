// Stand-in renderer operations on device objects (replaced by the graphics subsystem): platform textures,
// shader passes, and the wait for drawing.
#include <cstring>

#include "graphics/e_graphicsdevice.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderer.h"
#include "graphics/e_ngcshaderpass.h"
#include "graphics/e_texture.h"
#include "sdk_gx.h"
#include "threads/e_thread.h"

u32 ERenderer::sDrawingWaits;

ETexture* ERenderer::CreateTexture(const ETextureDesc* desc)
{
    ETexture* texture = new ETexture();
    if (!texture)
        return nullptr;
    // Counted before Init because the failure path goes through DestroyTexture, which takes one
    // off again; a refused description leaves the count unchanged.
    ++mTextureCount;
    if (!texture->Init(desc)) {
        DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

void ERenderer::DestroyTexture(ETexture* texture)
{
    if (!texture)
        return;
    // The device must not sample a texture that is gone.
    EGraphicsDevice* device = EGraphicsDevice::Current();
    if (device && (device->GetBoundTexture(0) == texture || device->GetBoundTexture(1) == texture)) {
        // Both stages are cleared even when only one of them holds the texture.
        device->SetStageTexture(nullptr, 0);
        device->SetStageTexture(nullptr, 1);
    }
    delete texture;
    --mTextureCount;
}

EShaderPass* ERenderer::CreatePass(const EMaterialState* state)
{
    EShaderPass* pass = new ENgcShaderPass();
    if (!pass)
        return nullptr;
    // Counted before Assign for the same reason as in CreateTexture: DestroyPass takes it off if
    // the state is refused.
    ++mPassCount;
    if (!pass->Assign(state)) {
        DestroyPass(pass);
        return nullptr;
    }
    return pass;
}

void ERenderer::DestroyPass(EShaderPass* pass)
{
    if (!pass)
        return;
    delete pass;
    --mPassCount;
}

void (*ERenderer::sPlayList)(ERenderList*);

ERenderList* ERenderer::NewList(u32 kind) { return new ERenderList(kind); }

void ERenderer::DeleteList(ERenderList* list) { delete list; }

// Prepares the list and its children before it is played. Without an sPlayList hook the list is
// prepared only. A nonzero deleteAfter hands ownership over, so the caller must not touch the list
// afterwards.
void ERenderer::SubmitList(ERenderList* list, u32 deleteAfter)
{
    if (!list)
        return;
    list->Prepare();
    if (sPlayList)
        sPlayList(list);
    if (deleteAfter)
        DeleteList(list);
}

// Every call is counted, but only the thread named "Application" waits for GX; other callers
// return at once.
void ERenderer::WaitForDrawing()
{
    ++sDrawingWaits;
    EThread* current = EThread::Current();
    if (current && std::strcmp(current->GetName(), "Application") == 0)
        GXDrawDone();
}
