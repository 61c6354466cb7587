// The rich-text message list over a writer-made chat movie (support/ChatMovie.h). Positions
// are checked against what the list's own field measures, not against glyph sizes.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/ScrollBase.h"
#include "support/ChatMovie.h"
#include "support/MenuMovieFixture.h"

#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

// Stands for one link in a raw text; markers and entries of "links" are paired in order. The word
// after \x12 must not start with a hex digit, or the escape would swallow it.
const std::string kLink = "\x12link\x13";

// Handlers are plain function pointers and can carry no state, so the clicks are gathered here.
// SetUp() empties it for each test.
std::vector<std::string> s_clicked;

void RecordClick(HyperlinkImpl::tag_LinkItem& link, HyperlinkImpl*)
{
    s_clicked.push_back(link.text);
}

HyperlinkImpl::tag_LinkItem UserLink(const char* name, const char* id)
{
    HyperlinkImpl::tag_LinkItem link;
    link.type = HyperlinkImpl::LINK_USER;
    link.text = name;
    link.userName = name;
    link.userId = id;
    link.handler = &RecordClick;
    return link;
}

// The type decides what a click does to the link: in the click test below, types 9 and 16 are used
// up together.
HyperlinkImpl::tag_LinkItem ItemLink(const char* text, int type = 10)
{
    HyperlinkImpl::tag_LinkItem link;
    link.type = type;
    link.text = text;
    link.handler = &RecordClick;
    return link;
}

// A chat message "[sender]" then ": " and the text; extra links follow the text.
HyperlinkImpl::tag_TextItem Message(int kind, const std::string& sender, const std::string& text,
                                    std::vector<HyperlinkImpl::tag_LinkItem> extra = {})
{
    HyperlinkImpl::tag_TextItem item;
    item.kind = kind;
    item.separator = ":";
    item.timeText = "12:00";
    // The sender is always the first marker and links[0]. Each extra link adds one marker and one
    // entry, which keeps the two in step, so the body links start at index 1.
    item.rawText = kLink + text;
    // Every sender gets the id "42", whatever the name, so one cached user is enough to refresh
    // any of them.
    item.links.push_back(UserLink(sender.c_str(), "42"));
    for (auto& link : extra) {
        item.rawText += kLink;
        item.links.push_back(link);
    }
    return item;
}

class HyperlinkImplTest : public testkit::MenuMovieFixture {
protected:
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        LoadMovie(testkit::ChatMovie());
        // The overlay's player card records the cards it is asked to open.
        CGM::newInstance()->SetDlg(CGM::DLG_PLAYER_LINK, new DlgPlayerLink(nullptr, "dlgPlayerLink", nullptr));
        // The filter is a global shared with other tests, so it is reset both here and in
        // TearDown().
        g_iMsgFilterType = 0;
        s_clicked.clear();
        list.reset(new HyperlinkImpl(false));
        list->Init(Clip("TST.chat"), &menu);
    }
    void TearDown() override
    {
        // The list was bound to a clip of the movie and to the menu, so it goes before the fixture
        // takes them down.
        list.reset();
        // The singleton is deleted by hand and its pointer cleared, so that the next newInstance()
        // does not find the old dialogs.
        delete CGM::s_instance.get();
        CGM::s_instance = nullptr;
        g_iMsgFilterType = 0;
        MenuMovieFixture::TearDown();
    }
    // Adds and lays out at once. Tests that only need a filled ring call AddItem() themselves and
    // update once afterwards.
    void Add(HyperlinkImpl::tag_TextItem item)
    {
        list->AddItem(item);
        list->UpdateUI(false);
    }
    // A touch on the list at a point of the message field (its own units).
    bool Tap(float x, float y)
    {
        fplayer::character* btn = Clip("TST.chat.btnScroll");
        RoradeVO::Cursor at;
        // The field moves up and down inside the list as the view scrolls. Adding its current
        // position turns a point of the text into a point the button handlers understand, wherever
        // the text stands.
        at.x = x + GetClipMember(Clip("TST.chat.txtchat"), "_x");
        at.y = y + GetClipMember(Clip("TST.chat.txtchat"), "_y");
        // Press and release at the same point, so that the click that follows is a tap and not the
        // end of a drag.
        list->onPressed(nullptr, btn, 0, at);
        list->onReleased(nullptr, btn, 0, at);
        return list->onClicked(nullptr, btn, 0, at);
    }
    bool LockedLineShown() { return Clip("TST.chat.lockedDisplayLine")->m_visible; }
    // A member of the message field holding the text.
    float Measure(const std::string& text, const char* member)
    {
        // This overwrites what the list composed in the field. Compare the result only with
        // rectangles already stored in the items, not with the text on show. Using the list's own
        // field keeps the expected numbers independent of the font.
        fplayer::character* field = Clip("TST.chat.txtchat");
        RoradeVO::SetText(field, text.c_str(), true);
        return GetClipMember(field, member);
    }

    std::unique_ptr<HyperlinkImpl> list;
};

