// Drawn balloons through the real balloons and the registry's list: one per owner, rebuilt on an icon
// change; numbers, sprites and the default icon; the head effect of a person's balloon; removal with the
// owner; the anchor over a person's head; the sprite corners and colours the device is given; the queueing
// in the lot level's order table.
#include "drawnballoon_fixture.h"

#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "lot/lotlevel.h"
#include "scene/e_level.h"

namespace drawnballoon_test {

using namespace balloontest;

constexpr u32 kNoShader = 0;

// Keeps the quads it is asked to draw.
class QuadDevice : public ERenderDevice {
public:
    struct Quad {
        f32 positions[16];
        f32 uvs[8];
        u8  colours[16];
    };
    void DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours, const void*, u32) override
    {
        for (u32 q = 0; q + 4 <= count; q += 4) {
            Quad quad;
            std::memcpy(quad.positions, static_cast<const f32*>(positions) + 4 * q, sizeof(quad.positions));
            std::memcpy(quad.uvs, static_cast<const f32*>(uvs) + 2 * q, sizeof(quad.uvs));
            std::memcpy(quad.colours, static_cast<const u8*>(colours) + 4 * q, sizeof(quad.colours));
            quads.push_back(quad);
        }
    }
    std::vector<Quad> quads;
};

const std::vector<SpriteRow> kRows = {
    {1100, kSpriteShader, 0.25f, 0.5f, 0.0f, 0.0f, 0.3f},
    {1200, 0, 0.1f, 0.1f, 0.0f, 0.0f, 0.0f},                                        // no shader: the default
    {40, kBackShader, 0.4f, 0.3f, 0.0f, 0.1f, 0.2f},          // a second layer
    {41, kOverShader, 0.1f, 0.1f, 0.05f, 0.0f, 0.0f},         // a third layer
};

class DrawnBalloonTest : public DrawnBalloonFixture {};

TEST_F(DrawnBalloonTest, EveryOwnersFirstBalloonMakesItsOneDrawnBalloonAndAnIconChangeMarksItForRebuilding)
{
    Start(kRows);
    Owner& a = Object();
    Owner& b = Object();
    a.AddBalloon();
    a.AddBalloon();   // a second balloon of the same owner shows through the same drawn balloon
    b.AddBalloon();
    ASSERT_EQ(List().Count(), 2u);
    DrawnBalloon* drawn = registry->FindBalloon(&a);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->owner, &a);
    EXPECT_EQ(drawn->dirty, 0u);
    EXPECT_EQ(drawn->GetBalloon(), &a.First());

    struct Case {
        const char* what;
        void (*change)(Balloon&);
    } cases[] = {
        {"SetIcon", [](Balloon& balloon) { balloon.SetIcon(1007); }},
        {"SetIconAnimation", [](Balloon& balloon) { balloon.SetIconAnimation(1, 1100, 3, false); }},
        {"SetObjectIcon", [](Balloon& balloon) { balloon.SetObjectIcon(nullptr); }},
    };
    for (const Case& c : cases) {
        c.change(a.First());
        EXPECT_EQ(drawn->dirty, 1u) << c.what;
        EXPECT_EQ(registry->FindBalloon(&b)->dirty, 0u) << c.what << ": only the owner's";
        List().Update();
        EXPECT_EQ(drawn->dirty, 0u) << c.what << ": the update rebuilt it";
    }
    a.First().SetDuration(30);
    EXPECT_EQ(drawn->dirty, 0u) << "a new display time is no icon change";
}

TEST_F(DrawnBalloonTest, NumberIconsShowTwoDigitsAndIconsFrom1100AreSprites)
{
    Start(kRows);
    Owner& owner = Object();
    Balloon& balloon = owner.AddBalloon();
    DrawnBalloon* drawn = registry->FindBalloon(&owner);
    ASSERT_NE(drawn, nullptr);
    const struct Case {
        s32 icon;
        u32 tens, ones, iconId;
    } cases[] = {
        {1000, 0xC3FC3F43u, 0xC3FC3F43u, kNoShader},
        {1007, 0xC3FC3F43u, 0x5D98AAE0u, kNoShader},
        {1099, 0xBA2087E7u, 0xBA2087E7u, kNoShader},
        {1100, 0, 0, kSpriteShader},
        {1200, 0, 0, DrawnBalloon::kDefaultIcon},   // a row without a shader shows the default icon
        {1300, 0, 0, kNoShader},                    // no row: no icon
    };
    for (const Case& c : cases) {
        balloon.SetIcon(c.icon);
        List().Update();
        EXPECT_EQ(drawn->tens.id, c.tens) << c.icon;
        EXPECT_EQ(drawn->ones.id, c.ones) << c.icon;
        EXPECT_EQ(drawn->icon.id, c.iconId) << c.icon;
        EXPECT_EQ(drawn->tens.shader != nullptr, c.tens != 0) << c.icon << ": the digits are fetched";
        EXPECT_EQ(drawn->ones.shader != nullptr, c.ones != 0) << c.icon;
        EXPECT_EQ(drawn->icon.shader != nullptr, c.iconId != 0) << c.icon;
    }
    // The number's and a sprite's layer parameters.
    balloon.SetIcon(1042);
    List().Update();
    const DrawnBalloon::Layer& number = drawn->layers[DrawnBalloon::kIconLayer];
    EXPECT_FLOAT_EQ(number.halfWidth, 0.03f);
    EXPECT_FLOAT_EQ(number.halfHeight, 0.0875f);
    EXPECT_FLOAT_EQ(number.offset[2], 0.8f);
    balloon.SetIcon(1100);
    List().Update();
    const DrawnBalloon::Layer& sprite = drawn->layers[DrawnBalloon::kIconLayer];
    EXPECT_FLOAT_EQ(sprite.halfWidth, 0.25f);
    EXPECT_FLOAT_EQ(sprite.halfHeight, 0.5f);
    EXPECT_FLOAT_EQ(sprite.offset[2], 0.3f);
}

