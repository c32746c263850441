// The handheld's camera application (see pda/camera/eyetarget.h).
#include "pda/camera/eyetarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/eyecapture.h"
#include "graphics/e_texture.h"
#include "material/e_texturepixels.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

// Answers the camera movie's named variables and turns them into calls on EyeCapture, keeping
// little camera state itself. The constructor works out the unlock masks, builds both handler
// lists from them, registers names, sounds and shaders, and then opens the camera. After that
// SetVariable and GetVariable pick a handler by its key, and the handler goes through the static
// instance or straight to an EyeCapture function. Update renders each frame and RenderCallback
// draws it. Two one-step undos live here: a setting's old value with its setter, and a slot's
// pixels kept before a save overwrites them.
constexpr const char* kName = "EYETarget";

// Cuts the text to 31 characters plus the terminator, so no answer can run past the buffer
// GetVariable allocates.
void Write(char* answer, const char* text) { std::snprintf(answer, EYETarget::kAnswerBytes, "%s", text); }

// Null while no application exists, which is why the handlers test it before each use.
EYETarget* Target() { return EYETarget::Get(); }

// ---- Set handlers -------------------------------------------------------------------------------------

class EYEStateHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // SetVariable replaces a null value with "", so the set handlers can parse without a check.
    // Text that is not a number becomes 0, a state SetState ignores.
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->SetState(std::atoi(value));
    }
};

class EYETopLevelSelHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // The selection decides which setting the next edit saves for undo, so it has to arrive before
    // state 2.
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->SetTopLevelSel(std::atoi(value));
    }
};

class EYEFunFrameSelHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->SetFunFrameSel(std::atoi(value));
    }
};

class EYEFilterSelHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->SetFilterSel(std::atoi(value));
    }
};

class EYESlotSelHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // The slot is stored as sent, even when it is out of range; SetState checks it when a save is
    // asked for.
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->SetSlotSel(std::atoi(value));
    }
};

// Passes the slider's number straight to an EyeCapture setter, so it needs no target instance.
class EYESliderSetHandler : public EYEVarHandler {
public:
    EYESliderSetHandler(const char* name, void (*setter)(f32)) : EYEVarHandler(name), setter(setter) {}
    void Handle(const char* value, char*) override { setter(f32(std::atof(value))); }   // not clamped here
    void (*setter)(f32);
};

class EYEOpCancelledHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // The value is ignored: the mere arrival of the variable cancels the edit.
    void Handle(const char*, char*) override
    {
        if (Target())
            Target()->UndoSettingEdit();
    }
};

class EYESaveToSlotStatusHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // Hands on the raw text, because only its first character decides whether the save is taken
    // back.
    void Handle(const char* value, char*) override
    {
        if (Target())
            Target()->OnSaveToSlotStatus(value);
    }
};

// ---- Get handlers -------------------------------------------------------------------------------------

class EYEConnectionStatusHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // Reading this variable has a side effect: TakeConnectionLost clears the flag. "0" means lost
    // and "1" connected.
    void Handle(const char*, char* answer) override
    {
        if (Target())
            Write(answer, Target()->TakeConnectionLost() ? "0" : "1");
    }
};

class EYEExistsHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    void Handle(const char*, char* answer) override { Write(answer, "loaded"); }
};

// Reads the back end at every query, so the movie sees the value in force and not the one it last
// sent. A setting of 0.5 is answered as "0.500000".
class EYESliderGetHandler : public EYEVarHandler {
public:
    EYESliderGetHandler(const char* name, f32 (*getter)()) : EYEVarHandler(name), getter(getter) {}
    void Handle(const char*, char* answer) override
    {
        std::snprintf(answer, EYETarget::kAnswerBytes, "%f", double(getter()));
    }
    f32 (*getter)();
};

// Keeps only the pointer to the text, so the text must outlive the handler; the literals in
// kStepTexts do.
class EYEStepSizeHandler : public EYEVarHandler {
public:
    EYEStepSizeHandler(const char* name, const char* text) : EYEVarHandler(name), text(text) {}
    void Handle(const char*, char* answer) override { Write(answer, text); }
    const char* text;
};

