// Sub-model shaders: the renderer's part of a model.
//
// A model resource owns an array of sub-model records (ESubModelShaderList): a bone index (negative when the
// sub-model follows no bone), the owning model and one ESubModelShader per material. A shader entry binds a
// shader resource (its pass gives the look) to the geometry drawn with it: vertex blocks, each with its own
// streams (positions, texture coordinates, colours, normals, bone weights) and, when the flags say so, a GX
// display list that draws the block through 16-bit indices into the streams. All blocks of an entry are drawn
// from one recorded render list, recorded after loading and again after every morph or lattice change.
//
// Streams are held in renderer model memory in host order (converted once, when the payload is read) and
// written back from the data cache once; the display data stays the GX big-endian byte stream.
//
// Stream layouts (per vertex): positions 4 x f32 (x, y, z, w), or 4 x i16 with 12 fraction bits when the
// entry is compressed (flag 16); texture coordinates 2 x f32 or 2 x i16 (/ 4096) per set, one or two sets
// (flag 64); colours 4 bytes r, g, b, a; normals 3 signed bytes (x 127) and a fourth byte; weights 4 bytes,
// one per bone slot. Compressed entries with display data keep only the distinct positions, texture
// coordinates and normals (their display rows are rewritten to match), so those streams may hold fewer
// entries than the block has vertices: positionCount, uvCount and normalCount say how many.
//
// Entry payload, big-endian: u32 flags, u32 shader id, u32 block count N (at least 1), N bytes read past,
// f32 draw parameter, then tagged records until tag 6: tag 0 a block (u32 vertex count, the streams the flags
// name, weights while the weights switch is on, with flag 32 the display data: u32 index count, a byte read
// past, u32 size, u32 offset of the first vertex row, size bytes); tag 1 a bone record (u16 value, u8 slot
// below 4); tags 2 and 4 switch the weights on, 3 and 5 off. Every count, size and offset is checked against
// the bytes left and every display row index against the block's vertex count: a payload that breaks any
// of them is refused (0 bytes used) and the entry is left empty.
//
// Shaders are resources of a layer above the renderer; entries reach them through sShaderAccess, which the
// model installs before any entry exists. Without it an entry gets no shader.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"

class ERShader;
class ERModel;
class EMorphLattice;
class EShaderPass;
class ERenderDevice;
class ERenderList;
class ESubModelShaderList;

// A one-time move of a model's texture coordinates into a rectangle of a larger texture: every coordinate
// (u, v) becomes (u x scale u + offset u, v x scale v + offset v). Entries whose shader id is
// `alternateShader` take the alternate pair; with `alternateShader` 0 every entry takes the main pair.
struct ETexcoordRemap {
    f32 main[4] = { 1.0f, 1.0f, 0.0f, 0.0f };        // scale u, scale v, offset u, offset v
    u32 alternateShader = 0;
    f32 alternate[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
};

struct ESubModelBlock {
    static constexpr u32 kFloatVertexBytes = 16;
    static constexpr u32 kShortVertexBytes = 8;
    static constexpr u32 kNormalBytes = 4;
    static constexpr u32 kColourBytes = 4;
    static constexpr u32 kWeightBytes = 4;

    void* positions = nullptr;
    void* uvs = nullptr;
    u8*   normals = nullptr;
    u8*   colours = nullptr;
    u8*   weights = nullptr;
    u8*   displayStart = nullptr;      // the first vertex row inside `display`
    u32   vertexCount = 0;
    u32   displayBytes = 0;
    u8*   display = nullptr;
    u8    matrixIndex[4] = { 0, 0, 0, 0 };
    u16   indexCount = 0;
    u8    boneCount = 0;
    u32   hasBoneRecords = 0;
    u32   positionCount = 0;           // entries held by each stream
    u32   uvCount = 0;
    u32   normalCount = 0;
};

// What the set-up at load hands every entry: the list label, the owner's option words (word 9 asks for the
// gradient colours), the gradient's range, and the count that becomes 1 when an entry blends with the
// destination colour.
struct ESubModelSetup {
    const char* name;
    const u32*  options;
    f32         minimum;
    f32         maximum;
    u32         count;
};

class ESubModelShader {
public:
    static constexpr u32 kMorphSlots = 12;

    // Flags
    static constexpr u32 kSingleBlock = 1u << 0;
    static constexpr u32 kTexcoords = 1u << 1;
    static constexpr u32 kColours = 1u << 2;
    static constexpr u32 kNormals = 1u << 3;
    static constexpr u32 kCompressed = 1u << 4;
    static constexpr u32 kDisplayData = 1u << 5;
    static constexpr u32 kTwoSets = 1u << 6;

