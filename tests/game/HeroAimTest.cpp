// The hero's automatic aim (target choice, lead point), its character attributes, items granted
// by effects and the observer's next focus player.
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/CharacterAttribute.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/TestDlg.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vec = eng::core::vector3d<float>;

float AttributeFloat(const CharacterAttribute& a, int cell)
{
    return a.FloatValue(cell);
}

class HeroAimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hero.SetGUID(MakeGuid(KIND_HERO, 1));
        hero.m_team = 1;
        hero.m_level = 3;
        hero.SetPlayGround(&ground);
    }
    void TearDown() override
    {
        for (GameUnit* unit : ground.m_unitList)
            delete unit;
    }
    // A fish on screen at (x, 0, z).
    GameUnit* AddFish(uint32_t kind, float x, float z, int level, int team = 2)
    {
        auto* unit = kind == KIND_PLAYER ? new Player(KIND_PLAYER) : new GameUnit(int(kind));
        unit->SetGUID(MakeGuid(kind, uint32_t(ground.m_unitList.size() + 10)));
        unit->SetPosition({x, 0, z});
        unit->m_level = level;
        unit->m_team = team;
        unit->m_isAI = true;
        unit->m_pModel = new Model();
        ground.m_unitList.push_back(unit);
        return unit;
    }

    PlayGround ground;
    Hero hero{KIND_HERO};
};

TEST_F(HeroAimTest, TheAimPrefersAMarkedFishThenABiggerOneThenTheNearest)
{
    GameUnit* near = AddFish(KIND_NPC, 2, 0, 1);
    GameUnit* big = AddFish(KIND_PLAYER, 5, 0, 4);
    GameUnit* marked = AddFish(KIND_NPC, 8, 0, 1);
    marked->m_auraFlags.set(7);
    AddFish(KIND_PLAYER, 1, 0, 5, 1);  // a teammate
    GameUnit* sneaking = AddFish(KIND_PLAYER, 1, 1, 1);
    sneaking->SetU32Value(23, 0x80);
    GameUnit* offScreen = AddFish(KIND_PLAYER, 1, 2, 1);
    offScreen->m_culled = true;

    EXPECT_EQ(marked, hero.PickAimTarget(13));
    EXPECT_EQ(big, hero.PickAimTarget(12));
    big->m_auraFlags.set(12);  // immune to item 12
    EXPECT_EQ(near, hero.PickAimTarget(12));
    // Farther than 1,000 passes the filter but is never chosen.
    for (GameUnit* unit : {near, big, marked})
        unit->SetPosition({1500, 0, 0});
    EXPECT_EQ(nullptr, hero.PickAimTarget(12));
}

// The creature flag comes from the fish's own create packet: a computer fish the server makes is
// a target, an item fish is not.
TEST_F(HeroAimTest, AComputerFishTheServerCreatedIsATargetAndAnItemFishIsNot)
{
    for (bool computer : {true, false}) {
        const std::string body =
            testkit::WriteGameUnitCreateLayer({}) + testkit::WriteGameNpcCreateLayer(10, -1, computer);
        CNetPacket<512> packet;
        packet.Append(body.data(), body.size());
        auto* fish = new GameNPC(-1);
        fish->LoadFromCreatePacket(packet);
        fish->SetGUID(MakeGuid(KIND_NPC, 5));
        fish->SetPosition({3, 0, 0});
        fish->m_team = 2;
        fish->m_pModel = new Model();
        ground.m_unitList.push_back(fish);
        EXPECT_EQ(computer ? fish : nullptr, hero.PickAimTarget(12)) << computer;
        ground.m_unitList.clear();
        delete fish;
    }
}

// A hero shown as a stand-in body (a bone, a blast) throws without the landing marker.
TEST_F(HeroAimTest, AHeroShownAsAStandInBodyThrowsWithoutTheMarker)
{
    auto* session = CGameSession::newInstance();
    int sent = 0;
    session->m_sendTap = [&](const INetPacket&) { ++sent; };
    Model standIn;
    hero.m_savedModel = &standIn;
    hero.UseGameItem(0, 12, {1, 0, 1});
    hero.m_savedModel = nullptr;
    EXPECT_EQ(1, sent);
    EXPECT_FALSE(hero.m_markerPlaceRequest);
    EXPECT_FALSE(hero.m_markerShowRequest);
    hero.UseGameItem(0, 12, {1, 0, 1});
    EXPECT_TRUE(hero.m_markerPlaceRequest);
    CGameSession::s_instance = nullptr;
    delete session;
}

