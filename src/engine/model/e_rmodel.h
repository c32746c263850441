// Model resources: the geometry that scene instances, world objects and characters draw, in the "models" set.
//
// A model owns an array of sub-model records (the renderer's ESubModelShaderList), each a list of shader
// entries (groups) with vertex blocks, a display list and a shader; the model adds bounds, a uniform scale,
// attachment points, transform tables and sets, point records, morph lattices (its morph groups, whose
// weights are channels) and up to twelve morph targets (other models of
// the same layout, blended in by weight). Drawing is the renderer's; the model decides the order in which
// bone-attached sub-models are drawn. While a model lies unused in its set its groups hold no shader; they
// take their shaders again on the next reference (on the Resource Loader thread waiting for them, on other
// threads only when all are loaded). The seams between two part models of a character are closed by
// welding their nearby vertices together (WeldSeams), directly in the vertex streams.
//
// MODL payload (resource header "MODL", versions 57 and 58), big-endian, byte-packed:
//   u32 header word; 48 bytes of header block; u8 attach id;
//   u32 N, N attachment points of 64 bytes: 4 u8 bone indexes, 3 unused bytes, u8 id, i16 sub-model, i16
//     group, i16 stream, i16 vertex, 4 f32 bone weights, 3 f32 position, 4 unused bytes, 3 f32 normal,
//     4 unused bytes;
//   u32 count and the morph lattices (EMorphLattice's stored record);
//   u32 count and the transform tables (ETransformTable), u32 count and the transform sets
//     (EModelTransformSet), u32 M and M 28-byte point records (EModelPointRecord), which are the model's
//     lights (EModelLight);
//   one unused byte; f32 scale; u32 S and S sub-model records (ESubModelShaderList: u32 bone index, u32
//     entry count, the entries; versions 57 and 58 differ only in the entries' normals);
//   4 f32 bounding sphere; 6 f32 bounding box; 6 f32 second box;
//   u8 option bits, u8 skinned-matrix flag, u8 16-bit-positions flag, u8 sort flag.
// Every count is checked against the bytes that remain before anything is sized by it. A payload whose
// counts do not fit, whose elements cannot be read, or whose lists cannot grow is refused, and so is a file
// with another signature or version (the header check reports it): the set's create answers null, and a
// reload of a refused payload leaves the model empty.
//
// Everything a model owns, and the model itself, lives in the models set's memory. Models are read on the
// loading thread; drawing and morphing happen on the Application thread.
#pragma once

#include <cstddef>

#include "graphics/e_morphlattice.h"
#include "graphics/e_submodelshader.h"
#include "io/e_resourceheader.h"
#include "math/e_bound.h"
#include "math/e_matrix.h"
#include "math/e_transformtable.h"
#include "model/e_modeltransformset.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "resource/e_setheaparray.h"

class ERenderDevice;
class EStream;

// An attachment point of a parent model, where a child model is attached.
struct EAttachmentPoint {
    u8       bones[4];         // indexes into the bone palette
    u8       id;
    s16      subModel;         // with group, stream and vertex: the vertex that places the point
    s16      group;
    s16      stream;
    s16      vertex;
    f32      weights[4];       // bone weights
    EVector3 position;         // rewritten with the looked-up vertex position
    EVector3 normal;
};

constexpr u32 kAttachmentPointBytes = 64;

// A light the model declares (a lamp's bulb), as its point record stores it: u16 kind, two bytes the model
// keeps, u32 the bone the light follows, colour (3 f32), intensity (f32), radius (f32). The bone is what the
// file says: its users check it against their skeleton's bone count.
struct EModelLight {
    static constexpr u16 kPoint = 0;
    static constexpr u16 kDirectional = 1;

    u16      kind;
    u32      bone;
    EVector3 colour;
    f32      intensity;
    f32      radius;

    static EModelLight From(const EModelPointRecord& record);
};

// The per-bone state the animation keeps (68 bytes a bone); bit 3 of its first word hides the bone.
struct EModelBoneState {
    static constexpr u32 kHidden = 1u << 3;

