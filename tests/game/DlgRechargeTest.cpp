// The recharge screen through a lobby movie of its clips: the shelf of eight products, the picked
// product's panel, the picture for an amount, and the purchase results in the message box.
#include "Game/menu/DlgRecharge.h"

#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace recharge_test {

// Drives the recharge dialog in a hand-built lobby movie and reads the outcome back from clip
// visibility, clip frames and label texts. A product list enters through a static callback
// followed by one update, and taps go straight to the dialog's press, release and click handlers.
// The product list and the last message are static members of the dialog, so they outlive a single
// test; the fixture empties the list after each test and the message before each one.
const std::string kDlg = "moduleprepaidgold";

// Builds the clips by the path names the tests look up; frame counts matter, since a slot's look
// is checked by its frame number.
std::string RechargeMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kDlg, 0, 0, 960, 640);
    // Nine clips in a three by three grid: eight for products and the ninth for the free slot. For
    // n = 5, x is 4 % 3 * 200 = 200 and y is 4 / 3 * 150 = 150.
    for (int n = 1; n <= 9; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s.moduleprepaidbutton%02d", kDlg.c_str(), n);
        const std::string s = name;
        const int x = (n - 1) % 3 * 200, y = (n - 1) / 3 * 150;
        m.Box(s, x, y, x + 180, y + 140, 4);
        m.Box(s + ".light", x, y, x + 180, y + 4);
        m.Box(s + ".bgcard", x, y, x + 20, y + 20, 2).Box(s + ".bgtiaoe", x, y + 130, x + 180, y + 140, 2);
        m.Box(s + ".bgditu", x, y + 40, x + 100, y + 60).Box(s + ".displaycallback", x, y, x + 60, y + 60);
        m.Text(s + ".txtmoney", x, y + 100).Text(s + ".text01", x + 60, y + 10).Text(s + ".text02", x + 60, y + 40);
    }
    // Two alternative panels for the picked product. Both carry the base amount in .text; the
    // second also gets a bonus label and a card mark, added just below.
    for (const char* panel : {"bgreefgemshow01", "bgreefgemshow02"})
        m.Box(kDlg + "." + panel, 620, 100, 930, 300).Text(kDlg + "." + panel + ".text", 640, 240);
    m.Text(kDlg + ".bgreefgemshow02.text01", 790, 240).Box(kDlg + ".bgreefgemshow02.bgcard", 860, 100, 900, 120, 2);
    m.Text(kDlg + ".txtnumber", 620, 320).Text(kDlg + ".bgtop.text", 20, 20);
    m.Box(kDlg + ".btnSure", 680, 420, 870, 480).Text(kDlg + ".btnSure.text", 690, 430);
    m.Box(kDlg + ".bgshopgroup.btnscroll", 940, 100, 950, 110);
    return m.Bytes();
}

// The quantity is the total with the bonus already inside: Product("b", 330, 30) is shown as 300 +
// 30 = 330. A flag of 1 makes the product a card, and daily is its amount per day. The image name
// comes from the pid, which the picture test relies on.
CSTORE_ITEM Product(const std::string& pid, int quantity, int bonus, unsigned flag = 0, int daily = 0)
{
    CSTORE_ITEM item;
    item.pid = pid;
    item.quantity = quantity;
    item.quantity2 = bonus;
    item.quantity3 = daily;
    item.flag = flag;
    item.price = "$ 0.99";
    item.image = pid + ".png";
    return item;
}

