// The people's body parts as the generator writes them (body_shapes.txt with the names of bodyparts.txt):
// every part model, part texture, base skin page and skin data set read back through the engine's readers;
// and the first person of neighborhood.txt given a game-detail body from its description and the catalogue,
// models, shaders and textures the generated disc stores, painted by the skin compositor and drawn through
// the body's own draw, the console render device and the substitute's pixel pipeline, compared with the
// generator's picture of the same body (tools/make_reference_pictures.py, scene "sample-body"); and its head as
// the face camera draws it in its corner (scene "face-camera").
//
// The view looks at the body from the front in pixels: body (x, z) lands at pixel (320 + 200 x, 480 - 200 z),
// every point at one depth, so that the part drawn later covers the one drawn before where they overlap.
#include "../../engine/ngc/gx_test_support.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../engine/material/image_texture_support.h"
#include "../../engine/model/model_test_support.h"
#include "../sample_disc_support.h"
#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "body/kinbody.h"
#include "body/kinimagemaker.h"
#include "data/e_rcharacter.h"
#include "body/kinpartatlas.h"
#include "data/e_quickdata.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "graphics/e_renderer.h"
#include "kin/kinfacecamera.h"
#include "kin/kinlighting.h"
#include "material/e_rtexture.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource/e_resource.h"
#include "sample_body.h"
#include "sample_bodyparts.h"
#include "sample_neighborhood.h"
#include "sample_resources.h"
#include "scene/e_istaticmodel.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "stream_test_support.h"
#include "threads/e_frameclock.h"
#include "tree_paths.h"

namespace sample_body_test {

constexpr u32 kWidth = 640, kHeight = 512;
// Body units to pixels: the generator holds the same numbers.
constexpr f32 kPixelsPerUnit = 200.0f, kCentreX = 320.0f, kFloorY = 480.0f;
constexpr u32 kBones = 58;   // the sample skeleton's (kin.txt)
// Rig 0's skeleton, the first animation and the portrait's still pose (kin.txt, animations.txt).
constexpr u32 kSkeletonRig0 = 0x1FB80AF4, kFirstAnimation = 0xC00A15D1, kPortraitPose = 0xFCCC90BE;

void BuildFirstPersonsBody(KinBody& kin, KinDescription& description);

class SampleBody : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        std::string problem;
        resources = sampledisc::Resources(treepaths::SampleDiscSources(), &problem);
        ASSERT_FALSE(resources.empty()) << problem;
        ASSERT_TRUE(sampledisc::ReadBodySource(treepaths::SampleDiscSources(), &body, &problem)) << problem;
        ERShader::InstallReader();
        ERModel::InstallReader();
        ERTexture::InstallReader();
        ERQuickData::InstallReader();
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        gCharacterSet.Init("characters");
        gAnimationSet.Init("animations");
        gShaderSet.Init("shaders");
        gModelSet.Init("models");
        gTextureSet.Init("textures");
        gQuickDataSet.Init("quickdatas");
    }
    void TearDown() override
    {
        // The last page drawn stays bound to the device, and a bound texture is not purged: unbound, every
        // page the body let go leaves with the purge.
        if (gRenderer != nullptr)
            gRenderer->ResetTextures();
        modeltest::ShutDownSets({&gModelSet, &gTextureSet, &gShaderSet, &gQuickDataSet, &gAnimationSet, &gCharacterSet});
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    const sampledisc::Resource* Generated(const std::string& set, u32 id) const
    {
        for (const sampledisc::Resource& r : resources)
            if (set == r.set && r.id == id)
                return &r;
        return nullptr;
    }

    // The generated resource read by its set's reader, which must take the whole of it, and entered in the
    // set (the set holds its one reference); null when it is missing or refused.
    static EResource* Enter(EResourceSet& set, const sampledisc::Resource* generated)
    {
        if (!generated)
            return nullptr;
        streamtest::ByteStream stream(generated->bytes);
        EResource* made = set.Create(&stream, u32(generated->bytes.size()), generated->id);
        if (!made)
            return nullptr;
        EXPECT_EQ(stream.Tell(), generated->bytes.size()) << "the reader left bytes";
        set.AddResource(made, generated->id);
        made->Release();   // resident, held by nobody: the first get takes it
        return made;
    }

    // The first person's body (BuildFirstPersonsBody) over every resource entered from the disc.
    void FirstPersonsBodyFromDisc(KinBody& kin, KinDescription& description)
    {
        ASSERT_NO_FATAL_FAILURE(EnterAllFromDisc());
        ASSERT_NO_FATAL_FAILURE(BuildFirstPersonsBody(kin, description));
    }

    // Every resource of the sets a body reads at the game's detail, as the generated disc stores it (its index
    // and archives), entered (the full-detail copies, create-a-character's, stay out of the texture heap).
    void EnterAllFromDisc()
    {
        const std::string disc = treepaths::SampleDisc();
        const sampledisc::Bytes index = sampletest::ReadFile(disc + "/data/index.ind");
        ASSERT_FALSE(index.empty()) << "no sample disc at " << disc;
        std::map<std::string, sampledisc::Bytes> archives;
        for (const sampledisc::Resource& r : resources) {
            EResourceSet* set = std::string(r.set) == "models"       ? static_cast<EResourceSet*>(&gModelSet)
                                : std::string(r.set) == "textures"   ? static_cast<EResourceSet*>(&gTextureSet)
                                : std::string(r.set) == "shaders"    ? static_cast<EResourceSet*>(&gShaderSet)
                                : std::string(r.set) == "quickdatas" ? static_cast<EResourceSet*>(&gQuickDataSet)
                                : std::string(r.set) == "characters" ? static_cast<EResourceSet*>(&gCharacterSet)
                                : std::string(r.set) == "animations" ? static_cast<EResourceSet*>(&gAnimationSet)
                                                                     : nullptr;
            if (set == nullptr || set->GetTable().Find(r.id) != nullptr || std::strstr(r.what, "full-detail") != nullptr)
                continue;
            SCOPED_TRACE(std::string(r.set) + " " + std::to_string(r.id) + " (" + r.what + ")");
            u32 offset = 0, size = 0;
            ASSERT_TRUE(sampletest::IndexEntry(index, r.set, r.id, &offset, &size));
            sampledisc::Bytes& archive = archives[r.set];
            if (archive.empty())
                archive = sampletest::ReadFile(sampletest::ArchivePath(disc, r.set));
            ASSERT_LE(u64(offset) + size, archive.size());
            const sampledisc::Resource stored{r.set, r.id, sampledisc::Bytes(archive.begin() + offset,
                                                                             archive.begin() + offset + size), r.what};
            ASSERT_NE(Enter(*set, &stored), nullptr);
        }
    }

    std::vector<sampledisc::Resource> resources;
    sampledisc::BodySource             body;
};

