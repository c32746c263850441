// The create-a-character preview: the live 3D person of the editor.
//
// The editor screen owns four (one a family slot) and shows one, or all four on its family view. Each is a
// listener of the editor's dispatcher: it builds its body from the description being edited (the
// dispatcher's) when editing starts or is reset, and patches the body part by part when a change is set; it
// stands on a spot of the stage (cakmode.h), turns with the editing player's second stick, idles through a
// small machine of pose groups, draws itself with the stage's lights and a shadow flattened onto the floor,
// and renders portraits of itself on request. The pickers' catalogue queries go to its body's catalogue.
//
// Idle tables: 36 animation ids a gender, the same index playing the same role for both: 0..2 group A
// (standing), 3..5 a flourish ending in A, 6 into C, 7 the C idle, 8 C back to A, 9 into B, 10..12 the B
// idles, 13 B back to A, 14 into D, 15 the D idle, 16 D back to A, 18 ends in A, 22 and 23 C's variations,
// 24 B's, 25 D's, 26..35 reactions 0..9.
//
// Everything that needs the description stops quietly while the dispatcher has none; a shadow model or a
// portrait that is missing is skipped. Application thread only.
#pragma once

#include "base/e_types.h"
#include "body/kinbody.h"
#include "cak/cakevents.h"
#include "resource/e_resourcehandle.h"

#include <memory>

class EAnimPlayer;
class ERenderDevice;
class ERTexture;
class ERModel;
class KinParts;
struct EMatrix4;

class CakPreview : public CakListener {
public:
    static constexpr u32 kHiddenUnlockId = 1000;    // a part no picker lists
    static constexpr u32 kShadowModel = 0x6EF2F2DA;
    static constexpr u32 kMaleCharacter = 0xFFA60350;     // the rigs a person's body is posed with
    static constexpr u32 kFemaleCharacter = 0x1FB80AF4;
    static constexpr u32 kTrackLayout = 1;          // three tracks
    static constexpr f32 kPlayerSpeed = 1.18f;      // the player's speed: the preview idles a little quicker
    static constexpr f32 kPoseScale = 1.0f / 4096.0f;   // the parts' units to the body's, as a person's
    static constexpr u32 kIdleTrack = 1;
    static constexpr f32 kShadowShear = 0.2f;       // per unit of height, in x and y
    static constexpr f32 kShadowLift = 0.01f;       // above the floor
    static constexpr u32 kNameBytes = 32;           // of each name in the pages' base name

    CakPreview();
    ~CakPreview() override;

    virtual void Update(f32 frameTime) = 0;
    virtual void Draw(ERenderDevice* device);
    virtual void PlayIdle() = 0;

    // ---- The body -----------------------------------------------------------------------------------------
    void Rebuild();                                 // from the dispatcher's description
    // The whole body again from the dispatcher's description: rebuilt, the parts set, the skin painted and
    // the morphs applied, as a new description shows it.
    void RebuildBody();
    void RecomposeSkin();                           // pages painted again, then bound
    void PlayAnimation(u32 animId);                 // now when resident, else once it is
    bool StartPendingAnimation();                   // true: still waiting for the animation

    // ---- Portraits ----------------------------------------------------------------------------------------
    // A portrait of the body, `width` x `height` at `bits` per pixel (null when none could be made).
    ERTexture* RenderPortrait(s32 width, s32 height, s32 bits, u32 flag, u32 background);
    void       RenderPortraitFromParts(s32 argument);   // the capture portraits, from every part worn
    void       SetPortrait(ERTexture* texture);         // the held one given back first
    void       DrawPortrait(ERenderDevice* device);
    bool       MakePortrait(s32 width, s32 height, s32 bits);   // rendered and held; false: none made
    void       MakePlayerPortraits(s32 player) { RenderPortraitFromParts(player); }
    ERTexture* GetPortrait() const { return mPortrait; }

    // ---- Catalogue queries for the pickers (0 before the body has a catalogue) ----------------------------
    u32 GetPartCount(u32 category) const;
    u32 GetTattooCount(s32 region) const;
    u32 GetIcon(u32 category, s32 partIndex) const;
    u32 GetTattooIcon(s32 region, s32 item) const;
    virtual u32 ListParts(u32 category, u8* indexes, u8* flags) const;
    virtual u32 ListTattoos(s32 region, u8* indexes, u8* flags) const;

    bool GetBonePosition(s32 bone, f32* position) const;

    // The matrix that flattens the shadow model onto the floor: the identity with the third row
    // (0.2, 0.2, 0) and the translation (0, 0, 0.01).
    static void ShadowMatrix(EMatrix4& out);

    KinBody&           GetBody() { return mBody; }
    const EAnimPlayer& GetAnimPlayer() const { return *mPlayer; }
    u32                GetCharacterId() const { return mCharacterId; }   // the character bound last
    u32                GetPendingAnimation() const { return mPendingAnim; }
    ERModel*           GetShadowModel();
    bool               HoldsShadowModel() const { return mShadow.IsHeld(); }

    s32 slot = 0;                        // the screen's preview slot 0..3
    f32 fade = 1.0f;                     // the screen restarts its fade in with 0
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 scale[3] = {1.0f, 1.0f, 1.0f};
    f32 facing = 0.0f;                   // radians, from the stage's spot
    f32 turn = 0.0f;                     // radians, added to the facing

protected:
    // The editor screen shows this preview, and the stage is up.
    bool IsShown() const;