TEST_F(DrawnBalloonTest, AnObjectIconWithoutAnIconRecordShowsTheDefaultIconOverItsBlueGreyBack)
{
    Start(kRows);
    Owner& owner = Object();
    Balloon& balloon = owner.AddBalloon();
    balloon.SetObjectIcon(nullptr);
    balloon.secondLayer = 40;
    balloon.thirdLayer = 41;
    List().Update();
    DrawnBalloon* drawn = registry->FindBalloon(&owner);
    EXPECT_EQ(drawn->icon.id, DrawnBalloon::kDefaultIcon);
    EXPECT_NE(drawn->icon.shader, nullptr);
    const DrawnBalloon::Layer& icon = drawn->layers[DrawnBalloon::kIconLayer];
    EXPECT_FLOAT_EQ(icon.halfWidth, 0.2f);
    EXPECT_FLOAT_EQ(icon.offset[2], 0.65f);
    const DrawnBalloon::Layer& back = drawn->layers[DrawnBalloon::kSecondLayer];
    EXPECT_FLOAT_EQ(back.colour[0], 0.5294118f);
    EXPECT_FLOAT_EQ(back.colour[1], 0.5764706f);
    EXPECT_FLOAT_EQ(back.colour[2], 0.7764706f);
    // The layers come from the sprite table.
    EXPECT_EQ(drawn->second.id, kBackShader);
    EXPECT_NE(drawn->second.shader, nullptr);
    EXPECT_FLOAT_EQ(back.halfWidth, 0.4f);
    EXPECT_FLOAT_EQ(back.offset[1], 0.1f);
    EXPECT_EQ(drawn->third.id, kOverShader);
    EXPECT_FLOAT_EQ(drawn->layers[DrawnBalloon::kThirdLayer].offset[0], 0.05f);
    // A layer id without a row leaves the layer without id or shader.
    balloon.SetObjectIcon(nullptr);   // both layers back to none
    balloon.secondLayer = 77;
    List().Update();
    EXPECT_EQ(drawn->second.id, 0u);
    EXPECT_EQ(drawn->second.shader, nullptr);
    EXPECT_EQ(drawn->third.id, 0u);
}

TEST_F(DrawnBalloonTest, AShaderNotYetResidentIsTakenByALaterUpdateWithoutLoading)
{
    Start(kRows, {kSpriteShader});
    Owner& owner = Object();
    Balloon& balloon = owner.AddBalloon();
    balloon.SetIcon(1100);
    List().Update();
    DrawnBalloon* drawn = registry->FindBalloon(&owner);
    EXPECT_EQ(drawn->icon.id, kSpriteShader);
    EXPECT_EQ(drawn->icon.shader, nullptr);
    mattest::AddFlatShader(kSpriteShader);
    const s32 before = gShaderSet.FindById(kSpriteShader)->GetRefCount();
    List().Update();
    ASSERT_NE(drawn->icon.shader, nullptr);
    EXPECT_EQ(drawn->icon.shader->GetRefCount(), before + 1) << "the drawn balloon's one reference";
    List().Update();
    EXPECT_EQ(drawn->icon.shader->GetRefCount(), before + 1) << "taken once";
    balloon.SetIcon(1007);
    List().Update();
    EXPECT_EQ(gShaderSet.FindById(kSpriteShader)->GetRefCount(), before) << "the rebuild dropped the reference";
}

