// Sub-model shader entries: drawing through recorded lists, morph targets, lattice deformation, the
// texture-coordinate transform and the queries the model uses; and the record's operations over them.
#include <cstring>

#include "graphics/e_materialstate.h"
#include "graphics/e_morphlattice.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_submodelshader.h"
#include "sdk_os.h"

namespace {

// Each entry draws by applying its material pass and calling one recorded list, so a change to
// vertex data shows only after the list is recorded again. The source streams sit in mBlocks;
// binding a morph target or a lattice adds mDeform, copies of those blocks that share every stream
// but the positions. A deformation step runs in a fixed order: clear the deform positions to zero,
// add weighted target offsets, add lattice offsets, then add the source positions and record.
// Until that last step mDeform holds offsets, afterwards whole positions. ESubModelShaderList
// passes each operation on to its entries in order.
constexpr f32 kFixedOne = 4096.0f;
constexpr u32 kDrawApply = 0, kDrawAlternate = 1, kDrawNoPass = 2;

s16   TruncatedToShort(f32 v) { return EMorphLattice::TruncatedToShort(v); }

// Position entry `v` of a stream as three values in the stream's own units (compressed: raw 16-bit).
void ReadXyz(const void* stream, bool compressed, u32 v, f32 out[3])
{
    if (compressed) {
        s16 s[3];
        // The copy takes three components and leaves out the fourth. Values stay raw, so callers
        // divide by 4096 where they need units: 2048 reads as 2048, meaning 0.5.
        std::memcpy(s, static_cast<const u8*>(stream) + size_t(v) * ESubModelBlock::kShortVertexBytes, sizeof s);
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
    } else {
        std::memcpy(out, static_cast<const u8*>(stream) + size_t(v) * ESubModelBlock::kFloatVertexBytes, 12);
    }
}

// Counterpart of ReadXyz, with input in the same stream units. It leaves the fourth component of
// the destination alone, which is why ApplyMorph has to copy w itself.
void WriteXyz(void* stream, bool compressed, u32 v, const f32 in[3])
{
    if (compressed) {
        const s16 s[3] = { TruncatedToShort(in[0]), TruncatedToShort(in[1]), TruncatedToShort(in[2]) };
        std::memcpy(static_cast<u8*>(stream) + size_t(v) * ESubModelBlock::kShortVertexBytes, s, sizeof s);
    } else {
        std::memcpy(static_cast<u8*>(stream) + size_t(v) * ESubModelBlock::kFloatVertexBytes, in, 12);
    }
}

// The first position component as the raw 16-bit integer stored first (a float's high half).
s32 FirstComponentRaw(const void* stream, bool compressed, u32 v)
{
    const u8* at = static_cast<const u8*>(stream) + size_t(v) * (compressed ? 8u : 16u);
    if (compressed) {
        s16 s;
        std::memcpy(&s, at, 2);
        return s;
    }
    u32 bits;
    std::memcpy(&bits, at, 4);
    // The result is a sort of key, not a coordinate: 1.0f has the bits 0x3F800000 and gives
    // 0x3F80, or 16256. Shifting the loaded word picks the high half whatever the byte order of
    // the host.
    return s16(u16(bits >> 16));
}

} // namespace

// ---- Drawing -----------------------------------------------------------------------------------------------

s32 ESubModelShader::DrawBlock(u32 indexCount, ERenderDevice* device, const ESubModelBlock& b) const
{
    // The index count serves only as a gate here; the strip length and the result both come from
    // vertexCount.
    if (indexCount < 3 || device == nullptr)
        return 0;
    const u32 twoSets = (mFlags & kTwoSets) ? 1 : 0;
    // Display data takes precedence over the plain strip, and that path passes no weight stream to
    // the device.
    if (mFlags & kDisplayData) {
        if (IsCompressed())
            device->DrawPrecompiledCompactInPlace(b.display, s32(b.displayBytes), s32(b.vertexCount), b.positions,
                                                  b.uvs, b.colours, b.normals, twoSets);
        else
            device->DrawPrecompiledInPlace(b.display, s32(b.displayBytes), s32(b.vertexCount), b.positions, b.uvs,
                                           b.colours, b.normals, twoSets);
    } else if (IsCompressed()) {
        device->DrawCompactStripInPlace(b.vertexCount, b.positions, b.uvs, b.colours, b.normals, b.weights, twoSets);
    } else {
        device->DrawStripInPlace(b.vertexCount, b.positions, b.uvs, b.colours, b.normals, b.weights, twoSets);
    }
    // A strip of n vertices holds n - 2 triangles, so 10 vertices answer 8.
    return s32(b.vertexCount) - 2;
}

