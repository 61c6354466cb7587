// The special item picker on a writer-made lobby movie: the items it offers for the mode, which
// of them may be chosen, and the confirmed choice sent, remembered and kept until a reset.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSelectSpecialItem.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern int _special_item_list[42][64];

namespace pickertest {

const std::string kPicker = "specialitem";

std::string Slot(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "specialitem.bgchoosepropgroup.bgchooseprop%02d", i);
    return name;
}

std::string PickerMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kPicker, 0, 0, 960, 640);
    m.Box(kPicker + ".btnWindowClose", 900, 0, 960, 60, 2);
    m.Text(kPicker + ".txttitle", 400, 10);
    m.Text(kPicker + ".text01", 100, 500);
    m.Box(kPicker + ".btnscroll", 40, 100, 920, 400);
    m.Box(kPicker + ".mask", 40, 100, 920, 400);
    m.Box(kPicker + ".bgchoosepropgroup", 40, 100, 920, 400);
    for (int i = 1; i <= DlgSelectSpecialItem::kSlots; ++i) {
        const std::string s = Slot(i);
        const int x = 40 + (i - 1) * 180;
        m.Box(s, x, 100, x + 170, 400);
        m.Box(s + ".btnmode", x, 100, x + 170, 300);
        m.Box(s + ".btnbuy", x, 320, x + 170, 380, 3);
        m.Text(s + ".btnbuy.txtSure", x, 330);
        m.Box(s + ".displaycallback", x, 120, x + 100, 220);
        m.Text(s + ".txtname", x, 230);
        m.Text(s + ".txtgamemodename", x, 260);
        m.Box(s + ".bgprohibit", x, 120, x + 100, 220);
    }
    return m.Bytes();
}

class DlgSelectSpecialItemTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(PickerMovie());
        picker = dynamic_cast<DlgSelectSpecialItem*>(lgm->GetDlg(LGM::DLG_SELECT_SPECIAL_ITEM));
        ASSERT_NE(nullptr, picker);
        user = new GameRoomUser();
        user->m_userId = "10001";
        game->SetCurUser(user);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
        for (uint32_t id : {316u, 319u, 462u, 463u, 500u}) {
            ItemPrototype proto;
            proto.id = id;
            proto.kind = id == 500 ? 3 : 9; // 500 is not a special item
            DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
            if (id == 500)
                continue;
            ItemDisplayInfo display;
            display.id = id;
            display.icon = "item" + std::to_string(id) + ".png";
            DatabaseMgr::GetTable<ItemDisplayInfo>(false)->AddEntry(&display);
        }
        game->SetGameModeID(7);
        game->m_mapSpecialItemEnabled[7] = true;
        _special_item_list[7][0] = 316;
        _special_item_list[7][1] = 462;
        _special_item_list[7][2] = 319;
    }
    void TearDown() override
    {
        std::fill(std::begin(_special_item_list[7]), std::end(_special_item_list[7]), 0);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
        DlgSelectSpecialItem::ClearSpecialItem();
        LobbyScreenFixture::TearDown();
    }
    void Bag(std::initializer_list<std::pair<uint32_t, int>> items) { testkit::FillBag(*game, items); }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    void Click(const std::string& path) { picker->onClicked(nullptr, Clip(path), 0, RoradeVO::Cursor()); }
    std::vector<int> EntryIds() const
    {
        std::vector<int> ids;
        for (const auto& e : picker->GetEntries())
            ids.push_back(e.id);
        return ids;
    }
    // The item ids the picker sent, in order.
    std::vector<int> SentItems() const
    {
        std::vector<int> items;
        for (const auto& [code, body] : sent)
            if (code == 143 && body.size() >= 4) {
                int32_t id = 0;
                std::memcpy(&id, body.data() + body.size() - 4, 4);
                items.push_back(id);
            }
        return items;
    }
    std::string Remembered()
    {
        char value[16] = {};
        return LGM::GetLocalConfig("10001auto_equip_special_item", value) ? value : "<none>";
    }
    DlgMsgBox* MsgBox() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }

    testkit::UiStrings strings{2200};
    DlgSelectSpecialItem* picker = nullptr;
    GameRoomUser* user = nullptr;
};

// Counts of the same item add up.
TEST_F(DlgSelectSpecialItemTest, CountsOfOneItemAddUp)
{
    DlgSelectSpecialItem::ClearSpecialItem();
    DlgSelectSpecialItem::SaveSpecialItem(316, 2);
    DlgSelectSpecialItem::SaveSpecialItem(316, 3);
    DlgSelectSpecialItem::SaveSpecialItem(0, 0);
    EXPECT_EQ((std::map<int, int>{{0, 0}, {316, 5}}), g_mapSpecialItemProtoId);
}