    KinBody                      mBody;
    EResourceHandle              mShadow;
    std::unique_ptr<EAnimPlayer> mPlayer;
    u32                          mPendingAnim = 0;
    ERTexture*                   mPortrait = nullptr;
    u32                          mCharacterId = 0;
};

class CakPreviewScene : public CakPreview {
public:
    static constexpr u32 kIdleEntries = 36;
    static constexpr u32 kFirstReaction = 26;
    static constexpr u32 kReactions = 10;
    static const u32 kFemaleIdles[kIdleEntries];
    static const u32 kMaleIdles[kIdleEntries];

    CakPreviewScene();

    void OnChangeFocus(const CakEventChangeFocus& event) override;
    void OnChangeKin(const CakEventChangeKin& event) override;
    void OnInitKin(const CakEventInitKin& event) override;
    void OnMorphKin(const CakEventMorphKin& event) override;
    void OnResetKinDraw(const CakEventResetKinDraw& event) override;
    void Update(f32 frameTime) override;
    void PlayIdle() override;

    u32  ListParts(u32 category, u8* indexes, u8* flags) const override;
    u32  ListTattoos(s32 region, u8* indexes, u8* flags) const override;
    void SetReaction(s32 reaction);              // 0..9 queued for the next return to group A; else cleared

    // The idle machine, run when the animation `ended` has played out (by table index).
    void RunIdleMachine(u32 ended);
    // The entry of a pick among three idles for a draw below 100: the second below 15, the third below 30,
    // else the first.
    static u32 PickOfThree(u32 first, u32 second, u32 third, u32 draw);

    // The unlock flag bytes the pickers show (0x02 locked, 0x04 new): of player 1's progress record by
    // gender, category and part (or region and tattoo), installed with the game shell's hooks
    // (ui/cak/cakshell.h); without them every entry is listed with flags 0.
    struct UnlockFlagSource {
        u8 (*part)(u32 isMale, u32 category, s32 index);
        u8 (*tattoo)(u32 isMale, s32 region, s32 index);
    };
    static void SetUnlockFlagSource(const UnlockFlagSource& source) { sUnlockFlags = source; }
    static u8   PartUnlockFlags(u32 isMale, u32 category, s32 index)
    {
        return sUnlockFlags.part ? sUnlockFlags.part(isMale, category, index) : u8(0);
    }
    static u8   TattooUnlockFlags(u32 isMale, s32 region, s32 index)
    {
        return sUnlockFlags.tattoo ? sUnlockFlags.tattoo(isMale, region, index) : u8(0);
    }
    // Where the machine's random numbers come from: the C library's unless a test installs its own.
    static void SetRandomSource(u32 (*source)()) { sRandom = source; }

    // The developer page shared by all previews: 0 (nothing) to 5, advanced by the editing player's L1.
    static s32  GetDebugPage() { return sDebugPage; }
    static void SetDebugPage(s32 page) { sDebugPage = page; }
    void        DrawDebugPage(ERenderDevice* device);
    // The page's header ("Page %d/%d (%s: next screen)") and its lines for the description.
    static void DebugPageHeader(s32 page, char* out, u32 size);
    static u32  DebugPageLines(s32 page, const KinDescription& kin, const KinBody& body, char (*lines)[64], u32 max);
    void        DrawEditorOverlay(ERenderDevice* device) { DrawPortrait(device); }

    const u32* GetIdleTable() const { return mIdleTable; }
    u32        GetBaseIdle() const { return mBaseIdle; }
    u32        IsFlourishAllowed() const { return mFlourishAllowed; }
    u32        IsTurningDisabled() const { return mTurningDisabled; }
    void       SetTurningDisabled(u32 disabled) { mTurningDisabled = disabled; }
    u32        GetVariationFlag(u32 group) const { return group < 3 ? mVariation[group] : 0; }   // B, C, D
    u32        IsReactionPending() const { return mReactionPending; }
    s32        GetLastFocus() const { return mLastFocus; }
    s32        GetSpot() const;                  // where it stands now

private:
    void RemapBaseIdle();
    bool ListSource(const KinParts** catalogue, u32* male) const;   // false without a body or a description
    void AfterChange();                          // the developer editor's portrait
    void Play(u32 entry) { PlayAnimation(mIdleTable[entry]); }
    void ApplyChange(const CakEventChangeKin& event, KinDescription& kin);
    s32  IndexOf(u32 animId) const;              // table index of an id of either table, or -1
    u32  PickA(u32 draw) const { return PickOfThree(mIdleTable[0], mIdleTable[1], mIdleTable[2], draw); }
    u32  PickB(u32 draw) const { return PickOfThree(mIdleTable[10], mIdleTable[11], mIdleTable[12], draw); }

    static u32 Random();

    const u32* mIdleTable = kFemaleIdles;
    u32        mBaseIdle = kFemaleIdles[0];
    u32        mTurningDisabled = 0;
    u32        mFlourishAllowed = 1;
    u32        mVariation[3] = {0, 0, 0};   // groups B, C, D
    u32        mReactionPending = 0;
    u32        mReactionAnim = 0;
    // Before any focus change the last focus is none (-1), so that the first change to 33 or 34 turns.
    s32        mLastFocus = -1;

    static UnlockFlagSource sUnlockFlags;
    static u32 (*sRandom)();
    static s32 sDebugPage;
};
