// The home screen through a lobby movie of its clips: the "more" menu's still-finger rule, the
// click chain, the back order, the road into the mode choice, the button column and the badges.
#include "support/CurrentUser.h"
#include "support/TutorialScript.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/strings/StringManager.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/AppBridges.h"
#include "Game/app/Application.h"
#include "Game/app/GameThread.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "authoring/MenuMovie.h"
#include "base/io/ExternalFile.h"
#include "base/network/NetPacket.h"
#include "base/thread/TaskQueue.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/HttpResponder.h"
#include "support/MenuPackFixture.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using authoring::MenuMovie;

// A clip of the test movie: where it lies on the 960 x 640 stage.
struct HomeBox {
    // A dotted path below the LGM clip, without the "LGM." that the fixture's Clip puts in front.
    // The corners are absolute stage units even for a nested clip, because HomeClip places each
    // child without an offset of its own.
    const char* path;
    int x0, y0, x1, y1;
};

// Several tests rest on these numbers. The "more" menu test needs the gap between bgcollect, which
// ends at x 380, and bg03, which starts at 395. The column test needs bggroup01 to be 310 high and
// its mask 130. A parent without a row, such as bgmailgroup.animmail, still becomes a clip,
// because HomePath creates the names it passes through; such a clip has no shape of its own.
const HomeBox kHomeBoxes[] = {
    {"moduleaquarium", 0, 0, 960, 640},
    {"moduleaquarium.btnback", 10, 10, 60, 60},
    {"moduleaquarium.bg_main", 0, 0, 960, 640},
    {"moduleaquarium.bg_main.btnset", 16, 560, 96, 624},
    {"moduleaquarium.bg_main.btnset.bgsignal", 24, 568, 56, 592},
    {"moduleaquarium.bg_main.bgMessage", 16, 400, 96, 480},
    {"moduleaquarium.bg_main.bgMessage.btnzhu", 22, 420, 90, 474},
    {"moduleaquarium.bg_main.bgMessage.bgnewmsgbox", 70, 400, 96, 420},
    {"moduleaquarium.bg_main.bg_gonggao", 330, 540, 630, 624},
    {"moduleaquarium.btngift", 16, 200, 96, 280},
    {"moduleaquarium.btnchongzhi", 16, 300, 96, 380},
    {"moduleaquarium.btnpage01", 120, 280, 184, 360},
    {"moduleaquarium.btnpage02", 776, 280, 840, 360},
    {"moduleaquarium.bgnotice", 300, 200, 660, 440},
    {"moduleaquarium.bgfunctiongroup", 864, 200, 944, 620},
    {"moduleaquarium.bgfunctiongroup.btnpull", 868, 204, 940, 260},
    {"moduleaquarium.bgfunctiongroup.btnpull.bgnews", 920, 204, 940, 224},
    {"moduleaquarium.bgfunctiongroup.bggroup01", 868, 290, 940, 600},
    {"moduleaquarium.bgfunctiongroup.mask", 868, 290, 940, 420},
    {"moduleaquarium.bgfunctiongroup.btnon", 868, 264, 940, 286},
    {"moduleaquarium.bgfunctiongroup.btnunder", 868, 524, 940, 546},
    // A caption of its own, like the feature menu's: no clip the screen writes sits above it.
    {"moduleaquarium.bgcaption", 170, 566, 230, 630},
    {"moduleaquarium.bgicongroup", 100, 20, 300, 60},
    {"moduleaquarium.bgicongroup.bgmail", 100, 20, 140, 60},
    {"moduleaquarium.bgicongroup.bgmail.bgnews", 120, 20, 140, 40},
    {"moduleaquarium.bgicongroup.bgguild", 150, 20, 190, 60},
    {"moduleaquarium.bgicongroup.bgguild.bgnews", 170, 20, 190, 40},
    {"moduleaquarium.bgicongroup.bgreefgem", 200, 20, 240, 60},
    {"moduleaquarium.bgicongroup.bgreefgem.bgnews", 220, 20, 240, 40},
    {"moduleaquarium.bgmenu", 180, 80, 780, 580},
    {"moduleaquarium.bgmenu.btnscroll", 200, 150, 760, 560},
    {"moduleaquarium.bgmenu.btnWindowClose", 700, 90, 760, 140},
    {"moduleaquarium.bgmenu.bgcollect", 210, 160, 380, 240},
    {"moduleaquarium.bgmenu.bg03", 395, 160, 565, 240},
    {"moduleaquarium.bgmenu.bgrank", 580, 160, 750, 240},
    {"moduleaquarium.bgmenu.bgguild", 210, 260, 380, 340},
    {"moduleaquarium.bgmenu.bgreefgem", 395, 260, 565, 340},
    {"moduleaquarium.bgmenu.bguc", 580, 360, 750, 440},
    {"moduleaquarium.bgmenu.bgsuggest", 580, 460, 750, 540},
    {"moduleaquarium.bgmenu.bgmail", 395, 360, 565, 440},
    {"moduleaquarium.bgmenu.bgshop", 210, 460, 380, 540},
    {"moduleaquarium.bgmenu.bgbackpack", 395, 460, 565, 540},
    {"moduleaquarium.bgreefgem", 620, 440, 700, 520},
    {"moduleaquarium.bgreefgem.bgtipgroup", 620, 440, 700, 470},
    {"moduleaquarium.bgtopup", 100, 440, 200, 520},
    {"moduleaquarium.bgtopup.bgshouchongci", 100, 440, 200, 520},
    {"moduleaquarium.bgtopup.bgshouchongci.btnshouchong", 110, 450, 190, 510},
    {"moduleaquarium.bgmailgroup", 220, 440, 300, 520},
    {"moduleaquarium.bgmailgroup.animmail.bgmail.btnmail.bgnews", 280, 440, 300, 460},
    {"moduleaquarium.bgmailgroup.animmail.bgmail.btnmail.anim", 220, 460, 280, 520},
    {"moduleaquarium.bgrewardgroup", 300, 100, 660, 500},
    {"moduleaquarium.dialogue", 500, 300, 700, 360},
    {"moduleaquarium.bggreentipgroup", 320, 62, 440, 90},
    {"moduleaquarium.bgtipgroup", 450, 62, 520, 90},
    {"moduleaquarium.bghandgroup", 530, 62, 600, 90},
    {"moduleaquarium.btnrewardtime01", 700, 20, 760, 80},
    {"moduleaquarium.btnrewardtime01.btnReceive", 700, 20, 760, 80},
    {"moduleaquarium.btnrewardtime02", 780, 20, 840, 80},
    {"moduleaquarium.btnrewardtime02.btnReceive", 780, 20, 840, 80},
    {"moduleaquarium.btnrank01", 860, 20, 900, 80},
    {"moduleaquarium.btnrank02", 900, 20, 940, 80},
    {"moduleaquarium.bgmenugroup", 60, 560, 300, 620},
    {"moduleaquarium.bgprogress", 300, 580, 660, 630},
    {"moduleaquarium.bgprogress.bgprogress", 300, 600, 660, 630},
    {"moduleaquarium.bggifegroup", 16, 100, 96, 180},
    {"moduleaquarium.bggifegroup.animgift", 16, 100, 96, 180},
    {"moduleaquarium.bggifegroup.animgift.bggift", 16, 100, 96, 180},
    {"moduleaquarium.bggifegroup.animgift.bggift.bgnews", 76, 100, 96, 120},
    {"moduleaquarium.bggifegroup.animgift.bggift.bggiftjitter", 16, 120, 76, 180},
    {"moduleaquarium.bggifegroup.animgift.bggift.animlight", 16, 100, 96, 180},
    {"modelchoosemode01", 100, 100, 860, 540},
    {"moduleoption", 100, 100, 860, 540},
    {"moduleprepaidgold", 100, 100, 860, 540},
    {"modulemore", 100, 100, 860, 540},
    {"moduleshop", 100, 100, 860, 540},
    {"bgMessageSystem", 100, 100, 860, 540},
};

// The badges' number fields.
const char* const kHomeTexts[] = {"moduleaquarium.bgicongroup.bgmail.bgnews.txtnews",
                                  "moduleaquarium.bggifegroup.animgift.bggift.bgnews.txtnews",
                                  "moduleaquarium.bgicongroup.bgguild.bgnews.txtnews",
                                  "moduleaquarium.bgicongroup.bgreefgem.bgnews.txtnews",
                                  "moduleaquarium.bgfunctiongroup.btnpull.bgnews.txtnews",
                                  "moduleaquarium.btnrewardtime01.txttime",
                                  "moduleaquarium.btnrewardtime02.txttime",
                                  "moduleaquarium.dialogue.txt",
                                  "moduleaquarium.bgprogress.txttotal",
                                  "moduleaquarium.bgmailgroup.animmail.bgmail.btnmail.bgnews.txtnews",
                                  "moduleaquarium.bgcaption.text"};

// One name in the clip tree, built from the two tables before a byte of the movie is written.
// Children are held through unique_ptr, so a reference handed out by Child stays good while the
// vector beside it grows.
struct HomeNode {
    std::string name;
    // Points into kHomeBoxes and is not owned. It stays null for a name that is only a step on the
    // way to a deeper path.
    const HomeBox* box = nullptr;
    // A text node becomes a bare text field: HomeClip returns before it looks at the box or the
    // children, so a path marked as text must be a leaf.
    bool text = false;
    std::vector<std::unique_ptr<HomeNode>> children;
    // Finds the child or makes it, so that paths sharing a beginning share their nodes. New
    // children go to the end, and that order later becomes the stacking order in HomeClip: a row
    // further down the table lies above its earlier siblings.
    HomeNode& Child(const std::string& n)
    {
        for (auto& c : children)
            if (c->name == n)
                return *c;
        children.push_back(std::make_unique<HomeNode>());
        children.back()->name = n;
        return *children.back();
    }
};

// Walks a dotted path from the root and creates what is not there yet. For "a.b" the first pass
// takes "a" (start 0, dot 1) and the second takes "b" (start 2, dot 3); start then becomes 4, past
// the length of 3, and the loop ends.
HomeNode& HomePath(HomeNode& root, const std::string& path)
{
    HomeNode* node = &root;
    for (size_t start = 0; start <= path.size();) {
        // For the last name find gives npos. The min turns that into the path's length, so substr
        // stops at the end and the next start lies beyond the loop's limit; npos plus one would
        // wrap to 0 and start the path over.
        const size_t dot = std::min(path.find('.', start), path.size());
        node = &node->Child(path.substr(start, dot - start));
        start = dot + 1;
    }
    return *node;
}

// Three stopped frames: a button's idle and pressed frames, and one more.
std::vector<MenuMovie::Frame> HomeFrames()
{
    // The count matters to the tests: frame 2 must exist for the signal without a connection and
    // for the mail animation, and the newcomer bar's expected frames are worked out as done * 3 /
    // total.
    std::vector<MenuMovie::Frame> frames(3);
    for (auto& f : frames)
        f.stop = true;
    return frames;
}

