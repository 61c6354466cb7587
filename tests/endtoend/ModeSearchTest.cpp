// Before a match, over the local server: the account's modes arrive after the login; a mode that
// costs more power than the player has brings up the power offer, whose confirmation buys the
// power goods; a mode search, a room creation and a one-player level then reach the lobby with
// their exact conditions. Then a second, scripted user logs in beside the client: the client's
// invitations reach it under the rate limit, and its own invitation, accepted by the client,
// leads the client into its room. The mode-choice, level and invitation screens are not built:
// the script asks the game for what they ask it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/TeamMessages.h"
#include "support/ScriptedLobbyUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

// The invitations' clock, moved by the script.
long s_inviteSeconds = 1000;
long InviteSeconds()
{
    return s_inviteSeconds;
}

// What the scripted user saw of an invitation: its inviter's name and its message.
bool ReadInvitationSeen(const std::vector<uint8_t>& body, std::string& inviterName, std::string& message)
{
    authoring::LobbyBodyReader r(body);
    int32_t result = -1;
    uint32_t ggi = 0, unused = 0;
    std::string id, name;
    return r.I32(result) && r.U32(ggi) && r.U32(unused) && r.UserId(id) && r.Str(name) && r.UserId(id) &&
           r.Str(inviterName) && r.Str(message) && result == 0;
}

// A match team's invitation as the lobby passes it on, read as a client reads it.
bool ReadTeamInvitation(const std::vector<uint8_t>& body, CTTeamInviteRequest& invitation)
{
    CNetPacket<1024> p(OP_CT_TEAM_INVITE);
    p.Append(body.data(), body.size());
    invitation.loadFromNetPack(p);
    return !p.ReadFailed();
}

// The scripted user's own invitation of the client into its team, for mode 16 with four players.
std::vector<uint8_t> CoralsTeamInvitation()
{
    CTTeamInviteRequest invitation;
    invitation.m_inviter.m_userId = "10002";
    invitation.m_inviter.m_name = "Coral";
    invitation.m_invitee = "10001";
    invitation.m_game.m_attrs[2].m_int = 16;
    invitation.m_game.m_byte2 = 4;
    CNetPacket<1024> p;
    invitation.toNetPack(p);
    return std::vector<uint8_t>(p.Data(), p.Data() + p.Size());
}

// The scripted user beside the client: logs in, takes the client's invitations into a room and
// into its team, invites the client into its own team and into a room, and hears the client's
// answer. Each step is one frame's work.
struct InvitationRoad {
    uint16_t lobbyPort = 0;
    testkit::ScriptedLobbyUser coral;
    bool loggedIn = false;
    int refusedTipType = 0;
    std::vector<std::string> invitations; // "inviter: message" as received
    bool answerRead = false;
    uint8_t answerAccept = 0;
    std::string answerFrom;
    bool joinAsked = false;
    // The client's team invitation as the scripted user read it, and what the client sent it with.
    bool teamInvitationRead = false;
    CTTeamInviteRequest teamInvitation;
    uint64_t selectedFish = 0;
    int teamMode = -1;
    std::string teamTip;

