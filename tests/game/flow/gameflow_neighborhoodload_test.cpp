// Loading the default neighbourhood from a disc file built by the test: the neighbourhood comes from the
// file, is marked for story mode or free play with no story lot, and goes back into the card cache.
#include <gtest/gtest.h>

#include "../support/ngh_test_support.h"
#include "flow/gameflow.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "modes/gameflowshared.h"

namespace gameflow_neighborhoodload_test {

using namespace nghtest;

class DefaultNeighborhoodLoad : public NghFixture {
protected:
    void TearDown() override
    {
        gNeighborhood = nullptr;
        gNghResFile = nullptr;
        gGameFlow.freePlay = 0;
        GameFlow::Get().Reset();
        NghFixture::TearDown();
    }
    // A default file whose part 1 holds the records of a neighbourhood with household 2 and the values
    // given, saved by the neighbourhood itself.
    static Image FileWith(s16 storyMode, s16 storyLot)
    {
        Neighborhood source;
        Family* family = source.CreateProgressFamily(2);
        EXPECT_NE(family, nullptr);
        source.SetValue(kValueTutorialStage, storyMode);
        source.SetValue(kValueTutorialHouse, storyLot);
        NghResFile scratch;
        EXPECT_EQ(source.Save(scratch, kNeighborhoodSaveVersion), 0);
        Image image = DefaultImage(Order::Little);
        image.part1 = Block(1, ChunksOf(scratch, {Tag("NGBH"), Tag("NBRS"), Tag("FAMI")}), Order::Little);
        return image;
    }
};

TEST_F(DefaultNeighborhoodLoad, TheNeighbourhoodIsLoadedMarkedAndSavedBackIntoTheCache)
{
    for (u32 freePlay : {0u, 1u}) {
        SCOPED_TRACE(freePlay ? "free play" : "story mode");
        PutDisc("DEFAULT.NGH", FileWith(s16(freePlay ? 1 : 0), 7).Write());
        Neighborhood neighborhood;
        NghResFile file;
        gNeighborhood = &neighborhood;
        gNghResFile = &file;
        gGameFlow.freePlay = freePlay;
        GameFlow::Get().SetStartSettings({[] { return "DEFAULT.NGH"; }, nullptr});

        const NeighborhoodLoadTimes times = GameFlow::Get().LoadDefaultNeighborhood();
        ASSERT_TRUE(times.ok);
        EXPECT_NE(neighborhood.GetFamilyByNumber(2), nullptr) << "the records came from the file";
        EXPECT_EQ(neighborhood.GetValue(kValueTutorialStage), freePlay ? 0 : 1);
        EXPECT_EQ(neighborhood.GetValue(kValueTutorialHouse), 0) << "no story lot";

        // What went back into the cache is the marked neighbourhood: loading part 1 from the cache again
        // gives the cleared story lot, not the file's 7. (The story-mode mark is the neighbourhood's own
        // word across loads, so a fresh neighbourhood does not take it from the records.)
        file.ClearNeighborhoodLists();
        ASSERT_EQ(file.LoadPart1(), 1);
        Neighborhood copy;
        ASSERT_EQ(copy.Load(file), 0);
        EXPECT_NE(copy.GetFamilyByNumber(2), nullptr);
        EXPECT_EQ(copy.GetValue(kValueTutorialHouse), 0);
        gNeighborhood = nullptr;
        gNghResFile = nullptr;
    }
}

} // namespace gameflow_neighborhoodload_test