// ---- Read back ----------------------------------------------------------------------------------------

// Each model, at the game's detail and at full detail (create-a-character's preview): one sub-model record a
// bone its boxes name, six faces a box, each four corners drawn with the part shader, every corner sampling
// the middle of the part's rectangle.
TEST_F(SampleBody, EveryPartModelReadsBackAsItsShapesBoxesOnTheirBones)
{
    const u32 shader = EResourceNameToId(sampledisc::kBodyPartShaderName);
    std::vector<std::pair<u32, const sampledisc::BodyShape*>> models;
    for (u32 fullDetail : {0u, 1u}) {
        for (const sampledisc::BodyAssetName& name : body.models)
            models.push_back({KinLodModelId(EResourceNameToId(name.name.c_str()), fullDetail),
                              sampledisc::BodyShapeOf(body, name)});
        for (u32 bare : {KinParts::kFemaleBareArm, KinParts::kMaleBareArm})
            models.push_back({KinLodModelId(bare, fullDetail), sampledisc::BodyShapeOf(body, {"barearm", "*", "", -1})});
    }
    ASSERT_GE(models.size(), 80u) << "every model of the catalogue at both details";
    for (const auto& [id, shape] : models) {
        SCOPED_TRACE(id);
        ASSERT_NE(shape, nullptr);
        auto* model = EStorableCast<ERModel>(Enter(gModelSet, Generated("models", id)));
        ASSERT_NE(model, nullptr);
        std::vector<s32> bones;
        for (const sampledisc::BodyBox& box : shape->boxes)
            if (const s32 bone = s32(sampledisc::kSkeletonBoneOfShape[box.bone]);
                std::find(bones.begin(), bones.end(), bone) == bones.end())
                bones.push_back(bone);
        ASSERT_EQ(model->GetSubModelCount(), bones.size());
        // One group a box, one block a face: the body gives every group a shader clone of its own.
        u32 groups = 0;
        for (u32 s = 0; s < model->GetSubModelCount(); ++s) {
            const ESubModelShaderList& record = model->GetSubModel(s);
            EXPECT_EQ(record.GetBoneIndex(), bones[s]);
            for (u32 g = 0; g < record.GetGroupCount(); ++g, ++groups) {
                const ESubModelShader& box = record.GetGroup(g);
                EXPECT_EQ(box.GetShaderId(), shader);
                ASSERT_EQ(box.GetBlockCount(), 6u);
                // The faces in the order -y, +y, +z, -z, +x, -x, each lit by its own outward normal.
                const s8 normals[6][3] = {{0, -127, 0}, {0, 127, 0}, {0, 0, 127}, {0, 0, -127}, {127, 0, 0}, {-127, 0, 0}};
                for (u32 b = 0; b < 6; ++b) {
                    const ESubModelBlock& face = box.GetBlock(b);
                    ASSERT_EQ(face.vertexCount, 4u);
                    ASSERT_NE(face.normals, nullptr);
                    for (u32 v = 0; v < 4; ++v)
                        for (u32 axis = 0; axis < 3; ++axis)
                            EXPECT_EQ(s8(face.normals[ESubModelBlock::kNormalBytes * v + axis]), normals[b][axis])
                                << "face " << b << " vertex " << v;
                    // Rigid to its bone: the block takes that bone's matrix of the palette the body is drawn with.
                    EXPECT_EQ(face.hasBoneRecords, 1u);
                    EXPECT_EQ(face.boneCount, 1u);
                    EXPECT_EQ(face.matrixIndex[0], u8(bones[s]));
                    for (u32 v = 0; v < 4; ++v) {
                        f32 uv[2];
                        std::memcpy(uv, static_cast<const u8*>(face.uvs) + 8 * v, sizeof uv);
                        EXPECT_EQ(uv[0], 0.5f);
                        EXPECT_EQ(uv[1], 0.5f);
                    }
                }
            }
        }
        EXPECT_EQ(groups, shape->boxes.size());
        f32 lowest = shape->boxes[0].low[2];
        for (const sampledisc::BodyBox& box : shape->boxes)
            lowest = std::min(lowest, box.low[2]);
        EXPECT_FLOAT_EQ(model->GetBox().v[2], sampledisc::kBodyPartUnits * lowest) << "the bounds are the boxes'";
        EXPECT_FLOAT_EQ(model->UniformScale(), 1.0f / sampledisc::kBodyPartUnits) << "the pose scale's units";
    }
    auto* partShader = EStorableCast<ERShader>(Enter(gShaderSet, Generated("shaders", shader)));
    ASSERT_NE(partShader, nullptr);
    ASSERT_NE(partShader->GetPass(), nullptr);
    EXPECT_NE(partShader->GetPass()->MaterialFlags & EMaterialState::kLit, 0u) << "lit by the person's lights";
}

