// Wireframe shapes recorded into a list and played on the GX device: the point pairs are drawn as lines,
// the line strips are kept in the list but not drawn.
#include "gx_test_support.h"

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_shapes.h"
#include "ngc/e_listplayer.h"

namespace {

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
    ERenderer::sPlayList = nullptr;
    ERenderDevice recorder;
    recorder.BeginList(1);
    const f32 box[6] = {-1, -1, -1, 1, 1, 1};
    EShapes::DrawWireBox(&recorder, box, nullptr);
    EShapes::DrawAxes(&recorder, 2.0f);
    recorder.EndList();
    ERenderList* list = recorder.TakeList();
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

} // namespace