// Replaces the entry's list with a recording of the given blocks, which are either mBlocks or
// mDeform. Without a renderer the old list stays; without a recording device the entry ends up
// with no list and Draw calls nothing.
void ESubModelShader::RecordBlocks(const std::vector<ESubModelBlock>& blocks, const char* label, bool gradient,
                                   f32 low, f32 high)
{
    if (gRenderer == nullptr)
        return;
    if (mDisplayList) {
        // The pointer is cleared along with the hand-over, so an early return below cannot leave
        // Draw calling a list that is due for deletion.
        gRenderer->DeleteListLater(mDisplayList);
        mDisplayList = nullptr;
    }
    ERenderDevice* device = gRenderer->GetDevice(1);
    if (device == nullptr)
        return;
    device->SetDebugLabel(label);
    const EShaderPass* pass = GetPass();
    const u8           source = pass ? pass->GetState().Stages[0].TextureCoordinateSource : 0;
    // The hint is 1 when the first stage's coordinate source is anything but 0, 2 or 3, or when
    // either stage is selectable. An entry without a pass counts as source 0. It is set back to 0
    // before the device is released.
    device->SetMaterialHint((source != 0 && source != 2 && source != 3) || UsesIndexTable() ? 1 : 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const ESubModelBlock& b = blocks[i];
        // At most four matrix indices are set, so a block with six bones sets slots 0 to 3. They
        // must precede the block's draw, which is recorded with them.
        if (b.hasBoneRecords && b.boneCount)
            for (u32 k = 0; k < b.boneCount && k < 4; ++k)
                device->SetMatrixIndex(k, b.matrixIndex[k]);
        if (gradient && b.vertexCount != 0) {
            // A weight stream of gradient bytes along the first position component.
            u8* stream = static_cast<u8*>(AllocStream(b.vertexCount * ESubModelBlock::kWeightBytes));
            if (stream != nullptr) {
                for (u32 v = 0; v < b.vertexCount; ++v) {
                    // A vertex without a position entry of its own takes 0 instead of reading past
                    // the stream.
                    const f32 x = v < b.positionCount ? f32(FirstComponentRaw(b.positions, IsCompressed(), v)) : 0.0f;
                    // An empty range would divide by zero, so it becomes a step: full at or above
                    // `high`, none below. With low 0, high 200 and x 50, t is 0.25, c is 63 and
                    // the four bytes are 63, 63, 192, 192.
                    f32       t = high != low ? (x - low) / (high - low) : (x >= high ? 1.0f : 0.0f);
                    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
                    const u8 c = u8(t * 255.0f);
                    u8*      w = stream + 4 * v;
                    w[0] = c;
                    w[1] = c;
                    w[2] = u8(255 - c);
                    w[3] = u8(255 - c);
                }
                // The processor wrote through its data cache; the store puts the bytes in main
                // memory, where the graphics hardware reads them.
                DCStoreRange(stream, b.vertexCount * ESubModelBlock::kWeightBytes);
                u8* old = mBlocks[i].weights;
                mBlocks[i].weights = stream;
                // A deform block shares its weight pointer with the source block, so it must be
                // moved to the new stream before the old one is freed, or it would point at freed
                // memory.
                if (i < mDeform.size() && mDeform[i].weights == old)
                    mDeform[i].weights = stream;
                FreeStream(old);
            }
        }
        DrawBlock(b.indexCount, device, gradient ? mBlocks[i] : b);
    }
    device->SetMaterialHint(0);
    mDisplayList = gRenderer->ReleaseDevice(device);
}