TEST_F(HyperlinkImplTest, MeasuresOneLineAndTheGapInItsField)
{
    EXPECT_GT(list->GetLineHeight(), 5.0f);
    EXPECT_GE(list->GetLineGap(), 0.0f);
    EXPECT_EQ(nullptr, list->GetNewestHtmlText());
    EXPECT_EQ(nullptr, list->GetFirstPrivateUserLink());
}

TEST_F(HyperlinkImplTest, EachTimeStandsOnTheFirstLineOfItsMessage)
{
    // Two messages of a header line and a body line each: their times on lines 1 and 3.
    for (const char* sender : {"Ann", "Bob"}) {
        HyperlinkImpl::tag_TextItem item = Message(3, sender, "hi");
        item.timeText = "1"; // one glyph: it fits the narrow column
        Add(item);
    }
    const float line = list->GetLineHeight() + list->GetLineGap();
    const float shown = GetClipMember(Clip("TST.chat.txtchat01"), "textHeight");
    EXPECT_GE(shown, 2 * line + list->GetLineHeight() - 0.5f) << "the time column is " << shown << " high";
}

TEST_F(HyperlinkImplTest, LinksAreMeasuredWhereTheyStandAndWrapToANewLine)
{
    // "[Ann]" ends the header; the body ": " + 20 glyphs then "[Shell]" fits on its line.
    Add(Message(3, "Ann", std::string(20, 'x'), {ItemLink("Shell")}));
    const HyperlinkImpl::tag_TextItem* item = list->GetItem(0);
    ASSERT_NE(nullptr, item);
    // localRect holds left, top, right and bottom, measured from the top left of the item's own
    // message.
    EXPECT_FLOAT_EQ(0, item->links[0].localRect[0]);
    EXPECT_FLOAT_EQ(Measure("[Ann]", "textWidth"), item->links[0].localRect[2]);
    EXPECT_EQ(1, item->HeaderLinks());
    EXPECT_EQ(1, item->headerLines);
    // The body on show starts with the separator and a space, so they have to be part of the
    // measured text. "textEndX" is where the last line ends, which is where the link must begin.
    const float bodyEnd = Measure(": " + std::string(20, 'x'), "textEndX");
    EXPECT_FLOAT_EQ(bodyEnd, item->links[1].localRect[0]);
    EXPECT_FLOAT_EQ(bodyEnd + Measure("[Shell]", "textWidth"), item->links[1].localRect[2]);
    // Body links lie below the header.
    EXPECT_GE(item->links[1].localRect[1], item->headerHeight - list->GetLineGap());
    EXPECT_EQ(1, item->bodyLines);

    // The longest text after which "[Pearl]" no longer fits on the line: the link starts a line.
    std::string text;
    // The height grows only when the link wraps, so the loop stops at the first length where that
    // happens. The space after the glyphs gives the line a place to break. If no length under 80
    // does it, the text stays empty and the assertion below fails.
    for (int n = 1; n < 80 && text.empty(); ++n) {
        const std::string candidate = std::string(n, 'y') + " ";
        if (Measure(": " + candidate + "[Pearl]", "textHeight") > Measure(": " + candidate, "textHeight"))
            text = candidate;
    }
    ASSERT_FALSE(text.empty());
    Add(Message(3, "Bob", text, {ItemLink("Pearl")}));
    const HyperlinkImpl::tag_TextItem* second = list->GetItem(1);
    EXPECT_FLOAT_EQ(0, second->links[1].localRect[0]);
    EXPECT_FLOAT_EQ(Measure("[Pearl]", "textWidth"), second->links[1].localRect[2]);
    // Both tops are relative to their own message and both headers are one line high, so they can
    // be compared. Half a line of difference is enough to tell the second body line from the
    // first.
    EXPECT_GT(second->links[1].localRect[1], item->links[1].localRect[1] + list->GetLineHeight() / 2);
    EXPECT_EQ(2, second->bodyLines);
}