    void Step(Game& game, uint64_t step)
    {
        if (teamTip.empty())
            if (CGM* cgm = CGM::s_instance.get())
                if (auto* tip = dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)))
                    for (const auto& msg : tip->GetMsgs())
                        if (msg.text.find("Coral") != std::string::npos)
                            teamTip = msg.text;
        const _UserId coralId("10002");
        std::vector<uint8_t> body;
        std::string inviter, message;
        switch (step) {
        case 0:
            loggedIn = coral.Connect(lobbyPort) && coral.LogIn("coral", 1001);
            // Two invitations at once: the second is held back with the tip.
            game.SendInviteMsg(coralId, false);
            game.SendInviteMsg(coralId, false);
            if (CGM* cgm = CGM::s_instance.get())
                if (auto* tip = dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)))
                    refusedTipType = tip->GetCurMsgType();
            break;
        case 1:
            // 30 s later it is still held back, at 31 s it goes.
            s_inviteSeconds += 30;
            game.SendInviteMsg(coralId, false);
            s_inviteSeconds += 1;
            game.SendInviteMsg(coralId, false);
            break;
        case 2:
            // Into each other's match team: the client's goes with its selected fish.
            s_inviteSeconds += 31;
            game.SendInviteMsg(coralId, true);
            if (CGameSession* session = CGameSession::s_instance.get())
                selectedFish = session->m_characterGuid;
            teamMode = game.GetGameModeID();
            coral.Send(OP_CT_TEAM_INVITE, CoralsTeamInvitation());
            break;
        case 3:
            teamInvitationRead = coral.Receive(OP_CT_TEAM_INVITE, body, 1000) && ReadTeamInvitation(body, teamInvitation);
            break;
        case 4:
            while (coral.Receive(0x2122, body, 300))
                if (ReadInvitationSeen(body, inviter, message))
                    invitations.push_back(inviter + ": " + message);
            // The scripted user answers and invites the client into the game room.
            coral.Send(0x1223, authoring::LobbyBody().UserId("10001").U8(1).bytes());
            coral.Send(0x1222, authoring::LobbyBody().U32(80).UserId("10001").Str("5,4").bytes());
            break;
        case 5:
            game.AcceptUserInvite(coralId, "Coral", 5, 80);
            break;
        case 6:
            // Its own answer's outcome came first; the client's answer follows.
            while (!answerRead && coral.Receive(0x2123, body, 1000)) {
                authoring::LobbyBodyReader r(body);
                int32_t result = -1;
                uint32_t ggi = 0;
                std::string id, name;
                answerRead = r.I32(result) && r.U32(ggi) && r.UserId(id) && r.Str(name) && r.UserId(answerFrom) &&
                             r.Str(name) && r.U8(answerAccept) && result == 0 && answerFrom == "10001";
            }
            // The aquarium screen's update carries the accepted invitation out.
            game.AcceptInviteGame();
            joinAsked = true;
            break;
        default:
            break;
        }
    }
};

// The script's road: login, the modes, the power offer and its confirmation, then the three
// room requests on consecutive frames, then the invitations.
struct ModeRoad {
    std::string discovery;
    uint64_t loginFrame = 0;
    bool guestLogin = false;
    uint64_t modesFrame = 0;
    uint64_t offerFrame = 0;
    uint64_t pressFrame = 0;
    uint64_t requestsFrame = 0;
    size_t modeCount = 0;
    // The special item mode 16 allows, as the kit's item table describes it: subclass, effect.
    uint32_t specialSubclass = 0, specialEffect = 0;
    std::string offerText;
    bool offerRead = false;
    testkit::RgbaImage offer;
    float yesX = 0, yesY = 0;
    InvitationRoad invitations;