// Once deform blocks exist they are recorded in place of the source blocks, with whatever
// positions the last morph step left in them.
void ESubModelShader::BuildDisplayList(const char* label, bool gradient, f32 low, f32 high)
{
    RecordBlocks(mDeform.empty() ? mBlocks : mDeform, label, gradient, low, high);
}

void ESubModelShader::BuildDisplayListFor(ESubModelSetup& setup)
{
    // Option byte 9 turns the gradient on; a null option table means no gradient.
    BuildDisplayList(setup.name, setup.options && setup.options[9] != 0, setup.minimum, setup.maximum);
    if (const EShaderPass* pass = GetPass()) {
        const EShaderStage& s = pass->GetState().Stages[0];
        // One blending entry with a 1 in equation word 0, 1 or 3 is enough to set the count. Word
        // 2 is not tested, and other entries leave the count as it was, so the order of entries
        // does not matter.
        if ((s.BlendFlags & EShaderStage::kBlend) &&
            (s.BlendEquation[0] == 1 || s.BlendEquation[1] == 1 || s.BlendEquation[3] == 1))
            setup.count = 1;
    }
}

void ESubModelShader::Draw(ERenderDevice* device, u32 passMode) const
{
    if (device == nullptr)
        return;
    // In the no-pass mode, or when the entry has no pass, the device keeps the material state it
    // already has.
    if (EShaderPass* pass = passMode == kDrawNoPass ? nullptr : GetPass()) {
        if (passMode == kDrawApply)
            pass->Apply(device, 0);
        else
            pass->ApplyUntextured(device);
    }
    // The parameter is set in every mode and ahead of the list call, so the list runs with this
    // entry's value.
    device->SetFloatOption(0, mDrawParameter);
    if (mDisplayList)
        device->CallList(mDisplayList);
}

// ---- Morph targets -----------------------------------------------------------------------------------------

bool ESubModelShader::SetMorphTarget(ESubModelShader* target, u32 slot)
{
    // These checks are what lets AccumulateMorph index the target's blocks and positions by this
    // entry's own counts without testing them again.
    if (slot >= kMorphSlots || target == nullptr || target->mBlocks.size() != mBlocks.size() ||
        target->IsCompressed() != IsCompressed())
        return false;
    for (size_t i = 0; i < mBlocks.size(); ++i)
        if (target->mBlocks[i].vertexCount != mBlocks[i].vertexCount ||
            target->mBlocks[i].positionCount != mBlocks[i].positionCount)
            return false;
    // The first target creates the deform blocks; later targets share them.
    if (mDeform.empty() && !MakeDeformBlocks())
        return false;
    // Only the pointer is kept, so the target must stay alive until its slot is cleared.
    mTargets[slot] = target;
    return true;
}

// The deform blocks stay in place, since other slots or lattices may still use them; ResetMorph
// releases them.
void ESubModelShader::ClearMorphTarget(u32 slot)
{
    if (slot < kMorphSlots)
        mTargets[slot] = nullptr;
}

// Turns this entry's absolute positions into offsets from `base`, in place, because
// AccumulateMorph adds target values on top of the base shape. A compressed x of 6144 against a
// base of 4096 becomes 2048, an offset of 0.5. The mark stops a second call from subtracting the
// base again.
void ESubModelShader::MakeMorphDelta(const ESubModelShader& base)
{
    if (mDeltaMark || base.mBlocks.size() != mBlocks.size() || base.IsCompressed() != IsCompressed())
        return;
    for (size_t i = 0; i < mBlocks.size(); ++i) {
        ESubModelBlock& b = mBlocks[i];
        if (base.mBlocks[i].positionCount != b.positionCount)
            continue;
        for (u32 v = 0; v < b.positionCount; ++v) {
            f32 t[3], s[3];
            ReadXyz(b.positions, IsCompressed(), v, t);
            ReadXyz(base.mBlocks[i].positions, IsCompressed(), v, s);
            for (u32 a = 0; a < 3; ++a)
                t[a] = IsCompressed() ? (t[a] / kFixedOne - s[a] / kFixedOne) * kFixedOne : t[a] - s[a];
            WriteXyz(b.positions, IsCompressed(), v, t);
        }
    }
    mDeltaMark = 1;
}