TEST_F(HyperlinkImplTest, ClicksReachTheLinkUnderTheTouchAndUseUpOneShotLinks)
{
    Add(Message(3, "Ann", "hello", {ItemLink("gift", 9), ItemLink("more", 16)}));
    Add(Message(3, "Bob", "look", {ItemLink("Shell", 1)}));
    const HyperlinkImpl::tag_TextItem* first = list->GetItem(0);
    const HyperlinkImpl::tag_TextItem* second = list->GetItem(1);
    // The rectangles are relative to their message, so the offset is the height of the messages
    // above it: 0 for the first, first->Height() for the second.
    auto centre = [](const HyperlinkImpl::tag_LinkItem& l, float offset) {
        return std::make_pair((l.localRect[0] + l.localRect[2]) / 2, offset + (l.localRect[1] + l.localRect[3]) / 2);
    };
    auto at = centre(second->links[1], first->Height());
    EXPECT_TRUE(Tap(at.first, at.second));
    EXPECT_EQ(std::vector<std::string>{"Shell"}, s_clicked);

    at = centre(first->links[1], 0);
    EXPECT_TRUE(Tap(at.first, at.second));
    // Only the touched link's handler runs, yet both one-shot links of the message are marked
    // used. The sender link keeps working.
    EXPECT_EQ((std::vector<std::string>{"Shell", "gift"}), s_clicked);
    EXPECT_TRUE(first->links[1].used);
    EXPECT_TRUE(first->links[2].used);
    EXPECT_FALSE(first->links[0].used);

    // Text that is no link does nothing.
    s_clicked.clear();
    // The point is on the header line, far to the right of "[Ann]". The list still takes the touch
    // and returns true; only no handler runs.
    EXPECT_TRUE(Tap(290, 1));
    EXPECT_TRUE(s_clicked.empty());
}

TEST_F(HyperlinkImplTest, APortraitTapOpensThePlayerCardAtTheLinksRectangle)
{
    const float sx = scaling_X_swf, sy = scaling_Y_swf;
    // With a scale of 1 a forgotten factor would go unnoticed; 2 makes stage units and screen
    // pixels differ.
    scaling_X_swf = scaling_Y_swf = 2;
    Add(Message(3, "Ann", "hello"));
    // The portrait rectangle is checked after a pass of the draw callback, which has to run with
    // the scale set above.
    list->displayCallback(0, 0, 0, 0, 0, nullptr);
    const HyperlinkImpl::tag_TextItem* item = list->GetItem(0);
    const int* r = item->portraitRect;
    EXPECT_EQ(r[2] - r[0], r[3] - r[1]);
    EXPECT_GT(r[2] - r[0], 0);
    // A point inside the portrait, in stage units.
    const float px = ((r[0] + r[2]) / 2 - res_2_screen_offset_X_swf) / scaling_X_swf;
    const float py = ((r[1] + r[3]) / 2 - res_2_screen_offset_Y_swf) / scaling_Y_swf;
    EXPECT_TRUE(Tap(px - GetClipMember(Clip("TST.chat.txtchat"), "_x"), py - GetClipMember(Clip("TST.chat.txtchat"), "_y")));
    auto* card = dynamic_cast<DlgPlayerLink*>(CGM::s_instance->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, card);
    EXPECT_EQ(_UserId("42"), card->GetUserId());
    EXPECT_EQ("Ann", card->GetName());
    // The card is placed by the touch region of the sender's name link, not by the portrait that
    // was touched.
    eng::core::rect<int> expected;
    list->_GetTouchRegion(*item, item->links[0], expected);
    EXPECT_EQ(expected.UpperLeftCorner.X, card->GetRect().UpperLeftCorner.X);
    EXPECT_EQ(expected.LowerRightCorner.Y, card->GetRect().LowerRightCorner.Y);
    EXPECT_GT(expected.LowerRightCorner.X, expected.UpperLeftCorner.X);
    scaling_X_swf = sx;
    scaling_Y_swf = sy;
}

