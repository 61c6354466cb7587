// Game items on a unit: an aura keeps one lasting effect and sums into the unit's flags, ink
// darkens a unit unless it is frozen, the local hit report reaches protected units only with the
// items that pass protection, the lessons that wait for items, and the pick-up and combo texts.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/TuitionSoloTeach.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/DropSingleton.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unit_items_test {

constexpr int kAura = 30;       // protects (bit 22), lasting effect in slot 1
constexpr int kFreeze = 25;     // freezes (bit 19)
constexpr int kHold = 26;       // holds (bit 23)
constexpr int kInk = 4;
constexpr int kNegative = 12;   // harmful, stopped by protection
constexpr int kPasses = 31;     // harmful, passes protection

class GameUnitItemsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        fonts = Singleton<FontMgr>::newInstance();
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        ObjectServer::instance()->AddClient(ObjectMgr::instance());
        WriteEffect("fx/aura.beff", -1);
        WriteEffect("fx/flash.beff", 500);
        WriteFish();
        MakeRows();
        CNetPacket<64> empty;
        unit = dynamic_cast<GameUnit*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_UNIT, 1), empty, true));
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<FontMgr>();
        testkit::DropSingleton<EffectManager>();
        RestoreMatchTuning();
        ModelTestFixture::TearDown();
    }
    void MakeRows()
    {
        rows.resize(40);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].id = uint32_t(i);
        for (int aura : {kAura, kFreeze, kHold}) {
            rows[aura].c6_9[0] = 2;
            rows[aura].c68_79[6 + 1] = "fx/aura.beff";
            rows[aura].c68_79[6 + 4] = "fx/flash.beff";
        }
        rows[kAura].c45_60[52 - 45] = 0x400000;
        rows[kFreeze].c45_60[52 - 45] = 0x80000;
        rows[kHold].c45_60[52 - 45] = 0x800000;
        rows[kNegative].flags = 1;
        rows[kPasses].flags = 1;
        rows[20].c12 = 2500;
        PlayGround* ground = ObjectServer::instance()->GetPlayGround();
        ground->m_itemList.clear();
        for (const NPCPrototype& row : rows)
            ground->m_itemList.push_back(&row);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const testkit::ShownText& t : testkit::ShownTexts(*fonts))
            out.push_back(t.text);
        return out;
    }

    std::vector<NPCPrototype> rows;
    EffectManager* effects = nullptr;
    FontMgr* fonts = nullptr;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
    GameUnit* unit = nullptr;
};

// A second trigger of an aura replaces its lasting effect: exactly one is left, and the end
// releases it.
TEST_F(GameUnitItemsTest, AnAuraKeepsExactlyOneLastingEffect)
{
    unit->HandleTriggerGameItemEffect(kAura, true);
    const int first = unit->m_itemEffects[kAura][1];
    ASSERT_GE(first, 0);
    EXPECT_TRUE(effects->IsAlive(first));
    unit->HandleTriggerGameItemEffect(kAura, true);
    const int second = unit->m_itemEffects[kAura][1];
    EXPECT_TRUE(effects->IsAlive(second));
    EXPECT_FALSE(first != second && effects->IsAlive(first)) << "the first aura effect is gone";
    EXPECT_TRUE(unit->HasEffect(kAura));
    EXPECT_TRUE(unit->m_auraUnbeatable);
    unit->HandleDestroyItem(kAura, true);
    EXPECT_EQ(-1, unit->m_itemEffects[kAura][1]);
    EXPECT_FALSE(effects->IsAlive(second));
    EXPECT_FALSE(unit->HasEffect(kAura));
    EXPECT_FALSE(unit->m_auraUnbeatable);
}

// The flags are the sum of every aura held: ending one keeps the other's.
TEST_F(GameUnitItemsTest, TheAuraSummaryFollowsEveryHeldAura)
{
    unit->SetUnitSpeed(4);
    unit->HandleTriggerGameItemEffect(kFreeze, true);
    unit->HandleTriggerGameItemEffect(kHold, true);
    EXPECT_TRUE(unit->m_auraHold[0]);
    EXPECT_TRUE(unit->m_auraHold[1]);
    EXPECT_TRUE(unit->IsFrozen());
    EXPECT_EQ(0, unit->GetUnitSpeed());
    unit->HandleDestroyItem(kFreeze, false);
    EXPECT_FALSE(unit->m_auraHold[0]);
    EXPECT_TRUE(unit->m_auraHold[1]);
    unit->HandleDestroyItem(kHold, false);
    EXPECT_EQ(4, unit->GetUnitSpeed());
}