TEST_F(DrawnBalloonTest, APersonsHeadEffectBalloonSetsTheGaugeAndAShownBalloonHidesTheMarker)
{
    Start(kRows);
    Owner& person = Person(3, 4);
    KinDouble& character = Character(person);
    Balloon& balloon = person.AddBalloon();
    const struct Case {
        s32 icon;
        u32 mode;
        f32 level;
    } cases[] = {{13, 2, 0.3f}, {4, 1, 0.4f}, {10, 2, 0.0f}, {0, 1, 0.0f}};
    for (const Case& c : cases) {
        balloon.Reset();
        balloon.flags = Balloon::kHeadEffect;
        balloon.SetDuration(100);
        balloon.SetIcon(c.icon);
        List().Update();
        EXPECT_EQ(character.markerMode, c.mode) << c.icon;
        EXPECT_FLOAT_EQ(character.markerFill, c.level) << c.icon;
        DrawnBalloon* drawn = registry->FindBalloon(&person);
        EXPECT_EQ(drawn->icon.id, 0u) << c.icon << ": no icon is drawn";
        EXPECT_EQ(drawn->tens.id, 0u) << c.icon;
    }
    // An ordinary balloon over a person hides the character's marker while it shows, and gives it back after.
    balloon.Reset();
    character.SetMarkerMode(0);
    balloon.SetIcon(1100);
    balloon.SetDuration(2);
    List().Update();
    EXPECT_EQ(character.markerMode, DrawnBalloon::kHeadEffectHidden);
    balloon.Tick();
    balloon.Tick();
    ASSERT_FALSE(balloon.IsShowing());
    List().Update();
    EXPECT_EQ(character.markerMode, DrawnBalloon::kHeadEffectNone);
}

TEST_F(DrawnBalloonTest, ABalloonOfADestroyedOwnerIsNeitherPlacedNorDrawnAndTheNextUpdateDeletesIt)
{
    GameRegistry& r = Start(kRows);
    EViewCamera camera;
    ECamera::SetCurrentView(&camera);
    r.CreateLotLevel(2);
    ASSERT_NE(gLotLevel, nullptr);
    Owner& person = Person(2, 2);
    Owner& other = Person(5, 5);
    for (Owner* owner : {&person, &other}) {
        Balloon& balloon = owner->AddBalloon();
        balloon.SetIcon(1100);
        balloon.SetDuration(50);
    }
    List().Update();
    ASSERT_EQ(List().Count(), 2u);
    DrawnBalloon* gone = registry->FindBalloon(&person);
    QuadDevice device;
    List().Draw(&device);
    EXPECT_EQ(device.quads.size(), 2u) << "both shown";

    // The owner's destruction marks its drawn balloon.
    owners.erase(owners.begin());
    ASSERT_EQ(List().Count(), 2u);
    EXPECT_EQ(List().At(0), gone);
    EXPECT_EQ(gone->removed, 1u);
    EXPECT_EQ(registry->FindBalloon(gone->owner), nullptr);
    f32 anchor[3];
    EXPECT_FALSE(gone->ComputeAnchor(anchor));
    device.quads.clear();
    List().Draw(&device);
    EXPECT_EQ(device.quads.size(), 1u) << "only the other balloon";
    List().Place();
    EXPECT_EQ(gone->record.callback, nullptr) << "never queued";
    EXPECT_NE(registry->FindBalloon(&other)->record.callback, nullptr);
    List().Update();
    ASSERT_EQ(List().Count(), 1u);
    EXPECT_EQ(List().At(0)->owner, &other);
    EXPECT_EQ(List().At(0)->record.point, List().At(0)->anchor);
    EXPECT_EQ(List().At(0)->record.object, List().At(0));
}

