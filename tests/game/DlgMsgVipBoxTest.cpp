// The overlay's VIP box through an overlay movie of its clips: a channel reward's lines arm it
// (the top-up group then replaces the VIP group, the gift news is set, the pop-up's channel reward
// closes), its yes button disarms and hides it, and a box that was never armed stays.
#include "Game/menu/DlgMsgVipBox.h"

#include "Game/game/Game.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vip_box_test {

// Builds the overlay movie in memory, mounts it as ui/CGM.swf and lets a CGM over a Game with null
// arguments set up its dialogs from it. Each test calls Make first, because the helpers go through
// the CGM and box pointers it fills. The tests then call the box's own methods and handlers, and
// read the result back from clip texts, clip visibility and the box's fields. CheckArming holds
// the whole arming sequence and runs once with the second line's clip and once without.
const std::string kVipBox = "dlgvip";

// Without the second line, txttopupinfo02 does not exist at all, so ShowAchievement has to cope
// with a missing clip and not just an empty one.
std::string VipBoxMovie(bool withSecondLine)
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("animachievement", 0, 0, 960, 640);
    m.Box(kVipBox, 200, 150, 760, 490);
    m.Box(kVipBox + ".btnYes01", 380, 420, 580, 470, 2).Text(kVipBox + ".btnYes01.textbtn", 390, 430);
    m.Box(kVipBox + ".bgvipgroup", 220, 170, 740, 400);
    m.Text(kVipBox + ".bgvipgroup.txtvip01", 240, 190).Text(kVipBox + ".bgvipgroup.txtvip03", 240, 230);
    m.Box(kVipBox + ".bgtopupgroup", 220, 170, 740, 400);
    m.Text(kVipBox + ".bgtopupgroup.txttopup01", 240, 190).Text(kVipBox + ".bgtopupgroup.txttopup02", 240, 220);
    for (int line = 1; line <= 3; ++line)
        if (line != 2 || withSecondLine)
            m.Text(kVipBox + ".bgtopupgroup.txttopupinfo0" + std::to_string(line), 240, 220 + line * 40);
    return m.Bytes();
}