// Each texture: 8-bit palettised, as large as its part's rectangle on a game-detail page (twice as large a side
// at full detail), every texel the first palette entry, which is the colour of its name; each skin at each
// detail: four 128 x 128 pages (256 x 256 at full detail) of its colour and a data set that holds them.
TEST_F(SampleBody, EveryTextureAndSkinReadsBackFlatAtItsRectanglesSize)
{
    struct Expected {
        u32         id, width, height;
        u8          rgba[4];
        std::string what;
    };
    std::vector<Expected> expected;
    for (u32 fullDetail : {0u, 1u}) {
        const u32 factor = fullDetail ? 2 : 1;
        for (const sampledisc::BodyAssetName& name : body.textures) {
            const KinAtlasRect& rect = KinPartAtlas(sampledisc::BodyTextureSlot(name));
            Expected e{KinGameTextureId(EResourceNameToId(name.name.c_str()), fullDetail), factor * u32(rect.x1 - rect.x0),
                       factor * u32(rect.y1 - rect.y0), {}, name.name};
            sampledisc::BodyTextureColour(body, name.name, e.rgba);
            expected.push_back(e);
        }
    }
    ASSERT_GE(expected.size(), 80u);
    ASSERT_FALSE(body.skins.empty());
    for (u32 fullDetail : {0u, 1u}) {
        for (const sampledisc::BodySkin& skin : body.skins) {
            KinParts names(nullptr);
            names.Load(skin.isMale);
            names.SetGameAssets(fullDetail ? 0 : 1);
            std::set<u32> pages;
            for (s32 page = 0; page < 4; ++page) {
                const u32 side = fullDetail ? 256 : 128;
                Expected e{names.GetSkinPageTextureId(s32(skin.tone), s32(skin.bodyType), page), side, side,
                           {skin.rgb[0], skin.rgb[1], skin.rgb[2], 255}, "a skin page"};
                expected.push_back(e);
                pages.insert(e.id);
            }
            // The data set's entries: 64 bytes, a count, then {set name (32), id, size, skip, the resource}.
            const sampledisc::Resource* dataset =
                Generated("datasets", names.GetSkinTextureId(s32(skin.tone), s32(skin.bodyType)));
            ASSERT_NE(dataset, nullptr) << "the skin's data set";
            const u8* at = dataset->bytes.data() + 20 + 64;   // past the resource header
            ASSERT_EQ(EBE::Read32(at), 4u);
            at += 4;
            std::set<u32> members;
            for (u32 i = 0; i < 4; ++i) {
                EXPECT_STREQ(reinterpret_cast<const char*>(at), "textures");
                members.insert(EBE::Read32(at + 32));
                at += 44 + EBE::Read32(at + 36);
            }
            EXPECT_EQ(members, pages);
        }
    }
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        auto* texture = EStorableCast<ERTexture>(Enter(gTextureSet, Generated("textures", e.id)));
        ASSERT_NE(texture, nullptr);
        ETexture* platform = texture->GetPlatformTexture();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetDesc().width, e.width);
        EXPECT_EQ(platform->GetDesc().height, e.height);
        EXPECT_EQ(platform->GetDesc().bitsPerTexel, 8);
        const std::vector<u32> texels = imagetest::ReadTexels(platform);
        EXPECT_EQ(u32(std::count(texels.begin(), texels.end(), 0u)), e.width * e.height) << "every texel entry 0";
        const std::vector<u32> palette = imagetest::ReadPalette(platform);
        ASSERT_FALSE(palette.empty());
        EXPECT_EQ(palette[0], u32(e.rgba[0]) << 24 | u32(e.rgba[1]) << 16 | u32(e.rgba[2]) << 8 | e.rgba[3]);
    }
}

