// Stand-in renderer operations on device objects (replaced by the graphics subsystem): platform textures,
// shader passes and their per-frame list, and the wait for drawing.
#include <cstring>

#include "containers/e_listlinks.h"

#include "graphics/e_gxdevice.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "sdk_gx.h"
#include "threads/e_thread.h"

u32 ERenderer::sDrawingWaits;

ETexture* ERenderer::CreateTexture(const ETextureDesc* desc)
{
    ETexture* texture = new ETexture();
    if (!texture)
        return nullptr;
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
    if (gGXDevice && (gGXDevice->GetBoundTexture(0) == texture || gGXDevice->GetBoundTexture(1) == texture)) {
        gGXDevice->SetTexture(nullptr, 0);
        gGXDevice->SetTexture(nullptr, 1);
    }
    delete texture;
    --mTextureCount;
}

EShaderPass* ERenderer::CreatePass(const EMaterialState* state)
{
    EShaderPass* pass = new EShaderPass();
    if (!pass)
        return nullptr;
    ++mPassCount;
    if (!pass->Init(state)) {
        DestroyPass(pass);
        return nullptr;
    }
    return pass;
}

void ERenderer::DestroyPass(EShaderPass* pass)
{
    if (!pass)
        return;
    RemoveUpdatedPass(pass);
    delete pass;
    --mPassCount;
}

void (*ERenderer::sPlayList)(ERenderList*);

ERenderList* ERenderer::NewList(u32 kind) { return new ERenderList(kind); }

void ERenderer::DeleteList(ERenderList* list) { delete list; }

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

void ERenderer::WaitForDrawing()
{
    ++sDrawingWaits;
    EThread* current = EThread::Current();
    if (current && std::strcmp(current->GetName(), "Application") == 0)
        GXDrawDone();
}

void ERenderer::AddUpdatedPass(EShaderPass* pass)
{
    if (!pass || pass->mUpdateLink.listed)
        return;
    EListLinks::LinkAfter(mFirstUpdated, mLastUpdated, mLastUpdated, &pass->mUpdateLink);
    pass->mUpdateLink.listed = true;
}

void ERenderer::RemoveUpdatedPass(EShaderPass* pass)
{
    if (!pass || !pass->mUpdateLink.listed)
        return;
    EListLinks::Unlink(mFirstUpdated, mLastUpdated, &pass->mUpdateLink);
    pass->mUpdateLink.listed = false;
}

void ERenderer::UpdatePasses(f32 timeStep)
{
    for (EShaderPass::UpdateLink* link = mFirstUpdated; link; link = link->next)
        link->pass->Update(timeStep);
}
