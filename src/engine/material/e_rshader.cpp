// ERShader: the SHDR reader, the shader's pass and textures, and their release and re-acquisition; the
// selection, requests, cross-fades and per-frame update of switch shaders.
#include "material/e_rshader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "base/e_endian.h"
#include "containers/e_growvector.h"
#include "containers/e_listlinks.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "io/e_stream.h"
#include "material/e_rtexture.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "sync/e_sync.h"
#include "text/e_log.h"

E_STORABLE_DEFINE(ERShader, EResource, 2)

struct ERShader::SwitchNode {
    ERShader*   shader;
    SwitchNode* prev;
    SwitchNode* next;
};

namespace {

constexpr u32 kRecordBytes = 228;        // versions 21 and up
constexpr u32 kRecordBytesV20 = 192;     // version 20: the first 64 bytes, then the two stages
constexpr u32 kStageBytes = 64;
constexpr u32 kOldestVersion = 18;       // older layouts below this hold nothing usable
constexpr u32 kMaxSize = 0xFFFFFFu;

// The live switch shaders, guarded by their own mutex (taken after the shaders set's lock).
EMutex                gSwitchLock;
ERShader::SwitchNode* gFirstSwitch;
ERShader::SwitchNode* gLastSwitch;

// Ids of the texture resources made around custom platform textures; the first is 1.
u32 gCustomTextureIds;

// How switch shaders choose their case at load: the game's localization list (null when none is installed)
// and the selector.
const u32* gLocalizationIds;
u32        gLocalizationCount;
u8         gSwitchSelector;

constexpr u32 kSwitchHeaderBytes = 6;    // kind, fade duration, count

// What a cross-fade starts from: the outgoing pass's blended values.
struct FadeSnapshot {
    f32 AlphaTestThreshold[EMaterialState::kStages];
    f32 stageValue[EMaterialState::kStages];
    f32 DiffuseColor[4];                 // the record's bytes 16 to 63
    f32 AmbientColor[4];
    f32 ThirdColor[3];
    f32 ColorParam;
    u8  BlendFix[EMaterialState::kStages];
};
static_assert(sizeof(FadeSnapshot) <= ERShader::kFadeSnapshotBytes, "the snapshot block holds the snapshot");

template <typename T> T* AllocArray(u32 count)
{
    if (count == 0)
        return nullptr;
    void* block = gShaderSet.Alloc(count * u32(sizeof(T)), 8);
    if (block)
        std::memset(block, 0, count * sizeof(T));
    return static_cast<T*>(block);
}

void ReadStage(const u8* bytes, EShaderStage& stage, u32* textureId)
{
    *textureId = EBE::Read32(bytes + 0);
    // The words at 4 and 8 are the frame arrays' addresses in memory: nothing stored there is used.
    stage.Texture = nullptr;
    stage.SequenceTextures = nullptr;
    stage.SequenceOrder = nullptr;
    stage.BlendFlags = EBE::Read32(bytes + 12);
    stage.StateFlags = EBE::Read32(bytes + 16);
    stage.AlphaTestThreshold = EBE::ReadF32(bytes + 20);
    stage.value = EBE::ReadF32(bytes + 24);
    for (u32 i = 0; i < 4; ++i)
        stage.BlendEquation[i] = bytes[28 + i];
    stage.BlendFix = bytes[32];
    stage.textureColourOnly = bytes[33];
    stage.TextureCoordinateSource = bytes[34];
    stage.Projection = bytes[35];
    stage.SequenceTextureCount = bytes[36];
    stage.FramesPerTexture = bytes[37];
    stage.SequenceCount = EBE::Read16(bytes + 38);
    stage.UScroll = EBE::ReadF32(bytes + 40);
    stage.VScroll = EBE::ReadF32(bytes + 44);
    stage.UScale = EBE::ReadF32(bytes + 48);
    stage.VScale = EBE::ReadF32(bytes + 52);
    stage.UOffset = EBE::ReadF32(bytes + 56);
    stage.VOffset = EBE::ReadF32(bytes + 60);
}

// The stored record: `recordBytes` is kRecordBytes or kRecordBytesV20 (no selectable words).
void ReadRecord(const u8* bytes, u32 recordBytes, EMaterialState& state, u32 textureIds[2])
{
    state.TextureCount = bytes[0];
    state.state1 = bytes[1];
    state.state2 = EBE::Read16(bytes + 2);
    state.PassFlags = EBE::Read32(bytes + 4);
    state.MaterialFlags = EBE::Read32(bytes + 8);
    state.state12 = EBE::Read32(bytes + 12);
    for (u32 i = 0; i < 4; ++i) {
        state.DiffuseColor[i] = EBE::ReadF32(bytes + 16 + 4 * i);
        state.AmbientColor[i] = EBE::ReadF32(bytes + 32 + 4 * i);
    }
    for (u32 i = 0; i < 3; ++i)
        state.ThirdColor[i] = EBE::ReadF32(bytes + 48 + 4 * i);
    state.ColorParam = EBE::ReadF32(bytes + 60);
    u32 stages = 64;
    if (recordBytes == kRecordBytes) {
        for (u32 i = 0; i < EMaterialState::kIndexTableWords; ++i)
            state.IndexTable[i] = EBE::Read32(bytes + 64 + 4 * i);
        stages = 100;
    }
    for (u32 i = 0; i < EMaterialState::kStages; ++i)
        ReadStage(bytes + stages + kStageBytes * i, state.Stages[i], &textureIds[i]);
}

// The loaded form of a record, whatever the file held.
void ApplyLoadRules(EMaterialState& state)
{
    for (u32 i = 0; i < state.StagesInUse(); ++i) {
        EShaderStage& s = state.Stages[i];
        if (!(s.BlendFlags & EShaderStage::kBlend)) {
            s.BlendEquation[0] = 2;
            s.BlendEquation[1] = 2;
            s.BlendEquation[2] = 2;
            s.BlendEquation[3] = 0;
        } else if (s.BlendEquation[0] == 0 && s.BlendEquation[1] == 2 && s.BlendEquation[2] == 2 && s.BlendEquation[3] == 1 && s.BlendFix > 127) {
            s.BlendFix = 127;
        }
    }
    for (f32& c : state.ThirdColor) {
        if (c > 0.4f)
            c = 0.4f;
    }
}

void ApplyScrolling(EMaterialState& state)
{
    for (u32 i = 0; i < state.StagesInUse(); ++i) {
        EShaderStage& s = state.Stages[i];
        if (s.UScroll == 0.0f && s.VScroll == 0.0f)
            continue;
        state.PassFlags |= EMaterialState::kScrolls;
        s.StateFlags |= EShaderStage::kScrolls;
        if (s.TextureCoordinateSource == 0)
            s.TextureCoordinateSource = 5;
        else if (s.TextureCoordinateSource == 1)
            s.TextureCoordinateSource = 6;
    }
    for (const EShaderStage& s : state.Stages) {
        if (s.TextureCoordinateSource >= 4 && s.TextureCoordinateSource <= 6)
            state.PassFlags |= EMaterialState::kTextureMatrix;
    }
}

// Stage references are stored at half scale.
void DoubleReferences(EMaterialState& state)
{
    for (EShaderStage& s : state.Stages)
        s.BlendFix = s.BlendFix > 127 ? 255 : u8(s.BlendFix * 2);
}

// The resource as a `Kind`; a resource of another kind is given back.
template <class Kind> Kind* AsKind(EResource* resource)
{
    Kind* kind = EStorableCast<Kind>(resource);
    if (resource && !kind)
        resource->Release();
    return kind;
}

ERTexture* AsTexture(EResource* resource)
{
    return AsKind<ERTexture>(resource);
}

// Loads the texture if needed (on the loader thread at once, elsewhere through it); null when it is not to be
// had. The reference is the caller's.
ERTexture* GetTexture(u32 id)
{
    return id ? AsTexture(gTextureSet.GetAndWait(id)) : nullptr;
}

// The texture only when it is loaded already.
ERTexture* LookupTexture(u32 id)
{
    EResource* found = nullptr;
    if (!id || !gTextureSet.LookupAndRef(id, &found))
        return nullptr;
    return AsTexture(found);
}

ETexture* PlatformOf(const ERTexture* texture)
{
    return texture ? texture->GetPlatformTexture() : nullptr;
}

// The payload of `size` bytes behind the header, in a MainHeap buffer; never more than the stream holds.
u8* ReadPayload(EStream& stream, u32 size, u32* read)
{
    *read = 0;
    if (size > stream.Remaining())
        size = stream.Remaining();
    if (size == 0)
        return nullptr;
    u8* buffer = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(size));
    if (!buffer) {
        ELog("ERShader: no room for a payload of %u bytes\n", size);
        return nullptr;
    }
    *read = stream.Read(buffer, size);
    return buffer;
}

} // namespace