// Each test gets a fresh movie and string table, with helpers to deliver products and to address
// the slots by their one-based clip number.
class DlgRechargeTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        // Short texts whose wording tells the cases apart. The blanks at the edges count, because
        // the dialog joins the pieces directly: "$ 0.99" and " Buy" give "$ 0.99 Buy", and
        // "Refused " and 7 give "Refused 7".
        strings = std::make_unique<testkit::UiStrings>(
            4200, std::map<int, std::string>{{145, "Recharge"},
                                             {693, " Buy"},
                                             {1431, "Get %d"},
                                             {1432, "%d + %d = %d"},
                                             {1904, ", %d a day for %d days"},
                                             {2190, "+%s"},
                                             {115, "First %d %s"},
                                             {117, "Got %d %s"},
                                             {144, "reefgems"},
                                             {143, "gold"},
                                             {24, "Network error %d"},
                                             {256, "Refused "},
                                             {257, "Receipt refused"},
                                             {4098, "Purchase timed out"},
                                             {4099, "List timed out"}});
        SetUpLobby(RechargeMovie());
        recharge = dynamic_cast<DlgRecharge*>(lgm->GetDlg(LGM::DLG_RECHARGE));
        ASSERT_NE(nullptr, recharge);
        DlgRecharge::s_lastMessage.clear();
    }
    void TearDown() override
    {
        // A list left here would be at hand for the next test's first show, which then would not
        // start from an empty shelf.
        DlgRecharge::m_vecReefgem.clear();
        strings.reset();
        LobbyScreenFixture::TearDown();
    }
    void Deliver(const std::vector<CSTORE_ITEM>& items)
    {
        // The callback has no dialog argument, so the update afterwards gives this dialog its turn
        // to put the list on the shelf before a test reads the clips.
        DlgRecharge::CallBackInReefgemMap(items);
        recharge->Update(33);
    }
    int Frame(const std::string& path)
    {
        // Frames count from zero, so a four-frame slot ends at 3. A missing clip gives -1, which
        // fails a comparison instead of crashing.
        fplayer::character* clip = Clip(path);
        return clip ? int(clip->get_current_frame()) : -1;
    }
    std::string Slot(int n, const char* child)
    {
        char name[64];
        // An empty child leaves out the dot and names the slot itself; Slot(3, "light") gives
        // moduleprepaidgold.moduleprepaidbutton03.light.
        std::snprintf(name, sizeof name, "%s.moduleprepaidbutton%02d%s%s", kDlg.c_str(), n, *child ? "." : "", child);
        return name;
    }

    // Held by pointer so that TearDown can drop the strings before the base fixture takes the
    // lobby down.
    std::unique_ptr<testkit::UiStrings> strings;
    DlgRecharge* recharge = nullptr;
};

TEST_F(DlgRechargeTest, NineProductsFillTheEightSlotsAndTheFreeSlotStaysItsOwn)
{
    // Totals run from 100 to 900. The third product has a bonus of 30 and the fourth is a card, so
    // slots 3 and 4 differ from their plain neighbours.
    std::vector<CSTORE_ITEM> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Product("p" + std::to_string(i), 100 * (i + 1), i == 2 ? 30 : 0, i == 3 ? 1 : 0));
    recharge->Show(true);
    EXPECT_EQ("Recharge", Text(kDlg + ".bgtop.text")) << "the title";
    Deliver(nine);
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(Clip(Slot(n, ""))->m_visible) << n;
    EXPECT_EQ("$ 0.99", Text(Slot(1, "txtmoney")));
    EXPECT_EQ("", Text(Slot(1, "text02"))) << "no bonus, no bonus text";
    EXPECT_EQ("+", Text(Slot(3, "text02")).substr(0, 1));
    EXPECT_TRUE(Clip(Slot(3, "bgditu"))->m_visible);
    EXPECT_TRUE(Clip(Slot(4, "bgcard"))->m_visible) << "the monthly card";
    EXPECT_EQ(2, Frame(Slot(4, ""))) << "a card slot's unselected frame";
    EXPECT_EQ(3, Frame(Slot(1, ""))) << "the first product is selected";
    EXPECT_EQ("Get 100", Text(kDlg + ".txtnumber"));
    EXPECT_EQ("$ 0.99 Buy", Text(kDlg + ".btnSure.text"));
    // The list keeps the ninth product although no slot shows it.
    EXPECT_EQ(9u, DlgRecharge::m_vecReefgem.size());
    // The dialog counts its slots from zero and the clip names from one, so Slot(7) is clip 08;
    // clip 09 belongs to the free slot and must not be taken by the ninth product.
    EXPECT_EQ(recharge->Slot(7).clip, Clip(Slot(8, "")));
    EXPECT_EQ(recharge->FreeSlot().clip, Clip(Slot(9, "")));

    recharge->SetSelectedItem(0); // already selected: nothing changes
    EXPECT_EQ(3, Frame(Slot(1, "")));
    recharge->SetSelectedItem(2);
    EXPECT_EQ(0, Frame(Slot(1, "")));
    EXPECT_FALSE(Clip(Slot(1, "light"))->m_visible);
    EXPECT_EQ(3, Frame(Slot(3, "")));
    // The third product's total is 300 with 30 of it bonus, so the base is 300 - 30 = 270.
    EXPECT_EQ("270 + 30 = 300", Text(kDlg + ".txtnumber"));
}