TEST_F(GameUnitItemsTest, InkDarkensTheUnitUnlessItIsFrozen)
{
    Model& model = *unit->GetModel();
    unit->HandleTriggerGameItemEffect(kInk, true);
    EXPECT_EQ(0, unit->m_tint);
    EXPECT_EQ(0u, model.m_fadeColor.getRed());
    EXPECT_EQ(255u, model.m_fadeColor.getAlpha()) << "the model keeps its alpha";
    EXPECT_EQ(TECH_ALPHA, model.m_technique);
    unit->HandleDestroyItem(kInk, false);
    EXPECT_EQ(255, unit->m_tint);
    EXPECT_EQ(255u, model.m_fadeColor.getRed());
    EXPECT_EQ(TECH_0, model.m_technique) << "full alpha: plain technique again";

    unit->HandleTriggerGameItemEffect(kFreeze, true);
    unit->HandleTriggerGameItemEffect(kInk, true);
    EXPECT_EQ(255, unit->m_tint) << "a frozen unit is not inked";
    EXPECT_EQ(255u, model.m_fadeColor.getRed());
}

// From a bullet (parameter not 0) a harmful item reaches a unit that cannot react only when it
// passes protection; the effect is applied at once. A unit out of play takes nothing from a bullet.
TEST_F(GameUnitItemsTest, AHitReportReachesProtectedUnitsOnlyWithItemsThatPassProtection)
{
    const struct {
        int item;
        int parameter;
        bool immortal, unbeatable, gone;
        bool sends;
    } cases[] = {
        {kNegative, 7, false, false, false, true}, {kNegative, 7, true, false, false, false},
        {kNegative, 7, false, true, false, false}, {kPasses, 7, true, false, false, true},
        {kNegative, 0, true, false, false, true},  {kPasses, 7, false, false, true, false},
        {kAura, 0, false, false, true, true},
    };
    for (const auto& c : cases) {
        sent.clear();
        unit->ReleaseAllItemEffects();
        unit->m_auraFlags.reset();
        unit->UpdateGameUnitFlagByAuraFlag();
        unit->m_immortal = c.immortal;
        unit->m_auraUnbeatable = c.unbeatable;
        unit->m_gone = c.gone;
        unit->m_itemEffects[c.item][4] = -1;
        unit->SendTriggerGameItemEffect(c.item, 0x55, 1, c.parameter, 40);
        ASSERT_EQ(c.sends ? 1u : 0u, sent.size()) << c.item << " " << c.parameter << c.immortal << c.unbeatable << c.gone;
        if (c.sends) {
            EXPECT_EQ(2397, sent[0].code);
            EXPECT_EQ(32u, sent[0].body.size());
        }
    }
}

// Rebirth takes the holds and the protection anew from the auras the unit still holds, and
// looks up the ground anew.
TEST_F(GameUnitItemsTest, ARebornUnitTakesItsHoldsFromTheAurasItHolds)
{
    unit->HandleTriggerGameItemEffect(kHold, true);
    ASSERT_TRUE(unit->m_auraHold[1]);
    // The hold ended while the unit was out of play; only the protecting aura is left.
    unit->m_auraFlags.reset(kHold);
    unit->m_auraFlags.set(kAura);
    unit->m_gone = true;
    unit->m_forceGroundUpdate = false;
    unit->Reborn();
    EXPECT_FALSE(unit->m_auraHold[1]);
    EXPECT_TRUE(unit->m_auraUnbeatable);
    EXPECT_TRUE(unit->m_forceGroundUpdate) << "the ground is looked up anew where it comes back";
}