    u32 flags;
    u8  animation[64];         // the animation's own
};
static_assert(sizeof(EModelBoneState) == 68, "bone states are indexed by bone with a stride of 68 bytes");

inline EResourceSet* EModelSetOf() { return &gModelSet; }

class ERModel : public EResource {
    E_STORABLE_DECLARE(ERModel)

public:
    static constexpr u32 kSignature = ESignature("MODL");
    static constexpr u32 kMinVersion = 57;
    static constexpr u32 kMaxVersion = 58;
    static constexpr u32 kMorphSlots = ESubModelShaderList::kMorphSlots;
    static constexpr u32 kOptionWords = 10;
    static constexpr u32 kHeaderBlockBytes = 48;

    // option bits
    static constexpr u8 kOptionBindMorphGroups = 1u << 5;
    static constexpr u8 kOptionSkipSetup = 1u << 4;

    template <typename T> using Array = ESetHeapArray<T, &EModelSetOf>;

    // The models set's reader: a model in the set's memory with the id, read from the stream at its
    // payload; null when the file is refused. InstallReader hands it to the set.
    static EResource* ReadForSet(EKindSet& set, EStream* stream, u32 size, u32 id);
    static void       InstallReader();

    ERModel();
    ~ERModel() override;

    // Reads a MODL file from the stream. False when the header is refused (nothing read) or the payload is
    // (the model is then left empty).
    bool ReadModel(EStream& stream);
    void Reload(EStream* stream) override;             // null stream: nothing

    void ReleaseDependencies() override;               // every group drops its shader, keeping the id
    void AcquireDependencies() override;               // every group gets its shader again, waiting
    bool TryAcquireDependencies() override;            // only loaded shaders; all or none

    // ---- Geometry ---------------------------------------------------------------------------------------
    const EMatrix4& GetScaleMatrix();                   // the scale on all three axes; identity for scale 0
    u32  GetGroupCount() const;                         // over all sub-models
    void GetBoundingSphere(const EMatrix4& m, EBoundSphere& out) const;
    void GetBounds(const EMatrix4& m, EBoundBox& out) const;
    // Widens the x and y of `box` by every vertex whose z is below the box's maximum z (its height limit);
    // the minimum z is neither read nor written.
    void GetFootprint(EBoundBox& box) const;

    // ---- Drawing ----------------------------------------------------------------------------------------
    void SubmitSubModels(ERenderDevice* device);
    void SubmitSubModelsAlternate(ERenderDevice* device);
    void BindSubModelShaders(ERenderDevice* device);
    void VisitSubModels(u32 value);
    void VisitSubModelGroups(u32 value);
    // Moves the texture coordinates of every sub-model into a rectangle (ETexcoordRemap), once in the
    // model's life: a second call does nothing, which is why a caller that remaps keeps a private copy.
    void PrepareSubModels(const ETexcoordRemap& remap);
    void DrawUnlitGroups(ERenderDevice* device, f32 value);
    void DrawOutlineGroups(ERenderDevice* device);
    // Loads the bone palette and draws the sub-models; with the sort flag and a current camera the
    // bone-attached ones go nearest first. A sub-model whose bone is hidden, or at or past `boneCount`, is
    // not drawn. Nothing without a context or bones.
    void DrawSorted(ERenderDevice* device, const EMatrix4* bones, const EModelBoneState* boneStates,
                    u32 boneCount, const void* context);
    // Hands a pose's bone matrices to the device: a skinned model's as the matrix palette its blocks pick
    // their bones from, another's as the current matrices (the first four in the index slots).
    void LoadBonePalette(ERenderDevice* device, const EMatrix4* bones, u32 boneCount) const;

