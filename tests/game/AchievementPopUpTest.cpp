// The achievement banner and the obtained-avatar pop-up through an overlay movie of their clips:
// the banner's timeline (half point, hold, fade, end), mode tips before entries, messages and
// entries without a table row, the pop-up's texts for tips, level-ups, tasks and other
// achievements, and its OK button with the opener's callback.
#include "Game/data/AchievementRecord.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/UiStringsFixture.h"
#include "Game/menu/ClipMember.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <string>
#include <vector>

namespace {
namespace test_AchievementPopUpTest {

// The banner has its middle at frame 10 and its last frame at 19; the timeline test moves the clip
// to both by hand, so it derives them from this count.
constexpr int kBannerFrames = 20;
const std::string kBanner = "animachievement.animachievement";
const std::string kPopUp = "modellvup";

// Builds the bytes of a movie with the clips that both dialogs and the checks below look up by
// path. A path missing here makes Shown answer false, so an EXPECT_FALSE on it would pass without
// testing anything: add the clip here before checking a new one.
std::string PopUpMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("animachievement", 0, 0, 1, 1);
    m.Box(kBanner, 280, 20, 680, 100).Timeline(kBanner, kBannerFrames);
    for (const char* text : {"txtgameachname", "txtgameachgold", "txtgameachunlock"})
        m.Text(kBanner + "." + text, 300, 40);
    for (const char* part : {"bg", "bggold", "bgreefgem", "bgshell", "displayCallback"})
        m.Box(kBanner + "." + part, 290, 30, 330, 70);
    m.Box(kPopUp, 180, 120, 780, 520);
    for (const char* text : {"txtinfotitle", "txtinfo", "txtinfo01", "txtlvup", "txtlvup01", "txtlvup_01",
                             "txtlvup01_01", "txtlv", "txtlv01", "txtreefgem", "txtreefgem01", "txtavatarname",
                             "txtavatarname01", "bgopen01.txtopenroom", "btnok.txt", "bgcamera.text"})
        m.Text(kPopUp + "." + text, 200, 140);
    m.Box(kPopUp + ".btnok", 400, 440, 560, 500, 2);
    m.Box(kPopUp + ".btncamera", 700, 140, 760, 200, 2);
    m.Box(kPopUp + ".anim", 400, 440, 560, 500, 2);
    m.Box(kPopUp + ".bglvgroup", 200, 140, 760, 200, 3);
    for (const char* group : {"bglight", "bgstargroup", "bgfish", "bggold", "bgreefgem", "bgshell", "bgopen01",
                              "bgcamera", "animetlight", "displaycallback", "displaycallback01"})
        m.Box(kPopUp + "." + group, 300, 200, 660, 420);
    return m.Bytes();
}

// A row names its text by its name column, which differs from its id.
constexpr uint32_t kNameOffset = 500;

// Fills just the id, name and kind columns. Row(41, 3) has id 41 and 541 in its name column.
AchievementRecord Row(uint32_t id, int kind)
{
    AchievementRecord row;
    row.id = id;
    row.Col(AchievementRecord::COL_NAME) = int32_t(id + kNameOffset);
    // The kind chooses the wording: in the tests below 3 gives a task's texts, 21 those of a
    // level-up, 6 those of a title, and 0 the ones for other achievements.
    row.Col(AchievementRecord::COL_KIND) = kind;
    return row;
}

// A callback that counts its runs and its deletion.
struct Counted : CallbackFuncBase {
    // The counters belong to the test and are held by reference, so they can still be read after
    // the callback object is deleted. They must outlive the callback.
    Counted(int& runs, int& deleted) : m_runs(runs), m_deleted(deleted) {}
    ~Counted() override { ++m_deleted; }
    void Execute(void*) override { ++m_runs; }
    int& m_runs;
    int& m_deleted;
};

// Gets both dialogs from a real CGM over the movie of PopUpMovie and drives them by hand: Achieve
// fills the banner's queue, Update moves it on, and ClickOk closes the pop-up. The checks then
// read the state back from the clips through Text, Shown and Alpha.
class AchievementPopUpTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/CGM.swf", PopUpMovie()}});
        // The tables are reached through a static accessor and are not members of the fixture, so
        // the same two calls stand on both sides of the rows: here before filling them and again
        // in TearDown.
        DatabaseMgr::GetTable<Achievement>(false, true);
        DatabaseMgr::GetTable<String_Achievement>(false, true);
        for (const AchievementRecord& row : {Row(40, 0), Row(41, 3), Row(42, 21), Row(43, 6)})
            DatabaseMgr::GetTable<Achievement>(false)->AddEntry(const_cast<AchievementRecord*>(&row));
        for (auto [id, text] : {std::pair<uint32_t, const char*>{40, "Sharp Fin"}, {41, "First Dive"},
                                {42, "Level Up"}, {43, "Titled"}}) {
            String_Achievement s;
            s.id = id + kNameOffset;
            s.text = text;
            DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&s);
            // The second text is a decoy. For achievement 40 the right text is stored under 540
            // and the decoy under 40, so a lookup by the achievement's id instead of its name
            // column would fail the text checks.
            s.id = id;
            s.text = "text of the id";
            DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&s);
        }
        // The game is created before the menu and deleted after it in TearDown, so there is a game
        // for as long as the menu exists.
        game = new Game(nullptr, nullptr);
        cgm = CGM::newInstance();
        cgm->Init(0);
        // A missing dialog and one of another class both give null here; the assertions below then
        // keep the test body from running.
        banner = dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT));
        popUp = dynamic_cast<DlgObtainAvatar*>(cgm->GetDlg(CGM::DLG_OBTAIN_AVATAR));
        ASSERT_NE(banner, nullptr);
        ASSERT_NE(popUp, nullptr);
        savedChannel = _app_sale_channel;
    }
    void TearDown() override
    {
        // The sale channel is a global that one test overwrites, so it is put back for the tests
        // that follow.
        _app_sale_channel = savedChannel;
        // GoogleTest calls TearDown even when SetUp stopped early, so cgm may still be null.
        if (cgm)
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        delete game;
        DatabaseMgr::GetTable<Achievement>(false, true);
        DatabaseMgr::GetTable<String_Achievement>(false, true);
        MenuPackFixture::TearDown();
    }
    // Paths in the tests are relative to the movie's root, whose name is put in front here.
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        // A std::string must not be built from a null pointer, so a clip without text reads as
        // empty. A check against "" therefore accepts both a null and an empty text.
        return t ? t : "";
    }
    bool Shown(const std::string& path)
    {
        const fplayer::character* clip = Clip(path);
        // This is the clip's own flag; a hidden parent is not taken into account, and a clip that
        // does not exist counts as hidden.
        return clip && clip->m_visible;
    }
    // Queues an achievement without any items. Nothing appears until the next banner->Update, and
    // an id without a table row is queued as well, marked as not valid.
    void Achieve(uint32_t id)
    {
        std::vector<Store> none;
        banner->AchieveAchievement(id, nullptr, none, false, false);
    }
    // Sends the three button events in the order of a real click, straight to the dialog. No hit
    // test is involved, so the call also reaches a pop-up that is already closed, which the last
    // test needs for its second click.
    void ClickOk()
    {
        RoradeVO::Cursor at;
        fplayer::character* ok = Clip(kPopUp + ".btnok");
        popUp->onPressed(nullptr, ok, 0, at);
        popUp->onReleased(nullptr, ok, 0, at);
        popUp->onClicked(nullptr, ok, 0, at);
    }
    float Alpha() { return GetClipMember(Clip(kBanner), "_alpha"); }

    // The patterns with %s and %d are filled in by the dialogs, so "Got %s" becomes "Got Sharp
    // Fin". Ids that are not listed appear as "ui" and their number, such as ui176 and ui177 in
    // the expected texts below.
    testkit::UiStrings strings{2000, {{128, "Unlocked"}, {129, "News"}, {598, "Task done"}, {607, "Got %s"},
                                       {618, "Title %s"}, {939, "Level %d"}, {1815, "%s opens %s"},
                                       {1816, "New mode"}, {349, "Arena"}, {20, "OK"}}};
    Game* game = nullptr;
    CGM* cgm = nullptr;
    // Both dialogs are borrowed from cgm; the fixture must not delete them or use them after
    // TearDown has released it.
    DlgUnlockAchievement* banner = nullptr;
    DlgObtainAvatar* popUp = nullptr;
    std::string savedChannel;
};

