/*
 * Loads a model resource from a big-endian payload and then serves its drawing, bounds, morphing,
 * attachment and seam welding. ReadModel stages the payload, ReadPayload fills the lists in stored
 * order, and ApplyOptionBits turns the trailing option byte into the option words that sorting,
 * preparing and welding consult. Much of the rest fans a call out over the sub-model list.
 * Morphing hangs on one dirty flag: a changed weight or channel raises it, the Begin, Compute,
 * Update and End steps work while it is up, and EndMorph lowers it. Morph targets are counted
 * references, given back before the lists are emptied.
 */
#include "model/e_rmodel.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/e_endian.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "io/e_refusal.h"
#include "io/e_stream.h"
#include "material/e_rshader.h"
#include "memory/e_arena.h"
#include "memory/e_heap.h"
#include "model/e_floatmap.h"

E_STORABLE_DEFINE(ERModel, EResource, 4)

namespace {

// ---- How the sub-model records reach shader resources --------------------------------------------------------

ERShader* ShaderOf(EResource* resource)
{
    // Takes over the caller's reference: it lives on in the returned shader, or is released here
    // when the resource is of another class. A null resource gives null and releases nothing.
    ERShader* shader = EStorableCast<ERShader>(resource);
    if (resource != nullptr && shader == nullptr)
        resource->Release();          // not a shader: the reference is of no use
    return shader;
}

// Both lookups, the waiting one and the one that may fail, go through ShaderOf, so a caller gets
// either a shader it holds a reference on or null.
const ESubModelShader::ShaderAccess kShaderAccess = {
    [](u32 id) { return ShaderOf(gShaderSet.GetAndWait(id)); },
    [](u32 id, ERShader** out) {
        // `out` is written on both outcomes, so after a failed lookup the caller finds null there
        // and not an old pointer. An id that resolves to something other than a shader counts as a
        // failure too.
        EResource* resource = nullptr;
        *out = gShaderSet.LookupAndRef(id, &resource) ? ShaderOf(resource) : nullptr;
        return *out != nullptr;
    },
    [](ERShader* shader) { shader->AddRef(); },
    [](ERShader* shader) { shader->Release(); },
    [](const ERShader* shader) { return shader->GetPass(); },
};

// ---- Small vector helpers ----------------------------------------------------------------------------------

f32      Dot(const EVector3& a, const EVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
EVector3 Cross(const EVector3& a, const EVector3& b)
{
    return EVector3{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
EVector3 NormalizedNonZero(const EVector3& v)
{
    // A zero vector comes back unchanged instead of being divided by zero, so callers must allow
    // for a result of length 0. For example (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    const f32 length = std::sqrt(Dot(v, v));
    return length != 0.0f ? Scale(v, 1.0f / length) : v;
}
// Matrices here keep their axes in rows 0 to 2 and their position in row 3; DrawSorted reads a
// bone's position as row 3, and GetAttachmentMatrix builds its frame the same way.
EVector3 Row(const EMatrix4& m, int r) { return EVector3{ m.At(r, 0), m.At(r, 1), m.At(r, 2) }; }
void     SetRow(EMatrix4& m, int r, const EVector3& v)
{
    m.At(r, 0) = v.x;
    m.At(r, 1) = v.y;
    m.At(r, 2) = v.z;
}

// How far along the attachment normal a child is lifted off the surface.
constexpr f32 kAttachmentLift = 0.007f;

} // namespace

// ---- The payload ---------------------------------------------------------------------------------------------

// A cursor over the staging buffer that never moves past its end.
class ERModel::PayloadReader {
public:
    PayloadReader(const u8* bytes, u32 size) : mAt(bytes), mLeft(size) {}

    const u8* At() const { return mAt; }
    u32       Left() const { return mLeft; }
    bool      Skip(u32 n)
    {
        // A refused skip leaves the cursor where it was.
        if (n > mLeft)
            return false;
        mAt += n;
        mLeft -= n;
        return true;
    }
    bool U8(u8& v) { return Field(1, [&] { v = mAt[0]; }); }
    bool U32(u32& v) { return Field(4, [&] { v = EBE::Read32(mAt); }); }
    bool F32(f32& v) { return Field(4, [&] { v = EBE::ReadF32(mAt); }); }
    // The byte count 4 * n is a 32-bit product, so n must stay small; the calls in ReadPayload
    // pass 4 and 6.
    bool Floats(f32* out, u32 n) { return Field(4 * n, [&] { for (u32 i = 0; i < n; ++i) out[i] = EBE::ReadF32(mAt + 4 * i); }); }
    bool Raw(void* out, u32 n) { return Field(n, [&] { std::memcpy(out, mAt, n); }); }

    // Reads a stored count and then that many elements into `array`: the count must leave at least
    // `minBytes` for each element, the array must be able to hold them (its old elements go first), and
    // every element's reader must take bytes that are there (`read` answers the bytes it used, 0 for none).
    template <typename T, typename Read> bool Elements(Array<T>& array, u32 minBytes, Read read)
    {
        u32 count = 0;
        // The product is taken in 64 bits so that a huge count cannot wrap past the test: a count
        // of 0x40000000 with 4 bytes each is 2^32, which 32 bits would turn into 0. Passing it
        // also bounds the array's size by the bytes really left.
        if (!U32(count) || u64(count) * minBytes > mLeft)
            return false;
        array.Resize(0);
        if (!array.Resize(count))
            return false;
        for (u32 i = 0; i < count; ++i) {
            // The element reader gets all the bytes left, not just its own share, because elements
            // may vary in length. Its answer moves the cursor to the next element; an answer
            // larger than what is left is refused by Skip.
            const u32 used = read(array[i], mAt, mLeft);
            if (used == 0 || !Skip(used))
                return false;
        }
        return true;
    }

private:
    // The one bounds check behind all the typed reads. The decoder runs before the cursor moves,
    // so it reads at mAt, and on a short payload it does not run at all, leaving the output as it
    // was.
    template <typename Decode> bool Field(u32 n, Decode decode)
    {
        if (n > mLeft)
            return false;
        decode();
        mAt += n;
        mLeft -= n;
        return true;
    }

    // The mLeft bytes from mAt on are the unread rest of the payload; the two change together, so
    // their sum stays at the payload's end.
    const u8* mAt;
    u32       mLeft;
};

namespace {

u32 DecodeAttachmentPoint(EAttachmentPoint& p, const u8* b, u32 available)
{
    // The length is tested once for the whole record, so the fixed offsets below need no checks of
    // their own.
    if (available < kAttachmentPointBytes)
        return 0;
    std::memcpy(p.bones, b, 4);
    // Bytes 4 to 6 are passed over, as are bytes 44 to 47 between the position and the normal: the
    // offsets jump there and must not be closed up.
    p.id = b[7];
    p.subModel = EBE::ReadS16(b + 8);
    p.group = EBE::ReadS16(b + 10);
    p.stream = EBE::ReadS16(b + 12);
    p.vertex = EBE::ReadS16(b + 14);
    for (int i = 0; i < 4; ++i)
        p.weights[i] = EBE::ReadF32(b + 16 + 4 * i);
    p.position = EVector3{ EBE::ReadF32(b + 32), EBE::ReadF32(b + 36), EBE::ReadF32(b + 40) };
    p.normal = EVector3{ EBE::ReadF32(b + 48), EBE::ReadF32(b + 52), EBE::ReadF32(b + 56) };
    return kAttachmentPointBytes;
}

} // namespace

bool ERModel::ReadPayload(const u8* payload, u32 size, u32 version)
{
    // The order of the reads is the stored layout itself, since each read starts where the one
    // before ended. A failure returns at once with the earlier lists already filled; clearing them
    // is left to ReadModel.
    PayloadReader r(payload, size);
    // Cleared up front because the stored byte comes near the end of the payload: a read that
    // fails earlier then leaves no bits from a previous load.
    mOptionBits = 0;
    if (!r.U32(mHeaderWord) || !r.Raw(mHeaderBlock, kHeaderBlockBytes) || !r.U8(mAttachId))
        return false;
    if (!r.Elements(mAttachments, kAttachmentPointBytes, DecodeAttachmentPoint))
        return false;
    // An element here needs as little as one byte, so this minimum only bounds the count; the
    // lattice's own reader decides how much it takes and fails on a short rest.
    if (!r.Elements(mMorphGroups, 1, [](EMorphLattice& g, const u8* b, u32 n) { return g.ReadFromMemory(b, n); }))
        return false;
    if (!r.Elements(mTransformTables, 4,
                    [](ETransformTable& t, const u8* b, u32 n) { return t.ReadFromBuffer(b, n); }))
        return false;
    if (!r.Elements(mTransformSets, 4,
                    [](EModelTransformSet& s, const u8* b, u32 n) { return s.ReadImage(b, n); }))
        return false;
    if (!r.Elements(mPointRecords, kModelPointRecordBytes,
                    [](EModelPointRecord& p, const u8* b, u32 n) { return EModelPointRecord::ReadImage(p, b, n); }))
        return false;
    // One stored byte is stepped over before the scale; without the skip the scale and all that
    // follows would be read one byte off.
    if (!r.Skip(1) || !r.F32(mScale))
        return false;
    // The sub-models are told whether the payload held morph groups, which is why those have to be
    // read before them.
    const bool morphing = mMorphGroups.Count() != 0;
    if (!r.Elements(mSubModels, 8, [&](ESubModelShaderList& s, const u8* b, u32 n) {
            // The owner is set before the read, so the record already knows its model while it
            // decodes.
            s.SetOwner(this);
            return s.Read(b, n, version, morphing);
        }))
        return false;
    u8 skinned = 0, shortPositions = 0, sort = 0;
    // The four floats fill the sphere's centre and radius in one run, which relies on the radius
    // lying directly behind the centre in memory.
    if (!r.Floats(&mSphere.centre.x, 4) || !r.Floats(mBox.v, 6) || !r.Floats(mSecondBox.v, 6) ||
        !r.U8(mOptionBits) || !r.U8(skinned) || !r.U8(shortPositions) || !r.U8(sort))
        return false;
    mSkinned = skinned != 0;
    // Option words 1 and 2 come from whole bytes of their own: 1 selects 16-bit positions, 2 asks
    // for depth sorting. ApplyOptionBits leaves both alone and fills the others.
    mOptions[1] = shortPositions;
    mOptions[2] = sort;
    return true;
}

void ERModel::ApplyOptionBits()
{
    // Spreads the option byte over the words as 0 or 1; the bit numbers do not match the word
    // numbers. For example 0x42 has bits 1 and 6 set, which puts 1 in words 3 and 5.
    auto bit = [this](u32 n) { return u32((mOptionBits >> n) & 1u); };
    mOptions[0] = bit(0);
    mOptions[3] = bit(1);
    mOptions[4] = bit(2);
    mOptions[5] = bit(6);
    mOptions[6] = bit(7);
    mOptions[7] = 0;                   // option bit 3 is not used
    mOptions[8] = bit(5);
    mOptions[9] = bit(4);
    // Runs after the words are filled and before the setup, so the sub-models have their morph
    // groups by the time Setup is called on them.
    if (mOptionBits & kOptionBindMorphGroups)
        BindMorphGroups();
    if (!(mOptionBits & kOptionSkipSetup)) {
        // One setup record is handed to the sub-models in stored order, and its count after the
        // last of them becomes the load count. With no sub-models that is 0; with the skip bit set
        // the old load count stays.
        ESubModelSetup setup = { "N/A", mOptions, 1e8f, -1e8f, 0 };
        for (u32 i = 0; i < mSubModels.Count(); ++i)
            mSubModels[i].Setup(setup);
        mLoadCount = setup.count;
    }
}

bool ERModel::ReadModel(EStream& stream)
{
    EResourceHeader header;
    // A header that is refused returns before anything is touched, so a model being reloaded keeps
    // its contents. The failures further down empty its lists.
    if (!header.Read(stream, kSignature, kMinVersion, kMaxVersion))
        return false;
    const u32 size = header.mPayloadSize;
    SetSize(size);
    // The payload brings a new scale, so the cached matrix must be rebuilt on the next
    // GetScaleMatrix.
    mScaleMatrixMade = false;
    // A size the stream cannot deliver is refused before a staging buffer is sized by it.
    if (size > stream.Remaining()) {
        ENoteRefusal("its payload of %u bytes runs past the %u bytes left", size, stream.Remaining());
        Empty();
        return false;
    }

    u8* staging = static_cast<u8*>(EHeap::GetRootHeap()->Alloc(size));
    // Remembers which heap gave the buffer, since it has to go back to that same heap: the root
    // heap is tried first, the VM heap when that has no room.
    EHeap* stagingHeap = EHeap::GetRootHeap();
    if (staging == nullptr) {
        staging = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(size));
        stagingHeap = EHeap::GetVMHeap();
    }
    const bool staged = staging != nullptr;
    // The tests run left to right: nothing is read without a buffer, and nothing is decoded unless
    // the full size arrived.
    bool read = staged && stream.Read(staging, size) == size && ReadPayload(staging, size, header.mVersion);
    // The decoded lists hold their own data, so the buffer can go before the outcome is looked at,
    // and success and failure share this one release.
    stagingHeap->Free(staging);
    if (!read) {
        if (!staged)
            ENoteRefusal("no memory to stage its payload of %u bytes", size);
        else
            ENoteRefusal("its version %u payload of %u bytes does not read", header.mVersion, size);
        // Drops whatever lists were filled before the failure, so no half-read model is left
        // behind.
        Empty();
        return false;
    }
    // Waits until the whole payload is in, because it needs the option byte from the end and walks
    // the finished sub-models.
    ApplyOptionBits();
    return true;
}

void ERModel::Reload(EStream* stream)
{
    // The outcome is not passed on: after a failed payload the model simply has empty lists. A
    // null stream leaves it as it is.
    if (stream)
        ReadModel(*stream);
}

void ERModel::InstallReader() { gModelSet.SetReader(&ReadForSet); }

EResource* ERModel::ReadForSet(EKindSet&, EStream* stream, u32, u32 id)
{
    ERModel* model = new ERModel();
    if (!model)
        return nullptr;
    // The id is set before the read starts. On success the caller gets the new model; on a missing
    // stream or a failed read it is deleted here and null is returned.
    model->SetId(id);
    if (!stream || !model->ReadModel(*stream)) {
        delete model;
        return nullptr;
    }
    return model;
}

// ---- Construction ----------------------------------------------------------------------------------------

void* ERModel::operator new(std::size_t size)
{
    // Storage comes from the model set with 16-byte alignment, and operator delete hands it back
    // to the same set, so the two must be changed together.
    return gModelSet.Alloc(u32(size), 16);
}

void ERModel::operator delete(void* block)
{
    gModelSet.Free(block);
}

// The weights start dirty, so the first morph pass does its work even if no weight was ever set.
// An attach index of -1 means that no attachment point has been looked up yet.
ERModel::ERModel()
    : mOptions{}, mSphere{}, mBox{}, mSecondBox{}, mScale(1.0f), mSkinned(0), mMorphTargets{}, mMorphRefs{},
      mMorphWeights{}, mWeightsDirty(1), mLoadCount(0), mAttachId(0), mAttachIndex(-1), mHeaderWord(0),
      mHeaderBlock{}, mScaleMatrix{}, mScaleMatrixMade(false), mOptionBits(0), mPrepared(0)
{
    // The sub-model records this model will own reach their shaders through the model's layer.
    ESubModelShader::sShaderAccess = &kShaderAccess;
}

ERModel::~ERModel()
{
    // The slots' references on their targets go back with the model; otherwise no release would ever
    // reach them.
    RemoveAllMorphTargets(true);
    // The targets had to go first: RemoveMorphTarget unlinks them from the sub-models, which Empty
    // is about to destroy.
    mScaleMatrixMade = false;
    mAttachId = 0;
    mAttachIndex = -1;
    Empty();
}

// Everything the payload filled, in the order the model lets it go.
void ERModel::Empty()
{
    // Only the lists go. The scale, the bounds and the option words keep the values last stored in
    // them.
    mAttachments.DestroyAll();
    mTransformSets.DestroyAll();
    mTransformTables.DestroyAll();
    mMorphGroups.DestroyAll();
    mPointRecords.DestroyAll();
    mSubModels.DestroyAll();
}

// ---- Dependencies ----------------------------------------------------------------------------------------

void ERModel::ReleaseDependencies()
{
    EachSubModel(&ESubModelShaderList::ReleaseShaders);
}

void ERModel::AcquireDependencies()
{
    EachSubModel(&ESubModelShaderList::AcquireShaders);
}

// All or nothing: either every sub-model holds its shaders on return, or none has kept what it
// took here.
bool ERModel::TryAcquireDependencies()
{
    for (u32 i = 0; i < mSubModels.Count(); ++i) {
        // If sub-model 2 fails, the loop below releases 1 and then 0 and stops; 2 itself is not
        // released a second time.
        if (!mSubModels[i].TryAcquireShaders()) {
            // The record that failed gave its own back; the earlier ones give theirs, the latest first.
            while (i-- > 0)
                mSubModels[i].ReleaseShaders();
            return false;
        }
    }
    return true;
}

// ---- Geometry --------------------------------------------------------------------------------------------

const EMatrix4& ERModel::GetScaleMatrix()
{
    // Built on first use and then reused for as long as the flag stands, so code that changes the
    // scale must clear the flag, as ReadModel does.
    if (!mScaleMatrixMade) {
        const f32 s = UniformScale();
        EMatrix4::SetScale(mScaleMatrix, EVector3{ s, s, s });
        mScaleMatrixMade = true;
    }
    return mScaleMatrix;
}

u32 ERModel::GetGroupCount() const
{
    u32 count = 0;
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        count += mSubModels[i].GetGroupCount();
    return count;
}

void ERModel::GetBoundingSphere(const EMatrix4& m, EBoundSphere& out) const
{
    // The radius grows by the largest of the axis scales, so the sphere still encloses the model
    // under an uneven scale: radius 2 with scales 1, 1 and 3 gives 6.
    EMatrix4::TransformPoint(out.centre, mSphere.centre, m);
    out.radius = mSphere.radius * EMatrix4::GetMaxAxisScale(m);
}

void ERModel::GetBounds(const EMatrix4& m, EBoundBox& out) const
{
    EBoundBox::Transform(out, mBox, m);
}

void ERModel::GetFootprint(EBoundBox& box) const
{
    // The box is both input and output. The caller sets v[5] as a ceiling on z and gives starting
    // limits for x and y; the x and y limits only ever widen, and v[2] and v[5] are not written.
    for (u32 s = 0; s < mSubModels.Count(); ++s) {
        const ESubModelShaderList& record = mSubModels[s];
        for (u32 g = 0; g < record.GetGroupCount(); ++g) {
            for (u32 st = 0; st < record.GetStreamCount(g); ++st) {
                for (u32 v = 0; v < record.GetVertexCount(g, st); ++v) {
                    EVector3 p;
                    // Strictly below the ceiling: with v[5] at 1 a vertex at z 0.5 counts and one
                    // at z 1 does not. A NaN height fails the comparison and is skipped as well.
                    if (!record.GetVertexPosition(g, p, st, v) || !(p.z < box.v[5]))
                        continue;
                    box.v[0] = p.x < box.v[0] ? p.x : box.v[0];
                    box.v[3] = p.x > box.v[3] ? p.x : box.v[3];
                    box.v[1] = p.y < box.v[1] ? p.y : box.v[1];
                    box.v[4] = p.y > box.v[4] ? p.y : box.v[4];
                }
            }
        }
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void ERModel::SubmitSubModels(ERenderDevice* device)
{
    EachSubModel(&ESubModelShaderList::Submit, device);
}

void ERModel::SubmitSubModelsAlternate(ERenderDevice* device)
{
    EachSubModel(&ESubModelShaderList::SubmitAlternate, device);
}

void ERModel::BindSubModelShaders(ERenderDevice* device)
{
    EachSubModel(&ESubModelShaderList::BindPasses, device);
}

void ERModel::VisitSubModels(u32 value)
{
    EachSubModel(&ESubModelShaderList::VisitAll, value);
}

void ERModel::VisitSubModelGroups(u32 value)
{
    EachSubModel(&ESubModelShaderList::VisitGroups, value);
}

void ERModel::PrepareSubModels(const ETexcoordRemap& remap)
{
    // Works once per model: later calls return here, even with a different remap.
    if (mPrepared)
        return;
    mPrepared = 1;
    for (u32 s = 0; s < mSubModels.Count(); ++s)
        mSubModels[s].Prepare(remap, mOptions[3]);
}

// The groups whose pass has pass flags bit 0 clear, drawn with the pass's alternate state between render
// flag kShadowState on and flag 8 off, under the mode (0, modeB, modeC); `step` runs before each group is applied.
template <typename Step>
void ERModel::DrawGroupsWithoutLighting(ERenderDevice* device, u8 modeB, u8 modeC, Step step)
{
    // The states are put back to fixed values at the end, not to what they were before:
    // kShadowState off, flag 8 on, mode (0, 0, 0). A caller that wants other values must set them
    // again afterwards.
    device->EnableStates(ERenderDevice::kShadowState);
    device->DisableStates(8);
    device->SetBlendMode(0, modeB, modeC);
    for (u32 s = 0; s < mSubModels.Count(); ++s) {
        const ESubModelShaderList& record = mSubModels[s];
        for (u32 g = 0; g < record.GetGroupCount(); ++g) {
            const ESubModelShader& group = record.GetGroup(g);
            EShaderPass*          pass = ESubModelShaderList::PassOf(group);
            if (pass == nullptr || (pass->GetState().PassFlags & 1u))
                continue;
            step(pass);
            pass->ApplyUntextured(device);
            device->SetFloatOption(0, group.GetDrawParameter());
            // A group without a display list still has its pass applied, so the device state moves
            // on even though nothing is drawn.
            if (group.GetDisplayList())
                device->CallList(group.GetDisplayList());
        }
    }
    device->DisableStates(ERenderDevice::kShadowState);
    device->EnableStates(8);
    device->SetBlendMode(0, 0, 0);
}

void ERModel::DrawUnlitGroups(ERenderDevice* device, f32 value)
{
    // The value reaches the textures through the step, which runs for the groups that will really
    // be applied and not for the skipped ones.
    DrawGroupsWithoutLighting(device, 1, 1, [value](EShaderPass* pass) { pass->TouchTextures(value); });
}

void ERModel::DrawOutlineGroups(ERenderDevice* device)
{
    DrawGroupsWithoutLighting(device, 2, 0, [](EShaderPass*) {});
}

void ERModel::DrawSubModel(ERenderDevice* device, ESubModelShaderList& record)
{
    record.BindPasses(device);
}

void ERModel::LoadBonePalette(ERenderDevice* device, const EMatrix4* bones, u32 boneCount) const
{
    // The same bones go to the device either way; the skinned flag from the payload decides
    // whether they are loaded as a matrix palette or as plain matrices.
    if (mSkinned)
        device->SetMatrixPalette(bones, boneCount);
    else
        device->SetMatrices(bones, boneCount);
}

void ERModel::DrawSorted(ERenderDevice* device, const EMatrix4* bones, const EModelBoneState* boneStates,
                         u32 boneCount, const void* context)
{
    // The context is only tested for null here. Without it or without bones nothing is drawn and
    // the device's matrices stay untouched.
    if (context == nullptr || bones == nullptr)
        return;
    LoadBonePalette(device, bones, boneCount);

    // A bone index comes from the payload: one past the palette places nothing.
    auto drawable = [&](s32 bone) {
        // The range test comes first, so the state array is not read past the palette. With no
        // state array no bone counts as hidden.
        return u32(bone) < boneCount && !(boneStates && (boneStates[bone].flags & EModelBoneState::kHidden));
    };
    // Sorting needs an eye: the current camera's view, which a plain 2D camera does not have.
    ECamera*           current = ECamera::GetCurrent();
    const EViewCamera* camera = current ? current->GetViewCamera() : nullptr;
    // Without sorting, the sub-models are drawn in stored order; those with a negative bone index
    // belong to no bone and are drawn regardless of the bone states.
    if (mOptions[2] == 0 || camera == nullptr) {
        for (u32 i = 0; i < mSubModels.Count(); ++i) {
            const s32 bone = mSubModels[i].GetBoneIndex();
            if (bone < 0 || drawable(bone))
                DrawSubModel(device, mSubModels[i]);
        }
        return;
    }

    const EVector3 forward = NormalizedNonZero(camera->GetForward());
    // With d, the sum forward . position + d is the signed distance from the eye along the view
    // direction. An eye at (0, 0, 10) with forward (0, 0, -1) gives d = 10, and a bone at z 4 gets
    // the key -4 + 10 = 6.
    const f32      d = -Dot(forward, camera->GetEyePosition());
    EFloatMap      byDepth;
    for (u32 i = 0; i < mSubModels.Count(); ++i) {
        const s32 bone = mSubModels[i].GetBoneIndex();
        // A sub-model without a bone has no depth to sort by and is drawn at once, so before all
        // the sorted ones.
        if (bone < 0)
            DrawSubModel(device, mSubModels[i]);
        else if (drawable(bone))
            byDepth.Insert(Dot(forward, Row(bones[bone], 3)) + d, uintptr_t(&mSubModels[i]), true);
    }
    // Drawn in rising key order. The map's values are addresses of elements in the sub-model list,
    // so the list must not be resized while the map is in use.
    for (EFloatMapNode* n = byDepth.First(); n != nullptr; n = n->Next())
        DrawSubModel(device, *reinterpret_cast<ESubModelShaderList*>(n->value));
    byDepth.Clear();
}

// ---- Morph targets and weights ----------------------------------------------------------------------------

bool ERModel::AddMorphTarget(ERModel* target, u32 index)
{
    // On false the caller still owns its reference; on true it has been taken over. Sub-models are
    // paired by index below, hence the demand for equal counts.
    if (index >= kMorphSlots || target == nullptr || target->GetSubModelCount() != GetSubModelCount())
        return false;
    if (mMorphTargets[index] != nullptr) {
        // The caller's reference is the model's now: kept when it is on the slot's target, else given back.
        if (mMorphTargets[index] == target)
            ++mMorphRefs[index];
        else
            target->Release();
        return true;
    }
    // A free slot takes the caller's reference over as its first one, so no AddRef is needed here.
    mMorphTargets[index] = target;
    mMorphRefs[index] = 1;
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        mSubModels[i].AddMorphTarget(&target->mSubModels[i], index);
    mMorphWeights[index] = 0.0f;
    return true;
}

ERModel* ERModel::AddMorphTargetById(u32 id, u32 index)
{
    EResource* resource = gModelSet.GetAndWait(id);
    if (resource == nullptr)
        return nullptr;
    ERModel* target = EStorableCast<ERModel>(resource);
    // A successful AddMorphTarget takes over the reference that GetAndWait gave. When the resource
    // is not a model or the slot refuses it, the reference is still held here and has to be
    // released.
    if (target == nullptr || !AddMorphTarget(target, index)) {
        resource->Release();
        return nullptr;
    }
    return target;
}

void ERModel::RemoveMorphTarget(u32 index)
{
    if (index >= kMorphSlots)
        return;
    ERModel* target = mMorphTargets[index];
    // An empty slot is left alone, and so is a target whose count has already run out, since
    // releasing that would go below zero.
    if (target == nullptr || target->GetRefCount() < 1)
        return;
    if (mMorphRefs[index] > 1) {
        // The slot keeps a reference of its own, so its links stay valid.
        --mMorphRefs[index];
        target->Release();
        return;
    }
    // The last reference: the sub-models are unlinked and the slot is cleared first, and the
    // release comes at the end because it may destroy the target.
    EachSubModel(&ESubModelShaderList::RemoveMorphTarget, index);
    mMorphTargets[index] = nullptr;
    mMorphRefs[index] = 0;
    mMorphWeights[index] = 0.0f;
    target->Release();
}

void ERModel::RemoveMorphTargetByPointer(ERModel* target)
{
    if (target == nullptr)
        return;
    for (u32 i = 0; i < kMorphSlots; ++i) {
        // Gives up one reference on the first slot that holds the target; the same target in a
        // later slot is not touched.
        if (mMorphTargets[i] == target) {
            RemoveMorphTarget(i);
            return;
        }
    }
}

void ERModel::RemoveAllMorphTargets(bool keepClean)
{
    for (u32 i = 0; i < kMorphSlots; ++i) {
        // Every reference the slot holds; a target whose count is already 0 is left as it is.
        for (u32 held = mMorphRefs[i]; held > 0 && mMorphTargets[i] != nullptr; --held)
            RemoveMorphTarget(i);
    }
    if (!keepClean)
        mWeightsDirty = 1;
}

void ERModel::ResetMorphs(bool keepClean)
{
    // The targets are removed while the sub-models still hold their morph data; ResetMorph clears
    // that last.
    RemoveAllMorphTargets(keepClean);
    mMorphGroups.DestroyAll();
    EachSubModel(&ESubModelShaderList::ResetMorph);
}

bool ERModel::SetMorphWeight(u32 index, f32 weight)
{
    if (index >= kMorphSlots)
        return false;
    // An unchanged weight succeeds without raising the flag, so setting the same weights each
    // frame causes no new morph pass.
    if (mMorphWeights[index] == weight)
        return true;
    mMorphWeights[index] = weight;
    mWeightsDirty = 1;
    return true;
}

void ERModel::BeginMorph()
{
    if (!mWeightsDirty)
        return;
    EachSubModel(&ESubModelShaderList::BeginMorph);
}

bool ERModel::ComputeMorph()
{
    // With nothing changed there is nothing to compute, and that counts as success. A sub-model
    // that fails stops the pass, leaves the later ones uncomputed and keeps the dirty flag up.
    if (!mWeightsDirty)
        return true;
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        if (!mSubModels[i].ComputeMorph(mMorphWeights))
            return false;
    return true;
}

void ERModel::UpdateMorphGroups()
{
    if (!mWeightsDirty)
        return;
    // The lattices are brought up to date before the sub-models' own update.
    for (u32 i = 0; i < mMorphGroups.Count(); ++i)
        mMorphGroups[i].Update();
    EachSubModel(&ESubModelShaderList::UpdateMorph);
}

void ERModel::EndMorph()
{
    if (!mWeightsDirty)
        return;
    EachSubModel(&ESubModelShaderList::ApplyMorph);
    // Lowering the flag turns the other morph steps into no-ops until a weight or channel changes,
    // so this must be the last step of a pass.
    mWeightsDirty = 0;
}

void ERModel::FreeVertexStreams()
{
    EachSubModel(&ESubModelShaderList::FreeStreams);
}

void ERModel::FreeMorphStreams()
{
    EachSubModel(&ESubModelShaderList::FreeMorphStreams);
}

void ERModel::MakeDeltaFrom(const ERModel& other)
{
    // Sub-models are matched by index; on different counts the call does nothing and reports
    // nothing.
    if (other.mSubModels.Count() != mSubModels.Count())
        return;
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        mSubModels[i].MakeDelta(other.mSubModels[i]);
}

// ---- Morph groups ----------------------------------------------------------------------------------------

s32 ERModel::GetMorphChannelCount(u32 group) const
{
    return group < mMorphGroups.Count() ? mMorphGroups[group].GetChannelCount() : 0;
}

bool ERModel::SetMorphChannel(u32 group, s32 channel, f32 value)
{
    // Unlike a weight, an accepted channel value raises the flag even when it is the same as
    // before; a refused group or channel leaves the flag alone.
    if (group >= mMorphGroups.Count() || !mMorphGroups[group].SetChannel(channel, value))
        return false;
    mWeightsDirty = 1;
    return true;
}

void ERModel::ResetMorphChannels()
{
    for (u32 g = 0; g < mMorphGroups.Count(); ++g)
        for (s32 c = 0; c < mMorphGroups[g].GetChannelCount(); ++c)
            SetMorphChannel(g, c, 0.0f);
}

void ERModel::BindMorphGroups()
{
    EachSubModel(&ESubModelShaderList::BindMorphGroups, mMorphGroups.Data(), mMorphGroups.Count());
}

// ---- Flagged shaders -------------------------------------------------------------------------------------

bool ERModel::HasFlaggedShader() const
{
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        if (mSubModels[i].HasFlaggedShader())
            return true;
    return false;
}

u32 ERModel::GetColorEntry(u32 index) const
{
    // Answers from the first sub-model with a flagged shader. A result of 0 can also mean that
    // there is none, so ask HasFlaggedShader when the difference matters.
    for (u32 i = 0; i < mSubModels.Count(); ++i)
        if (mSubModels[i].HasFlaggedShader())
            return mSubModels[i].GetFlaggedWord(index);
    return 0;
}

// ---- Attachment ------------------------------------------------------------------------------------------

// ---- Lights -----------------------------------------------------------------------------------------------

EModelLight EModelLight::From(const EModelPointRecord& record)
{
    EModelLight light;
    light.kind = record.values16[0];
    light.bone = record.value;
    light.colour = record.point;
    // The two words hold float bits and are reinterpreted, not converted: 0x3F800000 becomes 1.0.
    // The second 16-bit value of the record is not carried over.
    light.intensity = std::bit_cast<f32>(record.values32[0]);
    light.radius = std::bit_cast<f32>(record.values32[1]);
    return light;
}

bool ERModel::GetLight(u32 index, EModelLight& out) const
{
    if (index >= mPointRecords.Count())
        return false;
    out = EModelLight::From(mPointRecords[index]);
    return true;
}

bool ERModel::FindAttachmentPoint(u8 id, u32& index) const
{
    // With duplicate ids the first point wins; when none matches, `index` is left as it was.
    for (u32 i = 0; i < mAttachments.Count(); ++i) {
        if (mAttachments[i].id == id) {
            index = i;
            return true;
        }
    }
    return false;
}

bool ERModel::GetAttachmentMatrix(EMatrix4& out, ERModel& child, const EMatrix4* bones, u32 boneCount,
                                  const void*)
{
    const u32 count = mAttachments.Count();
    s32       index = child.mAttachIndex;
    // The child keeps the index found for its id, so the search through this model's points is
    // normally done once. An index already inside the list is used without a search.
    if (child.mAttachId != 0 && (index < 0 || u32(index) >= count)) {
        u32 found = 0;
        if (!FindAttachmentPoint(child.mAttachId, found))
            return false;
        child.mAttachIndex = s8(found);
        index = s32(found);
    }
    if (index < 0 || u32(index) >= count || bones == nullptr)
        return false;
    EAttachmentPoint& p = mAttachments[u32(index)];

    // 1. The position: the looked-up vertex when the point names one, else the stored one.
    EVector3 vertex;
    // The record's indices come from the payload, so each is checked before use. `p` is a
    // reference: the vertex found replaces the stored position for good, and a later call whose
    // lookup fails works from that last one.
    if (p.subModel >= 0 && u32(p.subModel) < mSubModels.Count() && p.group >= 0 &&
        u32(p.group) < mSubModels[u32(p.subModel)].GetGroupCount() &&
        mSubModels[u32(p.subModel)].GetVertexPosition(u32(p.group), vertex, u16(p.stream), u16(p.vertex)))
        p.position = vertex;

    // 2. The weighted sum over the point's bones, their rotations without this model's scale. Without a
    // positive weight the first bone counts fully.
    f32  weights[4];
    bool anyWeight = false;
    for (u32 k = 0; k < 4; ++k) {
        // Negative and NaN weights become 0. The sum below is not divided by the total, so the
        // stored weights must add up to 1: two bones at 0.5 that place the point at x 2 and x 4
        // give 3.
        weights[k] = p.weights[k] > 0.0f ? p.weights[k] : 0.0f;
        anyWeight = anyWeight || weights[k] > 0.0f;
    }
    if (!anyWeight)
        weights[0] = 1.0f;
    EVector3 position{ 0, 0, 0 }, normal{ 0, 0, 0 }, up{ 0, 0, 0 };
    for (u32 k = 0; k < 4; ++k) {
        if (weights[k] <= 0.0f)
            continue;
        // One bone past the palette makes the whole call fail, but only if it has weight; an
        // unused slot may hold any number.
        if (p.bones[k] >= boneCount)
            return false;
        EMatrix4 bone = bones[p.bones[k]];
        EMatrix4::ScaleRotation(bone, 1.0f / UniformScale());
        EVector3 v;
        EMatrix4::TransformPoint(v, p.position, bone);
        position = Add(position, Scale(v, weights[k]));
        EMatrix4::TransformDirection(v, p.normal, bone);
        normal = Add(normal, Scale(v, weights[k]));
        EMatrix4::TransformDirection(v, EVector3::ZAxis, bone);
        up = Add(up, Scale(v, weights[k]));
    }

    // 3. Lifted off the surface along the normal.
    normal = NormalizedNonZero(normal);
    position = Add(position, Scale(normal, kAttachmentLift));

    // 4. The frame: y along the normal, x = normal x up, z = x x normal; scaled by the child's scale.
    EMatrix4::SetIdentity(out);
    // With normal (0, 1, 0) and up (0, 0, 1), x becomes (1, 0, 0) and the z row (0, 0, 1), so the
    // frame is the identity. The order of the factors sets the handedness.
    const EVector3 x = Cross(normal, up);
    SetRow(out, 1, normal);
    SetRow(out, 0, x);
    SetRow(out, 2, Cross(x, normal));
    SetRow(out, 3, position);
    EMatrix4::ScaleRotation(out, child.UniformScale());
    return true;
}

void ERModel::DrawAttached(ERenderDevice* device, ERModel& child, const EMatrix4* bones, u32 boneCount,
                           const void* extra)
{
    EMatrix4 m;
    if (!GetAttachmentMatrix(m, child, bones, boneCount, extra))
        return;
    // The attachment matrix is loaded as the only one, replacing the parent's bones on the device;
    // reload those before drawing more of the parent.
    device->SetMatrices(&m, 1);
    child.BindSubModelShaders(device);
}

// ---- Seam welding ------------------------------------------------------------------------------------------

namespace {

constexpr u32 kWeldChunkBytes = 4096;
constexpr u32 kWeldItemAlignment = 32;

f32 OnAxis(const EVector3& p, u32 axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The stored form of a 16-bit coordinate: rounded half away from zero, then the low 16 bits of the whole
// number. The conversion saturates at the 32-bit limits, as the console's does (a NaN gives the lowest).
s16 ToShortCoordinate(f32 v)
{
    // For example 2.5 becomes 3 and -2.5 becomes -3. A value outside the 16-bit range wraps: 40000
    // is stored as -25536.
    const f32 rounded = v < 0.0f ? v - 0.5f : v + 0.5f;
    s32 whole;
    // These tests must come before the cast, because converting a NaN or an out-of-range float to
    // an integer is undefined in C++.
    if (!(rounded == rounded) || rounded <= -2147483648.0f)
        whole = std::numeric_limits<s32>::min();
    else if (rounded >= 2147483648.0f)
        whole = std::numeric_limits<s32>::max();
    else
        whole = s32(rounded);
    return s16(u16(u32(whole)));
}

// Calls visit(position, normal) for every vertex of every block of every shader of every sub-model, in
// stored order, for the shaders whose positions have the layout welding reads (`compressed`: 16-bit). A normal
// is given only when the block keeps one for every position.
template <typename Visit> void EachVertex(ERModel& model, bool compressed, Visit visit)
{
    for (u32 s = 0; s < model.GetSubModelCount(); ++s) {
        const ESubModelShaderList& record = model.GetSubModel(s);
        for (u32 g = 0; g < record.GetGroupCount(); ++g) {
            ESubModelShader& shader = record.GetGroup(g);
            // Positions are decoded by one model's option word for both sides of a weld, so a
            // shader in the other format would be misread and is passed over.
            if (shader.IsCompressed() != compressed)
                continue;
            const u32 stride = shader.PositionBytes();
            for (u32 b = 0; b < shader.GetBlockCount(); ++b) {
                ESubModelBlock& block = shader.GetBlock(b);
                if (block.positions == nullptr)
                    continue;
                const bool normals = block.normals != nullptr && block.normalCount == block.positionCount;
                for (u32 v = 0; v < block.positionCount; ++v) {
                    s8* normal = normals ? reinterpret_cast<s8*>(block.normals) + size_t(v) * ESubModelBlock::kNormalBytes
                                         : nullptr;
                    visit(static_cast<u8*>(block.positions) + size_t(v) * stride, normal);
                }
            }
        }
    }
}

// One model's side of a weld: its vertices keyed by their coordinate on the sweep axis, and the window around
// the B vertex being welded.
struct WeldSide {
    EFloatMap      map;
    // A temporary node with value 0 placed at the B vertex's key: the walks below start from it in
    // both directions, so it must be in the map whenever EachNear runs.
    EFloatMapNode* marker = nullptr;
    EVector3       positionSum{ 0.0f, 0.0f, 0.0f };
    EVector3       normalSum{ 0.0f, 0.0f, 0.0f };
    u32            count = 0;

    // Calls use(item, position) for every vertex not moved yet whose key lies within t of k and whose
    // position lies strictly within t of p.
    template <typename Use>
    void EachNear(const ERModel& layout, const EVector3& p, f32 k, f32 t, Use use) const
    {
        // The key window only limits the walk and the squared distance decides. With t = 2 around
        // (10, 0, 0) on x, keys 8 to 12 are visited: (11, 1, 0) has squared distance 2 and is
        // used, while (11, 1.9, 0) has 4.61 and is not.
        const f32 limit = t * t;
        auto visit = [&](const EFloatMapNode* node) {
            ERModel::WeldItem* item = reinterpret_cast<ERModel::WeldItem*>(node->value);
            // A null item is a marker node, not a vertex. Skipping finished items keeps a vertex
            // from being moved twice.
            if (item == nullptr || item->done)
                return;
            EVector3 q;
            ERModel::ReadVertexPosition(q, layout, *item);
            const EVector3 d = Sub(q, p);
            if (Dot(d, d) < limit)
                use(*item, q);
        };
        for (const EFloatMapNode* n = marker->Prev(); n != nullptr && k - n->key <= t; n = n->Prev())
            visit(n);
        for (const EFloatMapNode* n = marker->Next(); n != nullptr && n->key - k <= t; n = n->Next())
            visit(n);
    }
};

} // namespace

void ERModel::ReadVertexPosition(EVector3& out, const ERModel& model, const WeldItem& item)
{
    // The layout is chosen by the model passed in, not by the vertex's owner. Stored shorts are
    // taken as whole numbers without a scale, and memcpy avoids any demand on the alignment of the
    // vertex data.
    if (model.mOptions[1] != 0) {
        s16 v[3];
        std::memcpy(v, item.position, sizeof v);
        out = EVector3{ f32(v[0]), f32(v[1]), f32(v[2]) };
    } else {
        f32 v[3];
        std::memcpy(v, item.position, sizeof v);
        out = EVector3{ v[0], v[1], v[2] };
    }
}

void ERModel::WriteVertexPosition(const ERModel& model, const WeldItem& item, const EVector3& position)
{
    // Writes exactly the bytes the position occupies, 6 or 12, so whatever follows it in the
    // stride is kept.
    if (model.mOptions[1] != 0) {
        const s16 v[3] = { ToShortCoordinate(position.x), ToShortCoordinate(position.y), ToShortCoordinate(position.z) };
        std::memcpy(item.position, v, sizeof v);
    } else {
        const f32 v[3] = { position.x, position.y, position.z };
        std::memcpy(item.position, v, sizeof v);
    }
}

void ERModel::WeldSeams(ERModel* other, f32 distance)
{
    // Option word 3: the model may be welded.
    if (other == nullptr || mOptions[3] == 0 || other->mOptions[3] == 0)
        return;
    // Brings the distance into the units of the stored vertices: a distance of 0.5 at scale 0.25
    // gives a t of 2.
    const f32 t = distance / UniformScale();
    const bool compressed = mOptions[1] != 0;

    // The sweep runs along the longest axis of A's box; on equal extents the lower axis.
    u32 axis = 0;
    // The longest axis spreads the keys furthest apart, which keeps the number of vertices inside
    // a window small.
    for (u32 a = 1; a < 3; ++a) {
        if (mBox.v[3 + a] - mBox.v[a] > mBox.v[3 + axis] - mBox.v[axis])
            axis = a;
    }

    // The maps store the addresses of items in this arena, so it must outlive their use.
    EArena   arena(kWeldChunkBytes);
    WeldSide sides[2];
    ERModel* models[2] = { this, other };
    for (u32 m = 0; m < 2; ++m) {
        EachVertex(*models[m], compressed, [&](void* position, s8* normal) {
            WeldItem* item = static_cast<WeldItem*>(arena.Alloc(sizeof(WeldItem), kWeldItemAlignment));
            if (item == nullptr)
                return;                    // out of memory: the vertex stays where it is
            *item = WeldItem{ position, normal, 0 };
            EVector3 p;
            // The key is the vertex's coordinate before any welding and is not updated later,
            // while EachNear reads the position afresh from the vertex data.
            ReadVertexPosition(p, *this, *item);
            sides[m].map.Insert(OnAxis(p, axis), reinterpret_cast<uintptr_t>(item), true);
        });
    }

    EachVertex(*other, compressed, [&](void* position, s8*) {
        EVector3 p;
        // Read when its turn comes, so a B vertex that an earlier step has moved is searched from
        // its new place.
        ReadVertexPosition(p, *this, WeldItem{ position, nullptr, 0 });
        const f32 k = OnAxis(p, axis);

        // The neighbours of p in A, then in B; without any in A, B is not searched.
        for (WeldSide& side : sides) {
            side.positionSum = side.normalSum = EVector3{ 0.0f, 0.0f, 0.0f };
            side.count = 0;
            // If the marker cannot be inserted, the side's count stays 0 and this vertex welds
            // nothing.
            side.marker = side.map.Insert(k, 0, true);
            if (side.marker != nullptr) {
                side.EachNear(*this, p, k, t, [&](const WeldItem& item, const EVector3& q) {
                    side.positionSum = Add(side.positionSum, q);
                    if (item.normal != nullptr) {
                        EVector3 n;
                        EVector3::FromSignedBytes(n, item.normal);
                        side.normalSum = Add(side.normalSum, n);
                    }
                    ++side.count;
                });
            }
            if (sides[0].count == 0)
                break;
        }

        if (sides[0].count != 0 && sides[1].count != 0) {
            // Each side is averaged first and then the two averages, so a side with more vertices
            // does not pull harder: A at 10 and 12 with B at 13 gives (11 + 13) / 2 = 12, not the
            // plain mean of 11.67.
            const EVector3 target = Scale(Add(Scale(sides[0].positionSum, 1.0f / f32(sides[0].count)),
                                              Scale(sides[1].positionSum, 1.0f / f32(sides[1].count))), 0.5f);
            // Taken from A's neighbours alone and written to both sides, so that the shading runs
            // on across the seam.
            const EVector3 normal = NormalizedNonZero(Scale(sides[0].normalSum, 1.0f / f32(sides[0].count)));
            for (WeldSide& side : sides) {
                // Walks the same window again, and nonzero counts guarantee that both markers are
                // there. Marking an item done after writing it does not disturb the walk, since
                // its key and its links stay the same.
                side.EachNear(*this, p, k, t, [&](WeldItem& item, const EVector3&) {
                    WriteVertexPosition(*this, item, target);
                    if (item.normal != nullptr)
                        EVector3::ToSignedBytes(normal, item.normal);
                    item.done = 1;
                });
            }
        }

        // The markers go after every B vertex, welded or not, so each search begins with only
        // vertex items in the maps.
        for (u32 m = 2; m-- > 0;) {
            if (sides[m].marker != nullptr)
                sides[m].map.RemoveNode(sides[m].marker);
            sides[m].marker = nullptr;
        }
    });

    // The maps are emptied before the arena, so that no node is left pointing at a released item.
    sides[0].map.Clear();
    sides[1].map.Clear();
    arena.Reset();
}