// ---- The first person's body --------------------------------------------------------------------------

// The first person's body, built as the character instance builds a person's body for the world.
void BuildFirstPersonsBody(KinBody& kin, KinDescription& description)
{
    sampledisc::NeighborhoodSource neighborhood;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem)) << problem;
    ASSERT_FALSE(neighborhood.people.empty());
    const auto& person = neighborhood.people[0];
    description = KinDescription::Create();
    ASSERT_TRUE(sampledisc::ReadDescriptionFields(person.description, person.name, &description, &problem)) << problem;
    kin.BuildFromDescription(&description, 0);
    kin.CreatePages("sample_first");
    for (u32 p = 0; p < kKinPages; ++p)
        ASSERT_NE(kin.GetPage(p), nullptr) << p;
    kin.ApplyAllPartSettings();
    kin.ApplyAllMorphs();
    kin.ApplyFaceMorphs();
    kin.FinishMorphs(1);
    kin.SetSkinTexture();
}

// A black frame on the console frame device, seen from the front: x stays, z becomes the picture's y, y the
// depth (row vectors); the projection turns body units into pixels at one depth; the light a white ambient.
ENgcRenderDevice* FrontView()
{
    SubRasterEnable(true);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    SubGxClearFindings();
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    if (device == nullptr)
        return nullptr;
    EMatrix4 view{}, projection{};
    view.m[0] = 1.0f;
    view.m[6] = 1.0f;
    view.m[9] = 1.0f;
    view.m[15] = 1.0f;
    projection.m[0] = 2.0f * kPixelsPerUnit / f32(kWidth);
    projection.m[12] = 2.0f * kCentreX / f32(kWidth) - 1.0f;
    projection.m[5] = 2.0f * kPixelsPerUnit / f32(kHeight);
    projection.m[13] = 1.0f - 2.0f * kFloorY / f32(kHeight);
    projection.m[14] = -0.5f;
    projection.m[15] = 1.0f;
    device->SetViewMatrix(&view);
    device->SetProjectionMatrix(&projection);
    EMatrix4 world;
    EMatrix4::SetIdentity(world);
    device->SetWorldMatrix(&world);
    // A white ambient and no lights: the lit parts' colour is the halved white, which their texture stage
    // doubles back, so each part shows its page's colour (to a step of rounding).
    KinLightSet white;
    white.ambient[0] = white.ambient[1] = white.ambient[2] = 1.0f;
    ELightBlock block;
    white.ToLightBlock(&block);
    device->SetLights(&block);
    return device;
}

