// Helpers for the model tests: the file builders (model_builders.h), models read from them, and a fixture
// with the shaders set ready and a graphics device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <deque>
#include <utility>
#include <vector>

#include <memory>

#include "graphics/e_renderlist.h"
#include "material_test_support.h"
#include "graphics/e_camera.h"
#include "graphics/e_submodelshader.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "resource_set_drain.h"

namespace modeltest {

// Ends a case's use of resource sets: what lies unused goes by their purge (so that no purge list keeps a
// destroyed one), what is left is destroyed, then each set shuts down.
inline void ShutDownSets(std::initializer_list<EResourceSet*> sets)
{
    for (EResourceSet* set : sets)
        set->PurgeAll();
    for (EResourceSet* set : sets) {
        DestroyTableResources(*set);
        set->Shutdown();
    }
}

// A set-less model read from a MODL file; null when the file is refused.
inline ERModel* ReadModel(const Bytes& file)
{
    ByteStream stream(file);
    return static_cast<ERModel*>(ERModel::ReadForSet(gModelSet, &stream, u32(file.size()), 0x600D));
}

inline ERModel* ReadModel(const ModelSpec& spec) { return ReadModel(ModelFile(Payload(spec))); }

inline Bytes Floats(const std::vector<f32>& xyz, const std::vector<s8>& normals = {})
{
    return Entry(0, xyz, normals);
}

inline Bytes Shorts(const std::vector<s16>& xyz, const std::vector<s8>& normals = {})
{
    return Entry(0, std::vector<f32>(xyz.begin(), xyz.end()), normals, true);
}

// A model whose sub-model records follow `bones`, each with one entry of one vertex drawn with parameter
// (record index + 1).
inline ModelSpec WithEntries(std::vector<s32> bones)
{
    ModelSpec spec;
    spec.bones = std::move(bones);
    for (size_t i = 0; i < spec.bones.size(); ++i)
        spec.entries.push_back({ Entry(0, { 0, 0, 0 }, {}, false, f32(i + 1)) });
    return spec;
}

// Reads an entry payload into a new entry at the end of `record` (as a version 58 model does).
inline ESubModelShader& AddEntry(ESubModelShaderList& record, const Bytes& payload)
{
    ESubModelShader& entry = record.AddGroup();
    EXPECT_EQ(entry.Read(payload.data(), u32(payload.size()), 58), payload.size());
    return entry;
}

class ModelTest : public mattest::MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        ECamera::SetCurrent(nullptr);
    }

    // The records drawn, in order: each entry hands its draw parameter (record index + 1) to the device.
    std::vector<int> Drawn() const
    {
        std::vector<int> order;
        for (const RecordedCall& c : device.GetCalls())
            if (c.op == RecordedCall::kSetFloatOption)
                order.push_back(int(c.number) - 1);
        return order;
    }

    void TearDown() override
    {
        DestroyTableResources(gShaderSet);
    }

    // A shader entered in the shaders set under `id`, its pass with `passFlags` and stage-0 `flags2`; the
    // test holds its reference.
    static ERShader* AddShader(u32 id, u32 passFlags = 0, u32 flags2 = 24)
    {
        ERShader* shader = MakeShader(passFlags, flags2);
        gShaderSet.AddResource(shader, id);
        return shader;
    }

    // A plain shader whose pass has `passFlags` and, in stage 0, `flags2`; set-less, one reference.
    static ERShader* MakeShader(u32 passFlags, u32 flags2 = 24)
    {
        mattest::RecordSpec r;
        r.PassFlags = passFlags;
        r.Stages[0].StateFlags = flags2;
        return ReadShader(mattest::ShaderFile(mattest::Record(r)));
    }
};

} // namespace modeltest