    // How entries reach shader resources; installed by the model.
    struct ShaderAccess {
        ERShader*    (*getAndWait)(u32 id);                    // a reference, or null
        bool         (*lookupAndRef)(u32 id, ERShader** out);  // a reference on a loaded shader only
        void         (*addRef)(ERShader* shader);
        void         (*release)(ERShader* shader);
        EShaderPass* (*passOf)(const ERShader* shader);        // its pass or its switch target's; may be null
    };
    static const ShaderAccess* sShaderAccess;

    // A lattice a shader's vertices are bound to, and where each bound vertex sits in it.
    struct LatticeEntry {
        EVector3 fraction;
        u32      tag;                  // block x 65536 + vertex
        u32      cell;                 // packed cell
    };
    struct LatticeBinding {
        EMorphLattice*            lattice;
        std::vector<LatticeEntry> entries;
    };

    ESubModelShader();
    ~ESubModelShader();
    ESubModelShader(const ESubModelShader&) = delete;
    ESubModelShader& operator=(const ESubModelShader&) = delete;

    // ---- Loading (e_submodelshader.cpp) -------------------------------------------------------------------
    // Reads one payload; the bytes used, 0 when it is refused (the entry is then empty).
    u32  Read(const u8* cursor, u32 available, u32 modelVersion);
    void Release();                               // list, shader, blocks, deform blocks, bindings
    void ReleaseShader();
    void ResolveShader();                         // waits for the shader of a nonzero id
    bool IsShaderLoaded();                        // takes the shader when it is loaded; id 0 always is
    EShaderPass* GetPass() const;                 // null without a shader or pass

    // Stream memory: the renderer's model memory, or the models heap when no renderer runs.
    static void* AllocStream(u32 size);
    static void  FreeStream(void* block);           // null ignored

    static s8  EncodeNormalComponent(f32 f);
    static f32 DecodeNormalComponent(s8 b);

    // ---- Drawing (e_submodeldraw.cpp) ---------------------------------------------------------------------
    // Draws one block with `indexCount` indices; the triangles drawn (0 below 3 indices).
    s32  DrawBlock(u32 indexCount, ERenderDevice* device, const ESubModelBlock& block) const;
    void BuildDisplayList(const char* label, bool gradient, f32 low, f32 high);
    void BuildDisplayListFor(ESubModelSetup& setup);
    void Draw(ERenderDevice* device, u32 passMode) const;   // 0: Apply, 1: ApplyUntextured, 2: no pass
    static constexpr u32 kDrawNoPass = 2;                    // the pass mode of a caller that applied the pass

    bool SetMorphTarget(ESubModelShader* target, u32 slot);  // false for another layout or slot
    void ClearMorphTarget(u32 slot);
    void MakeMorphDelta(const ESubModelShader& base);
    void ClearMorph();
    void AccumulateMorph(const f32 weights[kMorphSlots]);
    bool ApplyMorph();                                       // true when a list was recorded
    bool GetDeformPosition(u32 block, u32 vertex, EVector3& out) const;
    void FreeDeformBlocks();

    void BindLattices(EMorphLattice* lattices, u32 count);
    void UpdateLattices();

    void TransformTexcoords(u32 id, const f32 other[4], const f32 own[4], const char* label, bool rebuild);

    bool UsesIndexTable() const;
    u32  GetIndexTableEntry(u32 k) const;                    // 0 past the table or without a pass
    void GetFirstComponentRange(f32& minimum, f32& maximum) const;

    // A vertex position of a block (compressed values / 4096); false past the blocks or positions.
    bool GetPosition(u32 block, u32 vertex, EVector3& out) const;

    // ---- Fields -------------------------------------------------------------------------------------------
    u32                   GetFlags() const { return mFlags; }
    u32                   GetShaderId() const { return mShaderId; }
    ERShader*             GetShader() const { return mShader; }
    f32                   GetDrawParameter() const { return mDrawParameter; }
    ERenderList*          GetDisplayList() const { return mDisplayList; }
    u32                   GetBlockCount() const { return u32(mBlocks.size()); }
    const ESubModelBlock& GetBlock(u32 i) const { return mBlocks[i]; }
    ESubModelBlock&       GetBlock(u32 i) { return mBlocks[i]; }
    u32                   GetDeformBlockCount() const { return u32(mDeform.size()); }
    const ESubModelBlock& GetDeformBlock(u32 i) const { return mDeform[i]; }
    ESubModelShader*      GetMorphTarget(u32 slot) const { return slot < kMorphSlots ? mTargets[slot] : nullptr; }
    const std::vector<LatticeBinding>& GetBindings() const { return mBindings; }
    u32                   GetMorphMark() const { return mMorphMark; }
    void                  SetMorphMark(u32 mark) { mMorphMark = mark; }
    ESubModelShaderList*  GetOwner() const { return mOwner; }
    void                  SetOwner(ESubModelShaderList* owner) { mOwner = owner; }
    bool                  IsCompressed() const { return (mFlags & kCompressed) != 0; }
    u32                   PositionBytes() const { return IsCompressed() ? ESubModelBlock::kShortVertexBytes : ESubModelBlock::kFloatVertexBytes; }
    u32                   UvBytes() const;       // bytes of one vertex's texture coordinates
    u32                   RowIndices() const;    // 16-bit indices in one display row

