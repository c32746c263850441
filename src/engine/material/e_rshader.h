// Shader resources: the materials that models, floors, walls, fonts and effects draw with, in the "shaders"
// set.
//
// A plain shader owns one render pass (EShaderPass, made by the renderer from the material record its
// payload stores) and references the texture resources the pass samples: one per stage, or for an animated
// pass a list of frame textures. On disc textures are named by id; the ids are kept while the textures are
// released, so that a shader lying unused in its set holds no texture and gets its textures back when it is
// referenced again (on the Resource Loader thread waiting for them, on other threads only when all are
// loaded). A switch shader owns no pass: it stands for one of several other shaders of the set, its target,
// chosen by a case value. Everything that draws with a shader reads its pass through GetPass: the shader's
// own pass, else its target's, else none.
//
// SHDR payload (resource header "SHDR", version 22), big-endian, byte-packed. Header variant 1 is a switch
// shader (its case table follows); any other variant is a plain shader:
//   the 228-byte material record: u8 stage count, u8 texture-sequence mode (0, 1 or 2; read only when the
//     pass is animated), u16, u32 pass flags, u32 material flags, u32,
//     4 f32 colour 1, 4 f32 colour 2, 3 f32 colour 3, f32 material value, 9 u32 selectable words, then two
//     64-byte stages: u32 texture id, u32, u32 (both ignored), u32 flags 1, u32 flags 2, f32 alpha threshold,
//     f32 stage value, 4 u8 blend equation, u8 stage reference (half scale), u8, u8 coordinate kind, u8,
//     u8 frame count, u8 frames per texture, u16 sequence length, f32 scroll u, f32 scroll v, 4 f32 texture
//     scale and offset;
//   when pass flags bit 26 (animated) is set: frame count u32 texture ids (0 for none);
//   sequence length u8 frame indexes.
// Older files without a current header: u32 version, u32 variant, two unused u32, u32 payload size, then the
// payload, which starts with a NUL-terminated name; versions below 18 hold nothing usable, 18 and 19 no
// record, 20 the first 64 bytes of the record and its two stages, 21 and up the whole record; from version
// 20 on the frame ids and sequence follow as above.
// A payload shorter than the record, frame ids and sequence it announces is read as the default record.
//
// Load rules applied to every record: a stage without blending gets blend equation 2, 2, 2, 0; a blending
// stage with equation 0, 2, 2, 1 has its reference limited to 127; colour 3 is limited to 0.4; a stage with
// a scroll speed scrolls (pass flags bit 31, flags 2 bit 6, coordinate kinds 0 and 1 become 5 and 6) and any
// coordinate kind 4 to 6 sets pass flags bit 27; stage references are doubled, saturating at 255.
//
// Switch payload (variant 1), big-endian, byte-packed: u8 kind (0 follows the per-frame selector value, 1
// the clock by quarter hours, 2 only requests), f32 fade duration in seconds (0 switches at once), u8 count
// N, N u8 case values, N u32 shader ids (the shader of the case value at the same position). The pairs are
// kept sorted by case value. A payload shorter than the table it announces gives a switch shader without
// cases.
//
// A switch shader takes its first target at load: the case value at index 1 when an installed localization
// list holds its id (a single case then selects nothing), else at index 0; without a list, at the index
// the process-wide selector gives when it is below N, else at index 0. Taken again after lying unused, a
// shader not on the list follows the selector rule. Afterwards targets change by selection (at once), by
// request (completed by a later Update once the requested shader is loaded, cross-fading colours and stage
// values over the fade duration when both passes are alike) or by the clock. Every live switch shader is
// on one list, which UpdateAnimatedShaders walks each frame; the list's mutex is taken after the shaders
// set's lock, never before it, and never held while memory is allocated.
//
// The shader object and all its arrays live in the shaders set's memory. Payloads are read on the loading
// thread; dependencies are released and taken again by the set under its rules.
#pragma once

#include <cstddef>

#include "graphics/e_materialstate.h"
#include "io/e_resourceheader.h"
#include "resource/e_resource.h"

class ERenderDevice;
class ERTexture;
class EShaderPass;
class EStream;
class ETexture;