// Any wait swallows the screen's touches; otherwise a tap on a shown pack selects it and a tap on a
// slot left empty does nothing. The free slot lights while pressed.
TEST_F(DlgRechargeTest, WaitsSwallowTapsAndATapSelectsThePackItIsOn)
{
    // Delivering before the show matters: with a list present the show starts no wait, which would
    // otherwise swallow the taps below.
    Deliver({Product("a", 100, 0), Product("b", 200, 0), Product("c", 300, 20)});
    recharge->Show(true);
    ASSERT_FALSE(UIWaitMgr::instance()->IsWaiting()) << "a list at hand asks for none";
    const RoradeVO::Cursor at;
    UIWaitMgr::instance()->StartWait(recharge->BuyWaitId(), DlgRecharge::kWaitMS, "", nullptr, nullptr, nullptr,
                                     nullptr, true);
    EXPECT_FALSE(recharge->onClicked(nullptr, Clip(Slot(3, "")), 0, at));
    EXPECT_FALSE(recharge->onPressed(nullptr, Clip(Slot(9, "")), 0, at));
    EXPECT_EQ(0, recharge->GetSelected());
    EXPECT_FALSE(Clip(Slot(9, "light"))->m_visible);
    UIWaitMgr::instance()->CancelWait(recharge->BuyWaitId());

    EXPECT_TRUE(recharge->onClicked(nullptr, Clip(Slot(3, "")), 0, at));
    EXPECT_EQ(2, recharge->GetSelected());
    EXPECT_EQ(3, Frame(Slot(3, "")));
    EXPECT_TRUE(Clip(Slot(3, "light"))->m_visible);
    EXPECT_EQ(0, Frame(Slot(1, "")));
    EXPECT_EQ("280 + 20 = 300", Text(kDlg + ".txtnumber"));
    // Three products fill slots 1 to 3, so slot 6 is hidden; the selection must stay on index 2.
    recharge->onClicked(nullptr, Clip(Slot(6, "")), 0, at);
    EXPECT_EQ(2, recharge->GetSelected()) << "an empty slot is hidden and takes no tap";

    EXPECT_TRUE(recharge->onPressed(nullptr, Clip(Slot(9, "")), 0, at));
    EXPECT_TRUE(Clip(Slot(9, "light"))->m_visible);
    EXPECT_EQ(3, Frame(Slot(9, "")));
    // The release lands on a different clip from the press, and the free slot must still go dark.
    EXPECT_TRUE(recharge->onReleased(nullptr, Clip(kDlg + ".btnSure"), 0, at));
    EXPECT_FALSE(Clip(Slot(9, "light"))->m_visible);
    EXPECT_EQ(0, Frame(Slot(9, "")));
}

TEST_F(DlgRechargeTest, ThePanelShowsBaseBonusAndTheCardsDailyAmount)
{
    struct Row {
        CSTORE_ITEM product;
        bool bonusPanel;
        std::string number, base, bonus;
        bool card;
    };
    // The bonus label adds the card's daily amount over 30 days: 100 + 20 * 30 = 700 for "c", and
    // just 100 for "d" with no daily amount. For "d" the sentence still names 10 a day, which
    // equals 300 / 30. The bytes c3 97 are the UTF-8 multiplication sign; the literal is split
    // after them because a hex escape would swallow the digits that follow.
    const Row rows[] = {
        {Product("a", 60, 0), false, "Get 60", "\xc3\x97" "60", "", false},
        {Product("b", 330, 30), true, "300 + 30 = 330", "\xc3\x97" "300", "\xc3\x97" "30", false},
        {Product("c", 300, 100, 1, 20), true, "200 + 100 = 300, 20 a day for 30 days", "\xc3\x97" "200",
         "\xc3\x97" "700", true},
        {Product("d", 300, 100, 1, 0), true, "200 + 100 = 300, 10 a day for 30 days", "\xc3\x97" "200",
         "\xc3\x97" "100", true},
    };
    recharge->Show(true);
    for (const Row& row : rows) {
        // The filler takes index 0, which starts out selected, so picking index 1 is a real
        // change.
        Deliver({Product("x", 1, 0), row.product});
        recharge->SetSelectedItem(1);
        EXPECT_EQ(row.bonusPanel, Clip(kDlg + ".bgreefgemshow02")->m_visible) << row.product.pid;
        EXPECT_EQ(!row.bonusPanel, Clip(kDlg + ".bgreefgemshow01")->m_visible) << row.product.pid;
        EXPECT_EQ(row.number, Text(kDlg + ".txtnumber")) << row.product.pid;
        const std::string panel = kDlg + (row.bonusPanel ? ".bgreefgemshow02" : ".bgreefgemshow01");
        EXPECT_EQ(row.base, Text(panel + ".text")) << row.product.pid;
        if (row.bonusPanel) {
            EXPECT_EQ(row.bonus, Text(panel + ".text01")) << row.product.pid;
        }
        EXPECT_EQ(row.card, Clip(kDlg + ".bgreefgemshow02.bgcard")->m_visible) << row.product.pid;
        // Selecting the current item again changes nothing, so the selection moves away before the
        // next row picks index 1.
        recharge->SetSelectedItem(0);
    }
}

