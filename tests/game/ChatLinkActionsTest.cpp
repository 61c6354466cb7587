// What touching a link of a chat line does, on composed lines without a movie: a name opens the
// player card except one's own, the flowers link names its sender, the watch link joins only a
// player who is neither playing nor watching, and an answered link does nothing more.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "base/proto/UserRecords.h"
#include "eng/video/ITexture.h"
#include "support/ChatSelfFixture.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
namespace test_ChatLinkActions {

class ChatLinkActionsTest : public testkit::ChatSelfFixture {
protected:
    void SetUp() override
    {
        MakeSelf();
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, new DlgChatText(cgm, "bar"));
        panel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        card = new DlgPlayerLink(cgm, "card");
        cgm->SetDlg(CGM::DLG_PLAYER_LINK, card);
        flowers = new DlgSendFlowers(cgm, "flowers");
        cgm->SetDlg(CGM::DLG_SEND_FLOWERS, flowers);
        g_bObserverMode = false;
    }
    void TearDown() override
    {
        g_bObserverMode = false;
        DropSelf();
    }
    // Composes a line and finds its link of that kind.
    HyperlinkImpl::tag_LinkItem* Compose(const MsgInfo& m, int kind)
    {
        HyperlinkImpl* list = panel->GetHyperlink();
        std::set<const HyperlinkImpl::tag_TextItem*> before;
        for (int age = 0; age < list->GetItemCount(); ++age)
            before.insert(list->GetItem(age));
        MsgInfo line = m;
        panel->OnMessageHandler(line);
        for (int age = 0; age < list->GetItemCount(); ++age)
            if (HyperlinkImpl::tag_TextItem* item = list->GetItem(age); !before.count(item))
                for (HyperlinkImpl::tag_LinkItem& link : item->links)
                    if (link.type == kind)
                        return &link;
        return nullptr;
    }
    static MsgInfo Line(int type, int channel, const char* sender, const char* senderName)
    {
        MsgInfo m;
        m.type = type;
        m.channel = channel;
        m.sender = _UserId(sender);
        m.senderName = senderName;
        m.receiver = _UserId("10001");
        m.receiverName = "Me";
        m.text = "hi";
        return m;
    }
    void Touch(HyperlinkImpl::tag_LinkItem* link)
    {
        ASSERT_NE(nullptr, link);
        ASSERT_NE(nullptr, link->handler) << "every composed link answers a touch";
        link->handler(*link, panel->GetHyperlink());
    }

    testkit::UiStrings strings{1200, {{512, "%s"}, {516, "from"}, {525, "to"}}};
    DlgChatControl* panel = nullptr;
    DlgPlayerLink* card = nullptr;
    DlgSendFlowers* flowers = nullptr;
};

TEST_F(ChatLinkActionsTest, ANameOpensThePlayerCardExceptOnesOwn)
{
    Touch(Compose(Line(0, 3, "10001", "Me"), 11));
    EXPECT_TRUE(card->GetUserId().empty()) << "one's own name opens nothing";
    Touch(Compose(Line(0, 3, "20002", "Bob"), 11));
    EXPECT_EQ(_UserId("20002"), card->GetUserId());
}

// A name touched while typing ends the native field's edit, so the bar takes the typed text over
// when the card opens; without typing there is nothing to end.
TEST_F(ChatLinkActionsTest, ANameTouchedWhileTypingEndsTheEdit)
{
    auto* bar = dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT));
    ASSERT_NE(nullptr, bar);
    bar->Init();
    ASSERT_NE(nullptr, bar->GetEditBox());
    Touch(Compose(Line(0, 3, "20002", "Bob"), 11));
    EXPECT_FALSE(bar->GetEditBox()->IsEditEnded());
    bar->ActiveEditInput(true);
    ASSERT_TRUE(bar->IsEditInputActive());
    Touch(Compose(Line(0, 3, "20003", "Ann"), 11));
    EXPECT_TRUE(bar->GetEditBox()->IsEditEnded());
    EXPECT_EQ(_UserId("20003"), card->GetUserId());
    bar->ActiveEditInput(false);
}

TEST_F(ChatLinkActionsTest, TheFlowersLinkNamesItsSender)
{
    Touch(Compose(Line(0, 3, "20002", "Bob"), 15));
    EXPECT_EQ(_UserId("20002"), flowers->GetTarget());
    EXPECT_EQ("Bob", flowers->GetTargetName());
}

TEST_F(ChatLinkActionsTest, TheWatchLinkJoinsOnlyOnceAndNotWhileWatching)
{
    MsgInfo watch = Line(101, 8, "20002", "Bob");
    watch.inviteType = 2;
    watch.roomId = 77;
    session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER;
    Touch(Compose(watch, 18));
    EXPECT_FALSE(g_bObserverMode) << "already watching";

    session->m_client.GetCurUser().m_state = 0;
    HyperlinkImpl::tag_LinkItem* link = Compose(watch, 18);
    Touch(link);
    EXPECT_TRUE(g_bObserverMode);
    // The list marks a one-shot link answered after the touch; a second touch does nothing.
    link->used = true;
    g_bObserverMode = false;
    Touch(link);
    EXPECT_FALSE(g_bObserverMode);
}

TEST_F(ChatLinkActionsTest, AnswersOfEveryKindAreOneShot)
{
    const struct {
        int kind;
        bool oneShot;
    } cases[] = {{0, false}, {9, true}, {10, true}, {11, false}, {12, true}, {13, true},
                 {14, false}, {15, false}, {16, true}, {17, true}, {18, true}};
    for (const auto& c : cases) {
        HyperlinkImpl::tag_LinkItem link;
        link.type = c.kind;
        EXPECT_EQ(c.oneShot, link.IsOneShot()) << c.kind;
    }
    // Null pointers are ignored.
    DlgChatControl::HyperlinkCallback(nullptr, panel->GetHyperlink());
}

} // namespace test_ChatLinkActions
} // namespace
