// Resource sets for tests that draw lit models: the main heap and the resource, model, texture and VM heaps
// given memory, the "models" and "shaders" sets opened (with the other sets a test names), and lit boxes
// entered under ids the way loading leaves a model (its groups holding their shader). `CloseSets` purges and
// shuts down every set it opened. Header only.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "heap_test_support.h"
#include "model/e_rmodel.h"
#include "oblique_lit_view.h"
#include "resource/e_resourcesets.h"

namespace litmodels {

// The sets opened besides models and shaders: named by the test, each with the name its kind has.
struct NamedSet {
    EResourceSet* set;
    const char*   name;
};

inline void OpenSets(std::initializer_list<NamedSet> others = {})
{
    heaptest::GiveMainHeap();
    for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap(), EHeap::GetTextureHeap(), EHeap::GetVMHeap()})
        heaptest::GiveHeap(heap, 4u << 20);
    gModelSet.Init("models");
    gShaderSet.Init("shaders");
    for (const NamedSet& other : others)
        other.set->Init(other.name);
}

inline void CloseSets(std::initializer_list<EResourceSet*> others = {})
{
    auto close = [](EResourceSet* set) {
        if (set->IsInitialised()) {
            set->PurgeAll();
            set->Shutdown();
        }
    };
    close(&gModelSet);
    close(&gShaderSet);
    for (EResourceSet* set : others)
        close(set);
}

// A lit box of the shader (its faces those of `faces`; the second box the same as the box when asked) as a
// model, its groups holding their shader; null when it cannot be read.
inline ERModel* LitBoxModel(u32 shader, const f32 low[3], const f32 high[3], u32 faces = modeltest::kAllFaces,
                            bool secondBox = false)
{
    modeltest::ModelSpec spec = obliqueview::LitBox(shader, low, high, faces);
    if (secondBox)
        std::copy(std::begin(spec.box), std::end(spec.box), std::begin(spec.secondBox));
    ERModel* model = modeltest::ReadModel(spec);
    if (model)
        model->AcquireDependencies();
    return model;
}

// A model written from its description and read back, its groups holding their shaders as loading leaves
// them, entered in the models set under the id; null when it cannot be read.
inline ERModel* AddModel(const modeltest::ModelSpec& spec, u32 id)
{
    ERModel* model = modeltest::ReadModel(spec);
    if (!model)
        return nullptr;
    model->AcquireDependencies();
    gModelSet.AddResource(model, id);
    return model;
}

// The same entered in the models set under the id; null when it cannot be read.
inline ERModel* AddLitBox(u32 id, u32 shader, const f32 low[3], const f32 high[3], u32 faces = modeltest::kAllFaces,
                          bool secondBox = false)
{
    ERModel* model = LitBoxModel(shader, low, high, faces, secondBox);
    if (model)
        gModelSet.AddResource(model, id);
    return model;
}

} // namespace litmodels