bool ESubModelShader::MakeDeformBlocks()
{
    // The copy shares all stream pointers with mBlocks; the loop then gives each block a position
    // stream of its own.
    mDeform = mBlocks;
    for (ESubModelBlock& d : mDeform) {
        const u32 bytes = d.positionCount * PositionBytes();
        d.positions = AllocStream(bytes);
        if (bytes != 0 && d.positions == nullptr) {
            for (ESubModelBlock& f : mDeform)
                if (&f != &d && f.positions != nullptr)
                    FreeStream(f.positions), f.positions = nullptr;
            mDeform.clear();
            return false;
        }
        // Zero means no offset, the state AccumulateMorph and UpdateLattices expect to add to.
        if (d.positions)
            std::memset(d.positions, 0, bytes);
    }
    return true;
}

// Needed before each new accumulation: ApplyMorph leaves whole positions in these streams, and
// adding to those would count the base twice.
void ESubModelShader::ClearMorph()
{
    for (ESubModelBlock& d : mDeform)
        if (d.positions)
            std::memset(d.positions, 0, size_t(d.positionCount) * PositionBytes());
}

// Adds the weighted offsets to what the deform positions already hold, so two calls without a
// clear add up. A compressed offset of 2048 at weight 0.25 contributes 0.125, stored as 512.
void ESubModelShader::AccumulateMorph(const f32 weights[kMorphSlots])
{
    for (size_t i = 0; i < mDeform.size(); ++i) {
        ESubModelBlock& d = mDeform[i];
        for (u32 v = 0; v < d.positionCount; ++v) {
            f32  sum[3] = { 0, 0, 0 };
            bool any = false;
            for (u32 k = 0; k < kMorphSlots; ++k) {
                // Empty slots and zero weights are passed over, so a stale weight on a cleared
                // slot does no harm.
                if (weights[k] == 0.0f || mTargets[k] == nullptr)
                    continue;
                f32 t[3];
                ReadXyz(mTargets[k]->mBlocks[i].positions, IsCompressed(), v, t);
                for (u32 a = 0; a < 3; ++a)
                    sum[a] += weights[k] * (IsCompressed() ? t[a] / kFixedOne : t[a]);
                any = true;
            }
            // A vertex with no active target is not written back and keeps its present offset.
            if (!any)
                continue;
            f32 p[3];
            ReadXyz(d.positions, IsCompressed(), v, p);
            for (u32 a = 0; a < 3; ++a)
                p[a] = IsCompressed() ? (p[a] / kFixedOne + sum[a]) * kFixedOne : p[a] + sum[a];
            WriteXyz(d.positions, IsCompressed(), v, p);
        }
    }
}

// Last step of a deformation: turns offsets into whole positions and records them. It must run
// once per clear, since a second run would add the base again.
bool ESubModelShader::ApplyMorph()
{
    if (mDeform.empty())
        return false;
    for (size_t i = 0; i < mDeform.size(); ++i) {
        ESubModelBlock&       d = mDeform[i];
        const ESubModelBlock& b = mBlocks[i];
        for (u32 v = 0; v < d.positionCount; ++v) {
            f32 p[3], base[3];
            ReadXyz(d.positions, IsCompressed(), v, p);
            ReadXyz(b.positions, IsCompressed(), v, base);
            for (u32 a = 0; a < 3; ++a)
                p[a] = IsCompressed() ? (p[a] / kFixedOne + base[a] / kFixedOne) * kFixedOne : p[a] + base[a];
            WriteXyz(d.positions, IsCompressed(), v, p);
            // w comes from the base.
            const u32 stride = PositionBytes(), half = stride / 4;
            std::memcpy(static_cast<u8*>(d.positions) + size_t(v) * stride + 3 * half,
                        static_cast<const u8*>(b.positions) + size_t(v) * stride + 3 * half, half);
        }
        // The positions must reach main memory before the graphics hardware fetches them for the
        // new list.
        if (d.positions)
            DCStoreRange(d.positions, d.positionCount * PositionBytes());
    }
    RecordBlocks(mDeform, "ESubModelShader::ApplyMorph", false, 0.0f, 0.0f);
    // The list was dropped before recording when a renderer exists, so a null here means no device
    // could be had.
    return mDisplayList != nullptr;
}

