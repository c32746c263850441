// Stand-in renderer operations on device objects (replaced by the graphics subsystem): platform textures,
// shader passes and their per-frame list, and the wait for drawing.
#include <cstring>

#include "containers/e_listlinks.h"

#include "graphics/e_renderdevice.h"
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
        gGXDevice->SetStageTexture(nullptr, 0);
        gGXDevice->SetStageTexture(nullptr, 1);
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

// ---- Render device -------------------------------------------------------------------------------------

EGXDevice* gGXDevice;

void ERenderDevice::SetStageTexture(ETexture* texture, u32 stage, u32 value)
{
    Record(ERenderDeviceCall::kSetStageTexture, texture, stage, value);
}

void ERenderDevice::SetPassState(const EMaterialState* state)
{
    Record(ERenderDeviceCall::kSetPassState, state, 0, 0);
}

void ERenderDevice::SetFixedState()
{
    Record(ERenderDeviceCall::kSetFixedState, nullptr, 0, 0);
}

EGXDevice::EGXDevice() : mBound{}
{
    gGXDevice = this;
}

EGXDevice::~EGXDevice()
{
    if (gGXDevice == this)
        gGXDevice = nullptr;
}

void EGXDevice::SetStageTexture(ETexture* texture, u32 stage, u32 value)
{
    ERenderDevice::SetStageTexture(texture, stage, value);
    if (stage < kSlots)
        mBound[stage] = texture;
}

ETexture* EGXDevice::GetBoundTexture(u32 slot) const
{
    return slot < kSlots ? mBound[slot] : nullptr;
}