    // ---- Morph targets and weights ----------------------------------------------------------------------
    // Takes over the caller's reference on success. False for an index above 11 or a target of another
    // sub-model count. A filled slot answers true at once: the same target again stays with the extra
    // reference, another target's reference is given back.
    bool    AddMorphTarget(ERModel* target, u32 index);
    ERModel* AddMorphTargetById(u32 id, u32 index);     // the target, or null (no reference left over)
    // Gives back one reference the slot holds. The last one also drops the sub-models' links, clears the
    // slot and zeroes the weight; until then slot, links and weight stay.
    void    RemoveMorphTarget(u32 index);
    void    RemoveMorphTargetByPointer(ERModel* target);
    void    RemoveAllMorphTargets(bool keepClean);      // every slot emptied; the weights dirty unless kept
    void    ResetMorphs(bool keepClean);                // and the morph groups and the sub-models' morph state
    bool    SetMorphWeight(u32 index, f32 weight);      // false above 11; an equal weight changes nothing
    f32     GetMorphWeight(u32 index) const { return index < kMorphSlots ? mMorphWeights[index] : 0.0f; }
    ERModel* GetMorphTarget(u32 index) const { return index < kMorphSlots ? mMorphTargets[index] : nullptr; }
    bool    AreWeightsDirty() const { return mWeightsDirty != 0; }
    // The four steps of applying the weights; each does nothing while the weights are clean.
    void    BeginMorph();
    bool    ComputeMorph();                             // false when a sub-model refuses
    void    UpdateMorphGroups();
    void    EndMorph();                                 // the weights are clean afterwards
    void    FreeVertexStreams();
    void    FreeMorphStreams();
    void    MakeDeltaFrom(const ERModel& other);        // nothing unless the sub-model counts match

    // ---- Morph groups -----------------------------------------------------------------------------------
    u32  GetMorphGroupCount() const { return mMorphGroups.Count(); }
    s32  GetMorphChannelCount(u32 group) const;         // 0 past the groups
    bool SetMorphChannel(u32 group, s32 channel, f32 value);   // true when it changed (weights dirty)
    void ResetMorphChannels();
    void BindMorphGroups();

    // ---- Colour entries -----------------------------------------------------------------------------------
    // A colourable group's pass offers nine colour entries (its index table): HasFlaggedShader tells whether
    // any group has one, GetColorEntry answers entry `index` of the first sub-model that has one (its first
    // colourable group's), 0 when no group is colourable or past the nine.
    bool HasFlaggedShader() const;
    u32  GetColorEntry(u32 index) const;

    // ---- Attachment -------------------------------------------------------------------------------------
    bool FindAttachmentPoint(u8 id, u32& index) const;
    // The matrix that places `child` at its attachment point on this model, following the point's bones in
    // `bones` (boneCount matrices). False when the point is not found or a bone is past the palette.
    bool GetAttachmentMatrix(EMatrix4& out, ERModel& child, const EMatrix4* bones, u32 boneCount,
                             const void* extra);
    void DrawAttached(ERenderDevice* device, ERModel& child, const EMatrix4* bones, u32 boneCount,
                      const void* extra);

    // ---- Seam welding -----------------------------------------------------------------------------------
    // A vertex as welding sees it: its position, its normal (null when its stream has none), and whether a
    // weld moved it already.
    struct WeldItem {
        void* position;
        s8*   normal;
        u32   done;
    };
    // Closes the seam between this model (A) and `other` (B): every vertex of B that has vertices of A within
    // `distance` (in A's units, divided by A's scale; strictly closer) moves, with those neighbours of A and
    // of B, to the mean of A's and B's neighbour positions, and all of them take A's averaged normal. A vertex
    // moves at most once. Nothing unless both models may be welded (option word 3). Both models' positions
    // are read in A's layout (option word 1: 16-bit).
    void WeldSeams(ERModel* other, f32 distance);
    // One vertex position in the layout `model`'s option word 1 selects; 16-bit coordinates are written
    // rounded half away from zero, keeping the low 16 bits.
    static void ReadVertexPosition(EVector3& out, const ERModel& model, const WeldItem& item);
    static void WriteVertexPosition(const ERModel& model, const WeldItem& item, const EVector3& position);
    void EndWeld() {}                                   // the character code brackets welding with it

    // ---- Lights -----------------------------------------------------------------------------------------
    u32  GetLightCount() const { return mPointRecords.Count(); }
    // Light `index` of the point records; false (out unchanged) past them.
    bool GetLight(u32 index, EModelLight& out) const;