// ---- Object ----------------------------------------------------------------------------------------------

void ERShader::InstallReader()
{
    gShaderSet.SetReader(&EReadStorableKind<ERShader>);
}

void* ERShader::operator new(std::size_t size)
{
    return gShaderSet.Alloc(u32(size), 8);
}

void ERShader::operator delete(void* block)
{
    gShaderSet.Free(block);
}

ERShader::ERShader()
    : mPass(nullptr), mTarget(nullptr), mIncoming(nullptr), mStageTextures{}, mStageTextureIds{}, mFrameCount(0),
      mFrameTextures(nullptr), mFrameIds(nullptr), mSwitchKind(0xFFFFFFFFu), mFadeDuration(0.0f), mCaseCount(0),
      mCaseValues(nullptr), mTargetIds(nullptr), mCurrentCase(0), mRegistration(nullptr), mFlags(0), mPendingId(0),
      mFadeTime(0.0f), mCurrentIndex(0), mPreviousIndex(0), mClockValues{}, mFadeSnapshot(nullptr), mSequenceMode(-1)
{
}

ERShader::~ERShader()
{
    Empty();
    ReleaseSwitchTable();
}

void ERShader::ReleaseSwitchTable()
{
    gShaderSet.Free(mCaseValues);
    gShaderSet.Free(mTargetIds);
    mCaseValues = nullptr;
    mTargetIds = nullptr;
    mCaseCount = 0;
}

bool ERShader::IsAnimated() const
{
    return mPass && mPass->GetState().IsAnimated();
}

void ERShader::DestroyPass()
{
    if (!mPass)
        return;
    // The pass's frame arrays are the shader's.
    EShaderStage& first = mPass->GetState().Stages[0];
    gShaderSet.Free(first.SequenceTextures);
    gShaderSet.Free(first.SequenceOrder);
    first.SequenceTextures = nullptr;
    first.SequenceOrder = nullptr;
    if (gRenderer)
        gRenderer->DestroyShaderPass(mPass);
    mPass = nullptr;
}

void ERShader::Empty()
{
    ReleaseDependencies();
    // A texture kept by the release (a stage without id while the shader is in a set) goes too.
    for (u32 i = 0; i < 2; ++i) {
        if (ERTexture* kept = mStageTextures[i]) {
            mStageTextures[i] = nullptr;
            kept->Release();
        }
    }
    DestroyPass();
    mFrameCount = 0;
    mSequenceMode = -1;
    mFadeTime = 0.0f;
    gShaderSet.Free(mFrameTextures);
    gShaderSet.Free(mFrameIds);
    gShaderSet.Free(mFadeSnapshot);
    mFrameTextures = nullptr;
    mFrameIds = nullptr;
    mFadeSnapshot = nullptr;
}