// A one-shot effect on a unit rides the named node of its model; without that node it stands
// at the unit with the unit's scale.
TEST_F(GameUnitItemsTest, AnEffectOnAUnitRidesItsNamedNode)
{
    authoring::ModelFileSpec spec;
    spec.dummies.push_back({"dummy_center", {0, 1, 0}});
    Write("model/fish/centred.bdae", authoring::ModelFileBytes(spec));
    ASSERT_TRUE(unit->LoadModel("model/fish/centred.bdae", nullptr, false, false));
    eng::scene::ISceneNode* fin = unit->m_pModel->FindNamedNode("dummy_center");
    ASSERT_NE(nullptr, fin);
    const int riding = unit->CreateEffectOnUnit("fx/flash.beff", "dummy_center-node");
    ASSERT_GE(riding, 0);
    EXPECT_EQ(fin, effects->GetParentNode(riding));
    unit->m_appliedScale = 3.0f;
    unit->SetPosition({5, 0, 7});
    const int standing = unit->CreateEffectOnUnit("fx/flash.beff", "dummy_missing");
    ASSERT_GE(standing, 0);
    EXPECT_NE(fin, effects->GetParentNode(standing));
    EXPECT_EQ(GameUnit::vec3(5, 0, 7), effects->GetAbsolutePosition(standing));
    EXPECT_EQ(GameUnit::vec3(3, 3, 3), effects->Find(standing)->GetScale());
}

// A unit that goes away with the focus hands it to the hero, and the camera lets go of it; the
// hero's own focus goes to nobody.
TEST_F(GameUnitItemsTest, AFocusedUnitThatGoesAwayHandsTheFocusToTheHero)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    unit->SetFocus();
    ObjectMgr* objects = ObjectMgr::instance();
    ASSERT_EQ(unit, objects->GetFocusUnit());
    ASSERT_EQ(unit, camera->GetTargetCamActor());
    ObjectServer::instance()->DeleteCreature(unit->GetGUID());
    unit = nullptr;
    EXPECT_EQ(hero, objects->GetFocusUnit());
    EXPECT_TRUE(hero->m_bFocus);
    EXPECT_EQ(hero, camera->GetTargetCamActor());
    camera->Update(16);

    delete hero;
    EXPECT_EQ(nullptr, objects->GetFocusUnit());
    EXPECT_EQ(nullptr, camera->GetTargetCamActor());
    camera->Update(16);
}

// An invisible fish that sprints hides its sprint trail, and shows it again once seen.
TEST_F(GameUnitItemsTest, AnInvisibleSprinterHidesItsSprintTrail)
{
    unit->m_speedUpEffect = effects->CreateEffectInstance("fx/aura.beff");
    ASSERT_GE(unit->m_speedUpEffect, 0);
    effects->SetVisible(unit->m_speedUpEffect, true);
    unit->m_sprint = 2.0f;
    unit->SetU32Value(23, 0x100);
    unit->UpdateInvisibility();
    EXPECT_FALSE(effects->IsVisible(unit->m_speedUpEffect));
    unit->SetU32Value(23, 0);
    unit->UpdateInvisibility();
    EXPECT_TRUE(effects->IsVisible(unit->m_speedUpEffect));

    // Not sprinting, the trail is left as it is.
    unit->m_sprint = 1.0f;
    unit->SetU32Value(23, 0x100);
    unit->UpdateInvisibility();
    EXPECT_TRUE(effects->IsVisible(unit->m_speedUpEffect));
}

// A frozen unit's body stands still; otherwise its animations run at the sprint factor.
TEST_F(GameUnitItemsTest, AFrozenUnitsAnimationStandsStill)
{
    unit->m_pModel->LoadModelAnimator("swim", true, ANIM_BLEND_NONE);
    eng::scene::ITimelineController* timeline = unit->m_pModel->GetAnimator()->getTimelineCtrl();
    ASSERT_NE(nullptr, timeline);
    unit->HandleTriggerGameItemEffect(kFreeze, true);
    ASSERT_TRUE(unit->IsFrozen());
    unit->Update(16);
    EXPECT_EQ(0.0f, timeline->getScale());
    unit->HandleDestroyItem(kFreeze, true);
    unit->m_sprint = 2.0f;
    unit->Update(16);
    EXPECT_EQ(2.0f, timeline->getScale());
    unit->m_sprint = 1.0f;
    unit->SetU32Value(23, 0x4);
    unit->Update(16);
    EXPECT_EQ(0.0f, timeline->getScale()) << "the status bit freezes it too";
}