    void Step(EndToEndRun::Frame& frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::getInstance();
        if (!session || !game)
            return;
        if (!loginFrame) {
            LGM* lgm = LGM::s_instance.get();
            if (!lgm || !lgm->GetMovie())
                return;
            vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", discovery.c_str(), "", "", 0, "reefdb");
            session->StartSession("", _UserId(), "", false);
            loginFrame = frame.number;
            return;
        }
        if (!guestLogin && g_bShowHasChooseLoginMode) {
            guestLogin = true;
            session->StartSession("", _UserId(), "", false);
        }
        Aquarium* aquarium = Aquarium::s_instance.get();
        if (!modesFrame) {
            if (aquarium && aquarium->GetFishNum(false) > 0 && !game->m_vecGameModes.empty()) {
                modesFrame = frame.number;
                modeCount = game->m_vecGameModes.size();
                CTableCache<ItemPrototype>* items = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
                if (const ItemPrototype* item = items ? items->GetEntry(_special_item_list[16][0]) : nullptr) {
                    specialSubclass = item->kind;
                    specialEffect = item->c4_13[5];
                }
            }
            return;
        }
        DlgMsgBox* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        if (!offerFrame) {
            // The mode-choice screen's power check on a tap of mode 16; the first asks the server
            // for the power goods, a later one finds them.
            if (!game->CheckHasEnoughPower(16, true, nullptr) && box && !box->GetQueue().empty()) {
                offerFrame = frame.number;
                offerText = box->GetQueue().back().text;
            }
            return;
        }
        if (!offerRead && frame.number == offerFrame + 20) {
            offerRead = frame.read(offer);
            if (fplayer::character* yes = box ? box->FindChildCharacter("btnYes") : nullptr)
                EndToEndRun::ScreenPointOf(yes, yesX, yesY);
            EndToEndRun::Touch(true, yesX, yesY);
            pressFrame = frame.number;
            return;
        }
        if (pressFrame && frame.number == pressFrame + 2) {
            EndToEndRun::Touch(false, yesX, yesY);
            return;
        }
        if (requestsFrame && frame.number >= requestsFrame + 10 && (frame.number - requestsFrame) % 10 == 0)
            invitations.Step(*game, (frame.number - requestsFrame) / 10 - 1);
        if (!pressFrame || frame.number < pressFrame + 30 || requestsFrame)
            return;
        // A search of mode 5, a room of mode 16 on map 1, the first level of chapter 1.
        if (!requestsFrame)
            requestsFrame = frame.number;
        for (const auto& [mode, create] : {std::pair{5u, false}, std::pair{16u, true}}) {
            GameInfo info;
            game->PrepareGameInfo(info, game->GetGameModeInfoInMax(mode), nullptr);
            game->SetGameInfoEx(info, false);
            game->SearchOrCreateGameRoom(nullptr, create, int(mode), 1, nullptr, 1);
        }
        if (GameLevelMgr* levels = game->GetGameLevelMgr())
            game->StartGameLevel(levels->GetGameLevel(1, 1));
    }
};

} // namespace

