// Stand-ins for the renderer's sub-model records and morph groups (replaced by the graphics work).
#include "graphics/e_submodelshader.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_morphgroup.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "math/e_matrix.h"

// While this is null, groups keep their shader ids but no shader is acquired, referenced or
// released.
const ESubModelShader::ShaderAccess* ESubModelShader::sShaderAccess = nullptr;

// One list serves all sub-models. Its entries hold plain pointers to the recorded objects, which
// may be gone by the time the list is read, so use them for comparison only.
ERing<ESubModelShader::Call>& ESubModelShader::GetCalls()
{
    static ERing<Call> calls;
    return calls;
}

void ESubModelShader::Record(Call::Op op, u32 value) const
{
    GetCalls().push_back({ op, this, value });
}

ESubModelShader::ESubModelShader() : mBoneIndex(0), mRendererWord(0), mOwner(nullptr), mMorphTargets{} {}

// The members start out empty because the assignment first releases the shaders this object holds,
// and here there must be none.
ESubModelShader::ESubModelShader(const ESubModelShader& other)
    : mBoneIndex(0), mRendererWord(0), mOwner(nullptr), mMorphTargets{}
{
    *this = other;
}

ESubModelShader& ESubModelShader::operator=(const ESubModelShader& other)
{
    if (this == &other)
        return *this;
    // References held by the old groups go back before the list is overwritten, or their pointers
    // would be lost. A shader used by both objects stays referenced by the other one meanwhile.
    for (ESubModelGroup& g : mGroups)
        ReleaseShaderOf(g);
    mGroups = other.mGroups;
    // Copying the groups copies bare pointers; each needs a reference of its own because both
    // objects will release it.
    for (ESubModelGroup& g : mGroups)
        if (g.shader && sShaderAccess)
            sShaderAccess->addRef(g.shader);
    mBoneIndex = other.mBoneIndex;
    mRendererWord = other.mRendererWord;
    mOwner = other.mOwner;
    return *this;
}

ESubModelShader::~ESubModelShader()
{
    for (ESubModelGroup& g : mGroups)
        ReleaseShaderOf(g);
}

// The pointer is cleared whether or not access is installed, so a second release of the same group
// does nothing.
void ESubModelShader::ReleaseShaderOf(ESubModelGroup& group)
{
    if (group.shader && sShaderAccess)
        sShaderAccess->release(group.shader);
    group.shader = nullptr;
}

// Returns the bytes consumed: 8 for a record without groups, 0 for a refused one. The bone index
// is at offset 0 and the group count at offset 4. Both refusals come before the first change, so a
// refused record leaves the object as it was.
u32 ESubModelShader::Read(const u8* cursor, u32 available, u32, bool)
{
    if (available < 8)
        return 0;
    const s32 groups = EBE::ReadS32(cursor + 4);
    // The group data is the graphics work's format: until it lands, only records without groups are read.
    if (groups > 0)
        return 0;
    for (ESubModelGroup& g : mGroups)
        ReleaseShaderOf(g);
    mGroups.clear();
    mBoneIndex = EBE::ReadS32(cursor);
    return 8;
}

// ---- Shaders ------------------------------------------------------------------------------------------------

void ESubModelShader::ReleaseShaders()
{
    for (ESubModelGroup& g : mGroups)
        ReleaseShaderOf(g);
}

// Gets each missing shader through getAndWait. Groups with id 0 or with a shader already are
// passed over, so a repeated call takes no second reference.
void ESubModelShader::AcquireShaders()
{
    for (ESubModelGroup& g : mGroups)
        if (g.shaderId != 0 && g.shader == nullptr && sShaderAccess)
            g.shader = sShaderAccess->getAndWait(g.shaderId);
}