void ERShader::Detach()
{
    ClearSet();
}

// ---- Reading ---------------------------------------------------------------------------------------------

void ERShader::ReadFromFile(EStream& stream)
{
    Empty();

    EResourceHeader header;
    u32             version = 0;
    u32             variant = 0;
    u32             payloadSize = 0;
    bool            named = false;
    if (header.Read(stream, kSignature, kVersion, kVersion)) {
        version = header.mVersion;
        variant = header.mVariant;
        payloadSize = header.mPayloadSize;
    } else {
        // An older file: version, variant, two unused words and the payload size; then a named payload.
        u32 words[5];
        for (u32& word : words)
            EBE::ReadFrom(stream, word);
        version = words[0];
        variant = words[1];
        payloadSize = words[4];
        named = true;
    }
    SetSize(payloadSize > kMaxSize ? kMaxSize : payloadSize);

    u32 read = 0;
    u8* payload = version >= kOldestVersion ? ReadPayload(stream, payloadSize, &read) : nullptr;
    const u8* body = payload;
    u32       bodySize = read;
    if (named && payload) {
        const u8* end = static_cast<const u8*>(std::memchr(payload, 0, read));
        body = end ? end + 1 : payload + read;
        bodySize = u32(payload + read - body);
    }

    if (version >= kOldestVersion && variant == kSwitchVariant) {
        ReadSwitch(body, bodySize);
    } else {
        mFlags &= ~kSwitch;
        u32 recordBytes = version >= 21 ? kRecordBytes : version == 20 ? kRecordBytesV20 : 0;
        ReadPlain(body, bodySize, version, recordBytes);
    }
    EHeap::GetMainHeap()->Free(payload);
}

void ERShader::ReadPlain(const u8* body, u32 size, u32 version, u32 recordBytes)
{
    EMaterialState record;
    u32            ids[2] = {0, 0};
    const u8*      frameIds = nullptr;
    const u8*      sequence = nullptr;
    u32            frames = 0;
    u32            sequenceLength = 0;
    if (recordBytes) {
        EMaterialState stored;
        u32            storedIds[2];
        if (size >= recordBytes)
            ReadRecord(body, recordBytes, stored, storedIds);
        bool animated = size >= recordBytes && stored.IsAnimated() && version >= 20;
        u32  n = animated ? stored.Stages[0].SequenceTextureCount : 0;
        u32  l = animated ? stored.Stages[0].SequenceCount : 0;
        if (size < recordBytes || u64(recordBytes) + 4u * n + l > size) {
            ELog("ERShader: %08X: a payload of %u bytes is shorter than its record announces; defaults used\n",
                 GetId(), size);
        } else {
            record = stored;
            ids[0] = storedIds[0];
            ids[1] = storedIds[1];
            frameIds = body + recordBytes;
            sequence = frameIds + 4 * n;
            frames = n;
            sequenceLength = l;
        }
    }

    ApplyLoadRules(record);
    mSequenceMode = record.IsAnimated() ? s32(record.state1) : -1;

    EShaderStage& first = record.Stages[0];
    if (record.IsAnimated()) {
        first.SequenceTextures = AllocArray<ETexture*>(frames);
        mFrameTextures = AllocArray<ERTexture*>(frames);
        mFrameIds = AllocArray<u32>(frames);
        first.SequenceOrder = AllocArray<u8>(sequenceLength);
        if (frames && (!first.SequenceTextures || !mFrameTextures || !mFrameIds)) {
            // No room for the frames: the pass draws without them.
            gShaderSet.Free(first.SequenceTextures);
            gShaderSet.Free(mFrameTextures);
            gShaderSet.Free(mFrameIds);
            first.SequenceTextures = nullptr;
            mFrameTextures = nullptr;
            mFrameIds = nullptr;
            first.SequenceTextureCount = 0;
            frames = 0;
        }
        if (first.SequenceOrder)
            std::memcpy(first.SequenceOrder, sequence, sequenceLength);
        else
            first.SequenceCount = 0;
        mFrameCount = frames;
        for (u32 f = 0; f < frames; ++f)
            mFrameIds[f] = EBE::Read32(frameIds + 4 * f);
    } else {
        for (u32 i = 0; i < record.StagesInUse(); ++i)
            mStageTextureIds[i] = ids[i];
    }

    ApplyScrolling(record);

    // The textures, loaded at once when the loader reads this shader.
    if (record.IsAnimated()) {
        for (u32 f = 0; f < mFrameCount; ++f) {
            mFrameTextures[f] = GetTexture(mFrameIds[f]);
            first.SequenceTextures[f] = PlatformOf(mFrameTextures[f]);
        }
    } else {
        for (u32 i = 0; i < record.StagesInUse(); ++i) {
            mStageTextures[i] = GetTexture(mStageTextureIds[i]);
            record.Stages[i].Texture = PlatformOf(mStageTextures[i]);
        }
    }

    DoubleReferences(record);

    mPass = gRenderer ? gRenderer->CreateShaderPass(&record) : nullptr;
    if (!mPass) {
        // Without a pass nobody owns the record's frame arrays.
        gShaderSet.Free(first.SequenceTextures);
        gShaderSet.Free(first.SequenceOrder);
    }
}

void ERShader::Reload(EStream* stream)
{
    if (stream)
        ReadFromFile(*stream);
}

// ---- Dependencies ----------------------------------------------------------------------------------------

