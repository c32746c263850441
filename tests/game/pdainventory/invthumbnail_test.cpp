// The object thumbnail the inventory and the shop show: the display record's picture of the type or the first
// member of its group that has one, the default picture without one, and the localised picture in place of
// 0xA2A9FBCD while the localisation shader list is loaded.
#include "../support/objectdata_test_support.h"
#include "pdainventory/invtarget.h"

namespace invthumbnail_test {

objtest::Definition Type(u32 id, s16 group, u16 position, bool graphics, u32 image)
{
    objtest::Definition d;
    d.typeId = id;
    d.resourceId = s16(id & 0xFF);
    d.halves = {{20, u16(group)}, {22, position}};
    d.graphics = graphics;
    d.graphicsId = image;
    return d;
}

class InventoryThumbnail : public objtest::ObjectDataFixture {
protected:
    void TearDown() override
    {
        INVTarget::SetLocalisationListHook(nullptr);
        ObjectDataFixture::TearDown();
    }
};

TEST_F(InventoryThumbnail, TheDisplayRecordsPictureOrTheDefaultAndTheLocalisedSwap)
{
    objtest::Kins kins;
    objtest::Source source;
    source.definitions = {
        Type(0x901, 0, 0xFFFF, true, 0x12345678),
        Type(0x902, 5, 0xFFFF, false, 0),                        // a group lead without a record
        Type(0x903, 5, 0x0100, true, INVTarget::kLocalisedThumbnailFrom),
        Type(0x904, 0, 0xFFFF, true, 0),                         // a record without a picture
        Type(0x905, 0, 0xFFFF, false, 0),
    };
    kins.sources = {source};
    ObjectDatabase* database = Load(kins);
    ASSERT_NE(database, nullptr);
    INVTarget::SetLocalisationListHook([] { return false; });
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x901)), 0x12345678u);
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x902)), INVTarget::kLocalisedThumbnailFrom)
        << "the group's member";
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x904)), INVTarget::kDefaultThumbnail);
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x905)), INVTarget::kDefaultThumbnail);
    INVTarget::SetLocalisationListHook([] { return true; });
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x902)), INVTarget::kLocalisedThumbnailTo);
    EXPECT_EQ(INVTarget::ObjectThumbnail(database->FindTypeById(0x901)), 0x12345678u);
}

} // namespace invthumbnail_test
