// A friend grid entry through a movie of its clips: what each binder finds and how it leaves the
// looks, the texts the entry writes, and its gender mark.
#include "Game/menu/FriendListItem.h"

#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace friend_item_test {

// Path of the one entry under test. Its clips are addressed by adding "." and their name, in the
// movie and in the lookups alike.
const std::string kEntry = "modulefriend.bgItem01";

// Builds a movie with a single entry and the clips the binders look up. No clip inside the entry
// is called "bgItem", which makes the binders that want one fall back to the entry clip itself.
std::string EntryMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("modulefriend", 0, 0, 960, 640);
    m.Box(kEntry, 0, 0, 300, 80, 3);
    for (const char* clip : {"btnIcon", "bglabel", "displaycallback", "bgmyfriendyellow", "bgmyfriendblue",
                             "bgmyfriendgray", "bgvip", "displaycallback_gameicon"})
        m.Box(kEntry + "." + clip, 0, 0, 60, 60);
    for (const char* framed : {"addfriend", "bgchatsi", "bgchat", "btninvite"})
        m.Box(kEntry + "." + framed, 0, 0, 60, 60, 3);
    // The two captions lie inside the chat and invite buttons added just above, so they are
    // reached as "bgchat.text" and "btninvite.text".
    m.Text(kEntry + ".txtname").Text(kEntry + ".txtstate").Text(kEntry + ".bgchat.text").Text(kEntry +
                                                                                             ".btninvite.text");
    m.Box(kEntry + ".bggender", 0, 0, 20, 20);
    m.Box(kEntry + ".bggender.bgman", 0, 0, 20, 20);
    m.Box(kEntry + ".bggender.bgwomen", 0, 0, 20, 20);
    m.Box("moduleaquarium", 100, 100, 860, 540);
    return m.Bytes();
}

class FriendListItemTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override { SetUpLobby(EntryMovie()); }
    // Without a child name this returns the entry's own clip, the one handed to the binders.
    fplayer::character* Entry(const char* child = nullptr)
    {
        return Clip(child ? kEntry + "." + child : kEntry);
    }
    testkit::UiStrings strings{600};
};

// Each binder finds its own clips and leaves the looks of an offline, empty entry.
TEST_F(FriendListItemTest, BindersFindTheirClipsAndShowAnOfflineEntry)
{
    struct Row {
        const char* binder;
        // A pointer to member lets one loop run all three binders; `hall` and `recommend` then
        // select what each is expected to find.
        void (_st_Item::*bind)(fplayer::character*, BaseMenu*);
        bool hall, recommend;
    } rows[] = {
        {"friend", &_st_Item::Init, false, false},
        {"recommended", &_st_Item::InitRecommend, false, true},
        {"hall", &_st_Item::InitInHall, true, false},
    };
    for (const Row& r : rows) {
        // Every look starts as the opposite of what a binder should leave, since the rows share
        // the same clips and the previous row has already changed them. A binder that did nothing
        // would fail the checks below.
        for (const char* shown : {"bglabel", "bgvip", "bgchat", "bgmyfriendyellow", "bgmyfriendblue", "btnIcon",
                                  "txtstate"})
            Entry(shown)->m_visible = true;
        Entry("bgmyfriendgray")->m_visible = false;
        _st_Item item;
        // Starts as false so that the true expected after the friend and recommended binders must
        // come from them.
        item.m_bWhisperMode = false;
        (item.*r.bind)(Entry(), lgm);
        EXPECT_EQ(Entry(), item.m_pClip) << r.binder;
        EXPECT_EQ(Entry("txtname"), item.m_pTxtName) << r.binder;
        EXPECT_EQ(r.recommend ? nullptr : Entry(), item.m_pBgItem) << r.binder << ": no \"bgItem\", the clip itself";
        EXPECT_EQ(r.hall ? Entry("btnIcon") : nullptr, item.m_pBtnIcon) << r.binder;
        EXPECT_EQ(r.hall || r.recommend ? nullptr : Entry("bgchatsi"), item.m_pStateIcon) << r.binder;
        EXPECT_EQ(r.hall ? nullptr : Entry("bgchat"), item.m_pBtnChat) << r.binder;
        EXPECT_EQ(r.hall ? nullptr : Entry("btninvite.text"), item.m_pTxtInvite) << r.binder;
        EXPECT_FALSE(Entry("bgvip")->m_visible) << r.binder;
        if (r.hall) {
            EXPECT_FALSE(Entry("btnIcon")->m_visible);
            EXPECT_TRUE(Entry("bglabel")->m_visible) << "a hall entry leaves what it does not bind";
            continue;
        }
        EXPECT_TRUE(item.m_bWhisperMode) << r.binder;
        for (const char* hidden : {"bglabel", "bgchat", "bgmyfriendyellow", "bgmyfriendblue"})
            EXPECT_FALSE(Entry(hidden)->m_visible) << r.binder << " " << hidden;
        EXPECT_TRUE(Entry("bgmyfriendgray")->m_visible) << r.binder;
        // The friend binder keeps the state text visible, while the recommended one hides it.
        EXPECT_EQ(!r.recommend, Entry("txtstate")->m_visible) << r.binder;
    }
    _st_Item unbound;
    unbound.m_bWhisperMode = false;
    // A real menu is passed with the null clip, yet m_pMenu stays null: the binder gives up before
    // it stores anything.
    unbound.Init(nullptr, lgm);
    EXPECT_FALSE(unbound.m_bWhisperMode) << "a null clip leaves the entry as it was";
    EXPECT_EQ(nullptr, unbound.m_pMenu);
}