TEST_F(DrawnBalloonTest, TheAnchorFloatsOverThePersonsHeadAndTheSpriteFacesTheCameraInItsColours)
{
    Start(kRows);
    Owner& person = Person(3, 6);
    Balloon& balloon = person.AddBalloon();
    balloon.offset[2] = 0.4f;
    balloon.SetIcon(1100);
    balloon.SetDuration(Balloon::kForever);
    balloon.secondLayer = 40;
    List().Update();
    DrawnBalloon* drawn = registry->FindBalloon(&person);
    drawn->layers[DrawnBalloon::kSecondLayer].colour[0] = 0.5294118f;   // as an object icon's back
    drawn->layers[DrawnBalloon::kSecondLayer].colour[2] = 2.5f;        // held in a byte
    balloon.alpha = 0.5f;
    balloon.scaleX = 2.0f;

    QuadDevice device;
    f32 anchor[3];
    // Without a camera the anchor has no view offset and nothing is drawn.
    ASSERT_TRUE(drawn->ComputeAnchor(anchor));
    // Over the person's tile (3, 6) in the level's axes, which exchange the tile axes as the object models
    // do: x along tile y, y along tile x.
    EXPECT_FLOAT_EQ(anchor[0], 6.5f);
    EXPECT_FLOAT_EQ(anchor[1], 3.5f);
    EXPECT_FLOAT_EQ(anchor[2], kKinHeadHeight + 0.4f);
    drawn->Draw(&device);
    EXPECT_TRUE(device.quads.empty());

    // A camera looking down -z from above, turned a quarter: right is +y, up is -x.
    EViewCamera camera;
    EMatrix4 view;
    EMatrix4::SetIdentity(view);
    view.m[0] = 0.0f, view.m[1] = -1.0f, view.m[4] = 1.0f, view.m[5] = 0.0f;
    camera.SetViewMatrix(view);
    ECamera::SetCurrentView(&camera);
    ASSERT_NEAR(camera.GetCameraMatrix().m[1], 1.0f, 1e-6f);
    ASSERT_TRUE(drawn->ComputeAnchor(anchor));
    EXPECT_FLOAT_EQ(anchor[2], kKinHeadHeight + 0.4f - 0.125f) << "an eighth of the view direction";
    drawn->Draw(&device);
    ASSERT_EQ(device.quads.size(), 2u) << "the second layer, then the icon";
    struct Expect {
        const char* what;
        f32 centre[3];
        f32 halfWidth, halfHeight;
        u8 colour[4];
    } expected[] = {
        {"second layer", {anchor[0], anchor[1] + 0.1f, anchor[2] + 0.2f}, 0.8f, 0.3f, {67, 128, 255, 127}},
        {"icon", {anchor[0], anchor[1], anchor[2] + 0.3f}, 0.5f, 0.5f, {128, 128, 128, 127}},
    };
    for (u32 i = 0; i < 2; ++i) {
        const Expect& e = expected[i];
        const QuadDevice::Quad& q = device.quads[i];
        // Corner 0 is centre + right w + up h (texture (1, 1)); corner 2 centre - right w - up h (0, 0).
        const f32 corner0[3] = {e.centre[0] - e.halfHeight, e.centre[1] + e.halfWidth, e.centre[2]};
        const f32 corner2[3] = {e.centre[0] + e.halfHeight, e.centre[1] - e.halfWidth, e.centre[2]};
        for (u32 c = 0; c < 3; ++c) {
            EXPECT_NEAR(q.positions[c], corner0[c], 1e-5f) << e.what << " " << c;
            EXPECT_NEAR(q.positions[8 + c], corner2[c], 1e-5f) << e.what << " " << c;
        }
        EXPECT_FLOAT_EQ(q.uvs[0], 1.0f) << e.what;
        EXPECT_FLOAT_EQ(q.uvs[1], 1.0f) << e.what;
        EXPECT_FLOAT_EQ(q.uvs[4], 0.0f) << e.what;
        EXPECT_FLOAT_EQ(q.uvs[5], 0.0f) << e.what;
        for (u32 k = 0; k < 4; ++k)
            for (u32 c = 0; c < 4; ++c)
                EXPECT_EQ(q.colours[4 * k + c], e.colour[c]) << e.what << " corner " << k << " channel " << c;
    }
}

TEST_F(DrawnBalloonTest, ANumberDrawsItsTensToTheCamerasLeftAndItsOnesToTheRight)
{
    Start(kRows);
    Owner& person = Person(1, 1);
    Balloon& balloon = person.AddBalloon();
    balloon.SetIcon(1007);
    balloon.SetDuration(5);
    List().Update();
    EViewCamera camera;
    ECamera::SetCurrentView(&camera);   // identity: right +x, up +y
    QuadDevice device;
    DrawnBalloon* drawn = registry->FindBalloon(&person);
    f32 anchor[3];
    ASSERT_TRUE(drawn->ComputeAnchor(anchor));
    drawn->Draw(&device);
    ASSERT_EQ(device.quads.size(), 2u);
    // Each digit: half size (0.03, 0.0875), centred 0.03 either side, 0.8 above the anchor.
    const f32 centres[2] = {anchor[0] - 0.03f, anchor[0] + 0.03f};
    for (u32 d = 0; d < 2; ++d) {
        EXPECT_NEAR(device.quads[d].positions[0], centres[d] + 0.03f, 1e-5f) << d;
        EXPECT_NEAR(device.quads[d].positions[8], centres[d] - 0.03f, 1e-5f) << d;
        EXPECT_NEAR(device.quads[d].positions[1], anchor[1] + 0.0875f, 1e-5f) << d;
        EXPECT_NEAR(device.quads[d].positions[2], anchor[2] + 0.8f, 1e-5f) << d;
    }
    // An off balloon is not drawn.
    balloon.SetDuration(0);
    device.quads.clear();
    drawn->Draw(&device);
    EXPECT_TRUE(device.quads.empty());
}

} // namespace drawnballoon_test
