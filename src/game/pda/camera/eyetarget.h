// The handheld's camera application (`EYETarget`, application 8): the live picture with its four settings on
// sliders (with a one-step cancel), a fun frame and a filter, the still picture and its save into a picture
// slot (which can be taken back). All camera work is the capture back end's (capture/eyecapture.h).
//
// Each of the movie's variables is a small handler object (the `EYEVarHandler` family) in one of two lists,
// set and get, found by a key: the sum of the name's characters as signed bytes. The first handler of the
// list whose key matches answers, so names with equal sums share the first one's answer, and a player digit
// in front of a name is part of its key. The handheld's shell makes and destroys it; one exists at a time,
// reached through the static instance by the device-lost callback.
//
// Without a camera (always on this console) the application still runs: it reports the connection lost once,
// and draws the never-filled picture at its fixed place. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "pda/application/pdaapplication.h"
#include "ui/framework/targets/uitarget.h"

struct UIRenderCallbackBlock;

class EYEVarHandler {
public:
    EYEVarHandler(const char* name);
    virtual ~EYEVarHandler() = default;
    EYEVarHandler(const EYEVarHandler&) = delete;
    EYEVarHandler& operator=(const EYEVarHandler&) = delete;

    // A set handler reads `value`; a get handler writes its answer into `answer` (kAnswerBytes, empty on entry).
    virtual void Handle(const char* value, char* answer) = 0;

    static s32 NameSum(const char* name);   // 0 for the empty name

    const char* name;
    s32         key;
};

class EYETarget : public UITarget, public PDAApplication {
public:
    static constexpr s32 kApplication = 8;
    static constexpr u32 kAnswerBytes = 32;
    static constexpr s32 kSetHandlers = 11;
    static constexpr s32 kGetHandlers = 41;
    // Where the picture goes: 128 x 128 centred across a 640 x 448 screen.
    static constexpr f32 kLeft = 0.4f;
    static constexpr f32 kTop = 0.257143f;
    static constexpr f32 kRight = 0.6f;
    static constexpr f32 kBottom = 0.542857f;

    explicit EYETarget(s32 player);
    ~EYETarget() override;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;
    void  Update() override;

    static EYETarget* Get() { return sInstance; }
    static void       OnDeviceLost();
    void*             RenderCallback(ERenderDevice* device, const UIRenderCallbackBlock* block);

    // The handlers' work.
    void SetState(s32 state);
    void SetTopLevelSel(s32 selection);
    void SetFunFrameSel(s32 selection);   // 1-based, 0 none
    void SetFilterSel(s32 selection);     // 1-based, 0 none
    void SetSlotSel(s32 slot) { mSlotSel = slot; }
    void BeginSettingEdit();
    void UndoSettingEdit();
    void OnSaveToSlotStatus(const char* value);
    bool TakeConnectionLost();            // the lost state now, and the flag cleared
    bool SaveRequired() const { return mEditCount > 0 && !mDeviceLost; }
    bool ImageSlotsAvail() const { return mImageSlotsAvail != 0; }
    u32  GetSlotUnlockMask() const { return mSlotUnlockMask; }
    u32  GetFunFrameUnlockMask() const { return mFunFrameUnlockMask; }

    // ---- What tests read ----
    s32  GetState() const { return mState; }
    s32  GetEditCount() const { return mEditCount; }
    s32  GetSlotSel() const { return mSlotSel; }
    s32  GetFilterSel() const { return mFilterSel; }
    s32  GetFunFrameSel() const { return mFunFrameSel; }
    s32  GetTopLevelSel() const { return mTopLevelSel; }
    u32  IsDeviceLost() const { return mDeviceLost; }
    u32  IsFrameReady() const { return mFrameReady; }
    u32  GetButtonFilter() const { return mButtonFilter; }
    u32  GetBackupBytes() const { return u32(mSlotBackup.size()); }
    s32  GetBackedUpSlot() const { return mBackedUpSlot; }
    const std::vector<EYEVarHandler*>& GetHandlers() const { return mGetHandlers; }
    const std::vector<EYEVarHandler*>& SetHandlers() const { return mSetHandlers; }

private:
    void BuildHandlers();
    bool CopySlotPixels(s32 slot, bool intoBackup);

    static EYETarget* sInstance;

    u32  mImageSlotsAvail = 0;
    s32  mEditCount = 0;
    s32  mSlotSel = 0;
    s32  mFilterSel = 0;
    s32  mFunFrameSel = 0;
    s32  mTopLevelSel = 0;
    u32  mPlayer = 0;
    u32  mButtonFilter = 0;
    f32  mUndoValue = 0.0f;
    void (*mUndoSetter)(f32) = nullptr;
    s32  mState = 0;
    u32  mDeviceLost = 0;
    std::vector<u8> mSlotBackup;   // a slot's picture while its save can be taken back
    s32  mBackedUpSlot = -1;       // the slot the backup came from; -1 none
    u32  mSlotUnlockMask = 0;
    u32  mFunFrameUnlockMask = 0;
    u32  mFrameReady = 0;
    std::vector<EYEVarHandler*> mGetHandlers;
    std::vector<EYEVarHandler*> mSetHandlers;
};