// Writes the children first and the parent after them, since a clip can only place characters
// whose ids are already known. The returned id is what the caller places under the node's name.
uint16_t HomeClip(MenuMovie& m, const HomeNode& node)
{
    // The field has one fixed size and does not follow the layout, which is enough because the
    // tests read and write its text and never touch it by position.
    if (node.text)
        return m.textField(0, 400, 0, 400);
    std::vector<MenuMovie::Child> children;
    // The node's own shape takes depth 1 and the named children follow from 2, so the background
    // lies under them. Without a box the first child takes depth 1. The depths must differ within
    // one clip.
    uint16_t depth = 1;
    // Shapes are measured in twips, 20 to a stage unit, so an edge at x 16 is written as 320. The
    // shape is placed with an empty name, which leaves the clip's named children as the ones a
    // path can reach.
    if (node.box)
        children.push_back({m.shape(node.box->x0 * 20, node.box->x1 * 20, node.box->y0 * 20, node.box->y1 * 20), "",
                            depth++});
    for (const auto& c : node.children)
        children.push_back({HomeClip(m, *c), c->name, depth++});
    return m.clip(HomeFrames(), children);
}

// Builds the movie in two steps: both tables are merged into one tree, then the tree is written as
// clips. The root node is only a holder; its children are placed straight into the LGM clip, so
// "moduleaquarium" is found as "LGM.moduleaquarium".
std::string HomeLobbyMovie()
{
    HomeNode root;
    // The loop must go by reference, because the node keeps the address of the row. With a copy
    // each node would point at a loop variable that is gone by the time HomeClip reads it.
    for (const HomeBox& b : kHomeBoxes)
        HomePath(root, b.path).box = &b;
    for (const char* t : kHomeTexts)
        HomePath(root, t).text = true;
    MenuMovie m;
    std::vector<MenuMovie::Child> children;
    uint16_t depth = 1;
    for (const auto& c : root.children)
        children.push_back({HomeClip(m, *c), c->name, depth++});
    const uint16_t lgm = m.clip(MenuMovie::menuFrames(), children);
    const MenuMovie::Bytes bytes = m.movie({{lgm, "LGM", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

// Deletes a singleton if there is one and does nothing otherwise, so TearDown can name singletons
// that a test never made or has dropped already.
template <class T>
void DropHome()
{
    if (T* p = T::s_instance.get()) {
        // The instance pointer is cleared before the delete, so code that runs during the
        // destructor finds no instance instead of one that is half destroyed.
        T::s_instance = nullptr;
        delete p;
    }
}

// A screen whose shown state the test sets.
template <class T>
class ShownAs : public T {
public:
    using T::T;
    // Only the answer to IsShow is replaced. Show keeps the behaviour of T and does not touch
    // m_up, so the test alone decides whether other code sees this screen as open.
    bool IsShow() override { return m_up; }
    bool m_up = false;
};

// A player card whose shown state the test sets.
class ShownCard : public DlgPlayerLink {
public:
    using DlgPlayerLink::DlgPlayerLink;
    bool IsShow() override { return m_shown; }
    // Only notes the request, so a card without clips of its own can stand in the slot, and a test
    // can tell from m_shown whether the home screen closed it.
    void Show(bool show) override { m_shown = show; }
    bool m_shown = false;
};

// A cursor in stage units, the same measure as kHomeBoxes, so a point can be checked against the
// table by eye: At(480, 200) lies in bg03, which spans 395 to 565 across and 160 to 240 down.
RoradeVO::Cursor At(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

// Each test gets its own Game, session and lobby over the built movie, with the home screen
// already showing the free swim for a player of level 20. Packets the session sends are kept in
// "sent" instead of being judged one by one.
class DlgAquariumTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // No server wait left over from elsewhere holds the touches.
        DropHome<UIWaitMgr>();
        // Saved settings go to a temporary directory, and the local configuration held in memory
        // is released here and again in TearDown. The tip tests need this: they expect a key not
        // to be saved before they save it.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        // The movie has to be mounted before lgm->Init, as the lobby and its dialogs are built
        // over the clips it holds.
        Mount({{"ui/LGM.swf", HomeLobbyMovie()}});
        // With this flag set, showing the home screen gives the free swim. Cleared, the same call
        // starts the line-up, which the fish list test uses on purpose.
        g_bChooseAquarium = true;
        g_pCallbackBaseDlg = nullptr;
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // Recording starts before the lobby is made, so "sent" also holds what the first showing
        // sends. A test that counts packets exactly therefore clears it first.
        testkit::KeepSentPackets(*session, sent);
        lgm = LGM::newInstance();
        lgm->Init(0);
        home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        ASSERT_NE(nullptr, home);
        // The level is set before Show, because each showing decides by level which entries
        // appear. Level 20 is above the limits the tests know, 5 for the buttons and 8 for the
        // message board.
        testkit::SetCurUserLevel(*game, 20);
        home->Show(true);
    }
    // The lobby goes first, while the game and the session it works with still exist. The other
    // singletons follow, then the newcomer tasks are taken out of the game, and only then is the
    // game deleted. The globals are put back last, since they outlive the fixture and would reach
    // the next test.
    void TearDown() override
    {
        lgm->Release();
        DropHome<LGM>();
        DropHome<CGM>();
        DropHome<Aquarium>();
        DropHome<UIWaitMgr>();
        DropHome<InterruptMgr>();
        DropHome<ReefgemPlusWebService>();
        DropHome<UnlockFunctionMgr>();
        DropHome<TuitionMgr>();
        DropHome<CGameSession>();
        newcomer.Clear(game);
        delete game;
        g_bChooseAquarium = false;
        g_pCallbackBaseDlg = nullptr;
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    // Reads the clip's own flag and does not look at its parents, so a clip inside a hidden group
    // can still count as visible here. A path that finds no clip reads as hidden.
    bool Visible(const std::string& path)
    {
        fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    bool Shown(unsigned slot) { return lgm->GetDlg(slot) && lgm->GetDlg(slot)->IsShow(); }
    // Calls the handler directly, without any hit test, so a button can be clicked even where
    // another clip covers it or while it is hidden. The default cursor suits plain buttons; the
    // "more" menu picks its entry by position and needs a real one. The result tells whether the
    // screen took the click.
    bool Click(const std::string& path, RoradeVO::Cursor c = RoradeVO::Cursor())
    {
        return home->onClicked(nullptr, Clip(path), 0, c);
    }
    // A missing text becomes an empty string, because building a std::string from a null pointer
    // is undefined.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // The action log codes sent so far.
    std::vector<uint32_t> ActionLogs() const
    {
        // The code is the first four bytes of the body. It is copied out with memcpy because the
        // characters of a string need not be aligned for a uint32_t, and a body shorter than that
        // is passed over instead of being read beyond its end.
        std::vector<uint32_t> codes;
        for (const auto& [op, body] : sent)
            if (op == 9 && body.size() >= 4) {
                uint32_t code;
                std::memcpy(&code, body.data(), 4);
                codes.push_back(code);
            }
        return codes;
    }

    testkit::TempDir documents;
    // The short texts make the trophy tip readable in a check: text 2187 "R %s" filled with text
    // 1779 "out" gives "R out". An id without a text here reads as "ui" and its number, as in
    // "ui233".
    testkit::UiStrings strings{2200, {{650, "none"}, {1779, "out"}, {2183, "N %s"}, {2184, "S %s"}, {2185, "N on"},
                                      {2186, "S on"}, {2187, "R %s"}, {2188, "G %s"}}};
    Game* game = nullptr;
    testkit::NewcomerTasks newcomer;
    CGameSession* session = nullptr;
    LGM* lgm = nullptr;
    DlgAquarium* home = nullptr;
    // Opcode and body of each packet, in the order of sending.
    std::vector<std::pair<uint16_t, std::string>> sent;
};

TEST_F(DlgAquariumTest, AMoreMenuEntryActsOnlyForAStillFingerStillOnIt)
{
    // The limit is 15 units on either axis by itself. The second row moves 14 across and 14 up,
    // almost 20 in a straight line, and still opens the entry, while 15 on one axis alone does
    // not. Coming back to the press point does not help: the third and fourth rows are released
    // exactly where they were pressed. The fifth stays within the limit but ends in bgcollect, and
    // the last starts in the gap at x 388.
    const struct {
        const char* what;
        RoradeVO::Cursor press, drag, release;
        bool opens;
    } rows[] = {
        {"still", At(480, 200), At(480, 200), At(480, 200), true},
        {"moved 14", At(480, 200), At(494, 186), At(480, 200), true},
        {"moved 15 across", At(480, 200), At(495, 200), At(480, 200), false},
        {"moved 15 down", At(480, 200), At(480, 215), At(480, 200), false},
        {"released on another entry", At(480, 200), At(485, 200), At(300, 200), false},
        {"pressed between entries", At(388, 200), At(388, 200), At(480, 200), false},
    };
    fplayer::character* scroll = Clip("moduleaquarium.bgmenu.btnscroll");
    ASSERT_NE(nullptr, scroll);
    for (const auto& r : rows) {
        // A row that opened the settings leaves them up and the home screen hidden, so both are
        // put back before the next row; otherwise Shown(23) could report the row before.
        lgm->GetDlg(23)->ShowNotEffect(false);
        home->Show(true);
        ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull")) << r.what;
        ASSERT_TRUE(Visible("moduleaquarium.bgmenu")) << r.what;
        home->onPressed(nullptr, scroll, 0, r.press);
        home->onDragged(nullptr, scroll, 0, r.drag);
        home->onClicked(nullptr, scroll, 0, r.release);
        // Entry 1 is the settings screen.
        EXPECT_EQ(r.opens, Shown(23)) << r.what;
        EXPECT_EQ(!r.opens, home->IsShow()) << r.what;
    }
}

// The movie has no pack choices, rename or first top-up groups: their texts go nowhere, not into
// the first other clip of the same name on the screen.
TEST_F(DlgAquariumTest, TextsOfMissingGroupsAreNotWrittenIntoAnotherClip)
{
    // These checks guard the test itself: if the groups were ever added to the movie, their texts
    // would have a place to go and the caption would prove nothing.
    ASSERT_EQ(nullptr, Clip("moduleaquarium.bgPacks"));
    ASSERT_EQ(nullptr, Clip("moduleaquarium.bgchangename"));
    lgm->SetSWFText(Clip("moduleaquarium.bgcaption.text"), "Play", eng::video::SColor(0));
    // Showing again makes the screen write its texts once more. The caption was set by hand just
    // before, so a text that strayed into it would replace "Play".
    home->Show(true);
    EXPECT_EQ("Play", Text("moduleaquarium.bgcaption.text"));
}

TEST_F(DlgAquariumTest, TheTopUpButtonEndsTheClickBeforeThePlayerCardCloses)
{
    CGM* cgm = CGM::newInstance();
    auto* card = new ShownCard(cgm, "card");
    // From here the card is reached through its slot in the CGM, and the test does not delete it.
    cgm->SetDlg(CGM::DLG_PLAYER_LINK, card);
    card->m_shown = true;
    // The top-up button returns from the handler early, before the part that closes the player
    // card. The gift button below runs through that part, which shows that the closing works and
    // that the top-up button really skips it.
    EXPECT_TRUE(Click("moduleaquarium.btnchongzhi"));
    EXPECT_TRUE(Shown(LGM::DLG_RECHARGE)) << "the top-up button did not open the top-up screen";
    EXPECT_EQ(home, lgm->GetDlg(LGM::DLG_RECHARGE)->GetLastDlg());
    EXPECT_TRUE(card->m_shown) << "the click went on past the top-up button";
    // Any other button closes the card (the top-up screen closed, its product wait given up).
    lgm->GetDlg(LGM::DLG_RECHARGE)->Show(false);
    UIWaitMgr::instance()->CancelAll();
    sent.clear();
    home->Show(true);
    EXPECT_TRUE(Click("moduleaquarium.btngift"));
    EXPECT_FALSE(card->m_shown);
    EXPECT_EQ(std::vector<uint32_t>{DlgAquarium::kLogGift}, ActionLogs());
    auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
    ASSERT_NE(nullptr, submenu);
    EXPECT_TRUE(submenu->IsShow());
    EXPECT_EQ(8, submenu->GetMenuType());
}

TEST_F(DlgAquariumTest, BackClosesOneLayerAtATimeAndLastLeavesTheLineUp)
{
    Aquarium* tank = Aquarium::newInstance();
    // Three layers are stacked on purpose: the open menu, the page arrows with the back button,
    // and the notice. Each call of BackToLastDlg may take off only the topmost one, so the checks
    // after every step also name the layers that must still be there.
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    home->CheckPageInfo(false);
    Clip("moduleaquarium.bgnotice")->m_visible = true;
    ASSERT_TRUE(Visible("moduleaquarium.bgmenu"));
    ASSERT_TRUE(Visible("moduleaquarium.btnback"));

    EXPECT_TRUE(home->BackToLastDlg());
    EXPECT_FALSE(Visible("moduleaquarium.bgmenu"));
    EXPECT_TRUE(Visible("moduleaquarium.btnback"));
    EXPECT_TRUE(Visible("moduleaquarium.bgnotice"));

    EXPECT_TRUE(home->BackToLastDlg());
    EXPECT_FALSE(Visible("moduleaquarium.btnback"));
    EXPECT_FALSE(Visible("moduleaquarium.btnpage01"));
    EXPECT_FALSE(Visible("moduleaquarium.btnpage02"));
    EXPECT_TRUE(Visible("moduleaquarium.bgnotice"));

    EXPECT_TRUE(home->BackToLastDlg());
    EXPECT_FALSE(Visible("moduleaquarium.bgnotice"));
    // Three calls have been used up by the layers and the tank has not moved yet. The fourth finds
    // nothing left to close and reaches the fish.
    EXPECT_EQ(Aquarium::ST_FREE, tank->GetStatus());
    // Only now the tank leaves the line-up: all fish swim back.
    EXPECT_TRUE(home->BackToLastDlg());
    EXPECT_EQ(Aquarium::ST_SWIM_BACK, tank->GetStatus());
}

// The "more" menu closed by back, or by a tutorial, opens again with one tap of the pull button.
TEST_F(DlgAquariumTest, TheMoreMenuClosedByBackOrATutorialOpensAgainWithOneTap)
{
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    ASSERT_TRUE(Visible("moduleaquarium.bgmenu"));
    EXPECT_TRUE(home->BackToLastDlg());
    EXPECT_FALSE(Visible("moduleaquarium.bgmenu"));
    // Frame 0 is the button's closed face. The frame and the menu's visibility have to change
    // together, since a button left on its open face would use up the next tap on closing a menu
    // that is already gone.
    EXPECT_EQ(0, Clip("moduleaquarium.bgfunctiongroup.btnpull")->get_current_frame());
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    EXPECT_TRUE(Visible("moduleaquarium.bgmenu"));
    // So does a tutorial that hides the screen's elements while the menu is open.
    home->SetAllElementsVisible(false, false, false);
    // Showing the elements again does not bring the menu back; it stays closed until the pull
    // button is tapped.
    home->SetAllElementsVisible(true, false, false);
    EXPECT_FALSE(Visible("moduleaquarium.bgmenu"));
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    EXPECT_TRUE(Visible("moduleaquarium.bgmenu"));
}

TEST_F(DlgAquariumTest, TheModeChoiceOpensOverItsCallerOnce)
{
    auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
    ASSERT_NE(nullptr, modes);
    DlgBase* other = lgm->GetDlg(70);
    // The last column is where "back" will lead: the caller, or the home screen when there is no
    // caller. The second column switches the action log, which is the only packet looked at here.
    const struct {
        const char* what;
        DlgBase* caller;
        bool log;
        DlgBase* last;
    } rows[] = {
        {"no caller", nullptr, true, home},
        {"the home screen", home, false, home},
        {"another screen", other, true, other},
    };
    for (const auto& r : rows) {
        sent.clear();
        modes->ShowNotEffect(false);
        home->Show(true);
        other->ShowNotEffect(r.caller == other);
        // All four flags are set to the opposite of what the call must leave behind, so a flag
        // that was not written shows up in the checks.
        g_bChooseGameMode = g_bChooseFish = false;
        g_bPlayWithFriend = g_isCreateMap = true;
        home->EnterGameModePage(r.caller, r.log, false, 3);
        EXPECT_TRUE(modes->IsShow()) << r.what;
        EXPECT_EQ(3, modes->GetCurTab()) << r.what;
        EXPECT_EQ(r.last, modes->GetLastDlg()) << r.what;
        EXPECT_FALSE(home->IsShow()) << r.what;
        EXPECT_FALSE(other->IsShow()) << r.what;
        EXPECT_TRUE(g_bChooseGameMode && g_bChooseFish) << r.what;
        EXPECT_FALSE(g_bPlayWithFriend || g_isCreateMap) << r.what;
        EXPECT_EQ(r.log ? std::vector<uint32_t>{DlgAquarium::kLogModeChoice} : std::vector<uint32_t>{}, ActionLogs())
            << r.what;
    }
    // While the mode choice shows, nothing changes: no flag, no log, no page.
    sent.clear();
    // The mode choice is still up from the last row with tab 3. The call asks for tab 1 and a log
    // entry, so an unchanged tab, flag and log prove that the whole call was turned away at the
    // start.
    g_bChooseGameMode = false;
    home->Show(true);
    home->EnterGameModePage(nullptr, true, false, 1);
    EXPECT_EQ(3, modes->GetCurTab());
    EXPECT_FALSE(g_bChooseGameMode);
    EXPECT_TRUE(home->IsShow());
    EXPECT_TRUE(ActionLogs().empty());
}

TEST_F(DlgAquariumTest, TheButtonColumnPagesWithinItsBoundsAndItsArrowsFollow)
{
    fplayer::character* column = Clip("moduleaquarium.bgfunctiongroup.bggroup01");
    ASSERT_NE(nullptr, column);
    // The place is read from the clip and not assumed to be 0. A page step is the mask's height,
    // 130. The first step down gives top - 130, the second would give top - 260 and is held at top
    // - 180. Upwards, the first step gives top - 50 and the second, which would give top + 80, is
    // held at top.
    const float top = GetClipMember(column, "_y");
    // Mask 130 high over a column of 310: the lowest place is 180 above the first.
    EXPECT_FALSE(Visible("moduleaquarium.bgfunctiongroup.btnon"));
    EXPECT_TRUE(Visible("moduleaquarium.bgfunctiongroup.btnunder"));
    Click("moduleaquarium.bgfunctiongroup.btnunder");
    EXPECT_FLOAT_EQ(top - 130, GetClipMember(column, "_y"));
    EXPECT_TRUE(Visible("moduleaquarium.bgfunctiongroup.btnon"));
    EXPECT_TRUE(Visible("moduleaquarium.bgfunctiongroup.btnunder"));
    Click("moduleaquarium.bgfunctiongroup.btnunder");
    EXPECT_FLOAT_EQ(top - 180, GetClipMember(column, "_y")) << "a page step passed the lower bound";
    EXPECT_FALSE(Visible("moduleaquarium.bgfunctiongroup.btnunder"));
    Click("moduleaquarium.bgfunctiongroup.btnon");
    Click("moduleaquarium.bgfunctiongroup.btnon");
    EXPECT_FLOAT_EQ(top, GetClipMember(column, "_y")) << "a page step passed the upper bound";
    EXPECT_FALSE(Visible("moduleaquarium.bgfunctiongroup.btnon"));
    // Within 2 units of a bound the arrow is gone.
    SetClipMember(column, "_y", top - 2);
    Click("moduleaquarium.bgfunctiongroup.btnon");
    SetClipMember(column, "_y", top - 2);
    // Moving the clip by hand does not refresh the arrows. The new showing works them out again
    // from where the column stands.
    home->Show(true);
    EXPECT_FALSE(Visible("moduleaquarium.bgfunctiongroup.btnon"));
}

TEST_F(DlgAquariumTest, BadgesCapTheirCountsAndTheMailIconShowsDotsFromTen)
{
    // Two rules apply to the same count. The pull button shows it up to 99, so 150 becomes "99";
    // the small mail icon has room for one digit and turns to dots from 10 on. At 0 the badge is
    // hidden and its text is not looked at.
    const struct {
        int count;
        bool shown;
        const char* capped;
        const char* icon; // the mail icon's badge
    } rows[] = {{9, true, "9", "9"}, {10, true, "10", "..."}, {99, true, "99", "..."}, {150, true, "99", "..."},
                {0, false, "", ""}};
    auto* portal = ReefgemPlusWebService::newInstance();
    for (const auto& r : rows) {
        // Counts the portal gave less than ten minutes ago answer the screen's request at once.
        portal->m_newsCheckTime = portal->Now();
        // Both counts get the same value and the badge shows that value, not the sum: 9 and 9 give
        // "9".
        portal->m_noticeCount = portal->m_messageCount = r.count;
        home->Show(true);
        home->Update(33);
        EXPECT_EQ(r.shown, Visible("moduleaquarium.bgicongroup.bgmail.bgnews")) << r.count;
        if (r.shown) {
            EXPECT_EQ(r.icon, Text("moduleaquarium.bgicongroup.bgmail.bgnews.txtnews")) << r.count;
            EXPECT_EQ(r.capped, Text("moduleaquarium.bgfunctiongroup.btnpull.bgnews.txtnews")) << r.count;
        }
        home->RefreshGuildNewsCount(r.count);
        EXPECT_EQ(r.shown, Visible("moduleaquarium.bgicongroup.bgguild.bgnews")) << r.count;
        if (r.shown) {
            // The guild's badge has no cap, so 150 is written out in full, unlike the mail badge
            // above.
            EXPECT_EQ(std::to_string(r.count), Text("moduleaquarium.bgicongroup.bgguild.bgnews.txtnews")) << r.count;
        }
        // The guild's count is cleared so that it cannot affect the badges of the next row.
        home->RefreshGuildNewsCount(0);
    }
    // A reply for another owner is dropped.
    home->Show(true);
    const int shown = home->GetMailCount();
    // The reply names the screen that asked for it. Here the address of "sent" takes that place,
    // which is not the home screen, so the counts 5 and 7 must not arrive.
    DlgAquarium::CallBackGetNewsCount(5, 7, &sent);
    home->Update(33);
    EXPECT_EQ(shown, home->GetMailCount());
}

// The gift badge counts what the rewards centre has to claim; its number is written only when
// the count changed.
TEST_F(DlgAquariumTest, TheGiftBadgeCountsTheRewardsCentresClaims)
{
    const std::string badge = "moduleaquarium.bggifegroup.animgift.bggift.bgnews";
    home->Update(33);
    EXPECT_EQ("", Text(badge + ".txtnews")) << "no rewards centre";
    CGM* cgm = CGM::newInstance();
    auto* centre = new DlgReward(cgm, "centre");
    cgm->SetDlg(CGM::DLG_REWARD, centre);
    RechargeInfo claimable;
    claimable.status = 1;
    // With nothing taken there are two claims, and taking the login reward leaves one. Each
    // claimable tier adds one more: 1 + 2 gives "3", and 2 + 120 = 122 is shown as "99".
    const struct {
        bool loginTaken;
        int claimableTiers;
        const char* shown;
    } rows[] = {{false, 0, "2"}, {true, 0, "1"}, {true, 2, "3"}, {false, 120, "99"}};
    for (const auto& r : rows) {
        centre->SetCurrentDailyLoginReward({}, 0, {}, r.loginTaken);
        centre->SetRechargeInfo(std::vector<RechargeInfo>(size_t(r.claimableTiers), claimable));
        home->Update(33);
        EXPECT_TRUE(Visible(badge)) << r.shown;
        EXPECT_EQ(r.shown, Text(badge + ".txtnews"));
        EXPECT_TRUE(Visible("moduleaquarium.bggifegroup.animgift.bggift.animlight"));
        EXPECT_EQ(fplayer::character::PLAY,
                  Clip("moduleaquarium.bggifegroup.animgift.bggift.bggiftjitter")->get_play_state());
    }
    // An unchanged count leaves the number as it stands.
    lgm->SetSWFText(Clip(badge + ".txtnews"), "x", eng::video::SColor(0));
    // The "x" written by hand acts as a marker. It survives the frame only because the count
    // equals the one of the last row and the text is not written again.
    home->Update(33);
    EXPECT_EQ("x", Text(badge + ".txtnews"));
}

TEST_F(DlgAquariumTest, TheSignalFollowsTheConnectionOnlyWhileTheMainGroupShows)
{
    fplayer::character* signal = Clip("moduleaquarium.bg_main.btnset.bgsignal");
    ASSERT_NE(nullptr, signal);
    // The signal is parked on frame 0, which differs from the frame expected without a connection.
    // In the hidden group it must stay there; once the group shows, one update moves it to frame
    // 2.
    Clip("moduleaquarium.bg_main")->m_visible = false;
    StopClipOnFrame(signal, 0);
    home->Update(33);
    EXPECT_EQ(0, signal->get_current_frame()) << "a hidden group keeps its signal";
    Clip("moduleaquarium.bg_main")->m_visible = true;
    home->Update(33);
    EXPECT_EQ(2, signal->get_current_frame()) << "no game server connection";
}

// The clock hook takes a plain function, which cannot carry data, so the time it returns lives in
// this variable.
long s_stillSeconds = 0;
long StillSeconds()
{
    return s_stillSeconds;
}

TEST_F(DlgAquariumTest, TheRewardButtonShowsTheClaimOrTheCountdownOfTheCorner)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours are neither padded nor wrapped, so
    // 360000 seconds read "100:00:00", and a time below zero is shown as zero. A claimable reward
    // swaps the time field for the receive button, whatever seconds are left.
    const struct {
        const char* what;
        bool locked;
        bool allTaken;
        int status;
        int seconds;
        bool button, receive;
        const char* time; // null: the time field hidden
    } rows[] = {
        {"counting", false, false, 4, 3725, true, false, "1:02:05"},
        {"a hundred hours", false, false, 4, 360000, true, false, "100:00:00"},
        {"past its time", false, false, 4, -5, true, false, "0:00:00"},
        {"claimable", false, false, 2, 50, true, true, nullptr},
        {"all taken", false, false, 0, 0, false, false, nullptr},
        {"function locked", true, false, 4, 60, false, false, nullptr},
    };
    auto* corner = home->GetOnlineReward();
    ASSERT_NE(nullptr, corner);
    const std::string button = "moduleaquarium.btnrewardtime02";
    // The countdown runs on a still clock from no online time.
    Game::SetSecondsClockForTesting(&StillSeconds);
    // The online time arrived at this very second and is 0, so nothing has been used up yet and
    // the remaining time equals the time needed. With the real clock a slow run could lose a
    // second and change the text.
    s_stillSeconds = 1'800'000'000;
    game->m_onlineTimeArrival = s_stillSeconds;
    game->m_onlineTimeMs = 0;
    for (const auto& r : rows) {
        home->Show(true);
        EXPECT_TRUE(corner->m_bAllTaken) << "the game holds no online task";
        // Set after Show, because the showing has just marked everything as taken. Values written
        // before it would be lost.
        corner->m_bAllTaken = r.allTaken || r.status == 0;
        corner->m_reward.m_status = r.status;
        corner->m_reward.m_timeNeeded = r.seconds;
        corner->m_nRemainSeconds = r.seconds;
        // Level 4 is one below the level that opens the reward. It only has to hold during the
        // update that decides on the button and is put back before the checks.
        testkit::SetCurUserLevel(*game, r.locked ? 4 : 20);
        home->Update(33);
        testkit::SetCurUserLevel(*game, 20);
        EXPECT_EQ(r.button, Visible(button)) << r.what;
        if (!r.button)
            continue;
        EXPECT_EQ(r.receive, Visible(button + ".btnReceive")) << r.what;
        EXPECT_EQ(r.time != nullptr, Visible(button + ".txttime")) << r.what;
        if (r.time) {
            EXPECT_EQ(r.time, Text(button + ".txttime")) << r.what;
        }
    }
    // While the element set is hidden the countdown is left as it stands.
    home->Show(true);
    corner->m_bAllTaken = false;
    corner->m_reward.m_status = 4;
    corner->m_reward.m_timeNeeded = 59;
    home->Update(33);
    ASSERT_EQ("0:00:59", Text(button + ".txttime"));
    home->SetButtonGroupVisible(false);
    // One second passes while the buttons are hidden. The count goes on to 58, but the field keeps
    // its old text, so counting and drawing are separate steps.
    ++s_stillSeconds;
    home->Update(33);
    EXPECT_EQ(58, corner->m_nRemainSeconds);
    EXPECT_EQ("0:00:59", Text(button + ".txttime"));
    Game::SetSecondsClockForTesting(nullptr);
    // A tap on the button opens the corner.
    home->SetButtonGroupVisible(true);
    EXPECT_TRUE(Click(button));
    EXPECT_TRUE(corner->IsShow());
}

TEST_F(DlgAquariumTest, AFrameAnnouncesOneThingAndStartsATutorialOnlyWhenNothingCovers)
{
    CGM* cgm = CGM::newInstance();
    auto* popup = new DlgUnlockAchievement(cgm, "achievement");
    cgm->SetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT, popup);
    auto* tuition = TuitionMgr::newInstance();
    // A new player of level 1 meets the first feature tutorial.
    tuition->SetFuncTeachTuition();
    testkit::AddTutorialSteps({testkit::TutorialStep(8011, 0, 801)});
    testkit::SetCurUserLevel(*game, 1);
    game->m_vecNewbieReward.resize(1);
    // Marks the seasonal claim as sent already, so the update does not send one and the frame is
    // left to the announcement.
    game->m_bTakeRewardSummerEditionSent = true;
    // The seasonal reward's reply: reward 77, 500 gold in its first slot.
    testkit::BodyWriter reward;
    // The body holds the reward's id, then three slots of four numbers each, then the name. The
    // last four numbers of this line fill the first slot, the loop writes zeros for the other two,
    // and the name closes the body.
    reward.u32(77).i32(0).i32(2).i32(2).i32(500);
    for (int slot = 1; slot < 3; ++slot)
        reward.i32(0).i32(0).i32(0).i32(0);
    testkit::ReceivePacket(*session, 126, reward.text("Summer").str());
    const auto queued = [popup] {
        std::vector<unsigned> ids;
        for (const DlgUnlockAchievement::_AchievementItem& entry : popup->GetQueue())
            ids.push_back(entry.id);
        return ids;
    };
    home->Update(33);
    EXPECT_EQ(std::vector<unsigned>{77}, queued());
    ASSERT_FALSE(popup->GetQueue().empty());
    EXPECT_TRUE(popup->GetQueue().front().channel) << "announced as the channel reward";
    EXPECT_TRUE(popup->GetQueue().front().valid);
    EXPECT_FALSE(game->m_bSummerRewardPending) << "announced once";
    // The announcement and the tutorial are both due in this frame. The first one ends the update,
    // so the tutorial type is still -1 here and changes only with the next call.
    EXPECT_EQ(-1, tuition->GetCurTuitionType()) << "the announcement has the frame to itself";
    home->Update(33);
    EXPECT_EQ(std::vector<unsigned>{77}, queued());
    EXPECT_EQ(801, tuition->GetCurTuitionType()) << "the tutorial of the level starts";
    // The VIP tutorial's waiting step moves on; another step stays.
    for (const auto& [step, next] : {std::pair{13, 14}, std::pair{12, 12}}) {
        testkit::StopTutorial();
        testkit::StartTutorial(9, step);
        home->Update(33);
        EXPECT_EQ(next, tuition->GetCurTuitionStep()) << step;
    }
    // A covering screen holds the tutorial back; a shown tutorial ends the frame.
    testkit::StopTutorial();
    auto* newbie = new ShownAs<DlgNewbieReward>(cgm, "newbie");
    cgm->SetDlg(CGM::DLG_NEWBIE_REWARD, newbie);
    // This screen only claims to be open, and that alone must be enough to hold the tutorial back.
    newbie->m_up = true;
    home->Update(33);
    EXPECT_EQ(-1, tuition->GetCurTuitionType());
    newbie->m_up = false;
    testkit::StartTutorial(9);
    auto* board = dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD));
    ASSERT_NE(nullptr, board);
    // Asks for a rebuild while a tutorial is running. The tutorial ends the frame early, so the
    // request can only be answered if the board's turn comes before that point in the update.
    board->SetTipData();
    game->SetLottoInfoNeedRefresh(false);
    game->m_mapFreeLotto[3] = _st_free_lotto_data();
    home->Update(33);
    EXPECT_FALSE(board->IsTipRebuildPending()) << "the board's tips run before the gates";
    testkit::StopTutorial();
    DropHome<TuitionMgr>();
}

TEST_F(DlgAquariumTest, TheBoardTipsAreRebuiltOnceTheRewardsCentreIsGone)
{
    CGM* cgm = CGM::newInstance();
    auto* centre = new ShownAs<DlgReward>(cgm, "centre");
    cgm->SetDlg(CGM::DLG_REWARD, centre);
    auto* board = dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD));
    ASSERT_NE(nullptr, board);
    // The lottery is given as already known, with one entry, so the two tips counted below are the
    // login reward and the sign-in alone.
    game->SetLottoInfoNeedRefresh(false);
    game->m_mapFreeLotto[3] = _st_free_lotto_data();
    // The login reward and the sign-in are the tips left; both open, in kind order.
    home->Update(33);
    ASSERT_FALSE(board->IsTipRebuildPending()) << "a showing rebuilds the tips";
    ASSERT_EQ(2u, board->GetTips().size());
    EXPECT_EQ(0, board->GetTips()[0].kind);
    // Taken under the centre: the frames skip the tips, then rebuild them once it is gone.
    centre->SetCurrentDailyLoginReward({}, 0, {}, true);
    // While the centre counts as open, a request made by SetTipData stays pending through the
    // update. It is kept, not dropped, and the first frame after the centre has gone answers it
    // without being asked again.
    centre->m_up = true;
    board->SetTipData();
    home->Update(33);
    EXPECT_TRUE(board->IsTipRebuildPending()) << "skipped under the centre";
    centre->m_up = false;
    home->Update(33);
    EXPECT_FALSE(board->IsTipRebuildPending());
    ASSERT_EQ(2u, board->GetTips().size());
    EXPECT_EQ(1, board->GetTips()[0].kind) << "the taken reward sorts after the open sign-in";
}