    // ---- Fields -----------------------------------------------------------------------------------------
    const u32*              GetOptionWords() const { return mOptions; }
    u32                     GetSubModelCount() const { return mSubModels.Count(); }
    ESubModelShaderList&        GetSubModel(u32 index) { return mSubModels[index]; }
    const EBoundSphere&     GetSphere() const { return mSphere; }
    const EBoundBox&        GetBox() const { return mBox; }
    const EBoundBox&        GetSecondBox() const { return mSecondBox; }
    f32                     GetScale() const { return mScale; }
    // The scale the model is drawn at: a stored scale of 0 means none, as for the scale matrix.
    f32                     UniformScale() const { return mScale != 0.0f ? mScale : 1.0f; }
    bool                    IsSkinned() const { return mSkinned != 0; }
    u32                     GetLoadCount() const { return mLoadCount; }
    u32                     GetAttachmentCount() const { return mAttachments.Count(); }
    const EAttachmentPoint& GetAttachmentPoint(u32 index) const { return mAttachments[index]; }
    u8                      GetAttachId() const { return mAttachId; }
    void                    SetAttachId(u8 id) { mAttachId = id; }
    s8                      GetAttachIndex() const { return mAttachIndex; }
    void                    SetAttachIndex(s8 index) { mAttachIndex = index; }
    u32                     GetHeaderWord() const { return mHeaderWord; }
    const u8*               GetHeaderBlock() const { return mHeaderBlock; }
    u8                      GetOptionBits() const { return mOptionBits; }
    bool                    IsPrepared() const { return mPrepared != 0; }
    Array<ETransformTable>&    GetTransformTables() { return mTransformTables; }
    Array<EModelTransformSet>& GetTransformSets() { return mTransformSets; }
    const Array<EModelTransformSet>& GetTransformSets() const { return mTransformSets; }
    Array<EModelPointRecord>&  GetPointRecords() { return mPointRecords; }
    Array<EMorphLattice>&        GetMorphGroups() { return mMorphGroups; }
    Array<ESubModelShaderList>&    GetSubModels() { return mSubModels; }

    // Model objects live in the models set's memory.
    static void* operator new(std::size_t size);
    static void  operator delete(void* block);
    static void* operator new(std::size_t, void* where) { return where; }   // construction in place
    static void  operator delete(void*, void*) {}

private:
    class PayloadReader;

    // Runs one renderer operation on every sub-model record in order.
    template <typename... Params, typename... Args>
    void EachSubModel(void (ESubModelShaderList::*op)(Params...), Args... args)
    {
        for (u32 i = 0; i < mSubModels.Count(); ++i)
            (mSubModels[i].*op)(args...);
    }

    bool ReadPayload(const u8* payload, u32 size, u32 version);
    void ApplyOptionBits();
    void Empty();
    void DrawSubModel(ERenderDevice* device, ESubModelShaderList& record);
    template <typename Step> void DrawGroupsWithoutLighting(ERenderDevice* device, u8 modeB, u8 modeC, Step step);

    u32                       mOptions[kOptionWords];
    Array<ESubModelShaderList>    mSubModels;
    EBoundSphere              mSphere;
    EBoundBox                 mBox;
    EBoundBox                 mSecondBox;
    f32                       mScale;
    u32                       mSkinned;
    Array<EModelPointRecord>  mPointRecords;
    ERModel*                  mMorphTargets[kMorphSlots];
    u32                       mMorphRefs[kMorphSlots];   // references each slot holds on its target
    f32                       mMorphWeights[kMorphSlots];
    u32                       mWeightsDirty;
    u32                       mLoadCount;
    Array<EMorphLattice>        mMorphGroups;
    Array<ETransformTable>    mTransformTables;
    Array<EModelTransformSet> mTransformSets;
    u8                        mAttachId;
    s8                        mAttachIndex;
    Array<EAttachmentPoint>   mAttachments;
    u32                       mHeaderWord;
    u8                        mHeaderBlock[kHeaderBlockBytes];
    EMatrix4                  mScaleMatrix;
    bool                      mScaleMatrixMade;
    u8                        mOptionBits;
    u32                       mPrepared;
};