TEST_F(SampleBody, TheFirstPersonsBodyPaintedAndDrawnMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    KinBody kin;
    KinDescription description;
    ASSERT_NO_FATAL_FAILURE(FirstPersonsBodyFromDisc(kin, description));
    ENgcRenderDevice* device = FrontView();
    ASSERT_NE(device, nullptr);
    // The sample skeleton at rest at the origin, as the character instance poses it: every bone matrix the
    // identity scaled by the pose scale, 1/4096, which takes the parts' units to the body's.
    EMatrix4 bones[kBones];
    for (EMatrix4& bone : bones) {
        EMatrix4::SetIdentity(bone);
        for (u32 axis = 0; axis < 3; ++axis)
            bone.At(axis, axis) = 1.0f / sampledisc::kBodyPartUnits;
    }
    kin.DrawParts(device, bones, kBones, 1);
    GXDrawDone();
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("sample-body-efb"), "sample-body"));
}

// The same body posed as the character instance poses a person: the disc's sample skeleton (rig 0) playing
// the first animation, at the pose scale, evaluated at the person's matrix: half a turn about z (facing the
// other way) at (0.5, 0, 0). Each part rides its bone's matrix, so the body stands mirrored half a unit to the
// right (scene "sample-body-turned").
TEST_F(SampleBody, TheFirstPersonsBodyPosedOnTheSampleSkeletonStandsWhereItsPersonStands)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    KinBody kin;
    KinDescription description;
    ASSERT_NO_FATAL_FAILURE(FirstPersonsBodyFromDisc(kin, description));

    EAnimPlayer player;
    player.globalScale = 1.0f / sampledisc::kBodyPartUnits;
    ASSERT_TRUE(player.SetCharacter(kSkeletonRig0, 0, 0));
    ASSERT_EQ(player.GetBoneCount(), kBones);
    ASSERT_NE(player.StartTrack(1, kFirstAnimation), nullptr);
    EMatrix4 place;
    EMatrix4::SetRotationZ(place, 3.14159265f);
    place.m[12] = 0.5f;
    EFrameClock::sFrameCount += 2;   // a frame of its own: the pose is evaluated anew
    player.EvaluatePose(place, s32(EFrameClock::sFrameCount));
    ASSERT_NE(player.GetBoneMatrices(), nullptr);

    ENgcRenderDevice* device = FrontView();
    ASSERT_NE(device, nullptr);
    kin.DrawParts(device, player.GetBoneMatrices(), player.GetBoneCount(), 1);
    GXDrawDone();
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("sample-body-turned-efb"),
                              "sample-body-turned"));
    player.FreeAll();
}