void ERShader::ReleaseDependencies()
{
    UnregisterSwitch();
    CancelSwitchActivity();
    if (IsSwitch()) {
        if (mTarget) {
            mTarget->Release();
            mTarget = nullptr;
        }
        mCurrentCase = 0;
        mCurrentIndex = 0;
        // The stage textures and frame arrays of a switch shader are views of its target's.
        mStageTextures[0] = mStageTextures[1] = nullptr;
        mStageTextureIds[0] = mStageTextureIds[1] = 0;
        mFrameCount = 0;
        mFrameTextures = nullptr;
        mFrameIds = nullptr;
        return;
    }
    for (u32 i = 0; i < 2; ++i) {
        ERTexture* texture = mStageTextures[i];
        // A texture without id cannot be found again by id: a shader in a set keeps it.
        if (texture && (!GetSet() || mStageTextureIds[i] != 0) && texture->GetRefCount() != 0) {
            mStageTextureIds[i] = texture->GetId();
            mStageTextures[i] = nullptr;
            texture->Release();
        }
    }
    for (u32 f = 0; f < mFrameCount && mFrameTextures; ++f) {
        if (ERTexture* texture = mFrameTextures[f]) {
            mFrameIds[f] = texture->GetId();
            mFrameTextures[f] = nullptr;
            texture->Release();
        }
    }
}

void ERShader::AcquireDependencies()
{
    // A switch shader takes its target again through the switch selection.
    if (IsSwitch()) {
        u8 value;
        if (ChooseCase(true, &value))
            SelectCase(value);
        RegisterSwitch();
        return;
    }
    // A shader without pass has no textures to restore. The pass's texture pointers mark the stages and
    // frames that had one.
    if (!mPass)
        return;
    EMaterialState& record = mPass->GetState();
    if (!record.IsAnimated()) {
        for (u32 i = 0; i < record.StagesInUse(); ++i) {
            if (!record.Stages[i].Texture || mStageTextures[i])
                continue;
            mStageTextures[i] = GetTexture(mStageTextureIds[i]);
            // A texture that does not come must not stay marked: its old platform texture may be gone.
            mPass->SetStageTexture(PlatformOf(mStageTextures[i]), i);
        }
        return;
    }
    ETexture** marks = record.Stages[0].SequenceTextures;
    for (u32 f = 0; f < mFrameCount && marks && mFrameTextures; ++f) {
        if (!marks[f] || mFrameTextures[f])
            continue;
        mFrameTextures[f] = GetTexture(mFrameIds[f]);
        mPass->SetSequenceTexture(PlatformOf(mFrameTextures[f]), f);
    }
}

bool ERShader::TryAcquireDependencies()
{
    if (IsSwitch()) {
        // Away from the loader thread the target is taken only when it is loaded already.
        u8 value;
        if (ChooseCase(true, &value)) {
            EResource* loaded = nullptr;
            if (!gShaderSet.LookupAndRef(GetSwitchTargetId(value), &loaded))
                return false;
            SelectCase(value);
            loaded->Release();
        }
        RegisterSwitch();
        return true;
    }
    if (!mPass)
        return true;
    EMaterialState& record = mPass->GetState();
    bool            animated = record.IsAnimated();
    ETexture**      marks = record.Stages[0].SequenceTextures;
    u32             wanted = animated ? (marks && mFrameTextures ? mFrameCount : 0) : record.StagesInUse();

    // Every texture is taken before any is handed over; the first missing one gives back those taken.
    ERTexture* taken[256] = {};
    for (u32 k = 0; k < wanted; ++k) {
        bool marked = animated ? marks[k] && !mFrameTextures[k] : record.Stages[k].Texture && !mStageTextures[k];
        if (!marked)
            continue;
        taken[k] = LookupTexture(animated ? mFrameIds[k] : mStageTextureIds[k]);
        if (!taken[k]) {
            for (u32 j = k; j-- > 0;) {
                if (taken[j])
                    taken[j]->Release();
            }
            return false;
        }
    }
    for (u32 k = 0; k < wanted; ++k) {
        if (!taken[k])
            continue;
        if (animated) {
            mFrameTextures[k] = taken[k];
            mPass->SetSequenceTexture(taken[k]->GetPlatformTexture(), k);
        } else {
            mStageTextures[k] = taken[k];
            mPass->SetStageTexture(taken[k]->GetPlatformTexture(), k);
        }
    }
    return true;
}

// ---- Switch shaders --------------------------------------------------------------------------------------

void ERShader::CancelSwitchActivity()
{
    if (mIncoming) {
        mIncoming->Release();
        mIncoming = nullptr;
    }
    if (mFlags & kSwitchPending) {
        gShaderSet.ReleaseById(mPendingId);
        mPendingId = 0;
        mFlags &= ~kSwitchPending;
    }
    mFlags &= ~kFading;
    gShaderSet.Free(mFadeSnapshot);
    mFadeSnapshot = nullptr;
    mFadeTime = 0.0f;
}

void ERShader::RegisterSwitch()
{
    if (mRegistration)
        return;
    // The node is allocated before the list mutex is taken: an allocation may purge the resource sets,
    // whose locks come before the list mutex.
    SwitchNode* node = static_cast<SwitchNode*>(gShaderSet.Alloc(sizeof(SwitchNode), 8));
    if (!node)
        return;
    node->shader = this;
    {
        EScopedLock lock(gSwitchLock);
        if (!mRegistration) {
            EListLinks::LinkAfter(gFirstSwitch, gLastSwitch, gLastSwitch, node);
            mRegistration = node;
            node = nullptr;
        }
    }
    gShaderSet.Free(node);
}

void ERShader::UnregisterSwitch()
{
    SwitchNode* node;
    {
        EScopedLock lock(gSwitchLock);
        node = mRegistration;
        if (!node)
            return;
        EListLinks::Unlink(gFirstSwitch, gLastSwitch, node);
        mRegistration = nullptr;
    }
    gShaderSet.Free(node);
}