TEST_F(AchievementPopUpTest, TheBannerPlaysToItsMiddleHoldsFadesAndEnds)
{
    Achieve(40);
    banner->Update(33);
    ASSERT_TRUE(banner->IsShowingEntry());
    EXPECT_TRUE(Shown(kBanner));
    EXPECT_EQ("Sharp Fin", Text(kBanner + ".txtgameachname"));
    EXPECT_EQ("Unlocked", Text(kBanner + ".txtgameachunlock"));
    EXPECT_FALSE(Shown(kBanner + ".txtgameachgold")) << "no currency reward";

    // The movie plays the banner on to its middle.
    fplayer::character* clip = Clip(kBanner);
    EXPECT_EQ(fplayer::character::PLAY, clip->get_play_state());
    clip->goto_frame(kBannerFrames / 2);
    // The clip is set to play again after the jump, so that the STOP found after the Update can
    // only come from the banner.
    clip->set_play_state(fplayer::character::PLAY);
    banner->Update(33);
    EXPECT_EQ(fplayer::character::STOP, clip->get_play_state()) << "held at its middle";
    // The Update that stops the clip does not count its own 33 ms, so the hold starts from exactly
    // 0.
    EXPECT_EQ(0, banner->GetHoldMs());
    // The hold fades from 1666 ms to 2500 ms.
    const struct {
        int ms;
        float alpha;
    } steps[] = {{1000, 100}, {665, 100}, {1, 100}, {417, 50}, {416, 0}};
    // After the steps the hold stands at 1000, 1665, 1666, 2083 and 2499 ms. The fade is linear:
    // at 2083 ms, 417 of its 834 ms have passed, which gives 50, and at 2499 ms about 0.12 is
    // left, which the tolerance of 0.5 accepts as 0.
    for (const auto& s : steps) {
        banner->Update(s.ms);
        EXPECT_NEAR(s.alpha, Alpha(), 0.5) << banner->GetHoldMs();
    }
    EXPECT_EQ(DlgUnlockAchievement::kHoldMs - 1, banner->GetHoldMs());
    banner->Update(1);
    EXPECT_EQ(fplayer::character::PLAY, clip->get_play_state()) << "plays on";
    // Playing at the middle frame is the state that started the hold, so the banner has to leave
    // frame 10 for 11 when it plays on.
    EXPECT_EQ(kBannerFrames / 2 + 1, clip->get_current_frame());
    clip->goto_frame(kBannerFrames - 1);
    banner->Update(33);
    EXPECT_FALSE(banner->IsShowingEntry());
    EXPECT_TRUE(banner->GetQueue().empty());
}

