// Emotes, creature effects and the chat's expression: what the server makes a unit play, and
// the expression request as it goes out.
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/UiStringsFixture.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// The texts the session shows in the overlay's message box.
class RecordingNotices : public ICommonScreens {
public:
    bool ShowMessage(int /*layout*/, const std::string& text, int /*style*/) override
    {
        notices.push_back(text);
        return true;
    }
    std::vector<std::string> notices;
};

class GameSessionEmotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        server = ObjectServer::newInstance();
        server->AddClient(ObjectMgr::newInstance());
        CreatureAnimation wave;
        wave.id = 40;
        wave.c1 = "wave";
        DatabaseMgr::GetTable<CreatureAnimation>(false, true);
        DatabaseMgr::GetTable<CreatureAnimation>(false)->AddEntry(&wave);
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        delete DatabaseMgr::s_instance.exchange(nullptr);
        ui::ResetScreens();
        CGameSession::s_instance = nullptr;
        delete session;
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    // A player the registry knows, with a bare model.
    Player* MakePlayer(uint32_t serial, eng::core::vector3d<float> at)
    {
        CNetPacket<16> none;
        auto* player = dynamic_cast<Player*>(server->SpawnUnit(MakeGuid(KIND_PLAYER, serial), none, false));
        if (player) {
            player->m_pModel = new Model();
            player->SetPosition(at);
        }
        return player;
    }

    testkit::UiStrings strings{1200};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// The flag picks which of the two animations the row names; the unit turns to its target first.
TEST_F(GameSessionEmotesTest, AnEmoteTurnsToTheTargetAndPlaysOnOneOfTheTwoLayers)
{
    Player* dancer = MakePlayer(1, {0, 0, 0});
    Player* target = MakePlayer(2, {0, 0, 10});
    ASSERT_TRUE(dancer && target);
    const struct {
        uint8_t secondary;
        const char* prim;
        const char* sec;
    } rows[] = {{1, "swim", "wave"}, {0, "wave", ""}};
    for (const auto& r : rows) {
        dancer->SetPrimAnm("swim");
        dancer->SetSecAnm("");
        dancer->SetDirectionAtOnce({1, 0, 0});
        Receive(266, BodyWriter().guid(dancer->GetGUID()).guid(target->GetGUID()).u32(40).u32(0).u8(r.secondary).str());
        EXPECT_EQ(std::string(r.prim), dancer->m_primAnm) << int(r.secondary);
        EXPECT_EQ(std::string(r.sec), dancer->m_secAnm) << int(r.secondary);
        EXPECT_NEAR(1.0f, dancer->GetDirectionTar().Z, 1e-5f) << "turns to the target";
    }
}

// A hidden unit still turns but plays nothing; an unknown row or unit changes nothing.
TEST_F(GameSessionEmotesTest, HiddenUnitsAndUnknownRowsPlayNothing)
{
    Player* dancer = MakePlayer(1, {0, 0, 0});
    ASSERT_NE(nullptr, dancer);
    dancer->SetPrimAnm("swim");
    Receive(266, BodyWriter().guid(dancer->GetGUID()).guid(0).u32(41).u32(0).u8(0).str());
    dancer->SetVisible(false);
    Receive(266, BodyWriter().guid(dancer->GetGUID()).guid(0).u32(40).u32(0).u8(0).str());
    Receive(266, BodyWriter().guid(MakeGuid(KIND_PLAYER, 99)).guid(0).u32(40).str());
    Receive(266, BodyWriter().guid(dancer->GetGUID()).str());
    EXPECT_EQ("swim", dancer->m_primAnm);
}

// Only another human's drawn fish takes its eyes from the server: the hero's own choice is not
// played back to it, and a computer player (kind 0xC80A) keeps the eyes this client gives it.
TEST_F(GameSessionEmotesTest, OnlyAnotherHumansExpressionIsTakenFromTheServer)
{
    const struct {
        uint32_t kind;
        bool hero;
        bool drawn;
        bool follows;
    } rows[] = {{KIND_PLAYER, false, true, true},
                {KIND_PLAYER, false, false, false},
                {KIND_PLAYER, true, true, false},
                {KIND_HERO, false, true, false}};
    uint32_t serial = 1;
    for (const auto& r : rows) {
        CNetPacket<16> none;
        const uint64_t guid = MakeGuid(r.kind, serial++);
        auto* fish = dynamic_cast<GameUnit*>(server->SpawnUnit(guid, none, false));
        ASSERT_NE(nullptr, fish) << std::hex << r.kind;
        fish->m_pModel = new Model();
        fish->CreateExpressionMgr();
        ASSERT_NE(nullptr, fish->GetExpressionMgr());
        if (r.drawn)
            ObjectMgr::s_instance->AddUnit(fish);
        ObjectMgr::s_instance->SetHeroGuid(r.hero ? guid : 0);
        const int before = fish->GetExpressionMgr()->GetCurrentExpression();
        ASSERT_NE(ExpressionStateManager::EXPRESSION_SCARED, before);
        Receive(2402, BodyWriter().guid(guid).u32(ExpressionStateManager::EXPRESSION_SCARED).str());
        EXPECT_EQ(r.follows ? int(ExpressionStateManager::EXPRESSION_SCARED) : before,
                  fish->GetExpressionMgr()->GetCurrentExpression())
            << std::hex << r.kind << r.hero << r.drawn;
    }
    Receive(2402, BodyWriter().guid(MakeGuid(KIND_PLAYER, 99)).u32(3).str());
    Receive(2402, BodyWriter().u8(1).str());
}

// The id goes out as the platform writes it: with its zero byte when it fits, else its first
// eleven bytes; the text after the flag is counted without a zero byte.
TEST_F(GameSessionEmotesTest, TheExpressionRequestCarriesTheIdCutToElevenBytes)
{
    const struct {
        const char* id;
        std::string idBytes;
    } rows[] = {{"abc", std::string("\x04\x00" "abc\0", 6)}, {"abcdefghijkl", std::string("\x0B\x00" "abcdefghijk", 13)}};
    for (const auto& r : rows) {
        sent.clear();
        session->SendUseEffectExpression(_UserId(r.id), "hi", 7, true);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(154, sent[0].code);
        EXPECT_EQ(r.idBytes + BodyWriter().u32(7).u8(1).u16(2).str() + "hi", sent[0].body) << r.id;
    }
}

TEST_F(GameSessionEmotesTest, OnlyASuccessfulExpressionIsReported)
{
    RecordingNotices screens;
    ui::RegisterScreens({.common = &screens});
    const struct {
        std::string body;
        size_t notices;
    } rows[] = {{BodyWriter().u8(1).str(), 0}, {BodyWriter().u8(0).str(), 1}, {"", 2}};
    for (const auto& r : rows) {
        Receive(155, r.body);
        EXPECT_EQ(r.notices, screens.notices.size());
    }
    ASSERT_FALSE(screens.notices.empty());
    EXPECT_EQ("ui1181", screens.notices.back());
}

} // namespace