namespace {

// The listed switch shaders that are referenced, each with a reference added for the caller. The set's lock
// is taken before the list mutex, and the array is sized while neither is held: an allocation may purge the
// resource sets, which takes their locks.
void CollectSwitches(EVector<ERShader*>& out)
{
    u32 room = 0;
    for (;;) {
        {
            EScopedLock<ERecursiveMutex> setLock(gShaderSet);
            EScopedLock<EMutex>          listLock(gSwitchLock);
            u32 listed = EListLinks::Count(gFirstSwitch);
            if (listed <= room) {
                for (ERShader::SwitchNode* node = gFirstSwitch; node; node = node->next) {
                    // A listed shader without references is being destroyed by whoever dropped the last one.
                    if (node->shader->GetRefCount() == 0)
                        continue;
                    node->shader->AddRef();
                    out.PushBack(node->shader);
                }
                return;
            }
            room = listed;
        }
        if (!out.Resize(0, room)) {
            ELog("ERShader: no room to walk %u switch shaders\n", room);
            return;
        }
    }
}

void ReleaseAll(EVector<ERShader*>& shaders)
{
    for (ERShader* shader : shaders)
        shader->Release();
    shaders.Clear();
}

f32 Mix(f32 from, f32 to, f32 t)
{
    return from + (to - from) * t;
}

FadeSnapshot* SnapshotOf(u8* block)
{
    return std::launder(reinterpret_cast<FadeSnapshot*>(block));
}

} // namespace

void ERShader::SetSwitchSelector(u8 value)
{
    gSwitchSelector = value;
}

u8 ERShader::GetSwitchSelector() { return gSwitchSelector; }

void ERShader::SetLocalizationList(const u32* ids, u32 count)
{
    gLocalizationIds = ids;
    gLocalizationCount = ids ? count : 0;
}

void ERShader::ReadSwitch(const u8* payload, u32 size)
{
    ReleaseSwitchTable();
    mFlags |= kSwitch;
    if (size < kSwitchHeaderBytes) {
        ELog("ERShader: %08X: a switch payload of %u bytes has no case table\n", GetId(), size);
        RegisterSwitch();
        return;
    }
    u8 kind = payload[0];
    mSwitchKind = kind;
    if (kind <= 2)
        mFlags |= kSwitchKind0 << kind;
    mFadeDuration = EBE::ReadF32(payload + 1);
    u32 count = payload[5];
    if (u64(kSwitchHeaderBytes) + 5u * count > size) {
        ELog("ERShader: %08X: a switch payload of %u bytes is shorter than its %u cases\n", GetId(), size, count);
        count = 0;
    }
    if (count) {
        mCaseValues = AllocArray<u8>(count);
        mTargetIds = AllocArray<u32>(count);
        if (!mCaseValues || !mTargetIds) {
            ELog("ERShader: %08X: no room for %u cases\n", GetId(), count);
            ReleaseSwitchTable();
            count = 0;
        }
    }
    mCaseCount = u8(count);
    for (u32 i = 0; i < count; ++i) {
        mCaseValues[i] = payload[kSwitchHeaderBytes + i];
        mTargetIds[i] = EBE::Read32(payload + kSwitchHeaderBytes + count + 4 * i);
    }
    // Exchange sort by case value, each id moving with its value.
    for (u32 i = 0; i + 1 < count; ++i) {
        for (u32 j = i + 1; j < count; ++j) {
            if (mCaseValues[i] > mCaseValues[j]) {
                std::swap(mCaseValues[i], mCaseValues[j]);
                std::swap(mTargetIds[i], mTargetIds[j]);
            }
        }
    }
    u8 value;
    if (ChooseCase(false, &value))
        SelectCase(value);
    RegisterSwitch();
}

// The case a switch shader starts from: the second one when the localization list holds its id (nothing
// with a single case); else, without a list or when its dependencies are taken again, the selector's when
// it is below the count; else the first.
bool ERShader::ChooseCase(bool reacquiring, u8* value) const
{
    if (mCaseCount == 0 || !mCaseValues)
        return false;
    if (gLocalizationIds) {
        for (u32 i = 0; i < gLocalizationCount; ++i) {
            if (gLocalizationIds[i] != GetId())
                continue;
            if (mCaseCount < 2)
                return false;
            *value = mCaseValues[1];
            return true;
        }
    }
    u32 index = 0;
    if ((!gLocalizationIds || reacquiring) && gSwitchSelector < mCaseCount)
        index = gSwitchSelector;
    *value = mCaseValues[index];
    return true;
}

s32 ERShader::FindCase(u8 value) const
{
    if (!IsSwitch() || !mCaseValues)
        return -1;
    for (u32 i = 0; i < mCaseCount; ++i) {
        if (mCaseValues[i] == value)
            return s32(i);
    }
    return -1;
}

u32 ERShader::GetSwitchTargetId(u8 value) const
{
    s32 index = FindCase(value);
    return index < 0 ? 0 : mTargetIds[index];
}

// Takes over the reference on `target`. A switch shader draws with its target's pass and shows its target's
// textures: the stage textures and frame arrays are views of the target's, never referenced or freed here.
void ERShader::TakeTarget(ERShader* target)
{
    if (!target)
        return;
    if (mTarget)
        mTarget->Release();
    mTarget = target;
    DestroyPass();
    for (u32 i = 0; i < 2; ++i) {
        mStageTextures[i] = target->mStageTextures[i];
        if (mStageTextures[i])
            mStageTextureIds[i] = target->mStageTextureIds[i];
    }
    mFrameCount = target->mFrameCount;
    mFrameTextures = target->mFrameTextures;
    mFrameIds = target->mFrameIds;
}