TEST_F(GameUnitItemsTest, ItemIdsOutsideTheTablesAreIgnored)
{
    for (int item : {-1, 256, 1000, 39 + 1}) {
        unit->HandleTriggerGameItemEffect(item, true);
        unit->HandleDestroyItem(item, true);
        EXPECT_EQ(-1, unit->CreateGameItemEffect(item, 1, false));
        unit->ReleaseItemEffect(item, 1);
        EXPECT_TRUE(unit->m_auraFlags.none()) << item;
    }
    EXPECT_EQ(-1, unit->CreateGameItemEffect(kAura, 6, false)) << "no seventh slot";
}

// A lesson's dialog that is shown without a movie behind it.
class ItemsShownLesson : public DlgTuition {
public:
    using DlgTuition::DlgTuition;
    bool IsShow() override { return true; }
};

// The lessons hear of thrown items: the solo lesson counts throws at its step (the first of
// five goes back to waiting for the next item), the teaching
// dialog of mode 16 saves a landed throw, and the first pick-ups move the pick-up lesson on.
TEST_F(GameUnitItemsTest, TheLessonsHearOfThrownAndPickedItems)
{
    const struct {
        int mode, type, step, item;
        bool menus, lessonShown;
        int counted, saved, stepAfter;
    } cases[] = {
        {9, 5, 32, 3, true, false, 1, 0, 31},   {9, 5, 31, 3, true, false, 0, 0, 31},
        {9, 5, 32, 11, true, false, 0, 0, 32},  {9, 5, 32, 3, false, false, 0, 0, 32},
        {16, -1, 0, 5, true, true, 0, 1, -1},   {16, -1, 0, 5, true, false, 0, 0, -1},
        {16, -1, 0, 12, true, true, 0, 0, -1},  {2, 5, 23, 62, false, false, 0, 0, 24},
        {2, 5, 23, 11, true, false, 0, 0, 24},  {2, 4, 13, 11, true, false, 0, 0, 13},
        {2, 5, 23, 12, true, false, 0, 0, 23},
    };
    testkit::TempDir documents;
    Game::SetDocumentDirectory(documents.path());
    for (const auto& c : cases) {
        LGM::ReleaseLocalConfig();
        TuitionMgr* tutorial = TuitionMgr::newInstance();
        CGM* overlay = CGM::newInstance();
        DlgTuition* lesson = c.lessonShown ? new ItemsShownLesson(overlay, "modeltuition")
                                           : new DlgTuition(overlay, "modeltuition");
        overlay->SetDlg(CGM::DLG_TUITION, lesson);
        if (c.menus)
            IGM::newInstance();
        if (c.type >= 0)
            testkit::StartTutorial(c.type, c.step);
        game->SetGameModeID(c.mode);
        unit->HandleTriggerGameItemEffect(c.item, true);
        const TuitionSoloTeach* solo = TuitionSoloTeach::Current();
        EXPECT_EQ(c.counted, solo ? solo->m_throwCount : 0) << "mode " << c.mode << " item " << c.item;
        char saved[8] = {};
        const std::string key = std::string(game->GetCurUser() ? game->GetCurUser()->m_userId.c_str() : "") +
                                "_throw_up_anim_tip";
        EXPECT_EQ(c.saved, LGM::GetLocalConfig(key.c_str(), saved) ? std::atoi(saved) : 0)
            << "mode " << c.mode << " item " << c.item;
        EXPECT_EQ(c.stepAfter, tutorial->GetCurTuitionStep()) << "mode " << c.mode << " item " << c.item;
        if (IGM* igm = IGM::s_instance.get())
            igm->Release();
        testkit::DropSingleton<IGM>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<TuitionMgr>();
    }
    LGM::ReleaseLocalConfig();
    Game::SetDocumentDirectory("");
}

TEST_F(GameUnitItemsTest, PickUpTextsFillTheirValues)
{
    testkit::UiStrings strings(1900, {{435, "Lotto for %d"}, {432, "Speed %d s"}, {436, "Fast"}});
    const int savedCost = _free_lotto_cost;
    _free_lotto_cost = 120;
    EXPECT_EQ("Lotto for 120", GameUnit::ItemInfoText(19));
    EXPECT_EQ("Speed 2 s", GameUnit::ItemInfoText(20)) << "2500 ms shows whole seconds";
    EXPECT_EQ("Fast", GameUnit::ItemInfoText(17));
    EXPECT_EQ("", GameUnit::ItemInfoText(2));
    _free_lotto_cost = savedCost;
}