TEST_F(DlgAquariumTest, TheGuildEntryWaitsForTheStoneStoreBeforeTheGuildList)
{
    CGM* cgm = CGM::newInstance();
    // A list without its movie: its showings are counted.
    struct CountedList : DlgGuildList {
        using DlgGuildList::DlgGuildList;
        // Always false, so the home screen never takes the list for open already. A second attempt
        // to open it would be counted instead of being hidden by that check.
        bool IsShow() override { return false; }
        void Show(bool show) override { shows += show ? 1 : 0; }
        int shows = 0;
    };
    auto* guilds = new CountedList(cgm, "guilds");
    cgm->SetDlg(CGM::DLG_GUILD_LIST, guilds);
    game->m_bTakeRewardSummerEditionSent = true;
    const auto count = [this](uint16_t op) {
        return std::count_if(sent.begin(), sent.end(), [op](const auto& s) { return s.first == op; });
    };
    fplayer::character* scroll = Clip("moduleaquarium.bgmenu.btnscroll");
    ASSERT_NE(nullptr, scroll);
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    // The point lies in the guild entry, which spans 210 to 380 across and 260 to 340 down. Press
    // and release at the same place are enough; no drag has to come between them.
    home->onPressed(nullptr, scroll, 0, At(300, 300));
    home->onClicked(nullptr, scroll, 0, At(300, 300));
    EXPECT_EQ(1, count(145)) << "the guild activity is asked for";
    EXPECT_EQ(1, count(127)) << "the guild-stone store is asked for";
    home->Update(33);
    EXPECT_EQ(0, guilds->shows) << "not before the store arrives";
    // An empty store will do: what the waiting entry looks for is that the store is there, not
    // what it sells.
    session->AddNewStoreInMap(g_guildStoneId, Store());
    home->Update(33);
    ASSERT_EQ(1, guilds->shows);
    EXPECT_EQ(home, guilds->GetLastDlg());
    home->Update(33);
    EXPECT_EQ(1, guilds->shows) << "opened once";
    // With the store known the list opens at once.
    home->Show(true);
    ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull"));
    home->onPressed(nullptr, scroll, 0, At(300, 300));
    home->onClicked(nullptr, scroll, 0, At(300, 300));
    EXPECT_EQ(2, guilds->shows);
    // Still the one request from the first tap. With the store at hand the list opens within the
    // click, with no update needed.
    EXPECT_EQ(1, count(127));
}