bool ERShader::SelectCase(u8 value)
{
    s32 index = FindCase(value);
    if (index < 0)
        return false;
    CancelSwitchActivity();
    mCurrentCase = value;
    mCurrentIndex = u8(index);
    TakeTarget(AsKind<ERShader>(gShaderSet.GetAndWait(mTargetIds[index])));
    return true;
}

bool ERShader::RequestSwitch(u8 value)
{
    if (!IsSwitch())
        return false;
    if (value == mCurrentCase)
        return true;
    if (mFlags & kSwitchPending)
        return false;
    s32 index = FindCase(value);
    if (index < 0)
        return false;
    CancelSwitchActivity();
    mPreviousIndex = mCurrentIndex;
    mCurrentIndex = u8(index);
    mFlags |= kSwitchPending;
    mPendingId = mTargetIds[index];
    // Resident, the shader comes with a reference; otherwise its load is queued and the loader enters it
    // with one. Either reference is the request's, found again by id in a later update.
    gShaderSet.Get(mPendingId);
    return true;
}

void ERShader::SelectByTime(u32 a, u32 b)
{
    if (!IsSwitch() || mCaseCount == 0 || !mCaseValues)
        return;
    u8 slot = u8(a * 4 + b / 15);
    if (mCaseValues[0] > slot) {
        SelectCase(mCaseValues[0]);
        return;
    }
    u32 last = mCaseCount - 1u;
    if (mCaseValues[last] <= slot)
        return;
    while (mCaseValues[last] > slot)
        --last;
    SelectCase(mCaseValues[last]);
}

void ERShader::Update(u32 a, u32 b, u32 c, f32 dt)
{
    if (!IsSwitch())
        return;
    mClockValues[0] = u8(a);
    mClockValues[1] = u8(b);
    if (mFlags & kSwitchPending) {
        // Looked up without loading: the request's own reference keeps it once it is there.
        ERShader* arrived = EStorableCast<ERShader>(gShaderSet.FindById(mPendingId));
        if (!arrived)
            return;
        mIncoming = arrived;
        mPendingId = 0;
        mFlags &= ~kSwitchPending;
        mCurrentCase = mCaseValues[mCurrentIndex];
        if (CanFadeTo(arrived) && StartFade()) {
            StepFade(dt);
        } else {
            TakeTarget(mIncoming);
            mIncoming = nullptr;
        }
    } else if (mFlags & kFading) {
        StepFade(dt);
    } else if (mSwitchKind == 1) {
        RequestSwitch(u8(a * 4 + b / 15));
    } else if (mSwitchKind == 0) {
        RequestSwitch(u8(c));
    }
}

// Passes that differ only in the blended values: neither animated, the same stages with the same textures.
bool ERShader::CanFadeTo(const ERShader* incoming) const
{
    const EShaderPass* from = mTarget ? mTarget->GetPass() : nullptr;
    const EShaderPass* to = incoming->GetPass();
    if (!from || !to || mFadeDuration == 0.0f)
        return false;
    const EMaterialState& f = from->GetState();
    const EMaterialState& t = to->GetState();
    if (f.IsAnimated() || t.IsAnimated() || f.TextureCount != t.TextureCount)
        return false;
    for (u32 i = 0; i < f.StagesInUse(); ++i) {
        if (mTarget->mStageTextureIds[i] != incoming->mStageTextureIds[i])
            return false;
    }
    return true;
}

bool ERShader::StartFade()
{
    gShaderSet.Free(mFadeSnapshot);
    mFadeSnapshot = static_cast<u8*>(gShaderSet.Alloc(kFadeSnapshotBytes, 16));
    if (!mFadeSnapshot)
        return false;
    const EMaterialState& from = mTarget->GetPass()->GetState();
    FadeSnapshot* snapshot = new (mFadeSnapshot) FadeSnapshot;
    for (u32 i = 0; i < EMaterialState::kStages; ++i) {
        snapshot->AlphaTestThreshold[i] = from.Stages[i].AlphaTestThreshold;
        snapshot->stageValue[i] = from.Stages[i].value;
        snapshot->BlendFix[i] = from.Stages[i].BlendFix;
    }
    std::copy(std::begin(from.DiffuseColor), std::end(from.DiffuseColor), snapshot->DiffuseColor);
    std::copy(std::begin(from.AmbientColor), std::end(from.AmbientColor), snapshot->AmbientColor);
    std::copy(std::begin(from.ThirdColor), std::end(from.ThirdColor), snapshot->ThirdColor);
    snapshot->ColorParam = from.ColorParam;
    mFadeTime = 0.0f;
    mFlags |= kFading;
    return true;
}

void ERShader::StepFade(f32 dt)
{
    if (dt == 0.0f)
        return;
    mFadeTime += dt;
    if (mFadeTime < mFadeDuration) {
        Blend(mFadeTime / mFadeDuration);
        return;
    }
    // The outgoing pass gets its own values back before the incoming shader takes its place.
    Blend(0.0f);
    TakeTarget(mIncoming);
    mIncoming = nullptr;
    mFlags &= ~kFading;
    gShaderSet.Free(mFadeSnapshot);
    mFadeSnapshot = nullptr;
}

