// The create-a-character event dispatcher (see cakdispatcher.h).
#include "cak/cakdispatcher.h"

#include <vector>

#include "cak/cakeditcontroller.h"
#include "cak/cakmode.h"
#include "cak/cakpreview.h"
#include "ui/base/uidb.h"

CakEventDispatcher::~CakEventDispatcher() { RemoveAllListeners(); }

void CakEventDispatcher::AddListener(CakListener* listener)
{
    if (!listener)
        return;
    mListeners.insert(listener);
    listener->SetOwner(this);
}

void CakEventDispatcher::RemoveListener(CakListener* listener)
{
    if (!listener)
        return;
    mListeners.erase(listener);
    listener->SetOwner(nullptr);
}

void CakEventDispatcher::RemoveAllListeners()
{
    // Released from a copy: a listener's `SetOwner` may unregister others.
    const std::vector<CakListener*> listeners(mListeners.begin(), mListeners.end());
    for (CakListener* listener : listeners)
        listener->SetOwner(nullptr);
    mListeners.clear();
}

bool CakEventDispatcher::IsListening(const CakListener* listener) const
{
    return mListeners.count(listener) != 0;
}

void CakEventDispatcher::Post(const CakEvent& event)
{
    event.Print();
    // The edit record writes the change before any preview hears it (the ascending-address order alone let a
    // preview rebuild the old description), and the walk goes over a copy so that handlers that add or
    // remove listeners, or post again, cannot disturb it.
    CakListener* const first = mEditRecord;
    std::vector<CakListener*> order;
    order.reserve(mListeners.size());
    if (first && IsListening(first))
        order.push_back(first);
    for (CakListener* listener : mListeners)
        if (listener != first)
            order.push_back(listener);
    for (CakListener* listener : order)
        if (IsListening(listener))   // one removed by an earlier handler hears nothing more
            listener->OnMessage(event);
}

KinDescription* CakEventDispatcher::GetDescription() const
{
    return mEditRecord ? &mEditRecord->GetWorking() : nullptr;
}

void CakEventDispatcher::SetPlayerObject(void* object, s32 player)
{
    if (player >= 0 && u32(player) < kPlayers)
        mPlayerObjects[player] = object;
}

void* CakEventDispatcher::GetPlayerObject(s32 player) const
{
    return player >= 0 && u32(player) < kPlayers ? mPlayerObjects[player] : nullptr;
}

void CakEventDispatcher::SetMode(s32 mode)
{
    mMode = mode;
    UIDB::SetInt("CAK_mode", mode);
}

u32 CakEventDispatcher::GetPartCount(u32 category) const { return mPreview ? mPreview->GetPartCount(category) : 0; }

u32 CakEventDispatcher::GetTattooCount(s32 region) const { return mPreview ? mPreview->GetTattooCount(region) : 0; }

u32 CakEventDispatcher::GetIcon(u32 category, s32 partIndex) const
{
    return mPreview ? mPreview->GetIcon(category, partIndex) : 0;
}

u32 CakEventDispatcher::GetTattooIcon(s32 region, s32 item) const
{
    return mPreview ? mPreview->GetTattooIcon(region, item) : 0;
}

u32 CakEventDispatcher::ListParts(u32 category, u8* indexes, u8* flags) const
{
    return mPreview ? mPreview->ListParts(category, indexes, flags) : 0;
}

u32 CakEventDispatcher::ListTattoos(s32 region, u8* indexes, u8* flags) const
{
    return mPreview ? mPreview->ListTattoos(region, indexes, flags) : 0;
}

void CakEventDispatcher::SendToPreview(ERenderDevice* device)
{
    if (mPreview)
        mPreview->Draw(device);
}

bool CakEventDispatcher::IsPreviewSettled() const
{
    if (!mPreview || !mPreviewScene)
        return true;
    return mPreviewScene->GetTransitionFraction() >= 1.0f || mPreviewScene->GetStartDelay() > 0.0f;
}