class DlgMsgVipBoxTest : public testkit::MenuPackFixture {
protected:
    // Returns void because gtest's ASSERT macros leave the enclosing function with a plain return.
    // Mounting comes first so the movie is in place before the CGM is created.
    void Make(bool withSecondLine)
    {
        Mount({{"ui/CGM.swf", VipBoxMovie(withSecondLine)}});
        game = new Game(nullptr, nullptr);
        cgm = CGM::newInstance();
        cgm->Init(0);
        box = dynamic_cast<DlgMsgVipBox*>(cgm->GetDlg(CGM::DLG_MSG_VIP_BOX));
        popup = dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(popup, nullptr);
    }
    // Also runs when Make stopped early, hence the null check on cgm. The menus go before the
    // Game, and the base fixture is torn down last.
    void TearDown() override
    {
        if (cgm)
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        delete game;
        MenuPackFixture::TearDown();
    }
    // Paths are relative to the box: "btnYes01" looks up "CGM.dlgvip.btnYes01".
    fplayer::character* Clip(const std::string& path)
    {
        return cgm->GetMovie()->Find(("CGM." + kVipBox + "." + path).c_str());
    }
    // A null text reads as "", so a missing clip and an empty one look the same here; the arming
    // check without the second line relies on that.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // A missing clip counts as hidden.
    bool Shown(const std::string& path)
    {
        const fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    void SetVisible(const std::string& path, bool visible)
    {
        if (fplayer::character* clip = Clip(path))
            clip->m_visible = visible;
    }
    // Hands the button straight to the box's handlers in the order of a real tap, with a default
    // cursor, so no hit test is involved.
    void ClickYes()
    {
        RoradeVO::Cursor at;
        fplayer::character* yes = Clip("btnYes01");
        box->onPressed(nullptr, yes, 0, at);
        box->onReleased(nullptr, yes, 0, at);
        box->onClicked(nullptr, yes, 0, at);
    }

    // A channel reward's lines arm the box: the gift news, the pop-up's next item, the lines (a
    // missing line clip left out); once shown, the top-up group replaces the VIP group until the
    // yes button disarms and hides it, after which the groups keep what they show.
    void CheckArming(bool withSecondLine)
    {
        Make(withSecondLine);
        EXPECT_FALSE(Shown("bgvipgroup"));
        EXPECT_FALSE(Shown("bgtopupgroup"));
        EXPECT_EQ(Text("btnYes01.textbtn"), "OK");
        EXPECT_EQ(Text("bgtopupgroup.txttopup02"), "Reward");

        std::string l1 = "first", l2 = "second", l3 = "third";
        // Empties the queue so that the size of 1 checked below can only be "next".
        popup->ClearAchieve();
        popup->AchieveMsgAchievement("next");
        box->ShowAchievement(l1, l2, l3, popup);
        EXPECT_TRUE(box->m_armed);
        EXPECT_TRUE(game->m_bRewardNews) << "the gift button's news";
        ASSERT_EQ(popup->GetQueue().size(), 1u) << "an entry the pop-up did not start stays queued";
        EXPECT_EQ(popup->GetQueue().front().message, "next");
        EXPECT_FALSE(popup->IsShowingEntry());
        EXPECT_EQ(Text("bgtopupgroup.txttopupinfo01"), "first");
        EXPECT_EQ(Text("bgtopupgroup.txttopupinfo02"), withSecondLine ? "second" : "");
        EXPECT_EQ(Text("bgtopupgroup.txttopupinfo03"), "third");

        box->Show(true);
        // Shown by hand so that the update has something to hide; otherwise the check on the VIP
        // group could pass without any replacement.
        SetVisible("bgvipgroup", true);
        box->Update(33);
        EXPECT_TRUE(Shown("bgtopupgroup"));
        EXPECT_FALSE(Shown("bgvipgroup")) << "the top-up group replaces the VIP group";

        ClickYes();
        EXPECT_FALSE(box->m_armed);
        EXPECT_FALSE(box->IsShow());
        EXPECT_EQ(Clip("btnYes01")->get_current_frame(), 0);
        // The same set-up as before the click: an armed box would hide the group again in Update,
        // so its staying visible shows that disarming took effect.
        SetVisible("bgvipgroup", true);
        box->Update(33);
        EXPECT_TRUE(Shown("bgvipgroup"));
    }

    // Text 105 is expected on the yes button and 751 on txttopup02.
    testkit::UiStrings strings{1300, {{105, "OK"}, {177, "VIP"}, {750, "Top-up"}, {751, "Reward"}}};
    Game* game = nullptr;
    CGM* cgm = nullptr;
    DlgMsgVipBox* box = nullptr;
    DlgUnlockAchievement* popup = nullptr;
};

TEST_F(DlgMsgVipBoxTest, AChannelRewardArmsTheBoxUntilItsYesButton)
{
    CheckArming(true);
}

TEST_F(DlgMsgVipBoxTest, AChannelRewardArmsTheBoxWithoutItsSecondLineClip)
{
    CheckArming(false);
}

TEST_F(DlgMsgVipBoxTest, AYesClickOnABoxNeverArmedLeavesItShown)
{
    Make(true);
    box->Show(true);
    ClickYes();
    EXPECT_TRUE(box->IsShow());
    EXPECT_FALSE(game->m_bRewardNews);
    // With a null menu bar the call must still return normally and leave the box as it was.
    box->ShowVipMsg("a", "b", nullptr);
    EXPECT_EQ(box->m_menuBar, nullptr);
    EXPECT_TRUE(box->IsShow()) << "the VIP message opens the menu bar's panel, not the box";
}

} // namespace vip_box_test
