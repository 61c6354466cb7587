// The lottery's prize previews: which picture a prize bubble shows, prize pictures normalised
// to one square size once and shared by path, and a coupon whose goods row the session lacks.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/TrophyDisplay.h"
#include "authoring/PngWriter.h"
#include "authoring/ShapeModels.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_LotteryPrizeTest {

constexpr int kCouponItem = 880;
constexpr int kPlainItem = 881;
constexpr int kCouponGoodsRow = 4400;

// A bubble with its picture material and the hook a coupon's goods hang on.
std::string Bubble()
{
    authoring::ShapeModelSpec spec;
    spec.boxes.push_back(authoring::ShapeBox{"bubble"});
    spec.dummies.push_back(authoring::ShapeDummy{"subModel"});
    spec.textured = true;
    return authoring::ShapeModelBytes(spec);
}

Store PrizeRow(int goodsId, const std::string& picture)
{
    Store row;
    row.id = 1;
    row.goodsCount = 1;
    row.goodsKind[0] = 5;
    row.goodsId[0] = goodsId;
    row.picture = picture;
    return row;
}

class LotteryPrizeTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/icons/item/small.png", authoring::PngSolid(64, 64, 0x4080C0FF)},
               {"ui/icons/item/fitting.png", authoring::PngSolid(128, 128, 0xC08040FF)},
               {"model/item/item_bubble/item_bubble.bdae", Bubble()}});
        driver->getTextureManager()->setFileSystem(device->getFileSystem());
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
        ItemPrototype coupon;
        coupon.id = kCouponItem;
        coupon.kind = 3;
        coupon.subKind = 0;
        coupon.c4_13[4] = 50;
        coupon.c4_13[5] = kCouponGoodsRow;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&coupon);
        ItemDisplayInfo display;
        display.id = kPlainItem;
        display.icon = "shown.png";
        DatabaseMgr::GetTable<ItemDisplayInfo>(false)->AddEntry(&display);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
        MenuPackFixture::TearDown();
    }

    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// A coupon shows its own picture whatever the row says; otherwise the row's text wins over the
// goods' display icon.
TEST_F(LotteryPrizeTest, TheBubblePictureIsTheCouponsThenTheRowsThenTheDisplayIcon)
{
    const struct {
        const char* name;
        Store row;
        std::string picture;
    } cases[] = {
        {"coupon", PrizeRow(kCouponItem, "row.png"), "coupons5_en.png"},
        {"row text", PrizeRow(kPlainItem, "row.png"), "row.png"},
        {"display icon", PrizeRow(kPlainItem, ""), "shown.png"},
        {"nothing", PrizeRow(999, ""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.picture, DlgLottery::PrizePictureName(c.row)) << c.name;
}

// Pictures of another size are scaled to the square once; the same path gives the same texture.
TEST_F(LotteryPrizeTest, PrizePicturesAreSquaredOnceAndSharedByPath)
{
    for (const char* path : {"ui/icons/item/small.png", "ui/icons/item/fitting.png"}) {
        SCOPED_TRACE(path);
        boost::intrusive_ptr<eng::video::ITexture> first = DlgLottery::PrizePictureTexture(path);
        ASSERT_TRUE(first);
        EXPECT_EQ(DlgLottery::LOTTO_ICON_SIZE, first->getSize().Width);
        EXPECT_EQ(DlgLottery::LOTTO_ICON_SIZE, first->getSize().Height);
        EXPECT_EQ(first.get(), DlgLottery::PrizePictureTexture(path).get());
    }
    EXPECT_FALSE(DlgLottery::PrizePictureTexture("ui/icons/item/missing.png"));
}

// A coupon prize whose goods row the session does not hold asks for it once and keeps its id.
TEST_F(LotteryPrizeTest, ACouponPrizeAsksOnceForItsMissingGoodsRow)
{
    _st_model_info record;
    const Store row = PrizeRow(kCouponItem, "");
    DlgLottery::SetModelInfo(record, &row);
    EXPECT_EQ(std::vector<uint32_t>{uint32_t(kCouponGoodsRow)}, testkit::SentIds(sent, 127));
    EXPECT_TRUE(record.flag) << "a coupon";
    EXPECT_EQ(nullptr, record.second.get()) << "no goods until the row arrives";
    DlgLottery::SetModelInfo(record, nullptr);
    EXPECT_EQ(1u, testkit::SentIds(sent, 127).size()) << "a null row changes nothing";
}

} // namespace test_LotteryPrizeTest
} // namespace