// The focus hero's special item ends its outstanding use when it triggers a game item, and the
// text of that use shows when the special item names the game item; a quiet item, another unit
// or a special item out of its cool-down leaves the request alone.
TEST_F(GameUnitItemsTest, ASpecialItemUseEndsWithTheGameItemItTriggers)
{
    testkit::UiStrings strings(1100, {{442, "Energy!"}});
    DatabaseMgr::instance();
    ItemPrototype special;
    special.id = 316;
    special.kind = 9;
    special.c4_13[5] = 11; // the game item it triggers
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&special);
    auto* user = new GameRoomUser();
    user->m_selectedSpecialItem = 316;
    game->SetCurUser(user);
    CNetPacket<64> empty;
    auto* hero = dynamic_cast<GameUnit*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_PLAYER, 2), empty, true));
    ASSERT_NE(hero, nullptr);
    ObjectMgr::instance()->SetFocusUnit(hero);
    const struct {
        const char* what;
        bool focus, coolDown, quiet;
        int item;
        bool finished;
        std::vector<std::string> texts;
    } cases[] = {
        {"the focus hero's item", true, true, false, 11, true, {"Energy!"}},
        {"another game item", true, true, false, 13, true, {}},
        {"another unit", false, true, false, 11, false, {}},
        {"out of the cool-down", true, false, false, 11, false, {}},
        {"a quiet item", true, true, true, 11, false, {}},
    };
    for (const auto& c : cases) {
        fonts->ClearAllAutoText();
        game->m_specialItem = _st_use_special_item();
        if (c.coolDown)
            game->m_specialItem.startCD();
        game->m_specialItem.requestUse();
        rows[size_t(c.item)].flags = c.quiet ? 0x4000 : 0;
        (c.focus ? hero : unit)->HandleTriggerGameItemEffect(c.item, true);
        EXPECT_EQ(!game->m_specialItem.hasRequestedUse(), c.finished) << c.what;
        EXPECT_EQ(Texts(), c.texts) << c.what;
    }
    rows[11].flags = 0;
    ObjectMgr::instance()->SetFocusUnit(nullptr);
    game->SetCurUser(nullptr);
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

TEST_F(GameUnitItemsTest, ComboAndScoreTexts)
{
    testkit::UiStrings strings(600, {{457, "combo"}});
    const struct {
        int combo, score;
        std::vector<std::string> shown;
    } cases[] = {
        {0, 1, {}}, {0, 0, {"0"}}, {0, -3, {"-3"}}, {0, 5, {"+5"}}, {3, 5, {"3 combo +5+2"}},
    };
    for (const auto& c : cases) {
        fonts->ClearAllAutoText();
        unit->DisplayGetComboBreakScore(c.combo, c.score, 2);
        EXPECT_EQ(c.shown, Texts()) << c.combo << " " << c.score;
    }
    fonts->ClearAllAutoText();
    unit->DisplayGetComboBreakScore(0, 7, 0);
    unit->DisplayGetComboBreakScore(0, 9, 0);
    EXPECT_EQ(std::vector<std::string>{"+9"}, Texts()) << "a score text replaces the one before";
}

// The swim trail hangs on the tail, hidden until the fish swims; the sprint trail on the fin.
// A body without those nodes keeps no trail.
TEST_F(GameUnitItemsTest, TrailsHangOnTheirNodesAndShowOnceTheFishSwims)
{
    WriteEffect("effects/didiver/player/swim.beff", -1);
    WriteEffect("effects/didiver/item/speed_up.beff", -1);
    authoring::ModelFileSpec spec;
    spec.dummies = {{"dummy_tail-node", {0, 0, -1}}, {"dummy_center-node", {0, 0, 0}}};
    Write("model/trail.bdae", authoring::ModelFileBytes(spec));
    GameUnit fish(KIND_UNIT);
    ASSERT_TRUE(fish.LoadModel("model/trail.bdae", nullptr, false, false));
    fish.LoadSwimEffect();
    ASSERT_GE(fish.m_swimEffect, 0);
    ASSERT_GE(fish.m_speedUpEffect, 0);
    eng::scene::ISceneNode* root = fish.GetModel()->GetRootNode();
    EXPECT_EQ(root->getSceneNodeFromName("dummy_tail-node"), effects->GetParentNode(fish.m_swimEffect));
    EXPECT_EQ(root->getSceneNodeFromName("dummy_center-node"), effects->GetParentNode(fish.m_speedUpEffect));
    EXPECT_FALSE(effects->IsVisible(fish.m_swimEffect));
    fish.UpdateSwimTrail(false);
    EXPECT_FALSE(effects->IsVisible(fish.m_swimEffect)) << "a fish that did not move keeps it hidden";
    fish.UpdateSwimTrail(true);
    EXPECT_TRUE(effects->IsVisible(fish.m_swimEffect));
    const int swim = fish.m_swimEffect;
    fish.LoadSwimEffect();
    EXPECT_EQ(swim, fish.m_swimEffect) << "made only when missing";

    unit->LoadSwimEffect();
    EXPECT_EQ(-1, unit->m_swimEffect) << "the shark has no tail node";
    EXPECT_EQ(-1, unit->m_speedUpEffect);
}