class EYECountHandler : public EYEVarHandler {
public:
    // The count is formatted once, here, so later queries only copy it. The buffer holds three
    // digits and the terminator.
    EYECountHandler(const char* name, s32 count) : EYEVarHandler(name)
    {
        std::snprintf(text, sizeof text, "%d", count);
    }
    void Handle(const char*, char* answer) override { Write(answer, text); }
    char text[4] = {};
};

// The names the movie reads for which the application has no answer.
class EYENoValueHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // Leaves the answer as the empty string that GetVariable put there.
    void Handle(const char*, char*) override {}
};

class EYESaveStatusHandler : public EYENoValueHandler {
public:
    using EYENoValueHandler::EYENoValueHandler;
};

class EYETargetStateHandler : public EYENoValueHandler {
public:
    using EYENoValueHandler::EYENoValueHandler;
};

class EYEImageSlotsAvailHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    // Reports what the constructor found; pictures saved while the application is open do not
    // change this answer.
    void Handle(const char*, char* answer) override
    {
        if (Target())
            Write(answer, Target()->ImageSlotsAvail() ? "1" : "0");
    }
};

// Fixes its answer when it is built, so the unlock masks must be final before BuildHandlers runs.
class EYELockedStateHandler : public EYEVarHandler {
public:
    // The name's last two characters number the fun frame or slot; its bit in the mask unlocks it.
    EYELockedStateHandler(const char* name, u32 mask) : EYEVarHandler(name)
    {
        const size_t length = std::strlen(name);
        // For "EYE_slotLockedState_03" the digits give 0 * 10 + 3 = 3, so bit 3 of the mask
        // decides. With mask 0x8 the slot is unlocked and the answer is "0".
        const s32 k = length >= 2 ? (name[length - 2] - '0') * 10 + (name[length - 1] - '0') : 0;
        // The range test comes first because shifting a 32-bit mask by a negative count or by 32
        // and more is undefined.
        const bool unlocked = k >= 0 && k < 32 && (mask >> k & 1u) != 0;
        locked = unlocked ? 0 : 1;
    }
    void Handle(const char*, char* answer) override { Write(answer, locked ? "1" : "0"); }
    u32 locked;
};

class EYESaveRequiredHandler : public EYEVarHandler {
public:
    using EYEVarHandler::EYEVarHandler;
    void Handle(const char*, char* answer) override
    {
        if (Target())
            Write(answer, Target()->SaveRequired() ? "1" : "0");
    }
};

// In the order hue, saturation, value, exposure, which the setter and getter tables in
// BuildHandlers must match. The same names serve both lists: writing moves the setting, reading
// returns it.
const char* const kSliderNames[4] = {"EYE_settingSliderHueVal", "EYE_settingSliderSatVal", "EYE_settingSliderValVal",
                                     "EYE_settingSliderExpVal"};
const char* const kStepNames[4] = {"EYE_settingSliderHueStepSize", "EYE_settingSliderSatStepSize",
                                   "EYE_settingSliderValStepSize", "EYE_settingSliderExpStepSize"};
// Parallel to kStepNames; hue moves in steps a quarter the size of the others.
const char* const kStepTexts[4] = {"0.025", "0.1", "0.1", "0.1"};
// The two digits at the end are read by EYELockedStateHandler as the bit number, so a new name
// must keep that ending.
const char* const kFunFrameLockNames[11] = {
    "EYE_funframeLockedState_00", "EYE_funframeLockedState_01", "EYE_funframeLockedState_02",
    "EYE_funframeLockedState_03", "EYE_funframeLockedState_04", "EYE_funframeLockedState_05",
    "EYE_funframeLockedState_06", "EYE_funframeLockedState_07", "EYE_funframeLockedState_08",
    "EYE_funframeLockedState_09", "EYE_funframeLockedState_10",
};
const char* const kSlotLockNames[5] = {"EYE_slotLockedState_00", "EYE_slotLockedState_01", "EYE_slotLockedState_02",
                                       "EYE_slotLockedState_03", "EYE_slotLockedState_04"};
// Registered so that reading them finds a handler, which answers with the empty string.
const char* const kNoValueNames[8] = {"EYE_exposureUp",   "EYE_exposureDown", "EYE_brightnessUp",
                                      "EYE_brightnessDown", "EYE_captureImage", "EYE_saveImage",
                                      "EYE_discardImage", "EYE_streamReset"};

