// The how-to-play card: which modes have one, which design and titles a mode shows, and the
// per-user entry that remembers a read card.
#include "Game/menu/DlgModeInstruction.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "authoring/FileBytes.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuMovieFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace test_DlgModeInstruction {

// Builds the card's clip tree under TST.modenewteach, the prefix that At() adds, so a renamed clip
// has to change in the tests' paths too. The five groups get the same four text fields; modeegg
// has two score fields more and modeeatfish three.
std::string CardMovie()
{
    testkit::ClipTreeMovie m("TST");
    const std::string c = "modenewteach";
    m.Box(c, 0, 0, 960, 640);
    m.Box(c + ".btn", 0, 0, 960, 640);
    m.Box(c + ".background", 200, 100, 760, 540);
    m.Text(c + ".txttitile", 220, 110);
    m.Text(c + ".txttip", 220, 480);
    m.Box(c + ".btn01", 400, 500, 560, 540, 3);
    m.Box(c + ".btn01.anim", 400, 500, 560, 540, 2);
    m.Text(c + ".btn01.txt", 410, 510);
    for (const char* group : {"modeghost", "modeegg", "modeeatfish", "modeteamgold", "modegold"}) {
        m.Box(c + "." + group, 220, 140, 740, 460);
        for (int i = 1; i <= 4; ++i)
            m.Text(c + "." + group + ".text0" + std::to_string(i), 230, 140 + 40 * i);
    }
    m.Text(c + ".modeegg.txtscore01", 600, 200);
    m.Text(c + ".modeegg.txtscore02", 600, 240);
    for (int i = 1; i <= 3; ++i)
        m.Text(c + ".modeeatfish.txteat0" + std::to_string(i), 600, 140 + 40 * i);
    return m.Bytes();
}

class DlgModeInstructionTest : public testkit::MenuMovieFixture {
protected:
    // The document directory is switched to this test's own temporary one before the settings are
    // released, so what an earlier test stored does not count here. The user id must be set before
    // a check, because it becomes the first part of the entry's key, as in 10001_eat_fish_instruc.
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        Game::SetDocumentDirectory(documents.path() + "/");
        LGM::ReleaseLocalConfig();
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        LoadMovie(CardMovie());
        card = std::make_unique<DlgModeInstruction>(&menu, "modenewteach");
        card->Init();
    }
    // The card goes first because it holds a pointer to the fixture's menu.
    void TearDown() override
    {
        card.reset();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuMovieFixture::TearDown();
    }
    fplayer::character* At(const std::string& path) { return Clip(("TST.modenewteach." + path).c_str()); }
    // Tells an absent entry from one that holds 0, since both count as unread. The buffer holds 16
    // characters with the terminator, enough for the short values used here.
    std::string Setting(const std::string& key)
    {
        char value[16];
        return LGM::GetLocalConfig(key.c_str(), value) ? value : "<missing>";
    }

    testkit::TempDir documents;
    CGameSession* session = nullptr;
    std::unique_ptr<DlgModeInstruction> card;
};