TEST_F(HeroAimTest, TheLeadPointMeetsTheTargetOnItsWay)
{
    GameUnit* target = AddFish(KIND_PLAYER, 10, 0, 1);
    ground.m_itemRecords[4].flightSpeed = 500;    // 5 units a second: 2 s to a point 10 away
    ground.m_itemRecords[6].flightSpeed = 300;    // 3.33 s: beyond the 2.5 s looked at
    ground.m_itemRecords[7].flightSpeed = 0;      // instant
    const vec p(10, 3, 0);
    const struct {
        int item;
        float speed;
        vec expected;
    } cases[] = {
        {4, 0, {10, 0, 0}},   // standing still: its own x and z at height 0
        {6, 0, p},            // too slow to arrive within 2.5 s: unchanged
        {7, 0, p},            // speed 0: the present position
        {4, 2.5f, {}},        // swimming towards the hero: met on its way
    };
    for (const auto& c : cases) {
        target->SetDirectionAtOnce({-1, 0, 0});
        target->m_physics.speed = c.speed;
        const vec q = hero.CalculateFutureThrowPos(target, p, c.item);
        if (c.speed > 0) {
            // Where the item's flight time matches the fish's time to get there.
            const float t = (10 - q.X) / c.speed;
            EXPECT_LT(q.X, 10.0f);
            EXPECT_NEAR(q.X / 5.0f, t, 0.051f);
            EXPECT_EQ(0.0f, q.Y);
        } else {
            EXPECT_EQ(c.expected, q) << c.item;
        }
    }
}

TEST_F(HeroAimTest, UnknownItemTypesAreNeverThrown)
{
    auto* session = CGameSession::newInstance();
    int sent = 0;
    session->m_sendTap = [&](const INetPacket&) { ++sent; };
    for (int type : {-1, 95, 1000})
        hero.UseGameItem(0, type, {1, 0, 1});
    EXPECT_EQ(0, sent);
    EXPECT_FALSE(hero.m_markerPlaceRequest);
    hero.UseGameItem(0, 94, {1, 0, 1});
    EXPECT_EQ(1, sent);
    CGameSession::s_instance = nullptr;
    delete session;
}

// The tutorial script hears of the item the hero used once its request is sent.
TEST_F(HeroAimTest, AnItemSentIsTheScriptsLastUsedItem)
{
    auto* session = CGameSession::newInstance();
    testkit::DropSingleton<TuitionParser>();
    TuitionParser* parser = TuitionParser::instance();
    hero.UseGameItem(0, 95, {1, 0, 1});
    EXPECT_EQ(-1, parser->m_usedItemType) << "nothing was sent";
    hero.UseGameItem(0, 12, {1, 0, 1});
    EXPECT_EQ(12, parser->m_usedItemType);
    testkit::DropSingleton<TuitionParser>();
    CGameSession::s_instance = nullptr;
    delete session;
}

TEST_F(HeroAimTest, AttributeWireValues31And32ChangePlacesAndAveragesSkipZeroDivisors)
{
    testkit::BodyWriter w;
    for (uint32_t k = 0; k < 59; ++k) {
        uint32_t v = 1000 + k;
        if (k == 9)
            v = 0;  // the first average's divisor
        if (k == 7 || k == 8 || k == 13 || k == 14)
            v = 30;
        if (k == 15)
            v = 2000;
        if (k == 25 || k == 26)
            v = 6;
        if (k == 27)
            v = 4000;
        w.u32(v);
    }
    CNetPacket<512> packet;
    packet.Append(w.str().data(), w.str().size());
    CharacterAttribute attributes;
    attributes.read(packet);
    EXPECT_EQ(1031u, attributes.Value(33));
    EXPECT_EQ(1032u, attributes.Value(32));
    EXPECT_EQ(1024u, attributes.Value(24));
    EXPECT_EQ(1035u, attributes.Value(37));
    EXPECT_EQ(1058u, attributes.Value(60));
    EXPECT_FLOAT_EQ(15.0f, AttributeFloat(attributes, 25));  // 30 / 2 only: (30 + 30) / 2 / 2
    EXPECT_FLOAT_EQ(1.5f, AttributeFloat(attributes, 36));   // (6 + 6) / 2 * 1000 / 4000

    // A cut block keeps the cells it does not reach.
    CNetPacket<512> cut;
    cut.Append(testkit::BodyWriter().u32(7).u32(8).u16(1).str().data(), 10);
    attributes.read(cut);
    EXPECT_EQ(8u, attributes.Value(1));
    EXPECT_EQ(1002u, attributes.Value(2));
    EXPECT_EQ(1031u, attributes.Value(33));
}