TEST_F(DlgAquariumTest, ANewbieQuestFlagSendsItsQuestOnceWhileTheUserHasNewcomerTasks)
{
    game->m_bTakeRewardSummerEditionSent = true;
    game->SetCurUser(new GameRoomUser());
    const auto quests = [this] {
        std::vector<uint32_t> ids;
        // A quest packet starts with the quest's id, which is read in the same way as the log
        // codes above.
        for (const auto& [op, body] : sent)
            if (op == 103 && body.size() >= 4) {
                uint32_t id;
                std::memcpy(&id, body.data(), 4);
                ids.push_back(id);
            }
        return ids;
    };
    // A request flag is set from outside and the update works it off. Without newcomer tasks it is
    // kept, with them it is sent and cleared, and for a completed quest it is only cleared. The
    // name flag sends quest 185 and the binding flag quest 191.
    _need_commit_change_name_quest = true;
    home->Update(33);
    EXPECT_TRUE(quests().empty()) << "no newcomer tasks";
    EXPECT_TRUE(_need_commit_change_name_quest) << "the quest waits for the newcomer tasks";
    newcomer.Add(*game, 301, false);
    _need_commit_bindSns = true;
    // Two frames, but each quest is expected once: the first frame clears the flags, so the second
    // finds nothing to send.
    home->Update(33);
    home->Update(33);
    EXPECT_EQ((std::vector<uint32_t>{185, 191}), quests());
    EXPECT_FALSE(_need_commit_change_name_quest);
    EXPECT_FALSE(_need_commit_bindSns);
    // A quest already completed is not sent again; its flag goes.
    newcomer.Complete(*game, 185);
    _need_commit_change_name_quest = true;
    home->Update(33);
    EXPECT_EQ(2u, quests().size());
    EXPECT_FALSE(_need_commit_change_name_quest);
    // The binding flag comes from the player's own record: its state bit of value 4.
    auto& me = session->m_client.GetCurUser();
    for (const uint8_t state : {uint8_t(UserInfo_V2::STATE_ONLINE), uint8_t(UserInfo_V2::STATE_SNS_BOUND)}) {
        me.m_state = state;
        session->OnUserInfoUpdate(me.m_userId);
        EXPECT_EQ(state == UserInfo_V2::STATE_SNS_BOUND, _need_commit_bindSns) << int(state);
    }
    // Both flags are globals outside the game and the session, and TearDown does not reset them,
    // so the test has to.
    _need_commit_bindSns = false;
    _need_commit_change_name_quest = false;
}