    // Statistics over every payload read: vertices, compacted blocks and the bytes compaction saved.
    static u32 sVertexTotal;
    static u32 sCompactedBlocks;
    static u32 sCompactedBytes;

private:
    bool ReadBlock(const u8*& at, u32& left, ESubModelBlock& block, u32 version, bool weights);
    bool Compact(ESubModelBlock& block);
    bool MakeDeformBlocks();
    void RecordBlocks(const std::vector<ESubModelBlock>& blocks, const char* label, bool gradient, f32 low,
                      f32 high);

    ERenderList*                mDisplayList;
    u32                         mMorphMark;
    ERShader*                   mShader;
    u32                         mShaderId;
    u32                         mFlags;
    std::vector<ESubModelBlock> mBlocks;
    ESubModelShaderList*        mOwner;
    f32                         mDrawParameter;
    u32                         mDeltaMark;
    std::vector<ESubModelBlock> mDeform;
    ESubModelShader*            mTargets[kMorphSlots];
    std::vector<LatticeBinding> mBindings;
};

// The sub-model record of a model resource: every operation applies one shader operation to every entry in
// order. Copies share the entries (the model's arrays copy their elements only when they move them).
class ESubModelShaderList {
public:
    static constexpr u32 kMorphSlots = ESubModelShader::kMorphSlots;

    ESubModelShaderList();
    ESubModelShaderList(const ESubModelShaderList& other) : ESubModelShaderList() { *this = other; }
    ESubModelShaderList& operator=(const ESubModelShaderList& other);   // the entries follow the copy

    // u32 bone index, u32 count N, N entry payloads. The bytes used; 8 when N <= 0; 0 when an entry is
    // refused or the header does not fit.
    u32  Read(const u8* cursor, u32 available, u32 modelVersion, bool modelHasMorphGroups);

    void ReleaseShaders();
    void AcquireShaders();
    bool TryAcquireShaders();                 // all or none, false when one is missing

    void BindPasses(ERenderDevice* device);       // each entry: its pass's Apply, its parameter, its list
    void Submit(ERenderDevice* device);           // the same without a pass
    void SubmitAlternate(ERenderDevice* device);  // the same with the pass's ApplyUntextured
    void VisitGroups(u32) {}                      // hooks the model calls; nothing to do here
    void VisitAll(u32) {}
    void Setup(ESubModelSetup& setup);
    // Remaps every entry's texture coordinates; `option` is the model's option word 3, set for models whose
    // lists draw the streams in place (no list is recorded again then).
    void Prepare(const ETexcoordRemap& remap, u32 option);

    u32  GetStreamCount(u32 group) const;         // the entry's blocks; 0 past the entries
    u32  GetVertexCount(u32 group, u32 stream) const;
    bool GetVertexPosition(u32 group, EVector3& out, u32 stream, u32 vertex) const;

    void AddMorphTarget(ESubModelShaderList* target, u32 slot);
    void RemoveMorphTarget(u32 slot);
    void MakeDelta(const ESubModelShaderList& other);
    void BeginMorph();
    bool ComputeMorph(const f32 weights[kMorphSlots]);
    void UpdateMorph();
    void ApplyMorph();
    void BindMorphGroups(EMorphLattice* lattices, u32 count);
    void ResetMorph();
    void FreeStreams();
    void FreeMorphStreams();

    bool HasFlaggedShader() const;
    u32  GetFlaggedWord(u32 index) const;

    static EShaderPass* PassOf(const ESubModelShader& shader) { return shader.GetPass(); }

    s32              GetBoneIndex() const { return mBoneIndex; }
    void             SetBoneIndex(s32 bone) { mBoneIndex = bone; }
    ERModel*         GetOwner() const { return mOwner; }
    void             SetOwner(ERModel* owner) { mOwner = owner; }
    u32              GetGroupCount() const { return u32(mShaders.size()); }
    ESubModelShader& GetGroup(u32 index) const { return *mShaders[index]; }
    u32              GetGroupRoom() const { return u32(mShaders.capacity()); }   // entries the array holds unmoved
    // A new empty entry at the end (how tests and tools build records without a payload).
    ESubModelShader& AddGroup();

private:
    std::vector<std::shared_ptr<ESubModelShader>> mShaders;
    s32                                           mBoneIndex;
    ERModel*                                      mOwner;
};