TEST_F(HeroAimTest, AHeroCreatedTwiceScalesTheEnergyTableOnce)
{
    const int base[6] = {100, 110, 120, 130, 140, 150};
    SetFishEnergyMax(base);
    _b_active_attribute = true;
    testkit::BodyWriter block;
    for (uint32_t k = 0; k < 59; ++k)
        block.u32(k == 4 ? 150 : 0);
    const std::string body = testkit::WriteGameUnitCreateLayer({}) +
                             testkit::BodyWriter().i32(20).str() + std::string(31 * 4, '\0') + std::string(1, '\0') +
                             block.str();
    for (int created = 0; created < 2; ++created) {
        Hero again(KIND_HERO);
        CNetPacket<1024> packet;
        packet.Append(body.data(), body.size());
        again.LoadFromCreatePacket(packet);
        EXPECT_EQ(20, again.m_ping);
        EXPECT_EQ(150u, again.m_attributes.Value(4));
    }
    EXPECT_EQ(150, _fishEnergyMax[0]);
    EXPECT_EQ(225, _fishEnergyMax[5]);
    _b_active_attribute = false;
    const int defaults[6] = {100, 100, 100, 100, 100, 100};
    SetFishEnergyMax(defaults);
}

TEST_F(HeroAimTest, AnEffectThatEquipsAPieceShowsItOnTheHero)
{
    DatabaseMgr::instance();
    ItemPrototype row;
    row.id = 301;
    row.c4_13[7] = 3;  // slot 2
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&row);
    ground.m_itemRecords[40] = {2, 301, 0, 0, 0};
    ground.m_itemRecords[41] = {1, 301, 0, 0, 0};
    hero.CreateItemByEffect(41);
    EXPECT_EQ(0u, hero.GetUInt32Value(43));
    hero.CreateItemByEffect(40);
    EXPECT_EQ(301u, hero.GetUInt32Value(43));
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

TEST_F(HeroAimTest, TheNextFocusPlayerSkipsTheDeadTheHeroAndTheSkippedOne)
{
    ObjectMgr::newInstance();
    GameUnit* a = AddFish(KIND_PLAYER, 1, 0, 1);
    GameUnit* b = AddFish(KIND_PLAYER, 2, 0, 1);
    GameUnit* c = AddFish(KIND_PLAYER, 3, 0, 1);
    // The drawn-object manager holds them (and frees them with its registries).
    for (GameUnit* unit : ground.m_unitList)
        ObjectMgr::instance()->AddUnit(unit);
    a->SetFocus();
    hero.SwitchToNextFocusPlayer(b->GetGUID());
    EXPECT_TRUE(c->m_bFocus);
    hero.SwitchToNextFocusPlayer(0);  // round the list
    EXPECT_TRUE(a->m_bFocus);
    b->m_bFakeDeathCinematic = c->m_bFakeDeathCinematic = true;
    hero.SwitchToNextFocusPlayer(0);  // no other living player: the focus stays
    EXPECT_TRUE(a->m_bFocus);
    ground.m_unitList.clear();
    testkit::DropActorRegistries();
}

// A watcher without a followed fish picks the next living player in its update.
TEST_F(HeroAimTest, AWatcherWithoutAFocusFollowsTheNextPlayer)
{
    ObjectMgr::newInstance();
    CGameSession* session = CGameSession::newInstance();
    session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER;
    GameUnit* a = AddFish(KIND_PLAYER, 1, 0, 1);
    for (GameUnit* unit : ground.m_unitList)
        ObjectMgr::instance()->AddUnit(unit);
    hero.Update(16);
    EXPECT_TRUE(a->m_bFocus);
    EXPECT_EQ(a->GetGUID(), ObjectMgr::instance()->GetFocusHeroGuid());
    session->m_client.GetCurUser().m_state = 0;
    ground.m_unitList.clear();
    testkit::DropActorRegistries();
    testkit::DropSingleton<CGameSession>();
}