class ERShader : public EResource {
    E_STORABLE_DECLARE(ERShader)

public:
    static constexpr u32 kSignature = ESignature("SHDR");
    static constexpr u32 kVersion = 22;
    static constexpr u32 kSwitchVariant = 1;
    static constexpr u32 kFadeSnapshotBytes = 68;

    // shader flags
    static constexpr u32 kSwitch        = 1u << 1;
    static constexpr u32 kSwitchPending = 1u << 2;    // a requested target is loading
    static constexpr u32 kFading        = 1u << 3;    // a cross-fade runs
    static constexpr u32 kSwitchKind0   = 1u << 4;
    static constexpr u32 kSwitchKind1   = 1u << 5;
    static constexpr u32 kSwitchKind2   = 1u << 6;
    static constexpr u32 kUserFlag      = 1u << 7;    // kept for callers

    // Makes the shaders set create shaders: each in the set's memory with its id, read from the stream at
    // its payload. The System installs it before the sets load.
    static void InstallReader();

    ERShader();
    ~ERShader() override;

    void ReadFromFile(EStream& stream) override;       // empties the shader, then reads it
    void Reload(EStream* stream) override;             // null stream: nothing
    void ReleaseDependencies() override;
    void AcquireDependencies() override;
    bool TryAcquireDependencies() override;
    void Reserved() override { Detach(); }

    void       Detach();                                // forgets the owning set
    // Plain, non-animated shaders: the stage's texture becomes `texture` (a reference is added; NoRef takes
    // over the caller's), its id is recorded and the pass samples it. Switch shaders forward to their target.
    void       SetTexture(ERTexture* texture, u32 stage);
    void       SetTextureNoRef(ERTexture* texture, u32 stage);
    bool       UsesTexture(u32 id) const;               // follows switch targets
    // A copy under a new id (not entered in the set), or null: the shader must be referenced and not
    // switching, and the id non-zero, not its own and not held by the shaders set.
    ERShader*  Duplicate(u32 newId);
    // Turns the shader into a one-stage shader around a platform texture; returns the texture resource made
    // for it (not entered in the textures set).
    ERTexture* MakeCustom(ETexture* platformTexture);

    bool       IsSwitch() const { return (mFlags & kSwitch) != 0; }
    bool       SetUserFlag(bool on);                    // on the target of a switch; answers IsSwitch
    bool       GetUserFlag() const;
    ERShader*  GetSwitchTarget() const;                 // null for a plain shader
    u32        GetSwitchCaseCount() const;              // 0 for a plain shader
    u32        GetSwitchCase(u32 index) const;          // 0 for a plain shader or past the count

    EShaderPass* GetPass() const;                       // own pass, else the target's, else null
    // The texture-sequence mode word: -1 when the shader (a switch shader: its target) has no texture
    // sequence, else its record's mode byte (mode 2 marks a picture the shop offers in colours).
    s32          GetTextureSequenceMode() const;
    void         ApplyPass(ERenderDevice* device, u32 flags = 0) const;
    void         ApplyPassAlternate(ERenderDevice* device) const;

    ERTexture* GetStageTexture(u32 stage) const { return stage < 2 ? mStageTextures[stage] : nullptr; }
    u32        GetStageTextureId(u32 stage) const { return stage < 2 ? mStageTextureIds[stage] : 0; }
    u32        GetFrameCount() const { return mFrameCount; }
    ERTexture* GetFrameTexture(u32 frame) const;
    u32        GetFrameId(u32 frame) const;
    u32        GetFlags() const { return mFlags; }

    // The live switch shaders' list: a switch shader is on it from its reading until its dependencies are
    // released. Idempotent.
    void RegisterSwitch();
    void UnregisterSwitch();
    bool IsRegisteredSwitch() const { return mRegistration != nullptr; }

    // ---- Switch selection --------------------------------------------------------------------------------
    static void SetSwitchSelector(u8 value);
    static u8   GetSwitchSelector();
    // The game's localization list: shader ids that start from their second case. The game keeps the
    // array; null removes the list.
    static void SetLocalizationList(const u32* ids, u32 count);