TEST_F(DlgAquariumTest, TheTrophyTipTurnsThroughTheContestsAndRanksThePlayerHas)
{
    const int64_t now = int64_t(std::time(nullptr));
    g_vecGameMatch.assign(3, GameMatch());
    g_vecGameMatch[0].time1 = now + 99999;
    // 7230 seconds are 2 hours and 30 seconds. The check looks only at the beginning "N 2:00:", so
    // the test may take up to half a minute before the text would change to 1:59.
    g_vecGameMatch[1].time1 = now + 7230; // the earliest normal contest
    g_vecGameMatch[2].value7 = 2;         // a guild contest already begun
    g_vecGameMatch[2].time1 = now - 60;
    home->Show(true);
    Clip("moduleaquarium.dialogue")->m_visible = true;
    home->Update(33);
    EXPECT_FALSE(Visible("moduleaquarium.dialogue")) << "no podium, no tip";
    const std::string tip = "moduleaquarium.dialogue.txt";
    // The update hides the tip as long as there is no podium, so the turning is driven directly
    // from here on. The first call picks the normal contest, and each further full turn moves on
    // to the next kind that has something to show.
    home->AdvanceTrophyTip(33);
    EXPECT_EQ(DlgAquarium::TROPHY_TIP_NORMAL, home->GetTrophyTipKind());
    EXPECT_EQ(0u, Text(tip).rfind("N 2:00:", 0)) << Text(tip);
    const struct {
        int kind;
        const char* text;
    } turns[] = {{DlgAquarium::TROPHY_TIP_SPECIAL, "S on"},
                 {DlgAquarium::TROPHY_TIP_RANK, "R out"},
                 {DlgAquarium::TROPHY_TIP_NORMAL, nullptr}}; // no guild: its rank is skipped
    for (const auto& t : turns) {
        home->AdvanceTrophyTip(DlgAquarium::kTrophyTipTurnMs);
        EXPECT_EQ(t.kind, home->GetTrophyTipKind());
        if (t.text) {
            EXPECT_EQ(t.text, Text(tip));
        }
    }
    // Without a special contest that kind is skipped; a new showing finds the times again.
    g_vecGameMatch.resize(2);
    // The contests are looked up on showing, not on every turn, so the shortened list counts only
    // after this call. The next turn then goes from the normal contest straight to the rank.
    home->Show(true);
    home->AdvanceTrophyTip(DlgAquarium::kTrophyTipTurnMs);
    EXPECT_EQ(DlgAquarium::TROPHY_TIP_RANK, home->GetTrophyTipKind());
    // The contest list is a global and would otherwise be seen by the next test.
    g_vecGameMatch.clear();
}

TEST_F(DlgAquariumTest, ANewMailCountPutsOneTipOnTheOverlay)
{
    CGM* cgm = CGM::newInstance();
    auto* tips = new DlgTopTipMsg(cgm, "tips");
    cgm->SetDlg(CGM::DLG_TOP_TIP, tips);
    ReefgemPlusWebService::newInstance();
    home->Show(true);
    DlgAquarium::CallBackGetNewsCount(1, 3, home);
    // Several frames follow one reply, because the tip must come from the change of the count and
    // not from every frame that finds mail waiting.
    for (int frame = 0; frame < 3; ++frame)
        home->Update(33);
    EXPECT_EQ(1, tips->GetTopTipMsgNum());
    // The same count again changes nothing.
    DlgAquarium::CallBackGetNewsCount(1, 3, home);
    home->Update(33);
    EXPECT_EQ(1, tips->GetTopTipMsgNum());
}

// Entries 5 and 8 lead into the web portal only while the player may use it; the shop and the
// backpack open the one screen on its two faces.
TEST_F(DlgAquariumTest, MoreMenuEntriesOpenThePortalOnlyWhenAllowedAndTheShopOnItsFace)
{
    // The points pick the entries from kHomeBoxes: (480, 300) lies in bgreefgem, (480, 400) in
    // bgmail, (300, 500) in bgshop and (480, 500) in bgbackpack. An empty page is still a page,
    // the portal's start, which is why a refusal is written as null.
    const struct {
        const char* what;
        RoradeVO::Cursor at;
        bool denied;
        const char* page; // null: no portal page
        int face;         // -1: no shop, 1: the shop's goods, 0: the backpack
    } rows[] = {
        {"portal", At(480, 300), false, "", -1},     {"portal, denied", At(480, 300), true, nullptr, -1},
        {"mail", At(480, 400), false, "mail", -1},   {"mail, denied", At(480, 400), true, nullptr, -1},
        {"shop", At(300, 500), false, nullptr, 1},   {"backpack", At(480, 500), false, nullptr, 0},
    };
    auto* shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP));
    ASSERT_NE(nullptr, shop);
    fplayer::character* scroll = Clip("moduleaquarium.bgmenu.btnscroll");
    for (const auto& r : rows) {
        shop->ShowNotEffect(false);
        home->Show(true);
        g_showReefGemPlus = false;
        // The marker tells a page that was set to empty from one that was never written.
        g_strReefGemPage = "before";
        // The portal is refused inside a match.
        session->m_gameRoom.m_roomId = r.denied ? 7 : 0;
        ASSERT_TRUE(Click("moduleaquarium.bgfunctiongroup.btnpull")) << r.what;
        home->onPressed(nullptr, scroll, 0, r.at);
        home->onClicked(nullptr, scroll, 0, r.at);
        EXPECT_EQ(r.page != nullptr, g_showReefGemPlus) << r.what;
        EXPECT_EQ(r.page ? r.page : "before", g_strReefGemPage) << r.what;
        EXPECT_EQ(r.face >= 0, shop->IsShow()) << r.what;
        if (r.face >= 0) {
            EXPECT_EQ(r.face == 1, shop->m_isShopFace) << r.what;
        }
        if (r.face == 0) {
            EXPECT_EQ(DlgAquarium::kBackpackTab, shop->m_openTab) << r.what;
        }
    }
    session->m_gameRoom.m_roomId = 0;
}