TEST_F(DlgRechargeTest, ThePictureOfAnAmountIsTheNearestProductsTiesGoingUp)
{
    DlgRecharge::m_vecReefgem = {Product("small", 100, 0), Product("big", 330, 30), Product("huge", 1000, 0)};
    // Distance is measured to the amount without bonus, so "big" counts as 300. From 200 both 100
    // and 300 are 100 away and the larger wins; 650 is likewise midway between 300 and 1000, while
    // 649 is still nearer to 300. Amounts beyond either end take the end product.
    const std::pair<int, const char*> rows[] = {{0, "small.png"},   {100, "small.png"}, {199, "small.png"},
                                                {200, "big.png"},   {300, "big.png"},   {650, "huge.png"},
                                                {649, "big.png"},   {5000, "huge.png"}};
    for (const auto& [amount, picture] : rows) {
        kqv::string_t<32> name;
        DlgRecharge::GetReefgemPicName(amount, name);
        EXPECT_STREQ(picture, name.c_str()) << amount;
    }
    DlgRecharge::m_vecReefgem.clear();
    // Starts non-empty so that the check shows the name being cleared when there are no products.
    kqv::string_t<32> none("x");
    DlgRecharge::GetReefgemPicName(5, none);
    EXPECT_STREQ("", none.c_str());
}

TEST_F(DlgRechargeTest, PurchaseResultsSpeakThroughTheMessageBox)
{
    struct Row {
        InAppPurchaseBuyError error;
        int code;
        int ptype;
        bool first;
        std::string message;
    };
    // The ptype picks the currency word, 1 for reefgems and 2 for gold, and the first flag picks
    // the other sentence. Code 20303 has its own text, another non-zero code is appended to the
    // general one, and a failure with code 0 stays silent, as does a cancel.
    const Row rows[] = {
        {IAP_BUY_SUCCEEDED, 0, 1, false, "Got 60 reefgems"},
        {IAP_BUY_SUCCEEDED, 0, 1, true, "First 60 reefgems"},
        {IAP_BUY_SUCCEEDED, 0, 2, false, "Got 60 gold"},
        {IAP_BUY_FAILED, 20303, 1, false, "Receipt refused"},
        {IAP_BUY_FAILED, 7, 1, false, "Refused 7"},
        {IAP_BUY_FAILED, 0, 1, false, ""},
        {IAP_BUY_CANCELLED, 0, 1, false, ""},
    };
    recharge->Show(true);
    for (const Row& row : rows) {
        // Without this, a row expecting silence would read the previous row's message.
        DlgRecharge::s_lastMessage.clear();
        PURCHASE_INFO info;
        info.error = row.code;
        info.ptype = row.ptype;
        info.increment = 60;
        DlgRecharge::CallBackInAppBuy(row.first, row.error, info, 0, "");
        EXPECT_EQ(row.message, DlgRecharge::s_lastMessage) << row.code << " " << row.error;
    }
}

// A purchase's result ends it on every channel, also on those that pay on their own screens and
// start no purchase wait: a flag left standing would keep the shelf from ever being redrawn.
TEST_F(DlgRechargeTest, APurchaseResultEndsThePurchaseOnEveryChannel)
{
    // The channel is a global setting, so its value is kept and put back after the loop for later
    // tests.
    const std::string savedChannel = _iap_pay_channel;
    for (const char* channel : {"", "android_xiaomi"}) {
        _iap_pay_channel = channel;
        for (InAppPurchaseBuyError error : {IAP_BUY_SUCCEEDED, IAP_BUY_FAILED, IAP_BUY_CANCELLED}) {
            int network = 3;
            DlgRecharge::BuyItemParam param{"pack1", 0, ""};
            recharge->NetCheckCallback(&network, &param);
            // The purchase must really be under way here, or the check after the result would pass
            // without showing anything.
            ASSERT_TRUE(recharge->IsBuying()) << channel;
            DlgRecharge::CallBackInAppBuy(false, error, PURCHASE_INFO(), 0, "");
            EXPECT_FALSE(recharge->IsBuying()) << channel << " " << error;
            EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting()) << channel;
            recharge->SetNeedRefresh(true);
            EXPECT_TRUE(recharge->NeedsRefresh()) << channel << " " << error;
            // Lowers the request again so that the next round's check cannot pass on this one's
            // flag.
            recharge->SetNeedRefresh(false);
        }
    }
    _iap_pay_channel = savedChannel;
}

} // namespace recharge_test