    bool SelectCase(u8 value);                        // at once, waiting for the shader; false: plain or unknown
    // A switch completed by a later Update. True when the value is current or the request was made; false
    // for a plain shader, an unknown value or while another request is pending.
    bool RequestSwitch(u8 value);
    u32  GetSwitchTargetId(u8 value) const;           // 0 for a plain shader or an unknown value
    // Selects the case of slot (a x 4 + b / 15) mod 256: the first case when it lies above the slot, else
    // the last case at or below it; nothing when every case is at or below the slot.
    void SelectByTime(u32 a, u32 b);
    // The per-frame step of a switch shader (nothing for a plain one): completes a pending request, steps a
    // cross-fade by `dt` seconds, or requests the case that kind 1 (slot of a and b) or kind 0 (c) asks for.
    virtual void Update(u32 a, u32 b, u32 c, f32 dt);
    // Every live switch shader that is referenced: Update. Kind 1 ones: SelectByTime.
    static void UpdateAnimatedShaders(u32 a, u32 b, u32 c, f32 dt);
    static void SelectAllByTime(u32 a, u32 b);
    // The shaders' time-of-day refresh after a house is loaded: every clock-following switch shader takes the
    // case of the game clock's hour and minute at once, without a cross-fade (nothing for a negative time).
    static void UpdateTimeOfDay(s32 hour, s32 minute);

    u32       GetSwitchKind() const { return mSwitchKind; }
    f32       GetFadeDuration() const { return mFadeDuration; }
    f32       GetFadeTime() const { return mFadeTime; }
    u8        GetCurrentCase() const { return mCurrentCase; }
    u8        GetCurrentIndex() const { return mCurrentIndex; }
    u8        GetPreviousIndex() const { return mPreviousIndex; }
    u8        GetClockValue(u32 i) const { return i < 2 ? mClockValues[i] : 0; }
    u32       GetPendingId() const { return mPendingId; }
    ERShader* GetIncoming() const { return mIncoming; }

    // Shader objects live in the shaders set's memory.
    static void* operator new(std::size_t size);
    static void  operator delete(void* block);
    static void* operator new(std::size_t, void* where) { return where; }   // construction in place
    static void  operator delete(void*, void*) {}

    struct SwitchNode;   // a node of the live switch shaders' list

private:

    bool IsAnimated() const;
    void Empty();
    void DestroyPass();
    void CancelSwitchActivity();
    void ReleaseSwitchTable();
    void ReadSwitch(const u8* payload, u32 size);
    bool ChooseCase(bool reacquiring, u8* value) const;
    s32  FindCase(u8 value) const;                    // -1 for a plain shader or an unknown value
    void TakeTarget(ERShader* target);
    bool CanFadeTo(const ERShader* incoming) const;
    bool StartFade();
    void StepFade(f32 dt);
    void Blend(f32 t);
    void ReadPlain(const u8* payload, u32 size, u32 version, u32 recordBytes);
    void ResolveAndBuild(EMaterialState& record, bool animated);
    void SetStage(ERTexture* texture, u32 stage, bool addRef);

    EShaderPass* mPass;
    ERShader*    mTarget;            // switch: the shader stood for (one reference)
    ERShader*    mIncoming;          // switch: the shader being switched to
    ERTexture*   mStageTextures[2];  // one reference each (switch: views of the target's)
    u32          mStageTextureIds[2];
    u32          mFrameCount;
    ERTexture**  mFrameTextures;     // frame count entries, one reference each
    u32*         mFrameIds;          // frame count entries
    u32          mSwitchKind;
    f32          mFadeDuration;
    u8           mCaseCount;
    u8*          mCaseValues;
    u32*         mTargetIds;
    u8           mCurrentCase;
    SwitchNode*  mRegistration;
    u32          mFlags;
    u32          mPendingId;
    f32          mFadeTime;
    u8           mCurrentIndex;
    u8           mPreviousIndex;
    u8           mClockValues[2];
    u8*          mFadeSnapshot;      // kFadeSnapshotBytes while a cross-fade runs
    s32          mSequenceMode;      // -1: no texture sequence
};