// The screens of a watching hero mirror the followed player: its first item slots, its ink, its
// level on the target panel, and sneaking players faded by side.
TEST_F(HeroAimTest, TheFollowedPlayersItemsInkLevelAndFadedSneakersAreMirrored)
{
    IGM* igm = IGM::newInstance();
    auto* target = new DlgHudTarget(igm, "target");
    igm->SetDlg(IGM::DLG_HUD_TARGET, target);
    auto* watched = dynamic_cast<Player*>(AddFish(KIND_PLAYER, 1, 0, 5, 2));
    GameUnit* mate = AddFish(KIND_PLAYER, 2, 0, 1, 2);
    GameUnit* rival = AddFish(KIND_PLAYER, 3, 0, 1, 4);
    GameUnit* plain = AddFish(KIND_PLAYER, 4, 0, 1, 4);
    ASSERT_NE(nullptr, watched);
    for (GameUnit* unit : ground.m_unitList)
        ground.m_playerList.push_back(unit);
    for (GameUnit* unit : {static_cast<GameUnit*>(watched), mate, rival})
        unit->SetU32Value(23, 0x100);
    plain->GetModel()->m_alphaFactor = 0.7f;
    const int watchedItems[] = {4, 5, 6, 7, 8};
    watched->SetItemsInfo(watchedItems, 5);
    watched->m_auraFlags.set(38);
    const int ownItems[] = {9, 9, 9, 9};
    hero.SetItemsInfo(ownItems, 4);

    hero.SyncFocusHeroInfo(watched);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(4 + slot, hero.GetItemTypeInUI(slot)) << slot;
    EXPECT_EQ(-1, hero.GetItemTypeInUI(4)) << "the copy carries four slots";
    EXPECT_TRUE(igm->IsDrawInk());
    EXPECT_EQ(5, target->GetExpLevel());
    const float nearAlpha = float(_invisible_alpha_value_near) * 0.1f;
    EXPECT_FLOAT_EQ(nearAlpha, watched->GetModel()->m_alphaFactor);
    EXPECT_FLOAT_EQ(nearAlpha, mate->GetModel()->m_alphaFactor) << "a teammate of the followed player";
    EXPECT_FLOAT_EQ(float(_invisible_alpha_value_far) * 0.1f, rival->GetModel()->m_alphaFactor);
    EXPECT_FLOAT_EQ(0.7f, plain->GetModel()->m_alphaFactor) << "a player in sight is left alone";

    watched->m_auraFlags.reset(38);
    watched->SetU32Value(23, 0);
    hero.SyncFocusHeroInfo(watched);
    EXPECT_FALSE(igm->IsDrawInk());
    EXPECT_FLOAT_EQ(1.0f, watched->GetModel()->m_alphaFactor);

    // Following itself, the hero keeps its own slots past the fourth.
    hero.m_items[6] = 12;
    hero.SyncFocusHeroInfo(&hero);
    EXPECT_EQ(12, hero.GetItemTypeInUI(6));
    igm->Release();
    testkit::DropSingleton<IGM>();
}

// The tutorial's pointers on fish: the nearest the lesson names.
class HeroPointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hero = testkit::PlaceTestHero({0, 0, 0});
        hero->m_level = 3;
        cgm = CGM::newInstance();
        tuition = new DlgTuition(cgm, "modeltuition");
        cgm->SetDlg(CGM::DLG_TUITION, tuition);
    }
    void TearDown() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->Release();
        testkit::DropSingleton<IGM>();
        testkit::DropSingleton<CGM>();
        testkit::DropActorRegistries();
    }
    // A computer fish carrying `item` at (x, 9, z); far away in y, which does not count.
    GameNPC* AddFish(int item, float x, float z, int level = 3, bool body = true, bool computer = true)
    {
        auto* fish = new GameNPC(item);
        fish->m_isAI = computer;
        fish->SetGUID(MakeGuid(KIND_NPC, ++serial));
        fish->SetPosition({x, 9, z});
        fish->m_level = level;
        if (body)
            fish->m_pModel = new Model();
        ObjectMgr::instance()->AddUnit(fish);
        return fish;
    }

    Hero* hero = nullptr;
    CGM* cgm = nullptr;
    DlgTuition* tuition = nullptr;
    uint32_t serial = 0;
};

