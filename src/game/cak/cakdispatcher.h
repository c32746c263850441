// The create-a-character event dispatcher: the one place the editor's events go through, and the state its
// parts share.
//
// The create-a-character screen embeds one. Its stage (the mode), its previews, the edit controllers and
// the developer editor register as listeners; every event posted is printed and handed to each of them.
// Besides the listeners it keeps, for the listeners to read: the edit record (the edit controller of the
// family member being edited, whose working description is the one being edited), the shown preview, the
// stage, the owning screen, one object per player (0 and 1) and the editor's mode number, which it also
// publishes to the movies as the UI variable "CAK_mode".
//
// Delivery order: the edit record first, when it is registered, then every other listener in ascending
// address. The edit controller must write a change before anyone else sees it, or a preview that hears a
// picker's "set" rebuilds the description as it was. The walk goes over a copy of the registrations taken
// when the post begins: a listener that a handler registers hears the next event, one that a handler
// removes hears nothing more, and the walk itself is never disturbed. Posts may nest (a handler may post).
//
// The preview queries answer 0 and `SendToPreview` draws nothing while there is no preview. The dispatcher
// owns none of what it points at. Application thread only.
#pragma once

#include <set>

#include "base/e_types.h"
#include "cak/cakevents.h"

class CakEditController;
class CakMode;
class CakPreview;
class CakScreen;
class ERenderDevice;
struct KinDescription;

class CakEventDispatcher {
public:
    static constexpr u32 kPlayers = 2;

    CakEventDispatcher() = default;
    ~CakEventDispatcher();                                // every listener released first
    CakEventDispatcher(const CakEventDispatcher&) = delete;
    CakEventDispatcher& operator=(const CakEventDispatcher&) = delete;

    void            AddListener(CakListener* listener);      // once; its owner becomes this dispatcher
    void            RemoveListener(CakListener* listener);   // its owner becomes null, registered or not
    void            RemoveAllListeners();                    // in ascending address
    bool            IsListening(const CakListener* listener) const;
    u32             ListenerCount() const { return u32(mListeners.size()); }
    void            Post(const CakEvent& event);             // prints it, then delivers it (order above)

    void            SetEditRecord(CakEditController* controller) { mEditRecord = controller; }
    CakEditController* GetEditRecord() const { return mEditRecord; }
    KinDescription* GetDescription() const;                  // the edit record's working one, or null
    void            SetPreview(CakPreview* preview) { mPreview = preview; }
    CakPreview*     GetPreview() const { return mPreview; }
    void            SetPreviewScene(CakMode* mode) { mPreviewScene = mode; }
    CakMode*        GetPreviewScene() const { return mPreviewScene; }
    void            SetModeOwner(CakScreen* screen) { mModeOwner = screen; }
    CakScreen*      GetModeOwner() const { return mModeOwner; }

    // The screen's object for a player's controller focus, kept for the listeners; players 0 and 1 only,
    // other numbers ignored on set and read as null.
    void            SetPlayerObject(void* object, s32 player);
    void*           GetPlayerObject(s32 player) const;
    void            SetEditingPlayer(s32 player) { mEditingPlayer = player; }   // from "PlayerNumber"
    s32             GetEditingPlayer() const { return mEditingPlayer; }

    void            SetMode(s32 mode);                       // also the UI variable "CAK_mode"
    s32             GetMode() const { return mMode; }

    // The preview's catalogue queries and picker lists (0 without a preview).
    u32             GetPartCount(u32 category) const;
    u32             GetTattooCount(s32 region) const;
    u32             GetIcon(u32 category, s32 partIndex) const;
    u32             GetTattooIcon(s32 region, s32 item) const;
    u32             ListParts(u32 category, u8* indexes, u8* flags) const;    // arrays of 256
    u32             ListTattoos(s32 region, u8* indexes, u8* flags) const;
    void            SendToPreview(ERenderDevice* device);    // the preview's draw

    // True without a preview or a stage, when the stage's camera is at rest (transition fraction 1.0 or
    // more) or still waiting to start (start delay above 0); false while the camera moves.
    bool            IsPreviewSettled() const;

private:
    std::set<CakListener*, std::less<>> mListeners;        // ordered by address
    CakEditController*     mEditRecord = nullptr;
    CakPreview*            mPreview = nullptr;
    CakMode*               mPreviewScene = nullptr;
    CakScreen*             mModeOwner = nullptr;
    void*                  mPlayerObjects[kPlayers] = {nullptr, nullptr};
    s32                    mEditingPlayer = 0;
    s32                    mMode = 0;
};