// With none of the special items owned the picker lists the fixed items from the highest id
// down with the no-item entry last; none of them can be chosen but the no-item entry, which is
// sent as item 0 and remembered as "0". An item the mode does not allow says so.
TEST_F(DlgSelectSpecialItemTest, WithNothingOwnedOnlyTheNoItemEntryCanBeChosen)
{
    Bag({{500, 1}});
    picker->Show(true);
    EXPECT_EQ((std::vector<int>{463, 462, 319, 316, 0}), EntryIds());
    EXPECT_EQ("ui1044", Text(kPicker + ".txttitle"));
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ("x 0", Text(Slot(s) + ".txtgamemodename")) << s;
        EXPECT_FALSE(picker->GetSlot(s - 1).selectable) << s;
        EXPECT_FALSE(Clip(Slot(s) + ".bgprohibit")->m_visible) << s;
    }
    EXPECT_EQ(2, Frame(Slot(1) + ".btnbuy")) << "463 is not allowed in the mode";
    EXPECT_EQ("ui2058", Text(Slot(1) + ".btnbuy.txtSure"));
    EXPECT_EQ(0, Frame(Slot(2) + ".btnbuy"));
    EXPECT_EQ("ui252", Text(Slot(2) + ".btnbuy.txtSure"));
    EXPECT_TRUE(Clip(Slot(5) + ".bgprohibit")->m_visible);
    EXPECT_EQ("ui1240", Text(Slot(5) + ".txtname"));
    EXPECT_TRUE(picker->GetSlot(4).selectable);

    Click(Slot(2) + ".btnbuy"); // not selectable: nothing
    EXPECT_EQ(-1, picker->m_highlighted);
    Click(Slot(5) + ".btnbuy");
    EXPECT_EQ(4, picker->m_highlighted);
    EXPECT_EQ(1, Frame(Slot(5) + ".btnbuy"));
    EXPECT_EQ("ui1241", Text(kPicker + ".text01"));
    sent.clear();
    Click(kPicker + ".btnWindowClose");
    EXPECT_EQ(std::vector<int>{0}, SentItems());
    EXPECT_EQ("0", Remembered());
    EXPECT_FALSE(picker->IsShow());
}

// An owned item is chosen, sent and remembered, and stays marked when the picker opens again
// without a reset. When the mode stops allowing it, confirming it tells the player and sends
// nothing.
TEST_F(DlgSelectSpecialItemTest, TheConfirmedItemIsSentRememberedAndKeptUntilAReset)
{
    Bag({{316, 2}, {462, 1}});
    LGM::SetLocalConfig("10001auto_equip_special_item", "0"); // no automatic pick
    picker->Show(true);
    ASSERT_EQ((std::vector<int>{463, 462, 319, 316, 0}), EntryIds());
    EXPECT_EQ("x 2", Text(Slot(4) + ".txtgamemodename"));
    ASSERT_TRUE(picker->GetSlot(3).selectable);
    Click(Slot(4) + ".btnbuy");
    sent.clear();
    Click(kPicker + ".btnWindowClose");
    EXPECT_EQ(std::vector<int>{316}, SentItems());
    EXPECT_EQ(316, user->m_selectedSpecialItem);
    EXPECT_EQ(2, user->m_selectedSpecialItemCount);
    EXPECT_EQ("316", Remembered());

    picker->Show(true);
    EXPECT_EQ(3, picker->m_confirmed);
    EXPECT_EQ(1, Frame(Slot(4) + ".btnbuy"));
    EXPECT_EQ("ui2016", Text(Slot(4) + ".btnbuy.txtSure"));
    EXPECT_EQ(0, Frame(Slot(2) + ".btnbuy")) << "462 is owned, allowed and not chosen";

    game->m_mapSpecialItemEnabled[7] = false;
    picker->Show(true);
    EXPECT_EQ(2, Frame(Slot(4) + ".btnbuy"));
    sent.clear();
    Click(kPicker + ".btnWindowClose");
    EXPECT_TRUE(SentItems().empty());
    ASSERT_NE(nullptr, MsgBox());
    ASSERT_FALSE(MsgBox()->GetQueue().empty());
    EXPECT_EQ("ui1461", MsgBox()->GetQueue().back().text);
    EXPECT_FALSE(picker->IsShow());

    // A reset takes the room user's item again: none is allowed now.
    game->m_mapSpecialItemEnabled[7] = true;
    picker->Reset();
    user->m_selectedSpecialItem = 462;
    picker->Show(true);
    EXPECT_EQ(1, picker->m_confirmed);
}

} // namespace pickertest