// The texts: an empty entry's invite caption by kind; a state text hides the chat button; the
// label is never shown.
TEST_F(FriendListItemTest, TextsFillNameStateAndTheInviteCaption)
{
    _st_Item item;
    item.Init(Entry(), lgm);
    item.setText("ui543", "Mira", "Reef");
    EXPECT_EQ("Mira", Text(kEntry + ".txtname"));
    EXPECT_EQ("Reef", Text(kEntry + ".txtstate"));
    // Shown by hand because Init has already hidden it; the check below then proves that
    // setEmptyText hides it too.
    Entry("bgvip")->m_visible = true;
    item.setEmptyText();
    EXPECT_EQ("", Text(kEntry + ".txtname"));
    EXPECT_EQ("", Text(kEntry + ".txtstate"));
    EXPECT_EQ("ui539", Text(kEntry + ".btninvite.text"));
    EXPECT_FALSE(Entry("bgvip")->m_visible);
    // Writes to the same caption clip, so ui499 replaces the ui539 of the empty friend entry.
    item.initRecommendText();
    EXPECT_EQ("ui499", Text(kEntry + ".btninvite.text"));

    Entry("bgchat")->m_visible = true;
    // The state passed is empty and the chat button is still hidden: what counts is that the entry
    // has a state text clip, not what is written in it.
    item.setText("", "Finn", "");
    EXPECT_FALSE(Entry("bgchat")->m_visible) << "an entry with a state text hides its chat button";
    _st_Item hall;
    // Binds a second item to the same clips. They keep what the first one wrote, so the empty
    // state text expected below is left from the call above, and "Reef" must not reach it.
    hall.InitInHall(Entry(), lgm);
    // Shown again because the friend entry has just hidden it; the hall entry must leave it
    // visible.
    Entry("bgchat")->m_visible = true;
    hall.setText("", "Coral", "Reef");
    EXPECT_EQ("Coral", Text(kEntry + ".txtname"));
    EXPECT_EQ("", Text(kEntry + ".txtstate")) << "a hall entry has no state text: nothing else changes";
    EXPECT_TRUE(Entry("bgchat")->m_visible);

    // One call hides both the add-friend icon and the invite button.
    item.SetIconAddFriendVisible(false);
    EXPECT_FALSE(Entry("addfriend")->m_visible);
    EXPECT_FALSE(Entry("btninvite")->m_visible);
}

// Gender 1 shows the man mark and 2 the woman mark, each together with the bggender clip around
// them. For 0 and 3, one on either side of that range, all three stay hidden.
TEST_F(FriendListItemTest, GenderOneOrTwoShowsItsMark)
{
    _st_Item item;
    item.Init(Entry(), lgm);
    const struct {
        int gender;
        bool mark, man, women;
    } rows[] = {{1, true, true, false}, {2, true, false, true}, {0, false, false, false}, {3, false, false, false}};
    for (const auto& r : rows) {
        item.initGender();
        EXPECT_FALSE(Entry("bggender")->m_visible);
        // Hides both marks by hand, so the mark shown for one row cannot carry over into the next.
        // Their flags are separate from the parent's, which initGender has just turned off.
        Entry("bggender.bgman")->m_visible = Entry("bggender.bgwomen")->m_visible = false;
        item.setGender(r.gender);
        EXPECT_EQ(r.mark, Entry("bggender")->m_visible) << r.gender;
        EXPECT_EQ(r.man, Entry("bggender.bgman")->m_visible) << r.gender;
        EXPECT_EQ(r.women, Entry("bggender.bgwomen")->m_visible) << r.gender;
    }
}

} // namespace friend_item_test