struct Binding {
    const char* name;
    u32         id;
};
// One entry for each slot, in slot order, pairing the name the movie uses with the id of the
// shader registered for it.
const Binding kSlotShaders[EyeCapture::kSlotCount] = {
    {"EYE_iconSlot_00", 0x42e28f80}, {"EYE_iconSlot_01", 0xdbebde3a}, {"EYE_iconSlot_02", 0xaceceeac},
    {"EYE_iconSlot_03", 0x32887b0f}, {"EYE_iconSlot_04", 0x458f4b99},
};
const Binding kSounds[] = {
    {"EYE_UI_PDA_ITOY_CAPTURE_SAMPLE", 0x7f7df8b3}, {"EYE_UI_CLOSE_SAMPLE", 0x76d81c2a},
    {"EYE_UI_SELECT_SAMPLE", 0x374bdcea},           {"EYE_UI_CANCEL_SAMPLE", 0x2aaff358},
    {"EYE_UI_BROWSE_SAMPLE", 0x0064ac15},           {"EYE_UI_OUT_OF_BOUNDS_SAMPLE", 0x6e2778b7},
    {"EYE_UI_OPEN_SOUND", 0x649e20f6},              {"EYE_UI_ROTATE_SOUND", 0x212edd24},
    {"EYE_UI_SLIDER_STEP_SOUND", 0xb837eaf4},
};
constexpr u32 kClaimedActions[6] = {1, 2, 4, 3, 5, 6};

// Guards the uses of a slot number that came from the movie or from the backup; -1, the mark for
// no backup, fails it.
bool ValidSlot(s32 slot) { return slot >= 0 && slot < EyeCapture::kSlotCount; }

} // namespace

// ---- Handlers -----------------------------------------------------------------------------------------

EYEVarHandler::EYEVarHandler(const char* name) : name(name), key(NameSum(name)) {}

// Adds the characters without regard to their order: "AB" and "BA" both give 65 + 66 = 131. The
// signed cast keeps keys the same whether plain char is signed or not, so byte 0xE9 adds -23. A
// null name gives 0.
s32 EYEVarHandler::NameSum(const char* name)
{
    s32 sum = 0;
    for (const char* c = name; c && *c; ++c)
        sum += s32(static_cast<signed char>(*c));
    return sum;
}

// ---- The application ------------------------------------------------------------------------------------

EYETarget* EYETarget::sInstance = nullptr;

// Set up in dependent steps: the masks come before the handlers that copy them, and the handlers
// before the registration that walks their names. A camera that fails to open is not an error
// here; it only marks the device lost.
EYETarget::EYETarget(s32 player) : UITarget(kName), PDAApplication(player, kApplication), mPlayer(u32(player))
{
    sInstance = this;
    if (registered && renderCallbackRegistry) {
        UIDelegate* draw = new UIDelegate();   // the registry owns it from here
        draw->Bind(this, &EYETarget::RenderCallback);
        renderCallbackRegistry->Register("EYE_renderCallback", draw, GetName());
    }
    mSlotUnlockMask = EyeCapture::GetUnlockedSlotMask(0);
    // Fun frames are unlocked from the slot mask, so the slot mask has to be read first.
    mFunFrameUnlockMask = EyeCapture::GetUnlockedFunFrameMask(mSlotUnlockMask);
    mImageSlotsAvail = 0;
    // One unlocked slot without a camera picture is enough. With mask 0x3, a picture in slot 0 and
    // none in slot 1, the loop stops at slot 1 and reports room.
    for (s32 i = 0; i < EyeCapture::GetSlotCount(); ++i)
        if ((mSlotUnlockMask >> i & 1u) != 0 && !EyeCapture::SlotHoldsCameraPicture(i)) {
            mImageSlotsAvail = 1;
            break;
        }

    BuildHandlers();
    for (EYEVarHandler* handler : mSetHandlers)
        RegisterSet(handler->name);
    for (EYEVarHandler* handler : mGetHandlers)
        RegisterGet(handler->name);

    RegisterUpdate(kUpdatePriority);
    if (registered && soundRegistry)
        for (const Binding& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, GetName());
    if (registered && shaderRegistry)
        for (const Binding& slot : kSlotShaders)
            shaderRegistry->RegisterById(slot.name, slot.id, GetName(), 0);

    // The callback is set before the stream starts, so a loss reported during the start already
    // reaches this object.
    if (EyeCapture::Open()) {
        EyeCapture::SetDeviceLostCallback(&EYETarget::OnDeviceLost);
        EyeCapture::StartStream();
    } else {
        EyeCapture::SetDeviceLostCallback(nullptr);
        mDeviceLost = 1;
    }

    // A zero filter means none was obtained; nothing is claimed then, and the destructor has
    // nothing to pop.
    mButtonFilter = UIButtonFilter::Push(mPlayer, GetName());
    if (mButtonFilter)
        for (u32 action : kClaimedActions)
            UIButtonFilter::Claim(mPlayer, mButtonFilter, action);

    // Sized from slot 0 at two bytes a pixel: a 128 x 128 slot needs 32768 bytes. Without that
    // texture the backup stays empty, and CopySlotPixels then refuses every copy.
    if (ETexture* slot0 = EyeCapture::GetSlotTexture(0)) {
        const ETextureDesc& desc = slot0->GetDesc();
        mSlotBackup.assign(size_t(desc.width) * desc.height * 2, 0);
    }
}