// Every showing puts the first top-up offer back exactly when the reward ladder holds tiers, and
// sets the mail group's badge with its animation running only while mail waits.
TEST_F(DlgAquariumTest, ShowingPutsBackTheFirstTopUpOfferAndTheMailGroup)
{
    CGM* cgm = CGM::newInstance();
    auto* ladder = new DlgFirstConsume(cgm, "bgchongzhi");
    cgm->SetDlg(CGM::DLG_FIRST_CONSUME, ladder);
    const std::string offer = "moduleaquarium.bgtopup.bgshouchongci";
    home->Show(false);
    home->Show(true);
    EXPECT_FALSE(Visible(offer)) << "a ladder without tiers";
    RechargeInfo tier;
    tier.level = 1;
    ladder->SetRechargeInfo({tier});
    ASSERT_FALSE(ladder->GetTiers().empty());
    // Hiding the screen takes the offer down as well. This makes the next check meaningful: the
    // offer can only be visible again because the new showing looked at the tiers.
    home->Show(false);
    EXPECT_FALSE(Visible(offer));
    home->Show(true);
    EXPECT_TRUE(Visible(offer)) << "the ladder's tiers keep the offer on a new showing";

    const std::string group = "moduleaquarium.bgmailgroup.animmail.bgmail.btnmail.";
    fplayer::character* anim = Clip(group + "anim");
    ASSERT_NE(nullptr, anim);
    for (const int mails : {3, 0}) {
        DlgAquarium::CallBackGetNewsCount(0, mails, home);
        // The animation is moved off its first frame so that both cases can be seen: with mail it
        // starts again from frame 0, without mail it is put back to frame 0 and stopped.
        anim->goto_frame(2);
        home->Show(true);
        EXPECT_EQ(mails > 0, Visible(group + "bgnews")) << mails;
        EXPECT_EQ(0, anim->get_current_frame()) << mails;
        EXPECT_EQ(mails > 0 ? fplayer::character::PLAY : fplayer::character::STOP, anim->get_play_state()) << mails;
    }
    // The last showing had no mail, yet the number is still the old one. At zero the badge is only
    // hidden and its text is left alone.
    EXPECT_EQ("3", Text(group + "bgnews.txtnews"));
}

// Over a tank filled from the game server's fish list: the line-up shows ten fish on two pages,
// the page arrows follow the page shown, and back leaves the line-up for the free swim.
TEST_F(DlgAquariumTest, TheLineUpOfTheServersFishListPagesWithItsArrowsUntilBack)
{
    ObjectMgr::newInstance();
    Aquarium* tank = Aquarium::newInstance();
    game->SetCurUser(new GameRoomUser());
    std::vector<uint64_t> fish;
    for (uint32_t i = 1; i <= 10; ++i)
        fish.push_back(Aquarium::kFishKind | i);
    testkit::ReceivePacket(*session, 38, testkit::WriteFishList(fish));
    ASSERT_EQ(10, tank->GetFishNum(true));
    EXPECT_EQ(fish.back(), session->m_characterGuid) << "the newest fish is chosen to play";
    EXPECT_TRUE(Visible("moduleaquarium.bg_main")) << "the free swim shows the element set";
    EXPECT_FALSE(Visible("moduleaquarium.btnback"));

    // The flag is read on showing, so the screen is hidden and shown again to enter the line-up.
    g_bChooseAquarium = false;
    home->Show(false);
    home->Show(true);
    EXPECT_EQ(Aquarium::ST_LINING_UP, tank->GetStatus());
    EXPECT_FALSE(Visible("moduleaquarium.bg_main")) << "the line-up hides the element set";
    EXPECT_FALSE(Visible("moduleaquarium.bgmenugroup")) << "the fold-out menu goes with it";
    EXPECT_TRUE(Visible("moduleaquarium.btnback"));
    EXPECT_FALSE(Visible("moduleaquarium.btnpage01"));
    EXPECT_TRUE(Visible("moduleaquarium.btnpage02"));

    ASSERT_TRUE(Click("moduleaquarium.btnpage02"));
    EXPECT_EQ(1, tank->GetCurPage());
    EXPECT_TRUE(Visible("moduleaquarium.btnpage01"));
    EXPECT_FALSE(Visible("moduleaquarium.btnpage02")) << "no page after the second";

    EXPECT_TRUE(home->OnClickCommonBack());
    EXPECT_TRUE(g_bChooseAquarium) << "back from the line-up returns to the free swim";
    EXPECT_EQ(Aquarium::ST_SWIM_BACK, tank->GetStatus());
    EXPECT_FALSE(Visible("moduleaquarium.btnback"));
    EXPECT_FALSE(Visible("moduleaquarium.btnpage01"));
    EXPECT_TRUE(Visible("moduleaquarium.bg_main"));
    EXPECT_TRUE(Visible("moduleaquarium.bgmenugroup"));
    game->SetCurUser(nullptr);
    // This test made the ObjectMgr itself, and the fixture's TearDown does not know about it.
    testkit::DropSingleton<ObjectMgr>();
}

// The home screen's entries wait for their levels: the message board for level 8, the gift, top-up
// and notice buttons for level 5; a clip named by a path is hidden like a child of the root.
TEST_F(DlgAquariumTest, EntriesWaitForTheirLevelsAndPathNamedClipsAreHidden)
{
    EXPECT_FALSE(Visible("moduleaquarium.bgreefgem.bgtipgroup")) << "hidden at set-up by its path";
    EXPECT_TRUE(Visible("moduleaquarium.bgreefgem"));
    // The levels lie on both sides of each limit: 4 and 5 for the buttons, 7 and 8 for the message
    // board.
    const struct {
        int level;
        bool board, buttons;
    } rows[] = {{4, false, false}, {5, false, true}, {7, false, true}, {8, true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        testkit::SetCurUserLevel(*game, r.level);
        home->Show(false);
        home->Show(true);
        EXPECT_EQ(r.board, Visible("moduleaquarium.bg_main.bgMessage")) << "the message board's entry";
        // Asking for the entry outright does not get round the level: below 8 it stays hidden
        // although the argument is true.
        home->ShowMessageBoardHandler(true);
        EXPECT_EQ(r.board, Visible("moduleaquarium.bg_main.bgMessage"));
        home->SetButtonGroupVisible(true);
        EXPECT_EQ(r.buttons, Visible("moduleaquarium.btnchongzhi")) << "top-up";
        EXPECT_EQ(r.buttons, Visible("moduleaquarium.bgtopup")) << "first top-up";
        EXPECT_EQ(r.buttons, Visible("moduleaquarium.bg_main.bg_gonggao")) << "notice";
    }
    testkit::SetCurUserLevel(*game, 20);
}

// One of the user-centre and suggestion entries shows, by the sales channel, on every showing.
TEST_F(DlgAquariumTest, TheSalesChannelChoosesTheUserCentreOrTheSuggestionEntry)
{
    const std::string saved = _app_sale_channel;
    // The channel must match as a whole, as "android_ucx" shows, which only begins like a known
    // one. The first channel comes again at the end, so the choice is seen to turn back after
    // other channels were in use.
    const struct {
        const char* channel;
        bool userCentre;
    } rows[] = {{"android_91", true}, {"android_uc", true}, {"", false}, {"Apple", false}, {"android_ucx", false},
                {"android_91", true}};
    for (const auto& r : rows) {
        _app_sale_channel = r.channel;
        home->Show(true);
        EXPECT_EQ(r.userCentre, Visible("moduleaquarium.bgmenu.bguc")) << r.channel;
        EXPECT_EQ(!r.userCentre, Visible("moduleaquarium.bgmenu.bgsuggest")) << r.channel;
    }
    _app_sale_channel = saved;
}

// The online reward and the rank button share two places: with both unlocked the rank button
// takes the first and the reward moves to the second.
TEST_F(DlgAquariumTest, TheRewardAndRankButtonsTakeTheirPlacesByWhatIsUnlocked)
{
    const struct {
        int level;
        bool show;
        std::vector<std::string> visible;
    } rows[] = {
        {5, true, {"btnrewardtime02", "btnrank01"}},
        {4, true, {}},
        {5, false, {}},
    };
    const char* const buttons[] = {"btnrewardtime01", "btnrewardtime02", "btnrank01", "btnrank02"};
    for (const auto& r : rows) {
        testkit::SetCurUserLevel(*game, r.level);
        home->ShowRewardAndRankBtn(r.show);
        for (const char* b : buttons) {
            const bool expected = std::find(r.visible.begin(), r.visible.end(), b) != r.visible.end();
            EXPECT_EQ(expected, Visible(std::string("moduleaquarium.") + b)) << b << " " << r.level << r.show;
        }
        // The first name in a visible row is the place of the reward button, and the screen must
        // report that same clip as its current one.
        if (r.show && r.level >= 5) {
            EXPECT_EQ(Clip(std::string("moduleaquarium.") + r.visible[0]), home->GetCurRewardBtn());
        }
    }
}

// The newcomer bar counts the tasks left and stays hidden once all are done, asked or not.
TEST_F(DlgAquariumTest, TheNewcomerBarCountsTheTasksLeftUntilAllAreDone)
{
    auto* tasks = dynamic_cast<DlgTask*>(lgm->GetDlg(DlgAquarium::kTaskSlot));
    ASSERT_NE(nullptr, tasks);
    // By the rule of done * 3 / total, 1 of 4 gives frame 0 and 3 of 4 gives 9 / 4, so frame 2.
    // With 4 of 4 the result would be 3, beyond the last frame, but the bar is hidden then and its
    // frame is not checked.
    const struct {
        int total, done;
        bool show, visible;
        int frame;
    } rows[] = {{4, 1, true, true, 0}, {4, 3, true, true, 2}, {4, 3, false, false, 2}, {4, 4, true, false, -1}};
    fplayer::character* bar = Clip("moduleaquarium.bgprogress.bgprogress");
    ASSERT_NE(nullptr, bar);
    for (const auto& r : rows) {
        newcomer.Clear(game);
        for (int i = 0; i < r.total; ++i)
            newcomer.Add(*game, uint32_t(301 + i), i < r.done).RewardTakenWord() = i < r.done ? 1 : 0;
        game->m_newbieTaskGroup[0].CheckTaskCondition();
        ASSERT_EQ(r.total, tasks->GetNewComerTaskNum());
        ASSERT_EQ(r.done, tasks->GetNewComerCompletedNum());
        home->ShowNewComerTaskProgress(r.show);
        EXPECT_EQ(r.visible, Visible("moduleaquarium.bgprogress")) << r.done << " " << r.show;
        // Three frames: done * 3 / total.
        if (r.frame >= 0) {
            EXPECT_EQ(r.frame, bar->get_current_frame()) << r.done;
        }
    }
}

// Buying tank room: the first extension has its own price; too little premium currency turns the
// prompt into the recharge offer (text 233); the wait starts only with its request.
TEST_F(DlgAquariumTest, TheCapacityPromptBuysAtItsPriceOrOffersTheTopUp)
{
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgMsgBox(cgm, "msgbox");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);
    UIWaitMgr* waits = UIWaitMgr::newInstance();
    InterruptMgr::newInstance();
    // The prices and sizes are globals shared with the rest of the program. They are kept here and
    // written back at the end, in the same order.
    const int saved[4] = {aquarium_init_capacity, first_add_capacity_moneyNum, add_capacity_moneyNum,
                          add_capacity_addCap};
    aquarium_init_capacity = 10;
    first_add_capacity_moneyNum = 20;
    add_capacity_moneyNum = 50;
    add_capacity_addCap = 5;
    session->m_client.GetCurUser().m_userId = "10001";
    // A capacity equal to the initial 10 pays the first price of 20, and 15 pays 50. A balance
    // that just covers the price is enough; one less, 49 or 19, sends nothing and brings the
    // recharge offer. Without a user neither happens.
    const struct {
        int capacity, balance;
        bool user;
        int price;  // 0: no request
        bool offer; // the recharge offer shown
    } rows[] = {{10, 20, true, 20, false}, {15, 50, true, 50, false}, {15, 49, true, 0, true},
                {10, 19, true, 0, true},   {10, 20, false, 0, false}};
    int confirm = 10;
    for (const auto& r : rows) {
        sent.clear();
        // The queue, the packets and the wait all outlast a row, and a wait left from the row
        // before would pass for a new one.
        box->Clear();
        waits->CancelWait(DlgAquarium::kCapacityWait);
        game->m_aquariumCapacity = r.capacity;
        session->m_client.GetCurUser().m_currency1 = uint32_t(r.balance);
        game->SetCurUser(r.user ? new GameRoomUser() : nullptr);
        home->CallbackExtendCapacity(&confirm);
        EXPECT_EQ(r.price != 0, waits->IsWaiting(DlgAquarium::kCapacityWait)) << r.capacity << " " << r.balance;
        ASSERT_EQ(r.price != 0 ? 1u : 0u, sent.size()) << r.capacity << " " << r.balance;
        if (r.price) {
            EXPECT_EQ(96, sent[0].first);
            const std::string& body = sent[0].second;
            ASSERT_GE(body.size(), 12u);
            int32_t tail[3];
            // The last three numbers are read from the end of the body, so the check does not
            // depend on the length of what stands before them. They are 1, the price and the
            // places added.
            std::memcpy(tail, body.data() + body.size() - 12, 12);
            EXPECT_EQ(1, tail[0]);
            EXPECT_EQ(r.price, tail[1]);
            EXPECT_EQ(5, tail[2]);
        }
        EXPECT_EQ(r.offer, !box->GetQueue().empty() && box->GetQueue().back().text == "ui233") << r.balance;
    }
    game->SetCurUser(nullptr);
    aquarium_init_capacity = saved[0];
    first_add_capacity_moneyNum = saved[1];
    add_capacity_moneyNum = saved[2];
    add_capacity_addCap = saved[3];
}

