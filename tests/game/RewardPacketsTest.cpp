// The rewards centre's packets as its screens take them: the daily-login reward, the sign-in
// sheet, the newcomer packages with their refusals and the gallery list.
#include "Game/data/RewardRecords.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/RewardPacketsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace rewardpackets {

using testkit::BodyWriter;

template <class D>
class Shown : public D {
public:
    using D::D;
    void Show(bool show) override
    {
        m_shown = show;
        ++m_showCalls;
    }
    bool IsShow() override { return m_shown; }
    bool m_shown = true;
    int m_showCalls = 0;
};

class RewardPacketsTest : public RewardPacketsFixture {
protected:
    void SetUp() override
    {
        RewardPacketsFixture::SetUp();
        waits = UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        centre = new Shown<DlgReward>(cgm, "moduleconsume");
        cgm->SetDlg(CGM::DLG_REWARD, centre);
        centre->Init();
        newbie = new Shown<DlgNewbieReward>(cgm, "bgbigreward");
        cgm->SetDlg(CGM::DLG_NEWBIE_REWARD, newbie);
        lgm = LGM::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        RewardPacketsFixture::TearDown();
    }
    void Wait(int key) { waits->StartWait(key, 30000, "", nullptr, nullptr, nullptr, nullptr, false); }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }

    UIWaitMgr* waits = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    Shown<DlgReward>* centre = nullptr;
    Shown<DlgNewbieReward>* newbie = nullptr;
    LGM* lgm = nullptr;
};

// Days without goods add no goods row; the extra flag is the last byte.
TEST_F(RewardPacketsTest, TheLoginRewardGivesTheCentreItsDaysAndGoods)
{
    BodyWriter w;
    w.u32(9).u32(2).u32(3);
    for (uint32_t day : {1u, 2u, 3u}) {
        w.u32(day).u32(day * 10).u32(0).u32(0).u32(day * 100);
        w.raw(OptionalStore(day == 2 ? 0 : 1100 + day));
    }
    Receive(98, w.u8(1).str());
    ASSERT_EQ(3u, centre->GetLoginDays().size());
    EXPECT_EQ(30u, centre->GetLoginDays()[2].values[1]);
    EXPECT_EQ(300u, centre->GetLoginDays()[2].values[4]);
    EXPECT_EQ(2, centre->GetLoginToday());
    ASSERT_EQ(2u, centre->GetLoginItems().size());
    EXPECT_EQ(1101u, centre->GetLoginItems()[0].id);
    EXPECT_EQ(1103u, centre->GetLoginItems()[1].id);
    EXPECT_TRUE(centre->m_bLoginRewardTaken);
}