// An eaten pickup's item effect moves to its eater when the item names a node: the eater's
// slot-0 effect is released (and played once again).
TEST_F(GameUnitItemsTest, AnEatenPickupPassesItsItemEffectToTheEater)
{
    constexpr int kPickup = 33;
    rows[kPickup].c68_79[0] = "dummy_center";
    rows[kPickup].c68_79[6] = "fx/flash.beff";
    unit->m_itemEffects[kPickup][0] = effects->CreateEffectInstance("fx/aura.beff");
    const int held = unit->m_itemEffects[kPickup][0];
    ASSERT_GE(held, 0);
    {
        GameNPC pickup(kPickup);
        pickup.EnterFakeDeathCinematic(unit->GetGUID(), true);
    }
    EXPECT_EQ(-1, unit->m_itemEffects[kPickup][0]);
    EXPECT_FALSE(effects->IsAlive(held));

    // A thrown item (column 40) keeps its effect where it is.
    rows[kPickup].c37_40[3] = 1;
    unit->m_itemEffects[kPickup][0] = effects->CreateEffectInstance("fx/aura.beff");
    {
        GameNPC pickup(kPickup);
        pickup.EnterFakeDeathCinematic(unit->GetGUID(), true);
    }
    EXPECT_GE(unit->m_itemEffects[kPickup][0], 0);
}

// A transformation shows another model: the aura's lasting effect moves onto its fin node,
// and stays alive when the unit's own model comes back.
TEST_F(GameUnitItemsTest, AurasFollowTheShownModelThroughATransformation)
{
    authoring::ModelFileSpec spec;
    spec.dummies = {{"dummy_center-node", {0, 0, 0}}};
    Write("model/ghost.bdae", authoring::ModelFileBytes(spec));
    unit->HandleTriggerGameItemEffect(kAura, true);
    const int aura = unit->m_itemEffects[kAura][1];
    ASSERT_GE(aura, 0);
    ASSERT_TRUE(unit->ChangeModelBegin("model/ghost.bdae"));
    EXPECT_EQ(unit->GetModel()->GetRootNode()->getSceneNodeFromName("dummy_center-node"),
              effects->GetParentNode(aura));
    ASSERT_TRUE(unit->ChangeModelEnd());
    EXPECT_TRUE(effects->IsAlive(aura));
    unit->HandleDestroyItem(kAura, false);
    EXPECT_FALSE(effects->IsAlive(aura));
}

