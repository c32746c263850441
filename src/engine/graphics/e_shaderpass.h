// Shader passes: one rendering pass of a material.
//
// A pass is its record (EMaterialState: the 228-byte pass record of a shader resource, read field by field
// by the shader resource) and the state it animates: a validity marker (PassMagic: kAliveMagic while the
// pass exists, kDestroyedMagic after its destructor, so that a stale pointer handed to the device is
// ignored), the animation record of a scrolling or sequenced pass (ScrollState: the stages' accumulated
// texture offsets and its links on the animated list), and the texture-sequence position (CurrentTexture,
// SequencePosition, FrameCounter).
//
// Passes with scrolling (PassFlags bit 31) or a texture sequence (bit 26) are on one global list, under
// sAnimatedLock, from Assign or SetUVScroll until their destructor or SetUVScroll turns the last scroll off;
// UpdateAll advances every pass on it once a frame. The sequence arrays come from disc: Update reads the
// order only below SequenceCount, and GetStageTexture answers null for an entry at or beyond
// SequenceTextureCount instead of reading past the array.
//
// The renderer creates the console subclass (EGXShaderPass) and assigns a record to it; a pass owns its
// animation record, not its textures.
#pragma once

#include <cstddef>

#include "base/e_types.h"
#include "graphics/e_materialstate.h"
#include "sync/e_sync.h"

class EHeap;
class ERenderDevice;
class ETexture;
struct EMatrix4;

class EShaderPass : public EMaterialState {
public:
    static constexpr u32 kAliveMagic = 0x50415353u;        // "PASS"
    static constexpr u32 kDestroyedMagic = 0xDEADBEEFu;

    // The animation record: the owner, the (u, v) offsets of stages 0 and 1 and a spare pair, and the links
    // of the animated list.
    struct AnimationRecord {
        EShaderPass*     owner;
        f32              offsets[3][2];
        AnimationRecord* prev;
        AnimationRecord* next;
    };

    // Passes and their animation records live in the shaders resource set's heap, 8-byte aligned.
    static EHeap* GetHeap();
    static void*  operator new(std::size_t size) noexcept;   // null when the heap is full
    static void*  operator new(std::size_t, void* where) noexcept { return where; }   // construction in place
    static void   operator delete(void* block);
    static void   operator delete(void*, void*) {}

    EShaderPass();
    virtual ~EShaderPass();                                       // 1
    virtual void Apply(ERenderDevice* device, u32 index);         // 2: nothing here
    virtual void ApplyDefault(ERenderDevice* device) { Apply(device, 0); }   // 3
    virtual int  Assign(const EMaterialState* record);            // 4: 1; 0 for no record
    virtual void SetFlags(u32 mask) { PassFlags |= mask; }        // 5
    virtual void ClearFlags(u32 mask) { PassFlags &= ~mask; }     // 6
    virtual void SetStageTexture(ETexture* texture, u32 stage);   // 7
    virtual void SetSequenceTexture(ETexture* texture, u32 index);   // 8: within SequenceTextureCount
    virtual void TouchTextures(f32) {}                            // 9: the textures' hooks do nothing
    virtual void Changed() {}                                     // 10
    virtual void SetAlphaTestThreshold(u32 stage, f32 value);     // 11
    virtual void ApplyUntextured(ERenderDevice*) {}                // 12: the pass's fixed-state form
    virtual void Update(f32 timeStep);                            // 15
    virtual EShaderPass* Clone() const;                           // 16: null when the renderer refuses

    // With PassFlags bit 26: the current sequence texture, for every stage (null without an array, with
    // SequenceTextureCount 0 or past it); otherwise the stage's texture.
    ETexture* GetStageTexture(u32 stage) const;
    static void UpdateAll(f32 timeStep);
    void RegisterAnimated();
    void UnregisterAnimated();
    // Turns scrolling of a stage on (with the two speeds) or off; off unregisters when no stage up to
    // TextureCount still scrolls.
    void SetUVScroll(u32 stage, const f32* speeds, bool enable);
    // The texture matrix of a stage: its scroll offset (when it scrolls), moved along its own axes by the
    // offsets and scaled; `sideProjection` first turns the axes into the side projection (u = 0.7071 x
    // (x + y), v = z) and scales u on both of its rows.
    void BuildStageMatrix(u32 stage, bool sideProjection, EMatrix4& out) const;
    // With PassFlags bit 27: hands the matrix of every stage in use whose coordinate source is 4, 5 or 6 to
    // the device as a texture projection (kind 0, 2 or 3 for sources 4, 5 and 6; the stage as the flag).
    void LoadTextureMatrices(ERenderDevice* device) const;

    // A live pass on a device: binds each stage's texture (GetStageTexture) for the stages in use (a pass
    // without stages unbinds stage 0), then has the device apply the pass state with the index. Nothing for
    // a null device or a pass no longer alive.
    void BindAndApply(ERenderDevice* device, u32 index);

    bool TestFlags(u32 mask) const { return (PassFlags & mask) != 0; }
    u32  GetFlags() const { return PassFlags; }
    void ClearHeld() { PassFlags &= ~kHeld; }
    bool UsesMaterialBits() const { return (MaterialFlags & 12) != 0; }
    bool HasColourBlock() const { return (MaterialFlags & kLit) != 0; }
    u32  GetIndexEntry(u32 k) const { return k < kIndexTableWords ? IndexTable[k] : 0xFFFFFFFFu; }
    bool UsesIndexTable() const;
    bool BlendsWithDestination() const;
    bool IsAlive() const { return mPassMagic == kAliveMagic; }
    const AnimationRecord* GetScrollState() const { return mScrollState; }
    f32  GetScrollOffset(u32 stage, u32 axis) const;

    // The record (kept for the callers that read the pass as its record).
    EMaterialState&       GetState() { return *this; }
    const EMaterialState& GetState() const { return *this; }

    u32  GetPassMagic() const { return mPassMagic; }
    u8   GetCurrentTexture() const { return mCurrentTexture; }
    u8   GetSequencePosition() const { return mSequencePosition; }
    u16  GetFrameCounter() const { return mFrameCounter; }

    static const AnimationRecord* GetAnimatedHead() { return sAnimatedHead; }

    EShaderPass(const EShaderPass&) = delete;
    EShaderPass& operator=(const EShaderPass&) = delete;

protected:
    u32              mPassMagic;
    AnimationRecord* mScrollState;
    u8               mCurrentTexture;
    u8               mSequencePosition;
    u16              mFrameCounter;

private:
    static AnimationRecord* sAnimatedHead;
    static AnimationRecord* sAnimatedTail;
    static EMutex           sAnimatedLock;
};