// The pass being drawn (the target's) moves from the snapshot toward the incoming pass by `t`.
void ERShader::Blend(f32 t)
{
    EShaderPass* pass = mTarget ? mTarget->GetPass() : nullptr;
    const EShaderPass* incoming = mIncoming ? mIncoming->GetPass() : nullptr;
    if (!pass || !incoming || !mFadeSnapshot)
        return;
    const FadeSnapshot&   from = *SnapshotOf(mFadeSnapshot);
    const EMaterialState& to = incoming->GetState();
    EMaterialState&       state = pass->GetState();
    for (u32 i = 0; i < 4; ++i) {
        state.DiffuseColor[i] = Mix(from.DiffuseColor[i], to.DiffuseColor[i], t);
        state.AmbientColor[i] = Mix(from.AmbientColor[i], to.AmbientColor[i], t);
    }
    for (u32 i = 0; i < 3; ++i)
        state.ThirdColor[i] = Mix(from.ThirdColor[i], to.ThirdColor[i], t);
    state.ColorParam = Mix(from.ColorParam, to.ColorParam, t);
    pass->Changed();
    for (u32 i = 0; i < EMaterialState::kStages; ++i) {
        pass->SetAlphaTestThreshold(i, Mix(from.AlphaTestThreshold[i], to.Stages[i].AlphaTestThreshold, t));
        state.Stages[i].value = Mix(from.stageValue[i], to.Stages[i].value, t);
        s32 step = s32(f32(s32(to.Stages[i].BlendFix) - s32(from.BlendFix[i])) * t);
        state.Stages[i].BlendFix = u8(from.BlendFix[i] + step);
    }
}

void ERShader::UpdateAnimatedShaders(u32 a, u32 b, u32 c, f32 dt)
{
    EVector<ERShader*> shaders;
    CollectSwitches(shaders);
    for (ERShader* shader : shaders)
        shader->Update(a, b, c, dt);
    ReleaseAll(shaders);
}

void ERShader::SelectAllByTime(u32 a, u32 b)
{
    EVector<ERShader*> shaders;
    CollectSwitches(shaders);
    for (ERShader* shader : shaders) {
        if (shader->mSwitchKind == 1)
            shader->SelectByTime(a, b);
    }
    ReleaseAll(shaders);
}

void ERShader::UpdateTimeOfDay(s32 hour, s32 minute)
{
    if (hour < 0 || minute < 0)
        return;
    SelectAllByTime(u32(hour), u32(minute));
}

ERShader* ERShader::GetSwitchTarget() const
{
    return IsSwitch() ? mTarget : nullptr;
}

u32 ERShader::GetSwitchCaseCount() const
{
    return IsSwitch() ? mCaseCount : 0;
}

u32 ERShader::GetSwitchCase(u32 index) const
{
    return IsSwitch() && index < mCaseCount && mCaseValues ? mCaseValues[index] : 0;
}

bool ERShader::SetUserFlag(bool on)
{
    ERShader* owner = IsSwitch() ? mTarget : this;
    if (owner) {
        if (on)
            owner->mFlags |= kUserFlag;
        else
            owner->mFlags &= ~kUserFlag;
    }
    return IsSwitch();
}

bool ERShader::GetUserFlag() const
{
    const ERShader* owner = IsSwitch() ? mTarget : this;
    return owner && (owner->mFlags & kUserFlag) != 0;
}

// ---- Textures and pass -----------------------------------------------------------------------------------

EShaderPass* ERShader::GetPass() const
{
    if (mPass)
        return mPass;
    return mTarget ? mTarget->mPass : nullptr;
}

s32 ERShader::GetTextureSequenceMode() const
{
    if (IsSwitch())
        return mTarget ? mTarget->mSequenceMode : -1;
    return mSequenceMode;
}

void ERShader::ApplyPass(ERenderDevice* device, u32 flags) const
{
    if (EShaderPass* pass = GetPass())
        pass->Apply(device, flags);
}

void ERShader::ApplyPassAlternate(ERenderDevice* device) const
{
    if (EShaderPass* pass = GetPass())
        pass->ApplyUntextured(device);
}

ERTexture* ERShader::GetFrameTexture(u32 frame) const
{
    return frame < mFrameCount && mFrameTextures ? mFrameTextures[frame] : nullptr;
}

u32 ERShader::GetFrameId(u32 frame) const
{
    return frame < mFrameCount && mFrameIds ? mFrameIds[frame] : 0;
}

void ERShader::SetStage(ERTexture* texture, u32 stage, bool addRef)
{
    if (IsSwitch() && mTarget) {
        mTarget->SetStage(texture, stage, addRef);
        return;
    }
    if (IsSwitch() || IsAnimated() || stage >= 2) {
        // Nobody takes the texture: a reference handed over is given back.
        if (texture && !addRef)
            texture->Release();
        return;
    }
    // The new reference is taken before the old one goes, so that setting the same texture again cannot
    // destroy it in between.
    if (texture && addRef)
        texture->AddRef();
    ERTexture* old = mStageTextures[stage];
    mStageTextures[stage] = texture;
    mStageTextureIds[stage] = texture ? texture->GetId() : 0;
    if (old)
        old->Release();
    if (mPass)
        mPass->SetStageTexture(PlatformOf(texture), stage);
}

void ERShader::SetTexture(ERTexture* texture, u32 stage)
{
    SetStage(texture, stage, true);
}

void ERShader::SetTextureNoRef(ERTexture* texture, u32 stage)
{
    SetStage(texture, stage, false);
}

bool ERShader::UsesTexture(u32 id) const
{
    // Switch shaders stand for plain ones; a chain of switches ends at a plain shader (or nowhere).
    const ERShader* shader = this;
    for (u32 depth = 0; shader && shader->IsSwitch() && depth < 16; ++depth)
        shader = shader->mTarget;
    if (!shader || shader->IsSwitch())
        return false;
    if (shader->IsAnimated()) {
        for (u32 f = 0; f < shader->mFrameCount && shader->mFrameIds; ++f) {
            if (shader->mFrameIds[f] == id)
                return true;
        }
        return false;
    }
    return shader->mStageTextureIds[0] == id || shader->mStageTextureIds[1] == id;
}