// All or nothing: on false, the groups hold just what they held before the call. If the first
// group is taken now, the second already had its shader and the third fails, the first is released
// and the second keeps its own.
bool ESubModelShader::TryAcquireShaders()
{
    std::vector<ESubModelGroup*> taken;
    for (ESubModelGroup& g : mGroups) {
        if (g.shaderId == 0 || g.shader != nullptr)
            continue;
        if (!sShaderAccess || !sShaderAccess->lookupAndRef(g.shaderId, &g.shader)) {
            // A failed lookup took no reference, so no pointer may stay here to be released later.
            g.shader = nullptr;
            // Those taken in this attempt go back, the latest first.
            for (auto it = taken.rbegin(); it != taken.rend(); ++it)
                ReleaseShaderOf(**it);
            return false;
        }
        taken.push_back(&g);
    }
    return true;
}

// Gives null for a group without a shader or while no access is installed, so callers must test
// the result.
EShaderPass* ESubModelShader::PassOf(const ESubModelGroup& group)
{
    return group.shader && sShaderAccess ? sShaderAccess->passOf(group.shader) : nullptr;
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void ESubModelShader::BindPasses(ERenderDevice* device)
{
    Record(Call::kBindPasses);
    for (const ESubModelGroup& g : mGroups) {
        // A group without a pass is still drawn, with the pass state the device has at that
        // moment.
        if (EShaderPass* pass = PassOf(g))
            pass->Apply(device, 0);
        // Set again for each group before its list is called, so that the previous group's value
        // does not carry over.
        device->SetFloatOption(0, g.value);
        device->CallList(g.displayList);
    }
}

// Draws the groups without applying a pass, so the caller must have set the device up first.
// BindPasses and SubmitAlternate issue the same lists but set a pass for each group.
void ESubModelShader::Submit(ERenderDevice* device)
{
    Record(Call::kSubmit);
    for (const ESubModelGroup& g : mGroups) {
        device->SetFloatOption(0, g.value);
        device->CallList(g.displayList);
    }
}

void ESubModelShader::SubmitAlternate(ERenderDevice* device)
{
    Record(Call::kSubmitAlternate);
    for (const ESubModelGroup& g : mGroups) {
        if (EShaderPass* pass = PassOf(g))
            pass->ApplyAlternate(device);
        device->SetFloatOption(0, g.value);
        device->CallList(g.displayList);
    }
}

void ESubModelShader::VisitGroups(u32 value) { Record(Call::kVisitGroups, value); }

void ESubModelShader::VisitAll(u32 value) { Record(Call::kVisitAll, value); }

void ESubModelShader::Setup(ESubModelSetup& setup)
{
    // The options table may be missing, which is recorded as 0.
    Record(Call::kSetup, setup.options ? setup.options[9] : 0);
    // Added rather than assigned, so one setup record can total the groups of several sub-models.
    setup.count += GetGroupCount();
}

void ESubModelShader::Prepare(const f32[5], u32 option) { Record(Call::kPrepare, option); }

// A group out of range has 0 streams; GetVertexCount and GetVertexPosition build on this and need
// no group check of their own.
u32 ESubModelShader::GetStreamCount(u32 group) const
{
    return group < mGroups.size() ? u32(mGroups[group].streams.size()) : 0;
}

u32 ESubModelShader::GetVertexCount(u32 group, u32 stream) const
{
    if (stream >= GetStreamCount(group))
        return 0;
    const ESubModelStream& s = mGroups[group].streams[stream];
    // A stream without position data counts as empty, which keeps GetVertexPosition from reading
    // through a null pointer.
    return s.positions ? s.vertexCount : 0;
}

// On false, the output vector is left untouched.
bool ESubModelShader::GetVertexPosition(u32 group, EVector3& out, u32 stream, u32 vertex) const
{
    if (vertex >= GetVertexCount(group, stream))
        return false;
    const ESubModelGroup& g = mGroups[group];
    const u8*             at = static_cast<const u8*>(g.streams[stream].positions);
    if (g.flags & ESubModelGroup::kShortPositions) {
        s16 v[3];
        // Copied bytewise, so the vertex data needs no particular alignment.
        std::memcpy(v, at + size_t(vertex) * ESubModelStream::kShortVertexBytes, sizeof v);
        // Short positions are fixed point with 12 fraction bits: 6144 gives 1.5 and -2048 gives
        // -0.5.
        out = EVector3{ v[0] / 4096.0f, v[1] / 4096.0f, v[2] / 4096.0f };
    } else {
        f32 v[3];
        std::memcpy(v, at + size_t(vertex) * ESubModelStream::kFloatVertexBytes, sizeof v);
        out = EVector3{ v[0], v[1], v[2] };
    }
    return true;
}

// ---- Morphing -----------------------------------------------------------------------------------------------

void ESubModelShader::AddMorphTarget(ESubModelShader* target, u32 slot)
{
    Record(Call::kAddMorphTarget, slot);
    // The target is only borrowed: this object never deletes it, so it must outlive its stay in
    // the slot. A slot out of range is recorded but stores nothing.
    if (slot < kMorphSlots)
        mMorphTargets[slot] = target;
}

void ESubModelShader::RemoveMorphTarget(u32 slot)
{
    Record(Call::kRemoveMorphTarget, slot);
    if (slot < kMorphSlots)
        mMorphTargets[slot] = nullptr;
}

void ESubModelShader::MakeDelta(const ESubModelShader&) { Record(Call::kMakeDelta); }

void ESubModelShader::BeginMorph() { Record(Call::kBeginMorph); }

// The weights are not used; refuseMorph alone decides the result, so a caller can exercise the
// failure path.
bool ESubModelShader::ComputeMorph(const f32[kMorphSlots])
{
    Record(Call::kComputeMorph);
    return !refuseMorph;
}

void ESubModelShader::UpdateMorph() { Record(Call::kUpdateMorph); }

void ESubModelShader::ApplyMorph() { Record(Call::kApplyMorph); }

void ESubModelShader::BindMorphGroups(EMorphGroup*, u32 count) { Record(Call::kBindMorphGroups, count); }

void ESubModelShader::ResetMorph() { Record(Call::kResetMorph); }

void ESubModelShader::FreeStreams() { Record(Call::kFreeStreams); }

void ESubModelShader::FreeMorphStreams()
{
    Record(Call::kFreeMorphStreams);
    // The targets belong to others, so they are forgotten, not deleted.
    for (ESubModelShader*& target : mMorphTargets)
        target = nullptr;
}

// ---- Flagged shaders ----------------------------------------------------------------------------------------

namespace {

bool OffersSelectableWords(const EShaderPass* pass)
{
    if (pass == nullptr)
        return false;
    const EMaterialState& state = pass->GetState();
    // The flags of both stages are merged, so one selectable stage is enough.
    return ((state.Stages[0].StateFlags | state.Stages[1].StateFlags) & EShaderStage::kSelectable) != 0;
}

} // namespace

bool ESubModelShader::HasFlaggedShader() const
{
    for (const ESubModelGroup& g : mGroups)
        if (OffersSelectableWords(PassOf(g)))
            return true;
    return false;
}

// The first group with a selectable pass supplies the word, and later groups are not asked. A
// result of 0 can also mean a bad index or no such pass; HasFlaggedShader tells the last case
// apart.
u32 ESubModelShader::GetFlaggedWord(u32 index) const
{
    if (index >= EMaterialState::kIndexTableWords)
        return 0;
    for (const ESubModelGroup& g : mGroups) {
        const EShaderPass* pass = PassOf(g);
        if (OffersSelectableWords(pass))
            return pass->GetState().IndexTable[index];
    }
    return 0;
}

// ---- Morph groups -------------------------------------------------------------------------------------------

// The stored group is the graphics work's format: until it lands, none can be read.
u32 EMorphGroup::ReadFromMemory(const u8*, u32) { return 0; }

// True only if the stored value changed, so callers can skip work when nothing did; a channel out
// of range gives false. A NaN never compares equal, so setting one counts as a change each time.
bool EMorphGroup::SetChannel(s32 channel, f32 value)
{
    if (channel < 0 || size_t(channel) >= mChannels.size() || mChannels[size_t(channel)] == value)
        return false;
    mChannels[size_t(channel)] = value;
    return true;
}
