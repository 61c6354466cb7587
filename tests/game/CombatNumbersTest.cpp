// The combat numbers floating over units: only about the focus player's side, with their sign,
// colour and outline, the hp symbol after the number, and the bite a number between two fish
// shows.
#include "Game/app/UIColors.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/engine/3d/Camera.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/GameDisplayFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace combatnumbers {

// Sets up a hero of team 1 and level 3, an enemy of team 2 and level 1, and a mate on the hero's
// team. Tests send combat logs through Show and judge the floating text slot it finds, the text
// left in the log and the animations set on the units.
class CombatNumbersTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        game = new Game(nullptr, display);
        auto* scene = new SceneMgr(display);
        game->SetSceneMgr(scene);
        // The camera looks at the origin from above and behind, so the units at x -2, 0 and 2 lie
        // in front of it.
        auto* camera = new EntityCamera(scene->m_rootEntity);
        eng::core::vector3d<float> eye(0, 10, -20), target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        scene->SetActiveCamera(camera);
        scene->SetViewPort(eng::core::rect<int>(0, 0, 960, 640));
        // An existing FontMgr is reused. TearDown deletes it either way, and its exchange clears
        // the pointer so that the next SetUp makes a new one.
        if (!FontMgr::s_instance)
            Singleton<FontMgr>::newInstance();
        ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
        hero = testkit::PlaceTestHero({0, 0, 0});
        hero->m_team = 1;
        hero->m_level = 3;
        CNetPacket<16> none;
        enemy = static_cast<GameUnit*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_NPC, 5), none, true));
        enemy->m_team = 2;
        enemy->m_immortal = false;
        // Being below the hero's level and not immortal is what lets the hero's hit show as a
        // bite.
        enemy->m_level = 1;
        enemy->SetPosition({2, 0, 0});
        mate = static_cast<GameUnit*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_NPC, 6), none, true));
        mate->m_team = 1;
        mate->SetPosition({-2, 0, 0});
    }
    void TearDown() override
    {
        // The base fixture goes last because the game and the scene were built on its display.
        testkit::DropActorRegistries();
        delete FontMgr::s_instance.exchange(nullptr);
        delete game;
        GameDisplayFixture::TearDown();
    }
    // Shows a log over its target; the floating text it started, or null.
    const FontMgr::AutoTextSlot* Show(int32_t type, int32_t value, Unit* target, uint64_t source, bool flag = false)
    {
        CombatLog log;
        log.logType = type;
        log.value = value;
        log.targetGuid = target->GetGUID();
        log.sourceGuid = source;
        // Serials grow with each text started, so a slot whose serial exceeds the highest one from
        // before belongs to this call, even if the slot had been used earlier.
        const int before = Shown();
        target->DisplayCombatLog(&log, flag);
        // The log is local, so its text is kept for the tests. It can be filled even when nothing
        // is drawn, as the "+0" case shows.
        lastText = log.text;
        for (int i = 0; i < FontMgr::kAutoTexts; ++i)
            if (FontMgr::instance()->Slot(i).serial > before)
                return &FontMgr::instance()->Slot(i);
        return nullptr;
    }
    static int Shown()
    {
        int serial = 0;
        for (int i = 0; i < FontMgr::kAutoTexts; ++i)
            serial = std::max(serial, FontMgr::instance()->Slot(i).serial);
        return serial;
    }

    Game* game = nullptr;
    Hero* hero = nullptr;
    GameUnit* enemy = nullptr;
    GameUnit* mate = nullptr;
    std::string lastText;
};

TEST_F(CombatNumbersTest, NumbersShowOnlyForTheFocusPlayersSide)
{
    const std::string hp = "\x12img src='texture/2d/symbol/hp.png'/\x13";
    // A negative value keeps its minus and a heal gets a plus. The hit on the mate is drawn
    // although a stranger dealt it, since the target's side is enough; in the last row neither end
    // is on the hero's side and even the text stays empty.
    const struct {
        const char* what;
        int32_t type, value;
        bool onMate;
        bool fromHero;
        bool flag;
        bool drawn;
        std::string text;
        eng::video::SColor colour;
        uint32_t outline;
    } cases[] = {
        {"a hit the hero dealt", 3, -25, false, true, false, true, "-25", FontClr[2], 0xFFFFFFFFu},
        {"a hit on a teammate", 3, -7, true, false, true, true, "-7", FontClr[4], 0xFF00FFFFu},
        {"a heal of a teammate", 14, 5, true, false, false, true, "+5", FontClr[1], 0xFF2FF808u},
        {"a shifted heal of nothing", 0x8000 | 16, 0, true, false, false, false, "+0", FontClr[1], 0},
        {"between others", 3, -9, false, false, false, false, "", FontClr[0], 0},
    };
    for (const auto& c : cases) {
        Unit* target = c.onMate ? mate : enemy;
        const uint64_t source = c.fromHero ? hero->GetGUID() : MakeGuid(KIND_NPC, 9);
        const FontMgr::AutoTextSlot* slot = Show(c.type, c.value, target, source, c.flag);
        // Text is compared before the slot, because a log that draws nothing is still held to its
        // expected text.
        EXPECT_EQ(c.text, lastText) << c.what;
        ASSERT_EQ(c.drawn, slot != nullptr) << c.what;
        if (!slot)
            continue;
        // The hp picture is added only to the floating text, not to the log's own text.
        EXPECT_EQ(c.text + hp, std::string(slot->text)) << c.what;
        EXPECT_EQ(c.colour.color, slot->colour.color) << c.what;
        EXPECT_EQ(c.outline, slot->outline.color) << c.what;
        EXPECT_EQ(8, slot->mode) << c.what;
    }
}

TEST_F(CombatNumbersTest, ABiggerFishBitesASmallerOne)
{
    Show(3, -25, enemy, hero->GetGUID());
    EXPECT_EQ("eat", hero->m_primAnm);
    EXPECT_EQ("defense", enemy->m_primAnm);
    EXPECT_TRUE(enemy->m_bittenHint);

    // The smaller one's bite shows no bite; nor does a protected target.
    hero->m_primAnm.clear();
    // Cleared so that the first bite's animations and hint cannot be taken for results of the next
    // two hits.
    enemy->m_primAnm.clear();
    enemy->m_bittenHint = false;
    // Now both are level 1, so an equal level is not enough for a bite either.
    hero->m_level = 1;
    Show(3, -25, enemy, hero->GetGUID());
    // Level 3 is put back so that only the target's protection can stop this bite. The checks
    // below cover both hits at once.
    hero->m_level = 3;
    enemy->m_immortal = true;
    Show(3, -25, enemy, hero->GetGUID());
    EXPECT_TRUE(hero->m_primAnm.empty());
    EXPECT_TRUE(enemy->m_primAnm.empty());
    EXPECT_FALSE(enemy->m_bittenHint);
}

} // namespace combatnumbers