// Answers model units: a compressed 2048 comes out as 0.5. The value is a whole position only
// after ApplyMorph; between the clear and that call it is an offset.
bool ESubModelShader::GetDeformPosition(u32 block, u32 vertex, EVector3& out) const
{
    if (block >= mDeform.size() || vertex >= mDeform[block].positionCount)
        return false;
    f32 p[3];
    ReadXyz(mDeform[block].positions, IsCompressed(), vertex, p);
    const f32 s = IsCompressed() ? 1.0f / kFixedOne : 1.0f;
    out = EVector3{ p[0] * s, p[1] * s, p[2] * s };
    return true;
}

// ---- Lattices ----------------------------------------------------------------------------------------------

void ESubModelShader::BindLattices(EMorphLattice* lattices, u32 count)
{
    // Binding starts afresh each time; matches are sought in the source blocks, whose colours and
    // positions the deformation does not change.
    mBindings.clear();
    // Positions in lattice units (12 fraction bits): compressed values as they are, floats x 4096.
    const f32 toLattice = IsCompressed() ? 1.0f : kFixedOne;
    for (u32 l = 0; l < count && lattices; ++l) {
        EMorphLattice& lattice = lattices[l];
        if (!lattice.HasCells())
            continue;              // no cell: nothing could be placed in it
        LatticeBinding binding{ &lattice, {} };
        for (u32 bi = 0; bi < mBlocks.size(); ++bi) {
            const ESubModelBlock& b = mBlocks[bi];
            if (!b.colours)
                continue;
            // Only vertices that own a position entry can be moved.
            const u32 n = b.vertexCount < b.positionCount ? b.vertexCount : b.positionCount;
            for (u32 v = 0; v < n; ++v) {
                const u8 c = b.colours[4 * v];
                // The first colour byte is half the lattice's id byte, so 64 belongs to a lattice
                // whose id byte is 128. Zero marks a vertex that belongs to no lattice.
                if (c == 0 || u32(c) * 2 != lattice.GetIdByte())
                    continue;
                bool taken = false;
                // The first lattice to place a vertex keeps it, because two bindings would each
                // add a full offset. Only earlier bindings are searched, as one lattice visits
                // each vertex once.
                for (const LatticeBinding& earlier : mBindings)
                    for (const LatticeEntry& e : earlier.entries)
                        taken = taken || e.tag == ((bi << 16) | v);
                if (taken)
                    continue;
                f32 p[3];
                ReadXyz(b.positions, IsCompressed(), v, p);
                LatticeEntry e{};
                const EVector3 at{ p[0] * toLattice, p[1] * toLattice, p[2] * toLattice };
                // A vertex outside the cells is not recorded, so a later lattice with the same id
                // may still take it.
                if (!lattice.FindCell(at, e.fraction, e.cell))
                    continue;
                // Block index in the high 16 bits, vertex in the low 16: vertex 5 of block 2 is
                // 0x20005. UpdateLattices splits it the same way, so a block's bound vertices must
                // stay below 65536.
                e.tag = (bi << 16) | v;
                binding.entries.push_back(e);
            }
        }
        if (!binding.entries.empty())
            mBindings.push_back(std::move(binding));
    }
    // With nothing bound, no deform blocks are made and existing ones keep their colours.
    if (mBindings.empty())
        return;
    if (mDeform.empty() && !MakeDeformBlocks()) {
        mBindings.clear();
        return;
    }
    // Only the pointers in the deform copies are cleared; the source blocks keep their colours, so
    // the lattices can be bound again.
    for (ESubModelBlock& d : mDeform)
        d.colours = nullptr;       // the colours carry lattice ids, not colours
}