TEST_F(AchievementPopUpTest, AModeTipGoesFirstOncePerModeAndTheEntryFollowsItsClosing)
{
    _st_game_mode_data mode;
    mode.modeId = 7;
    mode.value24 = 0;
    mode.nameKey = "ui5";
    game->m_vecGameModes.push_back(mode);
    // The entry is queued before the mode, so the tip coming first is due to the banner's
    // precedence and not to the order of the calls.
    Achieve(40);
    banner->PushUnlockMode(7);
    banner->PushUnlockMode(7);
    EXPECT_EQ(std::vector<int>{7}, banner->GetModeQueue());

    banner->Update(33);
    EXPECT_TRUE(banner->IsShowingModeTip());
    EXPECT_TRUE(popUp->IsShow());
    // The pattern "%s opens %s" takes the word Arena first and the mode's name second. The checks
    // compare positions, which leaves open what else the text contains.
    const std::string info = Text(kPopUp + ".txtinfo");
    EXPECT_LT(info.find("Arena"), info.find(" opens ")) << info;
    EXPECT_LT(info.find(" opens "), info.find("ui5")) << info;
    EXPECT_EQ("New mode", Text(kPopUp + ".txtlvup_01"));
    EXPECT_EQ(1u, banner->GetQueue().size()) << "the entry waits";
    banner->Update(33);
    EXPECT_FALSE(Shown(kBanner)) << "nothing else starts while the tip shows";

    // OK has to take the finished tip off the mode queue without touching the achievement queue;
    // the entry then starts with the next Update.
    ClickOk();
    EXPECT_FALSE(popUp->IsShow());
    EXPECT_TRUE(banner->GetModeQueue().empty());
    EXPECT_FALSE(banner->IsShowingModeTip());
    ASSERT_EQ(1u, banner->GetQueue().size()) << "closing the tip leaves the entry queued";
    banner->Update(33);
    EXPECT_TRUE(banner->IsShowingEntry());
    EXPECT_EQ("Sharp Fin", Text(kBanner + ".txtgameachname"));
}