// A sign or a take ends its wait; a failure (or an empty reply) says so in the message box.
TEST_F(RewardPacketsTest, SignAndTakeRepliesEndTheirWaitsAndShowFailures)
{
    const struct {
        uint16_t code;
        int key;
        std::string body;
        size_t failures;
    } cases[] = {
        {236, 235, BodyWriter().u8(1).u32(4).str(), 0},
        {236, 235, BodyWriter().u8(0).str(), 1},
        {236, 235, "", 1},
        {238, 237, BodyWriter().u8(1).u32(4).u32(5).str(), 0},
        {238, 237, BodyWriter().u8(0).str(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = BoxTexts().size();
        Wait(c.key);
        Receive(c.code, c.body);
        EXPECT_FALSE(waits->IsWaiting(c.key));
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(before + c.failures, texts.size());
        if (c.failures)
            EXPECT_EQ("failed", texts.back());
    }
}

// Without rewards a 2 x 3 sheet is 12 flag bytes, two info words and two signed counts, no costs
// and no trailing info.
TEST_F(RewardPacketsTest, ASheetWithoutRewardsReadsFlagsInfoAndSignedCounts)
{
    BodyWriter w;
    w.u32(0).u8(0).u32(2).u32(3);
    for (int k = 0; k < 6; ++k)
        w.u8(k == 4 ? 1 : 0).u8(k == 1 ? 1 : 0);
    w.u32(11).u32(12).u32(5).u32(6);
    Receive(234, w.str());
    const DlgSignIn& page = *centre->GetSignInDlg();
    EXPECT_TRUE(page.CanTake(1, 1));
    EXPECT_TRUE(page.Taken(0, 1));
    EXPECT_FALSE(page.CanTake(0, 1));
    EXPECT_EQ(11, page.GetToday());
    EXPECT_EQ(12, page.GetCurMonth());
    EXPECT_EQ(0, page.GetStartMonth()) << "zero dates leave the stored ones";
    EXPECT_EQ(0, page.GetEndDay());
    EXPECT_EQ(5, page.Used(0));
    EXPECT_EQ(6, page.Used(1));
    EXPECT_EQ(0, page.BaseCost(0));
    EXPECT_EQ(0u, page.GetRewardCell(0, 0).count);
}

// A sheet of rows without columns holds no cells: its rows are not walked one by one (four
// billion of them held the game for half a minute). The bound only catches a hang.
TEST_F(RewardPacketsTest, ASheetWithoutColumnsIsReadAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    Receive(234, BodyWriter().u32(0).u8(0).u32(0xFFFFFFFF).u32(0).u32(11).u32(12).u32(5).str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const DlgSignIn& page = *centre->GetSignInDlg();
    EXPECT_EQ(11, page.GetToday());
    EXPECT_EQ(12, page.GetCurMonth());
    EXPECT_EQ(5, page.Used(0));
}

// Rows that outrun the body stop at its end even when a tail shorter than a word is left: such a
// tail is never consumed, so the rows' costs and counts must not be walked past it.
TEST_F(RewardPacketsTest, RowsPastTheBodyStopAtAShortTail)
{
    for (uint8_t withRewards : {0, 1})
        for (size_t tail = 1; tail < 4; ++tail) {
            SCOPED_TRACE(testing::Message() << "rewards " << int(withRewards) << ", tail " << tail);
            const auto start = std::chrono::steady_clock::now();
            BodyWriter w;
            w.u32(0).u8(withRewards).u32(0xFFFFFFFF).u32(0).u32(11).u32(12).u32(5);
            Receive(234, w.str() + std::string(tail, '\x01'));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_EQ(11, centre->GetSignInDlg()->GetToday());
        }
}

// With rewards every cell carries its value and goods, each row its three costs, and four info
// words end the sheet; a sheet wider than 16 is read through, and the page keeps its five columns.
TEST_F(RewardPacketsTest, ASheetWithRewardsKeepsItsCellsCostsAndInfo)
{
    constexpr uint32_t kColumns = 17;
    BodyWriter w;
    w.u32(1).i32(3).i32(1).u32(9).u32(0);
    w.u8(1).u32(1).u32(kColumns);
    for (uint32_t j = 0; j < kColumns; ++j)
        w.u8(1).u8(0).u32(100 + j).raw(OptionalStore(j == 2 ? 1102 : 0));
    w.u32(1).u32(2);
    w.u32(31).u32(32).u32(33);
    w.u32(4);
    w.u32(4).u32(30).u32(5).u32(2);
    Receive(234, w.str());
    const DlgSignIn& page = *centre->GetSignInDlg();
    EXPECT_EQ(102u, page.GetRewardCell(0, 2).count);
    EXPECT_EQ(1102u, page.GetRewardCell(0, 2).reward.id);
    EXPECT_EQ(104u, page.GetRewardCell(0, 4).count);
    EXPECT_TRUE(page.CanTake(0, 4));
    EXPECT_EQ(31, page.BaseCost(0));
    EXPECT_EQ(32, page.CostStep(0));
    EXPECT_EQ(33, page.Limit(0));
    EXPECT_EQ(4, page.Used(0));
    EXPECT_EQ(1, page.GetToday());
    EXPECT_EQ(2, page.GetCurMonth());
    EXPECT_EQ(4, page.GetStartMonth());
    EXPECT_EQ(30, page.GetStartDay());
    EXPECT_EQ(5, page.GetEndMonth());
    EXPECT_EQ(2, page.GetEndDay());
    ASSERT_EQ(1u, page.GetDays().size());
    EXPECT_EQ(9u, page.GetDays().at(3).checkInValue);
}

// The list replaces the game's packages in its wire order (id, level, value, taken) with the
// goods that are present; the newcomer screen checks them only while the home screen shows.
TEST_F(RewardPacketsTest, ThePackageListReplacesTheGamesPackages)
{
    GivePackages(5);
    auto* home = new Shown<DlgAquarium>(lgm, "aquarium");
    lgm->SetDlg(LGM::DLG_AQUARIUM, home);
    self->m_level = 4;
    BodyWriter w;
    w.i32(-1).u32(2);
    w.u32(7).u32(3).u32(500).u32(1).u32(2).raw(OptionalStore(1101)).raw(OptionalStore(0));
    w.u32(8).u32(5).u32(900).u32(0).u32(0);
    newbie->m_shown = false;
    Wait(219);
    Receive(219, w.str());
    ASSERT_EQ(2u, game->m_vecNewbieReward.size());
    const Game::st_newbie_reward& first = game->m_vecNewbieReward[0];
    EXPECT_EQ(7u, first.packageId);
    EXPECT_EQ(3u, first.requiredLevel);
    EXPECT_EQ(500u, first.packageValue);
    EXPECT_EQ(1u, first.taken);
    ASSERT_EQ(1u, first.rewards.size());
    EXPECT_EQ(1101u, first.rewards[0].id);
    EXPECT_EQ(1, newbie->m_curPackage);
    EXPECT_TRUE(waits->IsWaiting(219));
    EXPECT_FALSE(newbie->CheckReward());
    self->m_level = 5;
    EXPECT_TRUE(newbie->CheckReward());
}

// A collection: rewards present are added, refusals 61443 and 61444 are told in the message box
// (61443 marks the package taken), anything else fails; every reply ends the wait.
TEST_F(RewardPacketsTest, ACollectionAddsItsRewardsOrSaysWhyNot)
{
    const struct {
        const char* name;
        std::string tail;
        size_t added;
        bool taken;
        std::vector<std::string> texts;
        bool shown;
    } cases[] = {
        {"one of two", BodyWriter().u8(1).u32(2).u8(0).u32(0).u8(1).u32(250).str(), 1, true, {}, true},
        {"none present", BodyWriter().u8(1).u32(1).u8(0).u32(0).str(), 0, true, {"failed"}, false},
        {"no rewards", BodyWriter().u8(1).u32(0).str(), 0, true, {"failed"}, false},
        {"taken before", BodyWriter().u8(0).u32(61443).str(), 0, true, {"already taken"}, false},
        {"not yet", BodyWriter().u8(0).u32(61444).str(), 0, false, {"not yet"}, false},
        {"other code", BodyWriter().u8(0).u32(5).str(), 0, false, {"failed"}, false},
        {"no code", BodyWriter().u8(0).str(), 0, true, {"failed"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GivePackages(4);
        game->m_vecNewbieReward[3].rewards = {Priceless(250)};
        newbie->m_pending.clear();
        newbie->m_shown = true;
        box->Clear();
        Wait(219);
        Receive(219, BodyWriter().i32(3).raw(c.tail).str());
        ASSERT_EQ(c.added, newbie->m_pending.size());
        if (c.added) {
            EXPECT_EQ(250u, newbie->m_pending[0].first);
            EXPECT_EQ(250u, newbie->m_pending[0].second.id);
        }
        EXPECT_EQ(c.taken ? 1u : 0u, game->m_vecNewbieReward[3].taken);
        EXPECT_EQ(c.texts, BoxTexts());
        EXPECT_EQ(c.shown, newbie->m_shown);
        EXPECT_FALSE(waits->IsWaiting(219));
    }
    // An index the list lacks changes no package.
    GivePackages(1);
    Receive(219, BodyWriter().i32(7).u8(0).u32(61443).str());
    EXPECT_EQ(0u, game->m_vecNewbieReward[0].taken);
}

// A progress update alone marks the item and keeps the wait; a full list replaces the galleries
// (id 0 dropped), marks its progress, stores the sources, refreshes the gallery screen and ends
// the wait. The bytes are written field by field as the server sends them.
TEST_F(RewardPacketsTest, TheGalleryListFillsTheStoreAndAProgressUpdateKeepsTheWait)
{
    auto* screen = new Shown<DlgGallery>(lgm, "modelcollection");
    lgm->SetDlg(LGM::DLG_GALLERY, screen);
    const auto record = [](BodyWriter& w, uint32_t id, int32_t kind) -> BodyWriter& {
        // present, id, five parameters, one condition (kind, parameter, target, extra), the four
        // values after the conditions; the condition's flag comes next
        return w.u8(1).u32(id).i32(0).i32(0).i32(0).i32(0).i32(0).u32(1).i32(kind).i32(0).i32(1).i32(0)
            .i32(0).i32(10).u32(0).i32(0);
    };
    const auto noRewards = [](BodyWriter& w) -> BodyWriter& {
        for (int slot = 0; slot < 3; ++slot)
            w.u32(0).u32(0).u32(0).u32(0);
        return w;
    };
    BodyWriter full;
    full.u8(1).u32(2);
    record(full, 500, 13).u32(1);
    noRewards(record(full, 77, 29).u32(0));
    noRewards(full);
    noRewards(record(full, 0, 13).u32(0));
    full.u32(1);
    noRewards(record(full, 78, 29).u32(0));
    full.u32(1).u32(77).u32(2).u32(1);
    full.u32(1).u32(78).u32(1).u32(2).u32(3).u32(4);
    Wait(117);
    Receive(117, full.str());
    ASSERT_EQ(1u, gallery->Galleries().size());
    const Gallery& series = *gallery->Galleries()[0];
    EXPECT_EQ(500u, series.m_record.id);
    ASSERT_EQ(1u, series.m_items.size());
    EXPECT_EQ(77u, series.m_items[0].id);
    EXPECT_EQ(1, series.m_record.status[0]);
    EXPECT_EQ(0x100000002ull, GalleryRecordTime(series.m_record));
    ASSERT_EQ(1u, gallery->GetGalleryTable(29).size());
    EXPECT_EQ(&series, gallery->GetGalleryTable(29)[0]);
    EXPECT_EQ((GalleryItemSourceClient{{0, 1}, {1, 2}, {2, 3}, {3, 4}}), gallery->Sources().at(78));
    EXPECT_FALSE(gallery->GetNeedGetGallery());
    ASSERT_EQ(1u, screen->GetGalleries().size());
    EXPECT_EQ(&series, screen->GetGalleries()[0]);
    EXPECT_EQ(1u, screen->GetInfos().size()) << "the rows are set up";
    EXPECT_FALSE(waits->IsWaiting(117));

    gallery->SetNeedGetGallery(true);
    Wait(117);
    Receive(117, BodyWriter().u8(0).u32(1).u32(78).u32(700).u32(0).str());
    const GalleryItem& item = *gallery->Items().at(78);
    EXPECT_EQ(1, item.m_record.status[0]);
    EXPECT_EQ(700u, GalleryRecordTime(item.m_record));
    EXPECT_TRUE(waits->IsWaiting(117));
    EXPECT_TRUE(gallery->GetNeedGetGallery());
    EXPECT_EQ(1u, screen->GetGalleries().size()) << "a progress reply leaves the screen";
}

// Entries past what a list keeps are read past, so that what follows them is read in step: the
// login reward's extra flag, the next newcomer package, the gallery's item sources.
TEST_F(RewardPacketsTest, ListsPastTheirCapsAreReadPastSoTheRestStaysInStep)
{
    BodyWriter days;
    days.u32(9).u32(2).u32(65);
    for (uint32_t day = 1; day <= 65; ++day)
        days.u32(day < 65 ? day : 0).u32(0).u32(0).u32(0).u32(0).u32(0);
    Receive(98, days.u8(1).str());
    EXPECT_EQ(64u, centre->GetLoginDays().size());
    EXPECT_TRUE(centre->m_bLoginRewardTaken);

    BodyWriter packages;
    packages.i32(-1).u32(2).u32(7).u32(3).u32(500).u32(0).u32(65);
    for (int g = 0; g < 65; ++g)
        packages.u32(0);
    packages.u32(8).u32(5).u32(900).u32(0).u32(0);
    Receive(219, packages.str());
    ASSERT_EQ(2u, game->m_vecNewbieReward.size());
    EXPECT_EQ(8u, game->m_vecNewbieReward[1].packageId);
    EXPECT_EQ(5u, game->m_vecNewbieReward[1].requiredLevel);

    BodyWriter list;
    list.u8(1).u32(0).u32(0).u32(4097);
    for (int k = 0; k < 4097; ++k)
        list.u32(0).i64(0);
    list.u32(1).u32(78).u32(1).u32(2).u32(3).u32(4);
    Wait(117);
    Receive(117, list.str());
    ASSERT_EQ(1u, gallery->Sources().count(78));
    EXPECT_EQ((GalleryItemSourceClient{{0, 1}, {1, 2}, {2, 3}, {3, 4}}), gallery->Sources().at(78));
    EXPECT_FALSE(waits->IsWaiting(117));
}

} // namespace rewardpackets
