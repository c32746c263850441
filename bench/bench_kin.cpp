// The people's per-frame character work: eight people, each running its animation controller's frame (the
// frame's speed on the tracks, the event cursors, then the instance placed, boxed and tracked from the pose
// evaluated at its place), then submitting a frozen body of twenty part models with the posed bone matrices
// to a recorded render list, as the character instance's body routine does; beside the same eight people's
// pose evaluation alone. The skeleton is the sample disc's (58 bones, kin.txt's parents), every bone turned by
// its animation so that each composes a rotation; each part is a box of six faces rigid to one bone, as the
// sample disc's parts are. Each person walks a route of its own with the route and posture code installed,
// and starts it again on arrival, so that the frame holds the route follower, its turns and the posture update
// (the walk and the turn-in-place animations are the same animation). The target is well under 2 ms a frame on
// one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "animation/routewalk.h"
#include "data/e_rcharacter.h"
#include "threads/e_frameclock.h"
#include "bench.h"
#include "sdk_gxregs.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "kin/kinanimcontroller.h"
#include "model/e_rmodel.h"
#include "ngc/e_gxdevice.h"
#include "model_builders.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "simulator/people/personinterface.h"
#include "simulator/people/personkin.h"

namespace {

constexpr u32 kPeople = 8;
constexpr u32 kParts = 20;
constexpr u32 kCharacterId = 0xBE4C0001, kAnimationId = 0xBE4C0002, kFirstPartId = 0xBE4C0100;
constexpr u32 kAnimationFrames = 64;

// The sample skeleton's parents (tools/sample_disc/kin.txt), bone by bone.
constexpr s32 kParents[] = {-1, 0,  1,  1,  3,  4,  5,  1,  7,  8,  9,  2,  11, 12, 13, 14, 15, 16, 16, 16,
                            16, 16, 16, 16, 16, 17, 16, 16, 17, 16, 16, 16, 16, 16, 13, 13, 12, 1,  1,  13,
                            39, 40, 41, 42, 42, 41, 42, 13, 47, 48, 49, 50, 50, 50, 49, 4,  8,  0};
constexpr u32 kBones = sizeof kParents / sizeof kParents[0];
// The bones the parts ride on, as the body's slots would (pelvis, chest, head, the arms and legs).
constexpr u32 kPartBones[kParts] = {16, 13, 40, 48, 3, 7, 1, 13, 41, 49, 4, 8, 16, 16, 5, 9, 13, 1, 42, 50};

// A person's drawn character as the controller sees it: ready, visible, without a shadow beside it.
class BenchKin : public PersonKin {
public:
    bool       IsReady() const override { return true; }
    void       SetVisible(bool) override {}
    bool       IsVisible() const override { return true; }
    EInstance* GetCompanionInstance() override { return nullptr; }
    bool       JoinLevel(ERLevel*, f32, f32) override { return false; }
};

// The skeleton: every bone at its parent's place raised 0.1, unturned at rest.
ERCharacter* Skeleton()
{
    ERCharacter* c = new ERCharacter();
    if (!c->bones.Resize(kBones))
        return c;
    for (u32 i = 0; i < kBones; ++i) {
        ERCharacter::Bone& b = c->bones[i];
        b.word0 = u32(kParents[i]);
        b.restPosition = EVector3{0.0f, 0.0f, kParents[i] < 0 ? 0.0f : 0.1f};
        b.quaternion = EQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
        EMatrix4::SetIdentity(b.restOrientation);
        EMatrix4::SetIdentity(b.matrix2);
        u32 children = 0;
        for (s32 parent : kParents)
            children += parent == s32(i);
        b.indices.Resize(children);
        u32 k = 0;
        for (u32 j = 0; j < kBones; ++j)
            if (kParents[j] == s32(i))
                b.indices[k++] = j;
    }
    return c;
}

// The animation: every bone turned about y by its own constant angle.
ERAnim* Animation()
{
    ERAnim* a = new ERAnim();
    a->frameCount = kAnimationFrames;
    a->boneTracks.Resize(kBones);
    a->constants.Resize(1 + 4 * kBones);
    a->constants[0] = 0;   // a reference of 0 means the default
    for (u32 i = 0; i < kBones; ++i) {
        for (u32& w : a->boneTracks[i].words)
            w = 0;
        EQuaternion q;
        EQuaternion::FromAngleAxis(q, EVector3{0.0f, 1.0f, 0.0f}, 0.01f * f32(i + 1));
        const f32 values[4] = {q.x, q.y, q.z, q.w};
        for (u32 k = 0; k < 4; ++k)
            std::memcpy(&a->constants[1 + 4 * i + k], &values[k], 4);
        a->boneTracks[i].words[EAnimNodeDataPos::kRotation] = 1 + 4 * i;
    }
    return a;
}

// A part: a box, one group of six face blocks, each block taking its bone's matrix of the palette.
ERModel* PartModel(u32 bone, u32 index)
{
    const f32 x0 = -0.1f * 4096, x1 = 0.1f * 4096, y0 = -0.08f * 4096, y1 = 0.08f * 4096;
    const f32 z0 = (0.05f * f32(index)) * 4096, z1 = z0 + 0.2f * 4096;
    const f32 faces[6][4][3] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, {{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, {{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}}, {{x0, y1, z0}, {x0, y0, z0}, {x0, y1, z1}, {x0, y0, z1}},
    };
    modeltest::ModelSpec spec;
    spec.scale = 1.0f / 4096.0f;
    spec.bones = {s32(bone)};
    std::vector<mattest::Bytes> records;
    for (const auto& face : faces) {
        modeltest::BlockSpec block;
        block.vertices = 4;
        for (const auto& c : face)
            block.positions.insert(block.positions.end(), {c[0], c[1], c[2], 1.0f});
        records.push_back(modeltest::BoneRecord(u16(bone), 0));
        records.push_back(modeltest::BlockRecord(block, 0));
    }
    spec.entries.push_back({modeltest::EntryPayload(0, 0, 6, records)});
    const mattest::Bytes file = modeltest::ModelFile(modeltest::Payload(spec));
    mattest::ByteStream stream(file);
    return static_cast<ERModel*>(ERModel::ReadForSet(gModelSet, &stream, u32(file.size()), 0x600D));
}

// Route walking and the postures behind every controller while the people live; the walk's entries are the
// one animation.
struct MotionInstall {
    MotionInstall()
    {
        InstallRouteWalking(true);
        routewalk::SetEntryLookup([](Person*, s32) { return kAnimationId; });
    }
    ~MotionInstall()
    {
        routewalk::SetEntryLookup(nullptr);
        InstallRouteWalking(false);
    }
};

// Eight people on one skeleton and animation, with a frozen twenty-part body each.
struct People {
    std::vector<EResource*>                          made;
    std::unique_ptr<BenchKin>                        kins[kPeople];
    std::unique_ptr<KinAnimController>               controllers[kPeople];
    std::vector<RoutePoint>                          routes[kPeople];
    MotionInstall                                    motion;
    std::vector<std::unique_ptr<EIStaticModel>>      parts;
    u32                                              frame = 1;
    bool                                             ready = false;

    People()
    {
        // The console's graphics device set up as the game has it, so that the parts' lists play as in a frame.
        u32 width = 0, height = 0;
        if (!gGXDevice || !gGXDevice->Init(&width, &height))
            return;
        SubGxKeepPrimitives(false);   // as the game runs: no test reads them back
        gModelSet.Init("models");
        gAnimationSet.Init("animations");
        gCharacterSet.Init("characters");
        ERCharacter* skeleton = Skeleton();
        gCharacterSet.AddResource(skeleton, kCharacterId);
        made.push_back(skeleton);
        ERAnim* anim = Animation();
        gAnimationSet.AddResource(anim, kAnimationId);
        made.push_back(anim);
        for (u32 p = 0; p < kParts; ++p) {
            ERModel* model = PartModel(kPartBones[p], p);
            if (!model)
                return;
            gModelSet.AddResource(model, kFirstPartId + p);
            made.push_back(model);
            parts.push_back(std::make_unique<EIStaticModel>());
            parts.back()->SetModel(kFirstPartId + p, nullptr, 0, nullptr);
        }
        for (u32 i = 0; i < kPeople; ++i) {
            kins[i] = std::make_unique<BenchKin>();
            EAnimPlayer& player = kins[i]->animPlayer;
            player.SetCharacter(kCharacterId, 4, 0);
            if (!player.StartTrack(1, kAnimationId))
                return;
            controllers[i] = std::make_unique<KinAnimController>();
            controllers[i]->instance = kins[i].get();
            controllers[i]->positionX = controllers[i]->lastPositionX = 16.0f * f32(i + 1);
            controllers[i]->positionY = controllers[i]->lastPositionY = 24.0f;
            // A square walked round: out four tiles, across one, back, the last point only a facing.
            const s32 x = 16 * s32(i + 1), y = 24;
            routes[i] = {{y, x}, {y + 64, x}, {y + 64, x + 16}, {y, x + 16}, {y, x + 32}};
            controllers[i]->route = &routes[i];
            controllers[i]->StartRoute(4.0f);
        }
        ready = true;
    }
    ~People()
    {
        for (auto& controller : controllers)
            controller.reset();
        for (auto& kin : kins)
            kin.reset();
        parts.clear();
        for (EResource* resource : made) {
            resource->Unregister();
            resource->Destroy();
        }
    }

    void NextFrame()
    {
        ++frame;
        EFrameClock::sFrameCount = frame;
        EFrameClock::sFrameParity = frame & 1;
        EFrameClock::sAnimTimeStep = 1.0f / 60.0f;
    }
};

People& ThePeople()
{
    static People people;
    return people;
}

void KinFrameEngine(benchmark::State& state)
{
    People& people = ThePeople();
    if (!people.ready || !gRenderer) {
        state.SkipWithError("the people could not be set up");
        return;
    }
    for (auto _ : state) {
        people.NextFrame();
        ERenderDevice* device = gRenderer->GetDevice(1);
        for (u32 i = 0; i < kPeople; ++i) {
            KinAnimController& controller = *people.controllers[i];
            controller.Update();
            if (controller.StepRoute() != 2) {
                controller.StopRoute();
                controller.StartRoute(4.0f);
            }
            // The level's prepare step: stamped, so the pose the controller evaluated stands.
            EMatrix4 world;
            people.kins[i]->GetMatrix(world);
            EAnimPlayer& player = people.kins[i]->animPlayer;
            player.EvaluatePose(world, s32(people.frame));
            // The body routine: the palette, then every part in order (a frozen body runs no morph step).
            if (device && player.GetBoneMatrices()) {
                device->SetMatrixPalette(player.GetBoneMatrices(), player.GetBoneCount());
                for (const auto& part : people.parts)
                    part->DrawWithDevice(device, nullptr);
            }
        }
        if (ERenderList* list = device ? gRenderer->ReleaseDevice(device) : nullptr)
            gRenderer->DeleteList(list);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
}

// The reference: the same people's pose evaluation alone, at the places the controllers gave them.
void KinFrameReference(benchmark::State& state)
{
    People& people = ThePeople();
    if (!people.ready) {
        state.SkipWithError("the people could not be set up");
        return;
    }
    for (auto _ : state) {
        people.NextFrame();
        for (u32 i = 0; i < kPeople; ++i) {
            EMatrix4 world;
            people.kins[i]->GetMatrix(world);
            people.kins[i]->animPlayer.EvaluatePose(world, s32(people.frame));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
}

} // namespace

BENCHMARK(KinFrameEngine)->Name("kinframe/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(KinFrameReference)->Name("kinframe/reference")->Unit(benchmark::kMicrosecond);