TEST_F(HyperlinkImplTest, TheFullRingDropsOnlyMessagesOfOverQuotaCategories)
{
    // A fixed seed: the same sequence of messages in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Kind 0 appears three times, so half of the draws on average are private messages.
    const int kinds[] = {0, 6, 3, 12, 0, 0};
    for (int n = 0; n < 400; ++n) {
        const bool full = list->GetItemCount() == HyperlinkImpl::kSlots;
        int expectedVictim = -1;
        if (full) {
            // Works out the victim on its own, oldest first, and before the message is added,
            // since adding changes the counts. A message goes only if each of its categories is
            // above the quota: one in categories 0 and 1 is spared while category 1 holds exactly
            // kQuota messages.
            for (int age = 0; age < list->GetItemCount() && expectedVictim < 0; ++age) {
                const int bits = list->GetItem(age)->flags & 7;
                bool over = true;
                for (int c = 0; c < 3; ++c)
                    if ((bits & (1 << c)) && list->GetCategoryCount(c) <= HyperlinkImpl::kQuota)
                        over = false;
                if (over)
                    expectedVictim = age;
            }
            ASSERT_GE(expectedVictim, 0);
        }
        std::set<std::string> before;
        for (int age = 0; age < list->GetItemCount(); ++age)
            before.insert(list->GetItem(age)->rawText);
        // Copied, not referenced, because the add below may reuse the victim's slot.
        const std::string victim = full ? list->GetItem(expectedVictim)->rawText : "";
        list->AddItem(*std::make_unique<HyperlinkImpl::tag_TextItem>(
            Message(kinds[random() % 6], "U", "m" + std::to_string(n))));
        list->UpdateUI(false);

        ASSERT_LE(list->GetItemCount(), HyperlinkImpl::kSlots);
        std::set<std::string> after;
        // The list keeps running counts per category. Counting the flags of the messages that are
        // left shows whether every add and drop was booked.
        int counts[3] = {};
        for (int age = 0; age < list->GetItemCount(); ++age) {
            after.insert(list->GetItem(age)->rawText);
            for (int c = 0; c < 3; ++c)
                counts[c] += (list->GetItem(age)->flags >> c) & 1;
        }
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(counts[c], list->GetCategoryCount(c));
        EXPECT_EQ(kLink + "m" + std::to_string(n), list->GetItem(list->GetItemCount() - 1)->rawText);
        // One text out, one in, and nothing else touched. The number in each text makes it unique,
        // so the sets lose no duplicates.
        if (full) {
            before.erase(victim);
            before.insert(kLink + "m" + std::to_string(n));
            ASSERT_EQ(before, after) << "message " << n;
        }
    }
    // Private (1) and guild (2) messages keep at least their quota.
    EXPECT_GE(list->GetCategoryCount(1), HyperlinkImpl::kQuota);
    EXPECT_GE(list->GetCategoryCount(2), HyperlinkImpl::kQuota);
}

TEST_F(HyperlinkImplTest, AFullRingWhereNothingQualifiesDropsTheOldest)
{
    // The last text, "plain 242", puts kSlots at 241: the numbers run from 0 to 242, and the two
    // too many push out 0 and 1.
    for (int n = 0; n < HyperlinkImpl::kSlots + 2; ++n) {
        HyperlinkImpl::tag_TextItem item;
        item.rawText = "plain " + std::to_string(n);
        // The category's count stays at 0, which is not above the quota, so no message qualifies
        // as a victim and the ring has to fall back on the oldest.
        item.flags = 2; // set by the filler, never counted
        list->AddItem(item);
    }
    EXPECT_EQ(HyperlinkImpl::kSlots, list->GetItemCount());
    EXPECT_EQ("plain 2", list->GetItem(0)->rawText);
    EXPECT_EQ("plain 242", list->GetItem(HyperlinkImpl::kSlots - 1)->rawText);
}

TEST_F(HyperlinkImplTest, ALockedViewStaysWhileMessagesArrive)
{
    for (int n = 0; n < 12; ++n)
        Add(Message(3, "Ann", "line " + std::to_string(n)));
    EXPECT_TRUE(list->IsFollowingNewest());
    // The window's end is one past its last message, so 12 means the newest one is included.
    EXPECT_EQ(12, list->GetWindowEnd());
    EXPECT_GT(list->GetWindowFirst(), 0);
    EXPECT_FALSE(LockedLineShown());
    // The text is taller than the visible part, so following the newest line means moving the
    // field above the top of the mask.
    const float followY = GetClipMember(Clip("TST.chat.txtchat"), "_y");
    EXPECT_LT(followY, GetClipMember(Clip("TST.chat.mask"), "_y"));

    list->SetLockDisplay(true);
    EXPECT_TRUE(LockedLineShown());
    const int first = list->GetWindowFirst();
    for (int n = 12; n < 20; ++n)
        Add(Message(3, "Bob", "later " + std::to_string(n)));
    // Both ends of the window have to hold: the first message stays, and the eight new ones are
    // not all taken in.
    EXPECT_EQ(first, list->GetWindowFirst());
    EXPECT_LT(list->GetWindowEnd(), 20);
    EXPECT_FALSE(list->IsFollowingNewest());
    EXPECT_TRUE(LockedLineShown());

    list->SetLockDisplay(false);
    list->UpdateUI(false);
    EXPECT_EQ(20, list->GetWindowEnd());
    EXPECT_FALSE(LockedLineShown());
}

