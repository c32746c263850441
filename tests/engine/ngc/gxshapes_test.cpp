// Wireframe shapes recorded into a list and played on the GX device: the point pairs are drawn as lines,
// the line strips are kept in the list but not drawn.
#include "gx_test_support.h"

#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "ngc/e_listplayer.h"
#include "wire_shapes_recording.h"

namespace gxshapes_test {

class GxShapes : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        device.InstallHandlers(player);
        SubGxClearPrimitives();
    }
    EListPlayer player;
};

TEST_F(GxShapes, OnlyThePointPairsOfTheWireBoxAndTheAxesShow)
{
    ASSERT_NE(gRenderer, nullptr);
    ERenderList* list = shapetest::RecordWireBoxAndAxes(1, 2.0f);
    ASSERT_NE(list, nullptr);
    player.Play(list->mFirstBlock);
    EXPECT_EQ(player.GetBadOpcodes(), 0u);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 2u) << "the ten-point line strip is not drawn";
    for (const SubGxPrimitive& p : drawn) {
        EXPECT_EQ(p.type, u32(GX_LINES));
        EXPECT_EQ(p.vertices.size(), 6u);
    }
    gRenderer->DeleteList(list);
}

} // namespace gxshapes_test