// Adds each bound vertex's lattice displacement to the offset already there, so morph targets and
// lattices combine. Run it after the clear and before ApplyMorph.
void ESubModelShader::UpdateLattices()
{
    const f32 toLattice = IsCompressed() ? 1.0f : kFixedOne;
    for (const LatticeBinding& binding : mBindings) {
        for (const LatticeEntry& e : binding.entries) {
            const u32 bi = e.tag >> 16, v = e.tag & 0xFFFF;
            // Bindings can outlast the deform blocks they index, so each tag is checked before
            // use.
            if (bi >= mDeform.size() || v >= mDeform[bi].positionCount)
                continue;
            EVector3 q;
            if (!binding.lattice->Evaluate(e.cell, e.fraction, q))
                continue;
            f32 base[3], p[3];
            ReadXyz(mBlocks[bi].positions, IsCompressed(), v, base);
            ReadXyz(mDeform[bi].positions, IsCompressed(), v, p);
            // Back from lattice units to stream units. For floats, a result of 6144 is 1.5; with a
            // base of 1.0 the offset grows by 0.5, and ApplyMorph's addition of the base then
            // lands the vertex on 1.5.
            const f32 lattice[3] = { q.x / toLattice, q.y / toLattice, q.z / toLattice };
            for (u32 a = 0; a < 3; ++a)
                p[a] += lattice[a] - base[a];
            WriteXyz(mDeform[bi].positions, IsCompressed(), v, p);
        }
    }
}

// ---- Texture coordinates and queries -------------------------------------------------------------------------

void ESubModelShader::TransformTexcoords(u32 id, const f32 other[4], const f32 own[4], const char* label,
                                         bool rebuild)
{
    const f32* t = mShaderId == id ? own : other;   // scale u, scale v, offset u, offset v
    // An identity transform would change nothing, so the streams are left untouched.
    const bool identity = t[0] == 1.0f && t[1] == 1.0f && t[2] == 0.0f && t[3] == 0.0f;
    if (!identity && (mFlags & kTexcoords)) {
        const u32 sets = mFlags & kTwoSets ? 2 : 1;
        // The coordinates are rewritten in place, so repeated calls compound. Deform blocks share
        // these streams and see the change too.
        for (ESubModelBlock& b : mBlocks) {
            if (!b.uvs)
                continue;
            for (u32 i = 0; i < b.uvCount * sets * 2; ++i) {
                // Scalars alternate u and v across all sets: even ones use t[0] and t[2], odd ones
                // t[1] and t[3].
                const f32 scale = t[i & 1], offset = t[2 + (i & 1)];
                if (IsCompressed()) {
                    s16 s;
                    std::memcpy(&s, static_cast<u8*>(b.uvs) + 2 * size_t(i), 2);
                    // Scale and offset apply in real units: a stored 2048 with scale 2 and offset
                    // 0.5 becomes 1.5, stored as 6144.
                    s = TruncatedToShort((s / kFixedOne * scale + offset) * kFixedOne);
                    std::memcpy(static_cast<u8*>(b.uvs) + 2 * size_t(i), &s, 2);
                } else {
                    f32 f;
                    std::memcpy(&f, static_cast<u8*>(b.uvs) + 4 * size_t(i), 4);
                    f = f * scale + offset;
                    std::memcpy(static_cast<u8*>(b.uvs) + 4 * size_t(i), &f, 4);
                }
            }
            DCStoreRange(b.uvs, b.uvCount * UvBytes());
        }
    }
    // Rebuilding happens even when the transform was an identity, so this call also serves to make
    // the first list.
    if (rebuild)
        BuildDisplayList(label, false, 0.0f, 0.0f);
}

bool ESubModelShader::UsesIndexTable() const
{
    const EShaderPass* pass = GetPass();
    if (pass == nullptr)
        return false;
    const EMaterialState& s = pass->GetState();
    // One selectable stage out of the two is enough.
    return ((s.Stages[0].StateFlags | s.Stages[1].StateFlags) & EShaderStage::kSelectable) != 0;
}

// An index past the table, or an entry without a pass, answers 0.
u32 ESubModelShader::GetIndexTableEntry(u32 k) const
{
    const EShaderPass* pass = GetPass();
    return pass && k < EMaterialState::kIndexTableWords ? pass->GetState().IndexTable[k] : 0;
}

