// Sub-model records: the renderer's part of a model.
//
// A model resource owns an array of these records. Each record is a bone index (negative when the sub-model
// follows no bone), a word of the renderer's, the owning model, and an array of groups: pieces of geometry
// drawn with one shader each. A group holds its display list, its shader (one reference) and the shader's
// id, a flags word (kShortPositions: positions are three i16 read as value / 4096), its vertex streams, its
// morph data and a drawing value handed to the device before its list is drawn. Every operation walks the
// record's groups in order.
//
// Shaders are resources of a layer above the renderer; the records reach them through ShaderAccess, which
// the model installs before any record exists. Without it a group gets no shader.
//
// This is the host stand-in, kept until the graphics work replaces it with the real sub-model code. It reads
// the record's bone index and group count from a model payload but no group data (a record announcing
// groups is refused); tests give records their groups with AddGroup. Each operation is recorded in order
// (GetCalls), and draws go to the render device, which records them too.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"
#include "base/e_ring.h"

class ERShader;
class ERModel;
class EMorphGroup;
class EShaderPass;
class ERenderDevice;
class ERenderList;

// A vertex stream of a group: the fields of the renderer's stream record (52 bytes on the console) that code
// outside the renderer reads. Positions are three f32 and a pad word a vertex (16 bytes), or three i16 and a
// pad (8 bytes) when positions are 16-bit; normals are three signed bytes (component x 127) and a pad a vertex,
// or none. The vertex memory belongs to whoever gave the group its streams (the renderer's reader; for this
// stand-in the caller of AddGroup) and outlives the group.
struct ESubModelStream {
    static constexpr u32 kFloatVertexBytes = 16;
    static constexpr u32 kShortVertexBytes = 8;
    static constexpr u32 kNormalBytes = 4;

    void* positions = nullptr;
    s8*   normals = nullptr;         // null: the stream has no normals
    u32   vertexCount = 0;
};

struct ESubModelGroup {
    static constexpr u32 kShortPositions = 1u << 4;

    ERenderList*                 displayList = nullptr;   // the device calls it to draw the group
    ERShader*                    shader = nullptr;  // one reference, or null
    u32                          shaderId = 0;
    u32                          flags = 0;
    f32                          value = 1.0f;      // drawing value
    bool                         morphing = false;  // the model had morph groups when the group was read
    std::vector<ESubModelStream> streams;
};

// What the set-up at load gathers over the sub-models of a model.
struct ESubModelSetup {
    const char* name;            // "N/A"
    const u32*  options;         // the model's ten option words
    f32         minimum;         // 1e8
    f32         maximum;         // -1e8
    u32         count;           // the model keeps the final count as its load count
};

class ESubModelShader {
public:
    static constexpr u32 kMorphSlots = 12;

    // How records reach shader resources; installed by the model.
    struct ShaderAccess {
        ERShader*    (*getAndWait)(u32 id);                    // a reference, or null
        bool         (*lookupAndRef)(u32 id, ERShader** out);  // a reference on a loaded shader only
        void         (*addRef)(ERShader* shader);
        void         (*release)(ERShader* shader);
        EShaderPass* (*passOf)(const ERShader* shader);        // its pass or its switch target's; may be null
    };
    static const ShaderAccess* sShaderAccess;

    ESubModelShader();
    ESubModelShader(const ESubModelShader& other);            // shares the shaders with a reference each
    ESubModelShader& operator=(const ESubModelShader& other);
    ~ESubModelShader();                                        // releases the groups' shaders

    // Reads the record from a model payload: u32 bone index, u32 group count, the groups. Returns the bytes
    // used, 0 when the record cannot be read from the `available` bytes.
    u32  Read(const u8* cursor, u32 available, u32 modelVersion, bool modelHasMorphGroups);

    void ReleaseShaders();                    // each group drops its shader, keeping the id
    void AcquireShaders();                    // each group with an id gets its shader, waiting for it
    bool TryAcquireShaders();                 // only loaded shaders; all or none, false when one is missing

    void BindPasses(ERenderDevice* device);   // each group: its pass's Apply, its value, its list
    void Submit(ERenderDevice* device);       // the same without a pass
    void SubmitAlternate(ERenderDevice* device);   // the same with the pass's ApplyAlternate
    void VisitGroups(u32 value);
    void VisitAll(u32 value);
    void Setup(ESubModelSetup& setup);
    void Prepare(const f32 values[5], u32 option);

    u32  GetStreamCount(u32 group) const;     // 0 past the groups
    u32  GetVertexCount(u32 group, u32 stream) const;   // 0 past the groups or streams
    // False when the group, the stream or the vertex is out of range.
    bool GetVertexPosition(u32 group, EVector3& out, u32 stream, u32 vertex) const;

    // Morphing: targets are the matching records of other models of the same layout.
    void AddMorphTarget(ESubModelShader* target, u32 slot);
    void RemoveMorphTarget(u32 slot);
    void MakeDelta(const ESubModelShader& other);
    void BeginMorph();
    bool ComputeMorph(const f32 weights[kMorphSlots]);
    void UpdateMorph();
    void ApplyMorph();
    void BindMorphGroups(EMorphGroup* groups, u32 count);
    void ResetMorph();
    void FreeStreams();
    void FreeMorphStreams();

    // A group whose pass offers its selectable words (stage flags 2 bit 5 in stage 0 or 1).
    bool HasFlaggedShader() const;
    u32  GetFlaggedWord(u32 index) const;     // of the first such group's pass; 0 when none or past the words

    static EShaderPass* PassOf(const ESubModelGroup& group);   // null without a shader or pass

    s32                   GetBoneIndex() const { return mBoneIndex; }
    void                  SetBoneIndex(s32 bone) { mBoneIndex = bone; }
    ERModel*              GetOwner() const { return mOwner; }
    void                  SetOwner(ERModel* owner) { mOwner = owner; }
    u32                   GetGroupCount() const { return u32(mGroups.size()); }
    const ESubModelGroup& GetGroup(u32 index) const { return mGroups[index]; }
    ESubModelShader*      GetMorphTarget(u32 slot) const { return slot < kMorphSlots ? mMorphTargets[slot] : nullptr; }

    // ---- Stand-in controls --------------------------------------------------------------------------------
    void AddGroup(const ESubModelGroup& group) { mGroups.push_back(group); }
    bool refuseMorph = false;                 // ComputeMorph answers false

    struct Call {
        enum Op : u32 {
            kBindPasses, kSubmit, kSubmitAlternate, kVisitGroups, kVisitAll, kSetup, kPrepare,
            kAddMorphTarget, kRemoveMorphTarget, kMakeDelta, kBeginMorph, kComputeMorph, kUpdateMorph,
            kApplyMorph, kBindMorphGroups, kResetMorph, kFreeStreams, kFreeMorphStreams,
        };
        Op                     op;
        const ESubModelShader* record;
        u32                    value;         // the slot, the group count, the option word, ...
    };
    static ERing<Call>& GetCalls();

private:
    void Record(Call::Op op, u32 value = 0) const;
    void ReleaseShaderOf(ESubModelGroup& group);

    std::vector<ESubModelGroup> mGroups;
    s32                         mBoneIndex;
    u32                         mRendererWord;
    ERModel*                    mOwner;
    ESubModelShader*            mMorphTargets[kMorphSlots];
};