TEST_F(AchievementPopUpTest, AMessageShowsWithoutARowAndAnEntryWithoutOneIsDroppedBeforeItStarts)
{
    Achieve(999);
    banner->AchieveMsgAchievement("Rank 3 now");
    ASSERT_EQ(2u, banner->GetQueue().size());
    EXPECT_FALSE(banner->GetQueue()[0].valid);
    // One Update does one thing: this one removes entry 999 from the front and the next one starts
    // the message.
    banner->Update(33);
    EXPECT_FALSE(banner->IsShowingEntry()) << "the frame that drops it starts nothing";
    ASSERT_EQ(1u, banner->GetQueue().size());
    banner->Update(33);
    EXPECT_TRUE(banner->IsShowingEntry());
    EXPECT_EQ("Rank 3 now", Text(kBanner + ".txtgameachname"));
    EXPECT_EQ("News", Text(kBanner + ".txtgameachunlock"));

    // A task's banner has its own heading and no reward line.
    banner->PopupOldAchievement();
    Achieve(41);
    banner->Update(33);
    EXPECT_EQ("Task done", Text(kBanner + ".txtgameachunlock"));
    EXPECT_EQ("First Dive", Text(kBanner + ".txtgameachname"));
    EXPECT_EQ("", Text(kBanner + ".txtgameachgold"));
}

TEST_F(AchievementPopUpTest, ThePopUpTextsFollowWhatWasObtained)
{
    const AchievementRecord other = Row(40, 0), task = Row(41, 3), levelUp = Row(42, 21), title = Row(43, 6);
    const struct {
        const AchievementRecord* achievement;
        // A field that is not in this list must be hidden.
        std::vector<std::string> shown;
        std::string name, lvup, heading, info;
    } rows[] = {
        {&other, {"txtlvup_01", "txtlvup01_01"}, "Red Cap", "ui176", "Got Sharp Fin", "ui177"},
        {&task, {"txtlvup_01", "txtlvup01_01", "txtinfotitle"}, "", "Got First Dive", "Unlocked", "Red Cap"},
        {&levelUp, {"txtlvup", "txtlvup01", "txtlv", "txtlv01"}, "Red Cap", "Level 0", "Unlocked", "ui177"},
        {&title, {"txtlvup_01", "txtlvup01_01", "txtinfotitle"}, "", "Title Titled", "Unlocked", "Red Cap"},
    };
    for (const auto& r : rows) {
        std::string text = "Red Cap";
        // The pop-up is not closed between the rows, so each row also checks that fields shown by
        // the one before are hidden again: the title row must hide the txtlv that the level-up row
        // showed.
        popUp->ShowAvatar(text, 0, -1, r.achievement, true, true);
        for (const char* field : {"txtlvup", "txtlvup01", "txtlv", "txtlv01", "txtlvup_01", "txtlvup01_01",
                                  "txtinfotitle"}) {
            const bool expected = std::find(r.shown.begin(), r.shown.end(), field) != r.shown.end();
            EXPECT_EQ(expected, Shown(kPopUp + "." + field)) << r.achievement->id << " " << field;
        }
        EXPECT_EQ(r.name, Text(kPopUp + ".txtavatarname")) << r.achievement->id;
        // Text and visibility are checked apart, because a hidden field can hold text: the task
        // row hides txtlvup although it reads "Got First Dive".
        EXPECT_EQ(r.lvup, Text(kPopUp + ".txtlvup")) << r.achievement->id;
        EXPECT_EQ(r.heading, Text(kPopUp + ".txtlvup_01")) << r.achievement->id;
        EXPECT_EQ(r.info, Text(kPopUp + ".txtinfo")) << r.achievement->id;
        EXPECT_FALSE(Shown(kPopUp + ".txtreefgem")) << "a count of 0 is hidden";
    }

    // A tip without '|' fills both parts empty; a count and a kind show their group.
    std::string tip = "no bar";
    // Without an achievement the text is taken as a tip with two parts. The count of 25 appears as
    // a number and kind 3 picks the reef gem group, while the rows above passed 0 and -1 and
    // showed no count.
    popUp->ShowAvatar(tip, 25, 3, nullptr, false, false);
    EXPECT_EQ(" opens ", Text(kPopUp + ".txtinfo"));
    EXPECT_TRUE(Shown(kPopUp + ".txtreefgem"));
    EXPECT_EQ("25", Text(kPopUp + ".txtreefgem"));
    EXPECT_TRUE(Shown(kPopUp + ".bgreefgem"));
    EXPECT_FALSE(Shown(kPopUp + ".bggold"));
    EXPECT_FALSE(Shown(kPopUp + ".bgcamera"));
    EXPECT_FALSE(Shown(kPopUp + ".bglight"));

    // The camera stays hidden on one sale channel.
    _app_sale_channel = "android_tencent";
    popUp->ShowAvatar(tip, 0, -1, &other, true, true);
    EXPECT_FALSE(Shown(kPopUp + ".bgcamera"));
    EXPECT_TRUE(Shown(kPopUp + ".bglight"));
}