// ---- Copies and custom shaders ---------------------------------------------------------------------------

ERShader* ERShader::Duplicate(u32 newId)
{
    if (GetRefCount() == 0 || mIncoming || (mFlags & kSwitchPending) || newId == 0 || newId == GetId() ||
        gShaderSet.IsLoaded(newId))
        return nullptr;
    ERShader* copy = EStorableCast<ERShader>(EStorable::Clone(this));
    if (!copy)
        return nullptr;

    copy->SetId(newId);
    copy->SetSize(GetSize());
    copy->mSwitchKind = mSwitchKind;
    copy->mSequenceMode = mSequenceMode;
    copy->mFadeDuration = mFadeDuration;
    copy->mCurrentCase = mCurrentCase;
    copy->mFlags = mFlags;
    copy->mCurrentIndex = mCurrentIndex;
    copy->mPreviousIndex = mPreviousIndex;
    copy->mClockValues[0] = mClockValues[0];
    copy->mClockValues[1] = mClockValues[1];

    if (IsSwitch()) {
        copy->mCaseValues = AllocArray<u8>(mCaseCount);
        copy->mTargetIds = AllocArray<u32>(mCaseCount);
        if (copy->mCaseValues && copy->mTargetIds) {
            copy->mCaseCount = mCaseCount;
            std::memcpy(copy->mCaseValues, mCaseValues, mCaseCount);
            std::memcpy(copy->mTargetIds, mTargetIds, mCaseCount * sizeof(u32));
        }
        if (mTarget) {
            mTarget->AddRef();
            copy->mTarget = mTarget;
            // Views of the target's textures, as the original has them.
            for (u32 i = 0; i < 2; ++i) {
                copy->mStageTextures[i] = mStageTextures[i];
                copy->mStageTextureIds[i] = mStageTextureIds[i];
            }
            copy->mFrameCount = mFrameCount;
            copy->mFrameTextures = mFrameTextures;
            copy->mFrameIds = mFrameIds;
        }
        if (mFadeSnapshot) {
            copy->mFadeSnapshot = static_cast<u8*>(gShaderSet.Alloc(kFadeSnapshotBytes, 16));
            if (copy->mFadeSnapshot)
                std::memcpy(copy->mFadeSnapshot, mFadeSnapshot, kFadeSnapshotBytes);
        }
        copy->RegisterSwitch();
        return copy;
    }

    copy->mPass = mPass ? mPass->Clone() : nullptr;
    if (IsAnimated()) {
        // The frames: new arrays, a reference per texture; the pass gets frame arrays of its own.
        copy->mFrameTextures = AllocArray<ERTexture*>(mFrameCount);
        copy->mFrameIds = AllocArray<u32>(mFrameCount);
        if (copy->mFrameTextures && copy->mFrameIds) {
            copy->mFrameCount = mFrameCount;
            for (u32 f = 0; f < mFrameCount; ++f) {
                copy->mFrameIds[f] = mFrameIds[f];
                copy->mFrameTextures[f] = mFrameTextures[f];
                if (mFrameTextures[f])
                    mFrameTextures[f]->AddRef();
            }
        }
        if (copy->mPass) {
            EShaderStage& first = copy->mPass->GetState().Stages[0];
            first.SequenceTextures = AllocArray<ETexture*>(first.SequenceTextureCount);
            for (u32 f = 0; f < first.SequenceTextureCount && first.SequenceTextures; ++f)
                first.SequenceTextures[f] = f < copy->mFrameCount ? PlatformOf(copy->mFrameTextures[f]) : nullptr;
            const u8* sequence = mPass->GetState().Stages[0].SequenceOrder;
            first.SequenceOrder = sequence ? AllocArray<u8>(first.SequenceCount) : nullptr;
            if (first.SequenceOrder)
                std::memcpy(first.SequenceOrder, sequence, first.SequenceCount);
        }
    } else {
        for (u32 i = 0; i < 2; ++i) {
            copy->mStageTextureIds[i] = mStageTextureIds[i];
            if (ERTexture* texture = mStageTextures[i]) {
                texture->AddRef();
                copy->mStageTextures[i] = texture;
                if (copy->mPass)
                    copy->mPass->SetStageTexture(texture->GetPlatformTexture(), i);
            }
        }
    }
    return copy;
}

ERTexture* ERShader::MakeCustom(ETexture* platformTexture)
{
    ERTexture* old = mStageTextures[0];
    mStageTextures[0] = nullptr;
    mStageTextureIds[0] = 0;
    if (old)
        old->Release();
    if (GetSet())
        Unregister();

    EMaterialState record;
    record.TextureCount = 1;
    record.PassFlags = 3;
    record.MaterialFlags = 0;
    EShaderStage& first = record.Stages[0];
    first.Texture = platformTexture;
    first.BlendFlags |= EShaderStage::kBlend;
    first.StateFlags = 0;
    first.BlendEquation[0] = 0;
    first.BlendEquation[1] = 1;
    first.BlendEquation[2] = 0;
    first.BlendEquation[3] = 1;
    // The pass it had would otherwise be lost with its frame arrays.
    DestroyPass();
    mSequenceMode = -1;
    mPass = gRenderer ? gRenderer->CreateShaderPass(&record) : nullptr;

    ERTexture* texture = new ERTexture();
    if (!texture)
        return nullptr;
    texture->SetId(++gCustomTextureIds);
    if (platformTexture) {
        const ETextureDesc& desc = platformTexture->GetDesc();
        u64 size = u64(desc.bitsPerTexel / 8) * desc.width * desc.height;
        texture->SetSize(size > kMaxSize ? kMaxSize : u32(size));
    }
    texture->SetPlatformTexture(platformTexture);
    mStageTextures[0] = texture;
    return texture;
}