// Widens the range the caller passes in, so both values must be seeded first and several entries
// can share them. The results are raw keys from FirstComponentRaw, the same scale RecordBlocks
// expects for its gradient limits.
void ESubModelShader::GetFirstComponentRange(f32& minimum, f32& maximum) const
{
    for (const ESubModelBlock& b : mBlocks) {
        for (u32 v = 0; v < b.positionCount; ++v) {
            const f32 x = f32(FirstComponentRaw(b.positions, IsCompressed(), v));
            minimum = x < minimum ? x : minimum;
            maximum = x > maximum ? x : maximum;
        }
    }
}

// ---- The record's operations ---------------------------------------------------------------------------------

void ESubModelShaderList::BindPasses(ERenderDevice* device)
{
    for (auto& s : mShaders)
        s->Draw(device, kDrawApply);
}

// Leaves the material state to the caller: each list runs with whatever passes the device already
// holds.
void ESubModelShaderList::Submit(ERenderDevice* device)
{
    for (auto& s : mShaders)
        s->Draw(device, kDrawNoPass);
}

void ESubModelShaderList::SubmitAlternate(ERenderDevice* device)
{
    for (auto& s : mShaders)
        s->Draw(device, kDrawAlternate);
}

void ESubModelShaderList::Setup(ESubModelSetup& setup)
{
    for (auto& s : mShaders)
        s->BuildDisplayListFor(setup);
}

void ESubModelShaderList::Prepare(const ETexcoordRemap& remap, u32 option)
{
    // Without an alternate shader id no entry is told apart, not even one whose shader id is 0.
    const f32* alternate = remap.alternateShader != 0 ? remap.alternate : remap.main;
    for (auto& s : mShaders)
        s->TransformTexcoords(remap.alternateShader, remap.main, alternate, "ESubModelShaderList::Prepare",
                              option == 0);
}

void ESubModelShaderList::AddMorphTarget(ESubModelShaderList* target, u32 slot)
{
    if (target == nullptr)
        return;
    // Entries are paired by position up to the shorter list. A pair whose blocks do not match is
    // refused by SetMorphTarget and simply gets no target.
    for (size_t i = 0; i < mShaders.size() && i < target->mShaders.size(); ++i)
        mShaders[i]->SetMorphTarget(target->mShaders[i].get(), slot);
}

void ESubModelShaderList::RemoveMorphTarget(u32 slot)
{
    for (auto& s : mShaders)
        s->ClearMorphTarget(slot);
}

// Call it on the target's record with the base shape as the argument; it is this record's
// positions that are rewritten.
void ESubModelShaderList::MakeDelta(const ESubModelShaderList& other)
{
    for (size_t i = 0; i < mShaders.size() && i < other.mShaders.size(); ++i)
        mShaders[i]->MakeMorphDelta(*other.mShaders[i]);
}

void ESubModelShaderList::BeginMorph()
{
    for (auto& s : mShaders)
        s->ClearMorph();
}

// The result is true even when no entry has a target.
bool ESubModelShaderList::ComputeMorph(const f32 weights[kMorphSlots])
{
    for (auto& s : mShaders)
        s->AccumulateMorph(weights);
    return true;
}

// Handles the lattice part only; the weighted targets are added by ComputeMorph.
void ESubModelShaderList::UpdateMorph()
{
    for (auto& s : mShaders)
        s->UpdateLattices();
}

void ESubModelShaderList::ApplyMorph()
{
    for (auto& s : mShaders)
        s->ApplyMorph();
}

void ESubModelShaderList::BindMorphGroups(EMorphLattice* lattices, u32 count)
{
    for (auto& s : mShaders)
        s->BindLattices(lattices, count);
}

// Drops all targets along with the deform blocks, so a later morph has to set its targets again.
void ESubModelShaderList::ResetMorph()
{
    for (auto& s : mShaders) {
        for (u32 k = 0; k < kMorphSlots; ++k)
            s->ClearMorphTarget(k);
        s->FreeDeformBlocks();
    }
}

void ESubModelShaderList::FreeStreams()
{
    for (auto& s : mShaders)
        s->Release();
}

void ESubModelShaderList::FreeMorphStreams()
{
    ResetMorph();
}