TEST_F(HyperlinkImplTest, ALockedViewKeepsItsMessagesWhileTheFullRingDropsOtherCategories)
{
    // A full ring: world lines, then private ones, then world lines again.
    auto add = [&](int kind, const std::string& text) {
        // No layout here; the single UpdateUI() after the ring is full and the filter set is
        // enough.
        list->AddItem(*std::make_unique<HyperlinkImpl::tag_TextItem>(Message(kind, "U", text)));
    };
    for (int i = 0; i < 100; ++i)
        add(3, "world " + std::to_string(i));
    for (int i = 0; i < 20; ++i)
        add(0, "private " + std::to_string(i));
    for (int i = 120; i < HyperlinkImpl::kSlots; ++i)
        add(3, "later " + std::to_string(i));
    // Filter 1 shows the private category, which is bit 1 of the flags, hence the test for 2
    // below.
    g_iMsgFilterType = 1;
    list->UpdateUI(false);
    ASSERT_EQ(HyperlinkImpl::kSlots, list->GetItemCount());
    // Collects texts and not ages. Each drop of an older message shifts the ages: "private 0"
    // stands at 100 and after one dropped world line at 99. World lines that lie between are
    // skipped, as the filter hides them.
    auto window = [&] {
        std::vector<std::string> texts;
        for (int age = list->GetWindowFirst(); age < list->GetWindowEnd(); ++age)
            if (list->GetItem(age)->flags & 2)
                texts.push_back(list->GetItem(age)->rawText);
        return texts;
    };
    list->SetLockDisplay(true);
    const std::vector<std::string> locked = window();
    ASSERT_FALSE(locked.empty());
    // Every line that arrives now drops the oldest world line; the locked private view stays.
    for (int i = 0; i < 4; ++i) {
        // Private and world lines take turns, starting with a private one, so new lines of the
        // shown category are also kept out of the locked view.
        add(i % 2 ? 3 : 0, "new " + std::to_string(i));
        list->UpdateUI(false);
        EXPECT_FALSE(list->IsFollowingNewest());
        EXPECT_EQ(locked, window()) << "after " << i + 1 << " lines";
    }
}

TEST_F(HyperlinkImplTest, NewestTextAndFirstPrivateUserLinkFollowTheCategories)
{
    Add(Message(3, "Ann", "public"));
    EXPECT_EQ(nullptr, list->GetFirstPrivateUserLink());
    Add(Message(0, "Bob", "private"));
    HyperlinkImpl::tag_TextItem robot = Message(7, "Sys", "robot");
    Add(robot);
    const char* newest = list->GetNewestHtmlText();
    ASSERT_NE(nullptr, newest);
    EXPECT_NE(std::string::npos, std::string(newest).find("Bob"));
    // The robot line was added last and is passed over, so the newest text is the private line
    // before it.
    EXPECT_EQ(std::string::npos, std::string(newest).find("robot"));
    HyperlinkImpl::tag_LinkItem* link = list->GetFirstPrivateUserLink();
    ASSERT_NE(nullptr, link);
    EXPECT_EQ("Bob", link->text);

    // The newest text obeys the filter: none of these messages passes filter 2, so there is
    // nothing to return.
    g_iMsgFilterType = 2;
    list->UpdateUI(false);
    EXPECT_EQ(nullptr, list->GetNewestHtmlText());
}

// The newest line as the strip reads it: its markup tags dropped.
std::string NewestWords(HyperlinkImpl& list)
{
    // No newest line gives a null pointer, which is read as an empty text.
    const char* html = list.GetNewestHtmlText();
    std::string words;
    bool inTag = false;
    for (const char* c = html ? html : ""; *c; ++c) {
        // \x12 opens a tag and \x13 closes it. The markers themselves are never copied.
        if (*c == '\x12' || *c == '\x13')
            inTag = *c == '\x12';
        else if (!inTag)
            words += *c;
    }
    return words;
}