// The console's "effect" command plays an effect on the hero: on the named node of its model, or at
// the hero's position when the model has no such node; without a hero nothing is made.
TEST_F(GameUnitItemsTest, TheConsoleEffectCommandPlaysTheEffectOnTheHero)
{
    // The handle the next effect gets: the slot a probe took, with the serial after the probe's.
    const auto next = [this] {
        const int probe = effects->CreateEffectInstance("fx/aura.beff");
        effects->DestoryEffectInstance(probe);
        return probe + 1;
    };
    int handle = next();
    EXPECT_EQ(1, CCheatParser::ParseCheatCommand("/effect fx/aura.beff fin"));
    EXPECT_FALSE(effects->IsAlive(handle)) << "no hero, no effect";

    Hero* hero = testkit::PlaceTestHero({5, 6, 7});
    ASSERT_TRUE(hero->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    eng::scene::ISceneNode* fin = hero->GetModel()->GetRootNode()->getSceneNodeFromName("fin");
    ASSERT_NE(fin, nullptr);
    handle = next();
    EXPECT_EQ(1, CCheatParser::ParseCheatCommand("/effect fx/aura.beff fin"));
    ASSERT_TRUE(effects->IsAlive(handle));
    EXPECT_EQ(fin, effects->GetParentNode(handle));

    handle = next();
    EXPECT_EQ(1, CCheatParser::ParseCheatCommand("/effect fx/aura.beff no_such_node"));
    ASSERT_TRUE(effects->IsAlive(handle));
    EXPECT_EQ(effects->GetAbsolutePosition(handle), eng::core::vector3d<float>(5, 6, 7));

    handle = next();
    EXPECT_EQ(1, CCheatParser::ParseCheatCommand("/effect fx/missing.beff fin"));
    EXPECT_FALSE(effects->IsAlive(handle));
}

// An item effect that reached a player before its fish was drawn shows once the body is built;
// the queue is used up.
TEST_F(GameUnitItemsTest, APlayerComingIntoViewShowsTheItemEffectsItAlreadyHas)
{
    CNetPacket<64> empty;
    auto* player = dynamic_cast<Player*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_PLAYER, 2), empty, false));
    ASSERT_NE(nullptr, player);
    player->AddUsingGameItemAfterLoadModel(kAura);
    player->LoadModelsAndAnimations();
    EXPECT_TRUE(player->HasEffect(kAura));
    EXPECT_GE(player->m_itemEffects[kAura][1], 0);
    EXPECT_TRUE(player->TakePendingItemEffects().empty());
}

// The same for a creature: an item effect that reached it before its body was built shows on the body.
TEST_F(GameUnitItemsTest, ACreatureComingIntoViewShowsTheItemEffectsItAlreadyHas)
{
    DatabaseMgr::instance();
    NPCPrototype proto;
    proto.id = 10;
    proto.appearanceId = 20;
    DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&proto);
    NPCAppearance look;
    look.id = 20;
    look.displayId = 30;
    DatabaseMgr::GetTable<NPCAppearance>(false)->AddEntry(&look);
    CreatureDisplayInfo display;
    display.id = 30;
    display.c1_2[0] = 40;
    display.scale = 100;
    DatabaseMgr::GetTable<CreatureDisplayInfo>(false)->AddEntry(&display);
    CreatureModelData body;
    body.id = 40;
    body.c1 = 1;
    body.c2_15[0] = "model/fish/shark_h.bdae";
    DatabaseMgr::GetTable<CreatureModelData>(false)->AddEntry(&body);
    {
        GameNPC creature;
        ASSERT_TRUE(creature.InitCreature(10, 0));
        creature.AddUsingGameItemAfterLoadModel(kAura);
        creature.LoadModelsAndAnimations();
        ASSERT_NE(nullptr, creature.GetModel());
        EXPECT_TRUE(creature.HasEffect(kAura));
        EXPECT_TRUE(creature.TakePendingItemEffects().empty());
    }
    DatabaseMgr::GetTable<NPCPrototype>(false, true);
    DatabaseMgr::GetTable<NPCAppearance>(false, true);
    DatabaseMgr::GetTable<CreatureDisplayInfo>(false, true);
    DatabaseMgr::GetTable<CreatureModelData>(false, true);
}

// A player's aura buffs keep the unit's size when its effects are rescaled.
TEST_F(GameUnitItemsTest, APlayersAurasTakeItsSizeWhenItsEffectsAreRescaled)
{
    Player player{KIND_PLAYER};
    player.m_auraEffects[1] = effects->CreateEffectInstance("fx/aura.beff");
    ASSERT_GE(player.m_auraEffects[1], 0);
    player.m_sizeFactor = 2.5f;
    static_cast<GameUnit&>(player).UpdateCurrentEffectsScale();
    const GameUnit::vec3 scale = effects->Find(player.m_auraEffects[1])->GetScale();
    EXPECT_NEAR(2.5f, scale.X, 1e-5f);
    EXPECT_NEAR(2.5f, scale.Z, 1e-5f);
    player.DestroyAuraEffects();
}

} // namespace unit_items_test