// The face camera's corner in a one-player game (player 1's, where a camera without a person puts it) over the
// first person's body posed on the sample skeleton at rest (the portrait's still pose) where its person stands,
// at (2, 3): the head bone's frame gives the camera (14 degrees, the viewport 0.0845 x 0.124 of the screen at
// (0.189063, 0.788627)), the two face lights and the grey ambient light the head, hair and blouse; the rest of
// the frame stays black (scene "face-camera", tools/reference_face_camera.py). The skeleton is the disc's, whose
// bones stand at their pivots, their places in the body.
TEST_F(SampleBody, TheFaceCameraShowsTheFirstPersonsHeadInPlayerOnesCorner)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    KinBody kin;
    KinDescription description;
    ASSERT_NO_FATAL_FAILURE(FirstPersonsBodyFromDisc(kin, description));

    EAnimPlayer player;
    player.globalScale = 1.0f / sampledisc::kBodyPartUnits;
    ASSERT_TRUE(player.SetCharacter(kSkeletonRig0, 0, 0));
    ASSERT_NE(player.StartTrack(1, kPortraitPose), nullptr);
    EMatrix4 place;
    EMatrix4::SetTranslation(place, EVector3{2.0f, 3.0f, 0.0f});
    EFrameClock::sFrameCount += 2;   // a frame of its own: the pose is evaluated anew

    // The screen the game opens: the camera's viewport is a share of it.
    ASSERT_EQ(gRenderer->InitGraphics(), 1);
    ASSERT_EQ(gRenderer->GetWidth(), s32(kWidth));
    ASSERT_EQ(gRenderer->GetHeight(), s32(kHeight));
    SubRasterEnable(true);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    ECamera::SetCurrent(nullptr);
    EViewCamera::SetCurrentView(nullptr);
    KinFaceCamera camera(nullptr);
    ASSERT_TRUE(camera.DrawPose(device, player, place, &kin, 0));
    GXDrawDone();
    // The head bone (15) at rest: upright, 1.6 above the person's place.
    EMatrix4 head;
    player.GetBoneMatrix(KinFaceCamera::kHeadBone, head);
    EXPECT_NEAR(head.At(3, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(head.At(3, 1), 3.0f, 1e-5f);
    EXPECT_NEAR(head.At(3, 2), 1.6f, 1e-5f);
    EXPECT_NEAR(head.At(0, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(head.At(1, 1), 1.0f, 1e-5f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("face-camera-efb"), "face-camera"));
    ECamera::SetCurrent(nullptr);
    EViewCamera::SetCurrentView(nullptr);
    player.FreeAll();
}

// The first person's portrait as a person type's thumbnail is made: the body's portrait parts drawn by the
// portrait maker on the disc's skeleton in the portrait pose, under its light rig, 64 x 64 off screen, halved
// and palettised to 32 x 32. The head and shoulders fill the middle of the picture; the rest is the
// transparent entry, which also takes the top row and the right column.
TEST_F(SampleBody, TheFirstPersonsPortraitShowsTheHeadOverTheTransparentEntry)
{
    KinBody kin;
    KinDescription description;
    ASSERT_NO_FATAL_FAILURE(FirstPersonsBodyFromDisc(kin, description));
    SubRasterEnable(true);
    KinImageMaker maker;
    maker.SetRigIndex(description.isMale);
    maker.SetPartsFromBody(&kin);
    // The portrait's slots are the body's (head, hair, upper clothing, facial feature, hat, necklace, vest);
    // the lower body, shoes, arm accessory and belts are left out.
    u32 shown = 0;
    for (u32 slot = 0; slot < kKinSlots; ++slot) {
        const bool portrait = slot <= 14 || slot == 18 || slot == 19 || slot == 20 || slot == 25;
        EXPECT_EQ(maker.GetPart(slot), portrait ? kin.GetPart(slot) : nullptr) << slot;
        shown += portrait && kin.GetPart(slot) ? 1 : 0;
    }
    EXPECT_GT(shown, 3u);
    ASSERT_NE(kin.GetPart(15), nullptr) << "the body has a lower body, which the portrait leaves out";
    ETexture* picture = maker.MakeImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDesc().width, 32);
    EXPECT_EQ(picture->GetDesc().format, 138);
    const std::vector<u32> indexes = imagetest::ReadTexels(picture);
    const std::vector<u32> palette = imagetest::ReadPalette(picture);
    gRenderer->DestroyTexture(picture);
    ASSERT_EQ(indexes.size(), 1024u);
    const u32 n = indexes[0];
    ASSERT_LT(n, palette.size());
    EXPECT_EQ(palette[n], 0u) << "the transparent entry";
    EXPECT_GT(n, 0u) << "some colour was drawn";
    u32 drawn = 0;
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            const u32 index = indexes[y * 32 + x];
            if (y == 0 || x == 31) {
                EXPECT_EQ(index, n) << x << ", " << y;
            }
            if (index != n) {
                ++drawn;
                EXPECT_EQ(palette[index] & 0xFF, 0xFFu) << "a drawn colour is opaque";
            }
        }
    EXPECT_GT(drawn, 64u) << "the head and shoulders";
    EXPECT_LT(indexes[16 * 32 + 16], n) << "the middle of the picture is the person";
}

} // namespace sample_body_test