TEST_F(HyperlinkImplTest, TheNewestLineKeepsTheNamesInsideItsText)
{
    // This link carries a user id and its text but no userName, unlike the ones from UserLink().
    HyperlinkImpl::tag_LinkItem pearl = ItemLink("Pearl", HyperlinkImpl::LINK_USER_ID);
    pearl.userId = "20002";
    // The expected words for Ann begin with ":Ann: ", the sender between separators. In the last
    // case the text brings a space of its own, which is why two stand before "hello". Names inside
    // the sentence lose their brackets.
    struct Case {
        int kind;
        const char* sender;
        std::vector<HyperlinkImpl::tag_LinkItem> names;
        const char* after;
        const char* words;
    } cases[] = {
        // A system line: its label is no speaker, the player it names stays in the sentence.
        {8, "System", {pearl}, " is number one now.", "Pearl is number one now."},
        {3, "Ann", {UserLink("Bob", "43")}, " won the race.", ":Ann: Bob won the race."},
        {3, "Ann", {}, " hello", ":Ann:  hello"},
    };
    for (const Case& c : cases) {
        HyperlinkImpl::tag_TextItem item = Message(c.kind, c.sender, "", c.names);
        // Added after Message() has placed its markers, so the words follow the name: marker for
        // the sender, marker for the name, then the rest of the sentence.
        item.rawText += c.after;
        Add(item);
        EXPECT_EQ(NewestWords(*list), c.words) << c.sender;
    }
}

TEST_F(HyperlinkImplTest, SendersAreRefreshedFromThePlatformClient)
{
    vkrn::vkrn_client& client = CGameSession::newInstance()->m_client;
    UserInfo_V2 info;
    // The same id UserLink() receives from Message(); the cached user is found by it, not by the
    // name, which differs on purpose.
    info.m_userId = "42";
    info.m_name = "Anna";
    info.m_portrait = "anna.png";
    info.m_flowers = 5;
    client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);

    Add(Message(0, "Ann", "hi"));
    // Brings the cached name, portrait and flowers into the stored message and rebuilds its
    // header. The message must not be counted a second time in its category.
    list->UpdateDisplayItems();
    const HyperlinkImpl::tag_TextItem* item = list->GetItem(0);
    EXPECT_EQ("Anna", item->links[0].text);
    EXPECT_EQ(5, item->flowerCount);
    EXPECT_EQ("anna.png", item->portraitName);
    EXPECT_NE(std::string::npos, item->headerHtml.find("[Anna]"));
    EXPECT_EQ(1, list->GetCategoryCount(1));

    // The local player's own private message offers no user to answer.
    ASSERT_NE(nullptr, list->GetFirstPrivateUserLink());
    // The sender's id now equals the local player's, and a player cannot answer himself.
    client.GetCurUser().m_userId = "42";
    EXPECT_EQ(nullptr, list->GetFirstPrivateUserLink());

    // Only this test creates the session, so it removes it here and not in TearDown().
    delete CGameSession::s_instance.get();
    CGameSession::s_instance = nullptr;
}

TEST_F(HyperlinkImplTest, DraggingPastTheTopBringsOlderMessagesIntoTheWindow)
{
    for (int n = 0; n < 30; ++n)
        Add(Message(3, "Ann", "line " + std::to_string(n)));
    const int first = list->GetWindowFirst();
    ASSERT_GT(first, 0);
    fplayer::character* btn = Clip("TST.chat.btnScroll");
    RoradeVO::Cursor at;
    at.x = 100;
    at.y = 60;
    list->onPressed(nullptr, btn, 0, at);
    // Drags down 10 units at a time, up to 400, and stops at the first change of the window. It
    // must then have grown by exactly one older message.
    for (int step = 1; step <= 40 && list->GetWindowFirst() == first; ++step) {
        at.y = 60 + step * 10.0f;
        list->onDragged(nullptr, btn, 0, at);
    }
    EXPECT_EQ(first - 1, list->GetWindowFirst());
    // The older message is in the composed text.
    const std::string shown = RoradeVO::GetText(Clip("TST.chat.txtchat"));
    EXPECT_NE(std::string::npos, shown.find("line " + std::to_string(first - 1) + "\x12"));
    list->onReleased(nullptr, btn, 0, at);
}

} // namespace