// Releases the button filter first, then detaches the callback before closing the camera, so that
// closing cannot report a loss to an object being destroyed.
EYETarget::~EYETarget()
{
    if (mButtonFilter) {
        UIButtonFilter::Pop(mPlayer, mButtonFilter);
        mButtonFilter = 0;
    }
    EyeCapture::SetDeviceLostCallback(nullptr);
    EyeCapture::Close();
    mSlotBackup.clear();
    // The lists hold owning raw pointers, so each handler is deleted here, last made first.
    for (auto it = mGetHandlers.rbegin(); it != mGetHandlers.rend(); ++it)
        delete *it;
    mGetHandlers.clear();
    for (auto it = mSetHandlers.rbegin(); it != mSetHandlers.rend(); ++it)
        delete *it;
    mSetHandlers.clear();
    // The registry is looked up again and tested, so destruction also works when it no longer
    // exists.
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->UnregisterGroup(GetName());
    UnregisterAll();
    // A newer instance may have taken the pointer already, and it must keep it.
    if (sInstance == this)
        sInstance = nullptr;
}

// The order within a list matters, because lookup stops at the first handler with a matching key.
// A name added here is also registered by the constructor, which walks the lists afterwards.
void EYETarget::BuildHandlers()
{
    auto& set = mSetHandlers;
    set.push_back(new EYEStateHandler("EYE_state"));
    set.push_back(new EYETopLevelSelHandler("EYE_topLevelCurrSel"));
    set.push_back(new EYEFunFrameSelHandler("EYE_funframeCurrSel"));
    set.push_back(new EYEFilterSelHandler("EYE_filterCurrSel"));
    set.push_back(new EYESlotSelHandler("EYE_slotCurrSel"));
    void (*const setters[4])(f32) = {&EyeCapture::SetHue, &EyeCapture::SetSaturation, &EyeCapture::SetValue,
                                     &EyeCapture::SetExposure};
    for (s32 i = 0; i < 4; ++i)
        set.push_back(new EYESliderSetHandler(kSliderNames[i], setters[i]));
    set.push_back(new EYEOpCancelledHandler("EYE_opCancelled"));
    set.push_back(new EYESaveToSlotStatusHandler("EYE_saveToSlotStatus"));

    auto& get = mGetHandlers;
    get.push_back(new EYEConnectionStatusHandler("EYE_connectionStatus"));
    get.push_back(new EYEExistsHandler("0EYE_exists"));
    // Exposure is read through GetExposureShown for the slider, while the undo in BeginSettingEdit
    // saves GetExposure, which can be the automatic -1.
    f32 (*const getters[4])() = {&EyeCapture::GetHue, &EyeCapture::GetSaturation, &EyeCapture::GetValue,
                                 &EyeCapture::GetExposureShown};
    for (s32 i = 0; i < 4; ++i)
        get.push_back(new EYESliderGetHandler(kSliderNames[i], getters[i]));
    for (s32 i = 0; i < 4; ++i)
        get.push_back(new EYEStepSizeHandler(kStepNames[i], kStepTexts[i]));
    get.push_back(new EYECountHandler("EYE_numFunframeIcons", EyeCapture::GetFunFrameCount()));
    get.push_back(new EYECountHandler("EYE_numFilterIcons", EyeCapture::GetFilterCount()));
    get.push_back(new EYECountHandler("EYE_numSlotIcons", EyeCapture::GetSlotCount()));
    get.push_back(new EYESaveStatusHandler("EYE_saveStatus"));
    get.push_back(new EYEImageSlotsAvailHandler("EYE_imageSlotsAvail"));
    for (const char* name : kFunFrameLockNames)
        get.push_back(new EYELockedStateHandler(name, mFunFrameUnlockMask));
    for (const char* name : kSlotLockNames)
        get.push_back(new EYELockedStateHandler(name, mSlotUnlockMask));
    for (const char* name : kNoValueNames)
        get.push_back(new EYENoValueHandler(name));
    get.push_back(new EYESaveRequiredHandler("EYE_saveRequired"));
    get.push_back(new EYETargetStateHandler("EYE_targetState"));
}