// A second reward handed to the pop-up while it is open shows its own item, not the first one's.
TEST_F(AchievementPopUpTest, ARewardShownOverAnOpenPopUpShowsItsOwnItems)
{
    Store fin, cap, hat;
    fin.id = 1101;
    fin.picture = "fin.png";
    cap.id = 1102;
    cap.picture = "cap.png";
    hat.id = 1103;
    hat.picture = "hat.png";
    const AchievementRecord other = Row(40, 0), task = Row(41, 3);
    std::string text = "Fin";
    // Items are handed over before the ShowAvatar they belong to.
    popUp->SetAvatarModel(fin.picture, &fin, g_default_obtain_avatar_scale);
    popUp->ShowAvatar(text, 0, -1, &other, true, true);
    ASSERT_EQ(1u, popUp->Previews().size());

    text = "Cap";
    popUp->SetAvatarModel(cap.picture, &cap, g_default_obtain_avatar_scale);
    popUp->SetAvatarModel(hat.picture, &hat, g_default_obtain_avatar_scale);
    popUp->ShowAvatar(text, 0, -1, &task, true, true);
    // Two and not three: the items set since the last ShowAvatar form the new group, in the order
    // they were set, and the fin of the earlier group is gone.
    ASSERT_EQ(2u, popUp->Previews().size()) << "the first reward's item is still drawn first";
    EXPECT_EQ("cap.png", popUp->Previews().front().m_picture);

    // A tip over it draws its picture: no item is left to draw instead.
    popUp->SetAvatarModel("texture/2d/gamemode/ffamode.tga", nullptr, g_default_obtain_avatar_scale);
    std::string tip = "Arena|Duel";
    popUp->ShowAvatar(tip, 0, -1, nullptr, false, false);
    EXPECT_TRUE(popUp->Previews().empty());
}

TEST_F(AchievementPopUpTest, OkRunsTheOpenersCallbackOnceAndAReplacedOneIsDeleted)
{
    int runs = 0, deleted = 0, otherRuns = 0, otherDeleted = 0;
    popUp->SetCallBack(new Counted(otherRuns, otherDeleted));
    // The pop-up owns its callback. Setting another one deletes the first at once and without
    // running it.
    popUp->SetCallBack(new Counted(runs, deleted));
    EXPECT_EQ(1, otherDeleted);
    std::string text = "Red Cap";
    const AchievementRecord task = Row(41, 3);
    popUp->ShowAvatar(text, 0, -1, &task, true, true);
    banner->AchieveMsgAchievement("not started by the banner");
    ClickOk();
    // The first OK runs the callback and deletes it, so the second click must find nothing left to
    // run.
    ClickOk();
    EXPECT_EQ(1, runs);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0, otherRuns);
    EXPECT_FALSE(popUp->IsShow());
    EXPECT_EQ(1u, banner->GetQueue().size()) << "the OK of a pop-up the banner did not start leaves its queue";
}

} // namespace test_AchievementPopUpTest
} // namespace