// Each mode's card: whether one is offered, the group it shows, its titles and its entry's key.
TEST_F(DlgModeInstructionTest, EachModeShowsItsKindsCardUnderItsKindsKey)
{
    // Modes 0 and 25 both get the ghost card. Mode 3 shares the group modeeatfish with modes 2 and
    // 24 but has its own titles and key. Modes that are not offered still show a card, so
    // ShowModeInstruction does not depend on NeedShowInstruc.
    const struct {
        int mode;
        bool offered;
        const char* group;
        int title, tip;
        const char* suffix;
    } rows[] = {
        {2, false, "modeeatfish", 827, 832, "_eat_fish_instruc"},
        {3, true, "modeeatfish", 849, 850, "_team_eat_instruc"},
        {4, true, "modeghost", 837, 840, "_catch_ghost_instruc"},
        {5, true, "modegold", 841, 844, "_collect_gold_instruc"},
        {6, true, "modeteamgold", 845, 848, "_team_gold_instruc"},
        {7, false, "modeegg", 833, 836, "_steal_egg_instruc"},
        {24, true, "modeeatfish", 827, 832, "_eat_fish_instruc"},
        {25, false, "modeghost", 837, 840, "_catch_ghost_instruc"},
        {0, false, "modeghost", 837, 840, "_catch_ghost_instruc"},
    };
    // One card object runs through all rows, so the group check also proves that the group of the
    // row before is hidden again. Hiding the card at the end makes the next IsShow check depend on
    // that row's own call.
    for (const auto& r : rows) {
        EXPECT_EQ(r.offered, DlgModeInstruction::NeedShowInstruc(r.mode)) << r.mode;
        EXPECT_EQ(std::string("10001") + r.suffix, DlgModeInstruction::ConfigKey(r.mode)) << r.mode;
        card->ShowModeInstruction(r.mode);
        EXPECT_TRUE(card->IsShow()) << r.mode;
        for (const char* group : {"modeghost", "modeegg", "modeeatfish", "modeteamgold", "modegold"})
            EXPECT_EQ(std::string(group) == r.group, At(group)->m_visible) << r.mode << " " << group;
        EXPECT_STREQ(MenuText(r.title), RoradeVO::GetText(At("txttitile"))) << r.mode;
        EXPECT_STREQ(MenuText(r.tip), RoradeVO::GetText(At("txttip"))) << r.mode;
        card->Show(false);
    }
    // The table gives mode 6 the title 845, yet this call with 6 leaves the field empty, so its
    // argument is not a mode number.
    card->InitTitleText(6);
    EXPECT_STREQ("", RoradeVO::GetText(At("txttitile")));
}

// A new user's entry is created unread at the first check; OK marks it read for the mode being
// entered, and the modes of one kind share it.
TEST_F(DlgModeInstructionTest, ANewUsersCardIsUnreadUntilItsOkAndTheKindSharesIt)
{
    EXPECT_EQ("<missing>", Setting("10001_collect_gold_instruc"));
    // The check itself writes: with no entry it stores 0 and returns false. The second call below
    // finds that 0 and reaches the same answer from a stored entry.
    EXPECT_FALSE(card->IsThisModeInstructionSaved(5));
    EXPECT_EQ("0", Setting("10001_collect_gold_instruc"));
    EXPECT_FALSE(card->IsThisModeInstructionSaved(5)) << "still unread";

    // The click carries no mode, so the game must exist and have its mode set before OK is
    // pressed.
    Game* game = new Game(nullptr, nullptr);
    game->SetGameModeID(5);
    card->ShowModeInstruction(5);
    RoradeVO::Cursor cursor{};
    card->onClicked(nullptr, At("btn01"), 0, cursor);
    EXPECT_FALSE(card->IsShow());
    EXPECT_EQ("1", Setting("10001_collect_gold_instruc"));
    EXPECT_TRUE(card->IsThisModeInstructionSaved(5));
    EXPECT_NE(std::string::npos,
              authoring::ReadFileBytes(documents.file("LocalConfig.cnfg")).find("10001_collect_gold_instruc 1"))
        << "the read card is saved at once";
    delete game;

    // Reading the card of mode 24 covers mode 2's kind too; another user has entries of their own.
    card->SaveModeInstructionConfig(1, 24);
    // Modes 2 and 24 both use the key ending in _eat_fish_instruc, so the 1 written under 24 is
    // what mode 2 reads. With user 20002 the key changes at once and leads to a different entry.
    EXPECT_TRUE(card->IsThisModeInstructionSaved(2));
    session->m_client.GetCurUser().m_userId = "20002";
    EXPECT_FALSE(card->IsThisModeInstructionSaved(24));
    // A stored text that is not a number is unread.
    LGM::SetLocalConfig("20002_team_gold_instruc", "yes");
    EXPECT_FALSE(card->IsThisModeInstructionSaved(6));
}

} // namespace test_DlgModeInstruction
} // namespace