TEST(EndToEnd, ModeSearchCreateAndLevelStart)
{
    EndToEndRun run;
    // The script searches a room and starts a level in one frame, so each join reply meets the
    // leave already on its way and is told.
    run.AllowRepeatedWarning("HandleJoinRoomRet(), error state");
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../modes.scenario";
    {
        std::ofstream out(scenario);
        // An account of level 0, whose record the server still sends after the fish list.
        out << "modes.power_current = 2\nstore.power_price = 40\naccount.level = 0\n"
               "modes.records = 5/1/4/2,16/1/4/2,9/1/1/1\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 900;
    ModeRoad road;
    road.discovery = run.DiscoveryUrl();
    road.invitations.lobbyPort = run.LobbyPort();
    Game::SetSecondsClockForTesting(&InviteSeconds);
    struct RestoreClock {
        ~RestoreClock() { Game::SetSecondsClockForTesting(nullptr); }
    } restoreClock;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& frame) { road.Step(frame); });
    // The join that follows the accepted invitation is the last request.
    run.StopWhen([&] {
        return road.invitations.joinAsked && LineWith(run.ServerLines(), {"CL_JOIN_ROOM", "room=80"}) != "";
    });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(road.modesFrame, 0u) << "the account's modes never arrived; the server's log:\n" << log;
    EXPECT_EQ(road.modeCount, 3u);
    EXPECT_EQ(road.specialSubclass, 9u);
    EXPECT_EQ(road.specialEffect, 11u);
    EXPECT_NE(LineWith(lines, {"SYNC_ACCOUNT_SPECIAL_CONFIG", "full=1"}), "");
    ASSERT_NE(road.offerFrame, 0u) << "the power offer was never shown";
    // The account's level (0) is one below the goods' level: 116 % of the price.
    EXPECT_EQ(road.offerText, "Pay 46 pearls for 5 power?");
    EXPECT_NE(LineWith(lines, {"GET_SPECIFIC_STORE", "store=1073"}), "");
    ASSERT_TRUE(road.offerRead);
    const std::string mismatch =
        testkit::matchReference(road.offer, testkit::ReferencePath("power_offer.png"), "power_offer", 8, 0.01);
    EXPECT_EQ(mismatch, "");
    EXPECT_NE(LineWith(lines, {"BUY_ACCOUNT_ITEM", "buyer=\"10001\" store=1073 option=0 discount=100 extra=0"}), "")
        << log;

    // Conditions in order: game rooms, the newcomer grade (the account's level 0 is within it),
    // no tutorial, players, then the mode's own.
    ASSERT_NE(road.requestsFrame, 0u);
    const std::string common = "key=1 compare=1 type=1 value=2 key=7 compare=1 type=1 value=1 key=9 compare=1 type=1 "
                               "value=2 key=5 compare=1 type=1 value=";
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "4 key=2 compare=1 type=1 value=5 search=\"\""}), "") << log;
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "4 key=2 compare=1 type=1 value=16 key=17 compare=1 type=1 "
                                                          "value=0 key=3 compare=1 type=1 value=1 key=6 compare=1 "
                                                          "type=0 text=\"Diver\""}),
              "")
        << log;
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "1 key=15 compare=1 type=1 value=1 key=16 compare=1 type=1 "
                                                          "value=1 key=18 compare=1 type=1 value=2 key=2 compare=1 "
                                                          "type=1 value=12 key=3"}),
              "")
        << log;

    // The invitations: the second at once and the one 30 s later were held back; the rest
    // reached the scripted user, whose invitation the client accepted and followed.
    EXPECT_TRUE(road.invitations.loggedIn);
    EXPECT_EQ(road.invitations.refusedTipType, 3);
    EXPECT_EQ(road.invitations.invitations, (std::vector<std::string>{"Diver: 12,1", "Diver: 12,1"}));
    std::vector<std::string> sent;
    for (const std::string& line : lines)
        if (line.find("CL_INVITE room=") != std::string::npos && line.find("invitee=\"10002\"") != std::string::npos)
            sent.push_back(line);
    EXPECT_EQ(sent.size(), 2u) << log;
    EXPECT_TRUE(road.invitations.answerRead);
    EXPECT_EQ(road.invitations.answerFrom, "10001");
    EXPECT_EQ(road.invitations.answerAccept, 1);
    EXPECT_NE(LineWith(lines, {"CL_INVITE_REPLY", "inviter=\"10002\" accept=1"}), "") << log;
    // The team invitations: the client's reached the scripted user with the fish it plays (a
    // 64-bit unsigned attribute) and its game.
    ASSERT_TRUE(road.invitations.teamInvitationRead) << log;
    const CTTeamInviteRequest& team = road.invitations.teamInvitation;
    EXPECT_EQ(std::string(team.m_inviter.m_userId.c_str()), "10001");
    EXPECT_EQ(std::string(team.m_invitee.c_str()), "10002");
    const ObjAttrValue& fish = team.m_inviter.m_attrs.Get(64);
    EXPECT_EQ(fish.m_type, ObjAttrValue::T_UINT64);
    EXPECT_EQ(fish.As<uint64_t>(), road.invitations.selectedFish);
    EXPECT_NE(road.invitations.selectedFish, 0u);
    EXPECT_EQ(team.m_game.m_attrs.at(2).m_int, road.invitations.teamMode);
    EXPECT_NE(LineWith(lines, {"CT_TEAM_INVITE", "invitee=\"10002\""}), "") << log;
    // The client, in game room 80 by then, does not announce an invitation into a team.
    EXPECT_NE(LineWith(lines, {"CT_TEAM_INVITE", "invitee=\"10001\""}), "") << log;
    EXPECT_EQ(road.invitations.teamTip, "");
    EXPECT_NE(LineWith(lines, {"CL_JOIN_ROOM", "room=80", "key=7"}), "") << log;
}