TEST_F(HeroPointerTest, TheNearestFishOfTheLevelAskedFor)
{
    AddFish(1, 4, 0, 1);
    GameNPC* smallNear = AddFish(1, 0, 3, 2);
    AddFish(1, 1, 0, 1, false); // no body
    GameNPC* dying = AddFish(1, 1, 1, 1);
    dying->m_bFakeDeathCinematic = true;
    GameNPC* equal = AddFish(1, 6, 0, 3);
    GameNPC* big = AddFish(1, -7, 0, 5);
    AddFish(1, 0, 1, 2, true, false); // an item fish, not a creature
    const struct {
        int mode;
        GameNPC* expected;
    } cases[] = {{0, smallNear}, {1, equal}, {2, big}, {-1, smallNear}, {3, nullptr}};
    for (const auto& c : cases) {
        bool onScreen = false;
        EXPECT_EQ(c.expected, hero->FindNpcByLevel(c.mode, onScreen)) << c.mode;
        EXPECT_EQ(c.expected != nullptr, onScreen) << c.mode;
    }
}

// A lesson overlay that stays hidden and counts how often it was asked to open: every arrow and
// hand opens it.
class PointerTuitionDlg : public DlgTuition {
public:
    using DlgTuition::DlgTuition;
    void Show(bool show) override { m_shows += show ? 1 : 0; }
    int m_shows = 0;
};

TEST_F(HeroPointerTest, ArrowsPointAtTheFishTheLessonNames)
{
    auto* overlay = new PointerTuitionDlg(cgm, "modeltuition");
    cgm->SetDlg(CGM::DLG_TUITION, overlay);
    tuition = nullptr;
    AddFish(2, 1, 0);
    AddFish(17, 5, 5);
    AddFish(13, 8, 0);
    const eng::core::vector2d<float> offset(4, -6);
    hero->DrawArrowOnNPC(5, offset); // 17 is of item 5's family
    EXPECT_EQ(1, overlay->m_shows) << "a fish on screen";
    hero->DrawArrowOnNPC(9, offset);
    EXPECT_EQ(1, overlay->m_shows) << "no fish carries item 9";
    hero->DrawArrowOnNearestManualNPC(); // 17 and 13 are hit by hand, 2 is not
    EXPECT_EQ(2, overlay->m_shows);
    hero->DrawArrowOrHandOnAI(-1, false, 24);
    EXPECT_EQ(3, overlay->m_shows);
}

// The in-match options screen standing open, and a lesson overlay counting its returns.
class PointerOptionsDlg : public TestDlg {
public:
    using TestDlg::TestDlg;
    bool IsShow() override { return m_open; }
    bool m_open = true;
};

// While the match options are open every pointer call only brings the lesson's overlay back;
// once they close, the pointers are drawn again.
TEST_F(HeroPointerTest, OpenMatchOptionsOnlyBringTheOverlayBack)
{
    AddFish(17, 5, 5);
    IGM* igm = IGM::newInstance();
    auto* options = new PointerOptionsDlg(igm, "options");
    igm->SetDlg(IGM::DLG_IN_GAME_MENU, options);
    auto* overlay = new PointerTuitionDlg(cgm, "modeltuition");
    cgm->SetDlg(CGM::DLG_TUITION, overlay);
    tuition = nullptr;

    hero->DrawArrowOnNPC(5, {0, 0});
    hero->DrawArrowOnNearestManualNPC();
    hero->DrawArrowOrHandOnAI(-1, false, 24);
    EXPECT_EQ(3, overlay->m_shows);

    options->m_open = false;
    hero->DrawArrowOnNPC(5, {0, 0});
    EXPECT_EQ(4, overlay->m_shows) << "the arrow is drawn again";
}

TEST(HeroPointerItems, ManualHitItems)
{
    for (int type : {3, 5, 13, 17, 22, 23, 37, 45, 46})
        EXPECT_TRUE(IsManualHitItem(type)) << type;
    for (int type : {-1, 0, 4, 14, 44, 47, 94})
        EXPECT_FALSE(IsManualHitItem(type)) << type;
}

} // namespace
