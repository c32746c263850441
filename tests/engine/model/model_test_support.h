// Helpers for the model tests: the file builders (model_builders.h), models read from them, and a fixture
// with the shaders set ready, a graphics device and the sub-model call record cleared.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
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

namespace modeltest {

// A set-less model read from a MODL file; null when the file is refused.
inline ERModel* ReadModel(const Bytes& file)
{
    ByteStream stream(file);
    return static_cast<ERModel*>(ERModel::ReadForSet(gModelSet, &stream, u32(file.size()), 0x600D));
}

inline ERModel* ReadModel(const ModelSpec& spec) { return ReadModel(ModelFile(Payload(spec))); }

// Vertex memory of the streams the tests give their groups, laid out as the renderer keeps it; it lives
// until the test process ends. The pad after each vertex and normal holds a marker no reader may take in.
template <typename T> T* Keep(std::vector<T> values)
{
    static std::deque<std::vector<T>> kept;
    return values.empty() ? nullptr : kept.emplace_back(std::move(values)).data();
}

// A stream whose positions are `xyz` (x, y, z a vertex) as f32, or as i16 with `Shorts`, and whose normals are
// `normals` (x, y, z a vertex, already x 127), or none.
template <typename T>
inline ESubModelBlock StreamOf(const std::vector<T>& xyz, const std::vector<s8>& normals, T pad)
{
    ESubModelBlock stream;
    stream.vertexCount = u32(xyz.size() / 3);
    std::vector<T> positions;
    std::vector<s8> packed;
    for (u32 v = 0; v < stream.vertexCount; ++v) {
        positions.insert(positions.end(), { xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], pad });
        if (!normals.empty())
            packed.insert(packed.end(), { normals[3 * v], normals[3 * v + 1], normals[3 * v + 2], s8(0x55) });
    }
    stream.positions = Keep(std::move(positions));
    stream.normals = Keep(std::move(packed));
    return stream;
}

inline ESubModelBlock Floats(const std::vector<f32>& xyz, const std::vector<s8>& normals = {})
{
    return StreamOf<f32>(xyz, normals, 777.0f);
}

inline ESubModelBlock Shorts(const std::vector<s16>& xyz, const std::vector<s8>& normals = {})
{
    return StreamOf<s16>(xyz, normals, s16(0x7777));
}

// Render list number n of the tests, alive for the whole run (the stand-in device only notes the lists it
// is asked to call).
inline ERenderList* TestList(u32 n)
{
    static std::vector<std::unique_ptr<ERenderList>> lists;
    while (lists.size() <= n)
        lists.push_back(std::make_unique<ERenderList>(1));
    return lists[n].get();
}

// A group drawn from test render list `list`, with one stream when `stream` has vertices.
inline ESubModelShader Group(u32 list, u32 shaderId = 0, const ESubModelBlock& stream = {})
{
    ESubModelShader g;
    g.displayList = TestList(list);
    g.shaderId = shaderId;
    g.value = 0.25f * f32(list);
    if (stream.vertexCount != 0)
        g.streams.push_back(stream);
    return g;
}

class ModelTest : public mattest::MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        ESubModelShaderList::GetCalls().clear();
        ECamera::SetCurrent(nullptr);
    }

    // The records the sub-model operation `op` ran on, as indexes into `model`'s sub-models.
    static std::vector<int> Order(ERModel& model, ESubModelShaderList::Call::Op op)
    {
        std::vector<int> order;
        for (const ESubModelShaderList::Call& c : ESubModelShaderList::GetCalls()) {
            if (c.op != op)
                continue;
            for (u32 i = 0; i < model.GetSubModelCount(); ++i)
                if (c.record == &model.GetSubModel(i))
                    order.push_back(int(i));
        }
        return order;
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