// The banner finds the pictures the notice board stored: both name them alike.
TEST_F(DlgAquariumTest, TheBannerNamesNoticePicturesAsTheNoticeBoardDoes)
{
    // The list mixes plain names with a query, a trailing slash and dots, both bare and next to an
    // escaped slash. The name becomes a file in the cache directory, so it must not contain ".."
    // and lead out of it.
    for (const char* url : {"a/b.png", "x", "a/..", "a/b?c=1", "a/", "http://h/p/..%2f/"}) {
        std::string banner, board;
        DlgAquarium::GetNoticeImage_NameFromURL(url, banner);
        DlgNoticeBoard::GetNoticeImageExIO_NameFromURL(url, board);
        EXPECT_EQ(board, banner) << url;
        EXPECT_EQ(std::string::npos, banner.find("..")) << url;
    }
}

TEST_F(DlgAquariumTest, ThePassportWaitStartsOnlyAfterItsRequestWentOut)
{
    UIWaitMgr* waits = UIWaitMgr::newInstance();
    InterruptMgr::newInstance();
    game->m_mapPassport[0] = {1, 1, 0};
    int confirm = 10;
    sent.clear();
    // Without a session the request cannot go out. The wait must not start either, since no reply
    // would ever come to end it.
    DropHome<CGameSession>();
    session = nullptr;
    home->CallbackBuyModePassport(&confirm);
    EXPECT_FALSE(waits->IsWaiting(DlgAquarium::kPassportWait)) << "a wait without its request";
    session = CGameSession::newInstance();
    testkit::KeepSentPackets(*session, sent);
    home->CallbackBuyModePassport(&confirm);
    EXPECT_TRUE(waits->IsWaiting(DlgAquarium::kPassportWait));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(139, sent[0].first);
    // Any other answer of the box buys nothing.
    int close = 4;
    home->CallbackBuyModePassport(&close);
    EXPECT_EQ(1u, sent.size());
}

// The seasonal reward is claimed once a run, with the sale channel, and not under a message box.
TEST_F(DlgAquariumTest, TheSeasonalRewardIsClaimedOnceAndNotUnderAMessageBox)
{
    class UpBox : public DlgMsgBox {
    public:
        using DlgMsgBox::DlgMsgBox;
        // The box reports itself as open without a queue or clips, so the test can block the claim
        // and release it again with one flag.
        bool IsShow() override { return m_up; }
        bool m_up = true;
    };
    CGM* cgm = CGM::newInstance();
    auto* box = new UpBox(cgm, "box");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);
    const auto claims = [this] {
        return std::count_if(sent.begin(), sent.end(), [](const auto& s) { return s.first == 125; });
    };
    home->Update(33);
    EXPECT_EQ(0, claims());
    box->m_up = false;
    // Three frames after the box has gone, and one claim: the flag checked at the end is set with
    // the first one and stops the others.
    for (int frame = 0; frame < 3; ++frame)
        home->Update(33);
    ASSERT_EQ(1, claims());
    const auto claim = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.first == 125; });
    // The body is the channel's length in two bytes followed by its characters. The expected text
    // is put together in the same way, so the check holds for whatever channel is set.
    const uint16_t length = uint16_t(_app_sale_channel.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&length), 2) + _app_sale_channel, claim->second);
    EXPECT_TRUE(game->m_bTakeRewardSummerEditionSent);
}

TEST_F(DlgAquariumTest, TheTipBubbleStaysOnTheStageAndRemembersItsOwnKey)
{
    _tip_pop tip;
    tip.root = Clip("moduleaquarium.bgnotice");
    tip.text = Clip("moduleaquarium.bgnotice");
    tip.menu = lgm;
    tip.key = "hide_open_room_tip";
    // An anchor near the right edge pulls the bubble left.
    tip.SetPos(Clip("moduleaquarium.bgfunctiongroup.btnpull"), true);
    // The bubble is 360 wide (300 to 660 in the table), and the button starts at 868, so a bubble
    // placed there would run past the stage's right edge at 960. It is held at 960 - 360 = 600.
    EXPECT_FLOAT_EQ(960 - GetClipMember(tip.root, "_width"), GetClipMember(tip.root, "_x"));
    // The copy differs only in its key, so a mark that shows up in it would mean that the keys are
    // not kept apart.
    _tip_pop other = tip;
    other.key = "hide_share_weibo_tip";
    EXPECT_FALSE(tip.hadConfigSaved());
    tip.SaveConfig(1);
    EXPECT_TRUE(tip.hadConfigSaved());
    EXPECT_FALSE(other.hadConfigSaved());
    tip.SaveConfig(0);
    EXPECT_FALSE(tip.hadConfigSaved());
}

} // namespace

namespace {

// Adds what the notice banner needs: a cache directory of its own, a local web server, the notice
// board whose list names the pictures, and the portal that switches rotation and the offer wall.
class DlgAquariumBannerTest : public DlgAquariumTest {
protected:
    void SetUp() override
    {
        DlgAquariumTest::SetUp();
        SetExFileDirectory(EX_FILE_CACHES, (caches.path() + "/").c_str());
        CGM* cgm = CGM::newInstance();
        board = new DlgNoticeBoard(cgm, "board");
        cgm->SetDlg(CGM::DLG_NOTICE_BOARD, board);
        portal = ReefgemPlusWebService::newInstance();
    }
    void TearDown() override
    {
        // The server stops first, so none of its threads is still answering while the screen and
        // the game are taken down.
        responder.Stop();
        SetExFileDirectory(EX_FILE_CACHES, "");
        DlgAquariumTest::TearDown();
    }
    // Updates without time passing until the download under way has its answer (bounded).
    void AwaitPicture()
    {
        // Gives up after 400 rounds of 5 ms, about two seconds, so a download that never ends
        // fails the next check instead of hanging the run. The updates pass 0 ms, so the waiting
        // does not use up any of the retry delay that the test measures.
        for (int i = 0; i < 400 && home->GetPictureState() == DlgAquarium::PICTURE_LOADING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Application::m_taskQueue->Poll(); // the game's frame would
            home->updateNewsImage(0);
        }
    }