// A name whose key matches no set handler is ignored.
void EYETarget::SetVariable(const char* name, const char* value)
{
    const s32 key = EYEVarHandler::NameSum(name);
    for (EYEVarHandler* handler : mSetHandlers)
        if (handler->key == key) {
            handler->Handle(value ? value : "", nullptr);
            return;
        }
}

// An unknown name gives an empty string; null is returned only when the allocation fails.
char* EYETarget::GetVariable(const char* name)
{
    char* answer = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (!answer)
        return nullptr;
    // Must be cleared before the lookup, as some handlers write nothing.
    answer[0] = 0;
    const s32 key = EYEVarHandler::NameSum(name);
    for (EYEVarHandler* handler : mGetHandlers)
        if (handler->key == key) {
            handler->Handle(nullptr, answer);
            break;
        }
    answer[kAnswerBytes - 1] = 0;
    return answer;
}

// Marks the frame ready for RenderCallback, which draws nothing until the first update. The fun
// frame is advanced before the frame is rendered.
void EYETarget::Update()
{
    mFrameReady = 1;
    EyeCapture::UpdateFunFrame();
    EyeCapture::RenderFrame();
}

// A plain function pointer carries no object, so the callback finds the application through the
// static instance.
void EYETarget::OnDeviceLost()
{
    if (sInstance)
        sInstance->mDeviceLost = 1;
}

void* EYETarget::RenderCallback(ERenderDevice* device, const UIRenderCallbackBlock* block)
{
    (void)block;   // the picture has a fixed place
    if (mFrameReady)
        EyeCapture::DrawCapturePicture(device, kLeft, kTop, kRight, kBottom);
    return nullptr;
}

// ---- The handlers' work -------------------------------------------------------------------------------

void EYETarget::SetState(s32 state)
{
    // The movie's number and the stored state differ for some commands: 3 stores 6, 5 stores 3 and
    // 6 stores 5. Command 7 saves the picture and leaves the state alone, as do unknown numbers.
    switch (state) {
    case 1:
        // The live view starts clean, with neither fun frame nor filter; command 5 restarts the
        // stream too but drops only the filter.
        EyeCapture::SetFunFrame(-1);
        EyeCapture::SetFilter(-1);
        EyeCapture::StartStream();
        mState = 1;
        break;
    case 2:
        BeginSettingEdit();
        mState = 2;
        break;
    case 3: mState = 6; break;
    case 4: mState = 4; break;
    case 5:
        EyeCapture::StartStream();
        EyeCapture::SetFilter(-1);
        mState = 3;
        break;
    case 6:
        EyeCapture::StopStream();   // the last frame stays as the still picture
        mState = 5;
        break;
    case 7:
        // Slots outside the table are ignored; the backup remembers its slot, so taking the save back
        // restores that slot whatever the selection has become.
        if (!ValidSlot(mSlotSel))
            break;
        // The old pixels must be copied out before CopyToSlot replaces them, or taking the save
        // back would restore the new picture.
        if (CopySlotPixels(mSlotSel, true))
            mBackedUpSlot = mSlotSel;
        EyeCapture::CopyToSlot(mSlotSel);
        break;
    default: break;
    }
}

