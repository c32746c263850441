// The create-a-character stage's resources as the sample disc's generator writes them from their readable
// sources, entered into the resource sets a test's stage, previews and screen read: the quick data (the
// body-parts catalogue and the stage's light sets), the stage's level, models, shaders and animations, the
// people's game-detail bodies (with the hook that lets the editor show them) and their rigs. `Release` takes
// every set a loader opened down again and puts the description hooks back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anim/e_ranim.h"
#include "data/e_quickdata.h"
#include "data/e_rcharacter.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "model/e_rmodel.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_body.h"
#include "sample_bodyparts.h"
#include "sample_cak_stage.h"
#include "sample_kin.h"
#include "sample_neighborhood.h"
#include "scene/e_level.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "stream_test_support.h"
#include "tree_paths.h"

namespace caktest {

struct CakStageLoaders {
    // The heaps the stage's level, the models and the textures come from.
    static void GiveHeaps()
    {
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap(), EHeap::GetTextureHeap()})
            heaptest::GiveHeap(heap, 4u << 20);
    }

    // The description of the sample neighbourhood's person `index` (0: the woman, 1: the man).
    static KinDescription Person(const sampledisc::NeighborhoodSource& neighborhood, u32 index)
    {
        KinDescription d;
        std::string problem;
        const auto& person = neighborhood.people.at(index);
        EXPECT_TRUE(sampledisc::ReadDescriptionFields(person.description, person.name, &d, &problem)) << problem;
        return d;
    }

    // The catalogue of `parts` and the light sets of `stage` entered as the create-a-character quick data, in
    // place of all quick data entered before.
    static void EnterCreateAKin(const sampledisc::BodyPartsSource& parts, const sampledisc::CakStageSource& stage)
    {
        gQuickDataSet.PurgeAll();
        DestroyTableResources(gQuickDataSet);
        AddCreateAKin(parts, stage);
    }

    // The same beside the quick data entered before (a registry's texts); the owner removes it
    // (`RemoveCreateAKin`).
    static void AddCreateAKin(const sampledisc::BodyPartsSource& parts, const sampledisc::CakStageSource& stage)
    {
        ERQuickData* data = new ERQuickData();
        streamtest::ByteStream stream(sampledisc::CreateAKinQuickData(parts, stage));
        data->Read(&stream, 0);
        gQuickDataSet.AddResource(data, KinParts::kQuickDataId);
    }
    static void RemoveCreateAKin()
    {
        for (s32 i = 0; i < gQuickDataSet.GetTable().Count(); ++i) {
            EResource* r = gQuickDataSet.GetTable().At(i).resource;
            if (r->GetId() != KinParts::kQuickDataId)
                continue;
            gQuickDataSet.Lock();
            gQuickDataSet.GetPurgeList().Remove(r);
            gQuickDataSet.Unlock();
            gQuickDataSet.GetTable().Remove(r->GetId());
            r->Destroy();
            return;
        }
    }

    // The stage's level, its models, their shaders and the people's animations.
    static void EnterStage(const sampledisc::CakStageSource& stage)
    {
        ERShader::InstallReader();
        ERModel::InstallReader();
        ERLevel::InstallReader();
        ERAnim::InstallReader();
        gAnimationSet.Init("animations");
        gShaderSet.Init("shaders");
        gModelSet.Init("models");
        gLevelSet.Init("levels");
        std::vector<sampledisc::Resource> all;
        sampledisc::AddCakStageResources(stage, &all);
        for (const sampledisc::Resource& r : all) {
            EResourceSet* set = EGetResourceSet(r.set);
            ASSERT_NE(set, nullptr) << r.set;
            streamtest::ByteStream stream(r.bytes);
            EResource* resource = set->Create(&stream, u32(r.bytes.size()), r.id);
            ASSERT_NE(resource, nullptr) << r.what;
            set->AddResource(resource, r.id);
            if (set == &gModelSet)
                resource->AcquireDependencies();   // its shaders, entered before it, as a load takes them
        }
    }

    // The people's game-detail part models, textures and skins (body_shapes.txt), for a preview that shows
    // the game's assets ("display_game_assets_in_cak"); `saved` is what the hooks were before. A body takes
    // its part models out of the set's table (a later load reads a fresh copy from the disc): with no disc
    // behind the sets, calling this again puts back what bodies took, before a body is built again.
    static void EnterBodies(const KinDescriptionHooks& saved)
    {
        ERTexture::InstallReader();
        gTextureSet.Init("textures");
        sampledisc::BodySource body;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadBodySource(treepaths::SampleDiscSources(), &body, &problem)) << problem;
        std::vector<sampledisc::Resource> all;
        sampledisc::AddBodyResources(body, &all);
        for (const sampledisc::Resource& r : all) {
            EResourceSet* set = EGetResourceSet(r.set);
            if (!set || !set->IsInitialised())
                continue;
            if (set->GetTable().Find(r.id) != nullptr)
                continue;   // still there from an earlier call
            streamtest::ByteStream stream(r.bytes);
            if (EResource* resource = set->Create(&stream, u32(r.bytes.size()), r.id))
                set->AddResource(resource, r.id);
        }
        KinDescriptionHooks hooks = saved;
        hooks.gameAssetsInEditor = [] { return 1u; };
        SetKinDescriptionHooks(hooks);
    }

    // The people's rigs (kin.txt), which the preview poses the person with, and kin.txt's shaped models (the
    // preview's shadow) with their shaders, as the generator writes them.
    static void EnterRigs()
    {
        ERCharacter::InstallReader();
        gCharacterSet.Init("characters");
        sampledisc::KinSource kin;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadKinSource(treepaths::SampleDiscSources(), &kin, &problem)) << problem;
        const sampledisc::Bytes skeleton = sampledisc::KinSkeleton(kin);
        for (const auto& rig : kin.rigs) {
            streamtest::ByteStream stream(skeleton);
            EResource* resource = gCharacterSet.Create(&stream, u32(skeleton.size()), rig.second);
            ASSERT_NE(resource, nullptr);
            gCharacterSet.AddResource(resource, rig.second);
        }
        for (const sampledisc::KinSource::Named& model : kin.models) {
            if (model.boxes.empty())
                continue;
            Enter(gShaderSet, sampledisc::ShapedKinShaderId(model.id), sampledisc::ShapedKinShader());
            Enter(gModelSet, model.id, sampledisc::ShapedKinModel(model));
        }
    }

    // `bytes` read by the set's reader and entered under `id` (the shaders before the models that bind them).
    static void Enter(EResourceSet& set, u32 id, const sampledisc::Bytes& bytes)
    {
        if (!set.IsInitialised() || set.GetTable().Find(id) != nullptr)
            return;
        streamtest::ByteStream stream(bytes);
        EResource* resource = set.Create(&stream, u32(bytes.size()), id);
        ASSERT_NE(resource, nullptr) << std::hex << id;
        set.AddResource(resource, id);
        resource->AcquireDependencies();   // a model's shaders, entered before it, as a load takes them
    }

    // `draw` into a cleared 640 x 512 frame of the console frame device through the substitute's pixel
    // pipeline (started by InitGraphics), compared with the generator's picture `reference`.
    static void DrawAndCompare(const std::function<void(ERenderDevice*)>& draw, const char* reference, const char* name)
    {
        constexpr u32 kWidth = 640, kHeight = 512;
        ASSERT_EQ(gRenderer->GetWidth(), s32(kWidth));
        ASSERT_EQ(gRenderer->GetHeight(), s32(kHeight));
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        draw(device);
        GXDrawDone();
        EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture(reference), name));
        SubRasterEnable(false);
    }

    // Every set the loaders open, emptied and shut, and the description hooks as they were (`saved`).
    static void Release(const KinDescriptionHooks& saved)
    {
        SetKinDescriptionHooks(saved);
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gLevelSet), static_cast<EResourceSet*>(&gModelSet),
                                  static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gAnimationSet),
                                  static_cast<EResourceSet*>(&gTextureSet), static_cast<EResourceSet*>(&gCharacterSet)}) {
            if (!set->IsInitialised())
                continue;
            set->PurgeAll();
            DestroyTableResources(*set);   // what a case entered into the tables
            set->Shutdown();
        }
    }
};

} // namespace caktest