    testkit::TempDir caches;
    testkit::HttpResponder responder;
    DlgNoticeBoard* board = nullptr;
    ReefgemPlusWebService* portal = nullptr;
};

TEST_F(DlgAquariumBannerTest, APictureIsFetchedOnceAtATimeAndAgainTenSecondsAfterAFailure)
{
    // Each connection is served on a thread of its own.
    std::atomic<int> served{0};
    responder.Route("/n/pic.png", [&served](const testkit::HttpRequestSeen&) {
        testkit::HttpReply reply = testkit::HttpReply::Text(200, "picture bytes", "image/png");
        // fetch_add returns the value from before the addition: 0 for the first request, whose
        // connection is closed, and 1 or more for the later ones, which get the picture.
        reply.closeAtOnce = served.fetch_add(1) == 0; // the first download fails
        return reply;
    });
    board->m_bannerList = {{responder.url("/n/pic.png"), 4}};
    // Two frames in a row with the picture missing. The request count is checked only after the
    // answer has come, when a second download would have shown up as well.
    home->updateNewsImage(33);
    home->updateNewsImage(33);
    EXPECT_EQ(DlgAquarium::PICTURE_LOADING, home->GetPictureState());
    EXPECT_EQ(4, home->GetCurNoticeIndex());
    AwaitPicture();
    EXPECT_EQ(DlgAquarium::PICTURE_NONE, home->GetPictureState()) << "a failed download left the banner waiting";
    EXPECT_EQ(1u, responder.RequestCount()) << "a second download started while one was under way";
    // The delay is approached from just below. One millisecond short of it nothing may start, and
    // an extra update of 0 ms must not tip it over. The single millisecond that follows completes
    // the delay, and the picture is asked for again.
    home->updateNewsImage(DlgAquarium::kPictureRetryMs - 1);
    home->updateNewsImage(0);
    EXPECT_EQ(DlgAquarium::PICTURE_NONE, home->GetPictureState()) << "asked again before ten seconds";
    home->updateNewsImage(1);
    home->updateNewsImage(0);
    AwaitPicture();
    EXPECT_EQ(DlgAquarium::PICTURE_STORED, home->GetPictureState());
    EXPECT_EQ(2u, responder.RequestCount());
    // The stored picture joins the screen's list in a further update after the download has ended,
    // so one more call is needed before the names are compared.
    home->updateNewsImage(0);
    std::string name;
    DlgAquarium::GetNoticeImage_NameFromURL(board->m_bannerList[0].banner, name);
    EXPECT_EQ(std::vector<std::string>{name}, home->GetStoredPictures());
    // Stored once, never fetched again.
    home->updateNewsImage(0);
    EXPECT_EQ(2u, responder.RequestCount());
}

// The hook is a plain function without data of its own, so the calls are collected in this list.
// It outlives a test and is cleared before use.
std::vector<bool> s_aquaTestAdBannerCalls;
void AquaTestRecordAdBanner(bool show)
{
    s_aquaTestAdBannerCalls.push_back(show);
}

// The platform's ad banner goes with the home screen, and only while the portal enables the
// offer wall.
TEST_F(DlgAquariumBannerTest, TheAdBannerFollowsTheScreenOnlyWhileTheOfferWallIsOn)
{
    AppBridge_SetAdBannerHook(&AquaTestRecordAdBanner);
    s_aquaTestAdBannerCalls.clear();
    home->Show(false);
    home->Show(true);
    EXPECT_TRUE(s_aquaTestAdBannerCalls.empty()) << "the offer wall is off";
    ParamList initial;
    // The portal's settings arrive as name and value texts. This one goes through the same
    // callback as a real reply, so reading the setting is covered too.
    initial.set("adwall_enable", "1", true);
    ReefgemPlusWebService::getInitialDataCallback(initial, portal);
    home->Show(false);
    home->Show(true);
    EXPECT_EQ((std::vector<bool>{false, true}), s_aquaTestAdBannerCalls);
    AppBridge_SetAdBannerHook(nullptr);
}

// Without a stored picture the banner shows the language's default, or the English one (the
// Chinese one for traditional Chinese) where the language has none.
TEST_F(DlgAquariumBannerTest, TheBannerFallsBackToTheLanguagesDefaultPicture)
{
    Mount({{"ui/icons/UI/default_notice_fr.png", "picture"}});
    const int before = CStringManager::m_nLanguage;
    // Only the French picture is mounted. Language 2 has none and falls back to English, as do 10
    // and the negative value, while 9 goes to the Chinese one. What is compared is the name
    // chosen, not the contents of a picture.
    const struct {
        int language;
        const char* code;
    } rows[] = {{0, "en"}, {1, "fr"}, {2, "en"}, {9, "zh"}, {10, "en"}, {-3, "en"}};
    for (const auto& r : rows) {
        CStringManager::m_nLanguage = r.language;
        EXPECT_EQ(std::string("ui/icons/UI/default_notice_") + r.code + ".png", home->BannerPicture()) << r.language;
    }
    CStringManager::m_nLanguage = before;
}

// A notice whose picture is not stored yet borrows a stored one, and the banner's tap then
// leads to the notice of the picture on show.
TEST_F(DlgAquariumBannerTest, TheBannerShowsAStoredPictureAndTapsThroughToItsNotice)
{
    // Every download is answered with 404, so the second notice cannot get its picture while the
    // test runs and the borrowing stays in force.
    responder.SetFallback([](const testkit::HttpRequestSeen&) { return testkit::HttpReply::NoBody(404); });
    board->m_bannerList = {{responder.url("/n/a.png"), 7}, {responder.url("/n/b.png"), 9}};
    std::string stored;
    DlgAquarium::GetNoticeImage_NameFromURL(board->m_bannerList[0].banner, stored);
    // The file is written under the name the screen itself derives from the address, so the first
    // notice counts as stored without any download.
    ASSERT_TRUE(WriteExFile(stored.c_str(), std::string("picture"), EX_FILE_CACHES));
    ParamList initial;
    initial.set("banner_rotation_enabled", "1", true);
    initial.set("banner_rotation_seconds", "1", true);
    ReefgemPlusWebService::getInitialDataCallback(initial, portal);
    // 1001 ms is just past the rotation time of one second. The time counts only from the next
    // update on: this call still shows the first notice, and the call with 0 ms after it turns to
    // the second.
    home->updateNewsImage(1001);
    EXPECT_EQ(stored, home->BannerPicture()) << "the first notice's own picture";
    EXPECT_EQ(7, home->GetCurNoticeIndex());
    home->updateNewsImage(0);
    ASSERT_EQ(9, home->GetCurNoticeIndex()) << "the banner turned to the second notice";
    // The order of the checks matters here. Asking for the picture also moves the current notice
    // to the owner of the picture it returns, so the index reads 9 before this call and 7 after
    // it.
    EXPECT_EQ(stored, home->BannerPicture()) << "the second notice has no picture yet";
    EXPECT_EQ(7, home->GetCurNoticeIndex()) << "a tap must open the notice whose picture shows";
}

TEST_F(DlgAquariumBannerTest, TheBannerTurnsOnTheFirstFrameAfterItsSeconds)
{
    responder.SetFallback([](const testkit::HttpRequestSeen&) { return testkit::HttpReply::NoBody(404); });
    board->m_bannerList = {{responder.url("/n/a.png"), 7}, {responder.url("/n/b.png"), 9}};
    ParamList initial;
    initial.set("banner_rotation_enabled", "1", true);
    initial.set("banner_rotation_seconds", "5", true);
    ReefgemPlusWebService::getInitialDataCallback(initial, portal);
    // Six updates of one second each, and the first notice stays. The time gathered so far is
    // compared before the new frame is added, and it has to be more than 5 seconds: the sixth
    // update still finds 5000 ms, the seventh finds 6000 and turns.
    for (int second = 0; second <= 5; ++second) {
        home->updateNewsImage(1000);
        EXPECT_EQ(7, home->GetCurNoticeIndex()) << "after " << second << " s";
    }
    home->updateNewsImage(1000);
    EXPECT_EQ(9, home->GetCurNoticeIndex());
    // Without rotation the first notice always shows.
    initial.set("banner_rotation_enabled", "0", true);
    ReefgemPlusWebService::getInitialDataCallback(initial, portal);
    home->updateNewsImage(1000);
    EXPECT_EQ(7, home->GetCurNoticeIndex());
}

// Showing the free swim asks for a function teaching and the guild's messages and has the unlock tip
// chosen again: the green tip goes unless one is due. A tip is cleared only by its own button, once
// its level was tipped.
TEST_F(DlgAquariumTest, TheUnlockTipIsChosenAgainOnShowingAndClearedOnlyByItsOwnButton)
{
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::newInstance();
    TuitionMgr* tuition = TuitionMgr::newInstance();
    CGM* cgm = CGM::newInstance();
    auto* guildHome = new DlgGuildHomepage(cgm, "bgguildhome", nullptr);
    cgm->SetDlg(CGM::DLG_GUILD_HOMEPAGE, guildHome);
    const std::string tip = "moduleaquarium.bggreentipgroup";
    ASSERT_NE(nullptr, Clip(tip));
    // Puts both marks to a known state before the showing, so the checks after it see only what
    // this showing did to them.
    const auto showAgain = [&](bool tipShown) {
        Clip(tip)->m_visible = tipShown;
        unlocks->m_updateFunctionShow = false;
        home->Show(true);
    };

    showAgain(true);
    EXPECT_EQ(9u, tuition->m_funcTeachList.size()) << "the feature teachings are set up";
    EXPECT_FALSE(guildHome->IsMsgRefreshPending()) << "the guild's applications were asked for";
    EXPECT_TRUE(unlocks->m_updateFunctionShow);
    EXPECT_FALSE(Visible(tip)) << "no tip is due";

    // The function after the acknowledged one (index 0) is due.
    unlocks->m_functionData = {{}, {nullptr, 6, 0, nullptr}};
    // The tip is made visible by hand again before the showing. It stays up this time because an
    // entry after the acknowledged one now exists, while the first showing had an empty list and
    // took it down.
    showAgain(true);
    EXPECT_TRUE(unlocks->m_updateFunctionShow);
    EXPECT_TRUE(Visible(tip)) << "a due tip stays";

    for (const char* tutorialTip : {"moduleaquarium.bgtipgroup", "moduleaquarium.bghandgroup"})
        Clip(tutorialTip)->m_visible = true;
    // Hiding the elements also sets a lock on the unlock tip, so no later choice can bring it up
    // over a tutorial. Showing them again lifts the lock and asks for a new choice.
    home->SetMoreFishButtonVisible(false);
    EXPECT_TRUE(unlocks->m_forceHideUnlockTip);
    EXPECT_FALSE(Visible(tip));
    EXPECT_FALSE(Visible("moduleaquarium.bgtipgroup")) << "the tutorial's bubble goes with the elements";
    EXPECT_FALSE(Visible("moduleaquarium.bghandgroup")) << "the tutorial's hand goes with the elements";
    unlocks->m_updateFunctionShow = false;
    home->SetMoreFishButtonVisible(true);
    EXPECT_FALSE(unlocks->m_forceHideUnlockTip);
    EXPECT_TRUE(unlocks->m_updateFunctionShow);

    struct Case {
        int tippedLevel, clicked;
        bool cleared;
    };
    // The tip goes only when the level clicked is the level tipped, as with 6 and 6. In the second
    // case the button's level has not been tipped yet, and in the third the button belongs to an
    // older level; both leave the tip and the record alone.
    for (const Case c : {Case{6, 6, true}, Case{5, 6, false}, Case{9, 2, false}}) {
        LGM::SetLocalConfig("10001_unlock_tipped_funcId", std::to_string(c.tippedLevel).c_str());
        // The record is set back to 0 for each case, so the value read afterwards is either the
        // level clicked or an untouched 0.
        unlocks->SaveFuncTippedAndClickedConfig(0, true);
        unlocks->m_updateFunctionShow = false;
        Clip(tip)->m_visible = true;
        home->ShowFunctionTip(false, c.clicked);
        EXPECT_EQ(c.cleared ? c.clicked : 0, unlocks->GetFuncTippedAndClickedConfig()) << c.tippedLevel << "/" << c.clicked;
        EXPECT_EQ(c.cleared, unlocks->m_updateFunctionShow) << c.tippedLevel << "/" << c.clicked;
        EXPECT_EQ(!c.cleared, Visible(tip)) << c.tippedLevel << "/" << c.clicked;
    }
}

} // namespace