// Selection 1 resets the settings at once: hue, value and saturation go to 0.5 and the exposure
// back to the device's. Selections 2 to 5 only name the slider that BeginSettingEdit will save.
void EYETarget::SetTopLevelSel(s32 selection)
{
    mTopLevelSel = selection;
    if (selection == 1) {
        EyeCapture::SetHue(0.5f);
        EyeCapture::SetValue(0.5f);
        EyeCapture::SetSaturation(0.5f);
        EyeCapture::ResetDeviceExposure();
    }
}

// The movie counts from 1 and the back end from 0: selection 3 becomes frame 2, and 0 becomes -1,
// which means none.
void EYETarget::SetFunFrameSel(s32 selection)
{
    mFunFrameSel = selection;
    EyeCapture::SetFunFrame(selection - 1);
}

void EYETarget::SetFilterSel(s32 selection)
{
    mFilterSel = selection;
    EyeCapture::SetFilter(selection - 1);
}

// Remembers one setting so that a cancel can put it back. It must run before the slider moves, or
// the value saved would already be the edited one.
void EYETarget::BeginSettingEdit()
{
    struct Setting {
        f32 (*get)();
        void (*set)(f32);
    };
    static const Setting kSettings[4] = {{&EyeCapture::GetHue, &EyeCapture::SetHue},
                                         {&EyeCapture::GetSaturation, &EyeCapture::SetSaturation},
                                         {&EyeCapture::GetValue, &EyeCapture::SetValue},
                                         {&EyeCapture::GetExposure, &EyeCapture::SetExposure}};
    if (mTopLevelSel >= 2 && mTopLevelSel <= 5) {
        // Selections 2 to 5 map to entries 0 to 3, so selection 3 takes entry 1, the saturation.
        const Setting& s = kSettings[mTopLevelSel - 2];
        ++mEditCount;
        mUndoValue = s.get();   // an automatic exposure keeps -1
        mUndoSetter = s.set;
    } else if (mTopLevelSel == 1) {
        ++mEditCount;
        // A reset counts as an edit, but it changed several settings at once and has no single
        // value to restore, so a cancel leaves it alone.
        mUndoSetter = nullptr;
    } else {
        mUndoSetter = nullptr;
    }
}

// Puts back the value saved by the latest BeginSettingEdit and uncounts that edit. If saturation
// was 0.5 and the slider moved it to 0.8, a cancel sets 0.5 and a count of 1 returns to 0.
void EYETarget::UndoSettingEdit()
{
    if (!mUndoSetter)
        return;
    --mEditCount;
    mUndoSetter(mUndoValue);
}

// A status beginning with '0' writes the backup over the slot it came from. Anything else, or no
// backup yet, leaves the slots as they are.
void EYETarget::OnSaveToSlotStatus(const char* value)
{
    if (value && value[0] == '0' && ValidSlot(mBackedUpSlot))
        CopySlotPixels(mBackedUpSlot, false);
}

bool EYETarget::TakeConnectionLost()
{
    // The back end's present state replaces whatever the callback or the constructor left in the
    // flag.
    mDeviceLost = EyeCapture::IsDeviceLost() ? 1 : 0;
    const bool lost = mDeviceLost != 0;
    mDeviceLost = 0;
    return lost;
}

// Copies the slot's texture pixels into the backup, or the backup into them, as far as both reach.
bool EYETarget::CopySlotPixels(s32 slot, bool intoBackup)
{
    if (mSlotBackup.empty())
        return false;
    ETexturePixels pixels;
    // Reading the texture fills the backup and writing the texture restores it, so the access
    // follows the direction of the copy.
    if (!pixels.Begin(EyeCapture::GetSlotTexture(slot), intoBackup ? ETexture::kAccessRead : ETexture::kAccessWrite))
        return false;
    const u32 rowBytes = pixels.Width() * 2;
    const u32 rows = pixels.Height();
    u8* backup = mSlotBackup.data();
    // Stops at the first row that would not fit whole. With 256-byte rows and 32768 bytes, row 127
    // ends exactly at the limit and row 128 is left out. The 64-bit product cannot wrap.
    for (u32 y = 0; y < rows && u64(y + 1) * rowBytes <= mSlotBackup.size(); ++y) {
        if (intoBackup)
            std::memcpy(backup + u64(y) * rowBytes, pixels.Row(y), rowBytes);
        else
            std::memcpy(pixels.Row(y), backup + u64(y) * rowBytes, rowBytes);
    }
    return true;
}
