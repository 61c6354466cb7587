#pragma once
// The one object through which the game talks to the operator's servers: platform events
// arrive as On... callbacks, game packets are dispatched by operation code to Handle...
// members, and every Send... builds one request on the stack and hands it to the client.
#include "Game/Network/GameRoom.h"
#include "Game/Network/ReefgemPlus.h"
#include "Game/data/AccountInfo.h"
#include "Game/data/ShopRows.h"
#include "base/network/NetPacket.h"
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Hero;
class PlayGround;
class Item;
class Unit;
class SubstanceObject;

enum WebLogType { WEBLOG_KICK = 3, WEBLOG_GS_LOGIN = 4, WEBLOG_CHARACTER_LOGIN = 5 };

class CGameSession : public ReefgemPlus, public Singleton<CGameSession> {
public:
    typedef void (CGameSession::*PacketHandler)(INetPacket&);
    static constexpr unsigned kHandlerCount = 2444;
    // Longest text a request carries.
    static constexpr size_t kMaxSentText = 10240;

    CGameSession();
    ~CGameSession() override;

    // ---- platform callbacks, in the observer's order ----
    void OnConnectionLost(int) override;
    void OnLoginRet(int result) override;
    bool OnRegister() override;
    void OnSearchRoomRet(int result, const std::vector<RoomProperty>& rooms, uint32_t page) override;
    void OnSearchRoomByUserRet(int result, const std::vector<UserLocation>& locations, uint32_t page) override;
    void OnJoinRoomRet(int result, uint32_t roomId, USER_ROLE role) override;
    void OnLeaveRoomRet(int) override {}
    void OnLogoutRet(int) override;
    void OnKickout(int) override;
    void OnUserJoinRoom(const vkrn::User& user, USER_ROLE role) override;
    void OnUserLeaveRoom(const vkrn::User& user, USER_ROLE role) override;
    void OnAddGood(const _UserId& giver, const _UserId& receiver) override;
    void OnUserPortraitLoaded(const char* fileName, const std::string& data) override;
    // A lobby or room chat line (every channel but the system ones) reaches the overlay's chat.
    void OnChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, uint32_t extra, const _UserId& sender,
                   const char* senderName, const _UserId& receiver, const char* receiverName,
                   const char* text) override;
    // A system-channel message: announcements carrying '|' fields are rebuilt into marked-up lines.
    void OnSysMsg(MESSAGE_TYPE type, const _UserId& receiver, const char* receiverName, const char* text) override;
    void OnConfigUpdate(const char* text) override;
    // Friend changes and invitations become system lines, notices, tips and invitation entries.
    void OnAddFriendRet(int result, const vkrn::User& other, bool flag) override;
    void OnDelFriendRet(int result, const _UserId& removed, const char* name, bool) override;
    void OnInvite(int result, const _UserId& inviter, const char* inviterName, uint32_t, const _UserId& invited,
                  const char* invitedName, const RoomProperty& room, const char* extra, INVITE_TYPE type) override;
    void OnInviteReply(int result, const _UserId& answering, const char* answeringName, const _UserId& inviter,
                       const char* inviterName, uint32_t, bool accepted) override;
    void OnFriendOnline(const _UserId& user, const char* name) override;
    void OnFriendOffline(const _UserId& user, const char* name) override;
    void OnUserInfoUpdate(const _UserId& id) override;
    void OnUserAttrUpdate(const _UserId& id, const uint32_t& key, const ObjAttrValue& oldValue,
                          const ObjAttrValue& newValue) override;
    void OnUpdateUserCurrency(const _UserId& id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) override;
    void OnUserFriendsInfoUpdate() override;
    void OnAddFollowerNotify(const FriendInfo_V3& follower, bool flag) override;
    void OnRecommendedFriends(const std::vector<UserInfo_V2>& users) override;
    void OnNewMailNotify(const _UserId&, uint32_t) override {}
    // The own user's scores reach the own profile.
    void OnUserLeaderboardScoreRet(int, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&, const char*,
                                   bool) override;
    // The own and the team's rank changed: a pop-up, and the change kept.
    void OnTeamLeaderboardScoreRankChanged(uint32_t board, int a, int b, const char* name) override
    {
        OnRankChanged(board, a, b, name);
    }
    void OnUserLeaderboardScoreRankChanged(uint32_t board, int a, int b, const char* name) override
    {
        OnRankChanged(board, a, b, name);
    }
    void OnLeaderboardListRet(int, const std::string&, const std::vector<LEADERBOARD_CLASS>&,
                              const std::vector<LEADERBOARD_VIEW>&) override;
    // A leaderboard page for the rank manager and the ranking screens.
    void OnLeaderboardRankRet(int result, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                              const std::vector<USER_RANK_SCORE_INFO>& records) override;
    // The guild's record changed: nothing shows it here.
    void OnGuildInfoUpdate(uint32_t) override {}
    // Guild answers and notices reach the guild dialogs, the chat, notices and tips.
    void OnGetGuildListRet(int result, uint32_t first, uint32_t second, const char* filter,
                           const std::vector<GUILD_BRIEF_INFO>& guilds) override;
    void OnGetGuildDetailRet(int result, const GUILD& guild, const std::map<_UserId, vkrn::User>& members) override;
    void OnGetGuildApplicationCountRet(int result, uint32_t count) override;
    void OnGetGuildApplicationsListRet(int result, const std::vector<GUILD_APPLICATION_INFO>& applications) override;
    void OnGuildNotify(int result, const _UserId& op, GUILD_OPERATE_TYPE kind, const _UserId& target, int a, int b,
                       const char* text) override;
    void OnGuildInvitation(const std::vector<GuildInvitation>& invitations) override;
    void OnGuildAddMember(const vkrn::User& member) override;
    void OnCreateGuildRet(int result) override;
    // 1 when the player entered a guild through the guild screens: joining then opens the own guild.
    int m_guildEntry = 0;
    // Horn items the user holds: the chat panel shows the count and sends on the horn channel only with one.
    int m_hornItemCount = 0;
    // The account's count shown in the player information's fourth box; no answer sets it yet.
    int32_t m_accountBoxCounter = 0;
    void OnSendFlowerRet(int) override {}
    // Someone sent flowers: a line in the chat and, when asked, the flowers' effect on the chat panel.
    void OnSendFlowerMessage(const _UserId& sender, const char* senderName, const _UserId& receiver,
                             const char* receiverName, uint32_t kind, uint32_t, uint32_t showEffect,
                             const char* effect) override;
    void OnQueryGameModeUserCountRet(int result, const std::vector<GameModeUserCount>& counts) override;
    void OnEnterGameModeRet(int result, const GameInfo& info, const ObjAttrs& attrs) override;
    void OnLeaveGameModeRet(int) override {}
    void OnUpdateGameModeInfo(const GameInfo& info, const std::vector<GameUserInfo>& users, uint32_t a,
                              uint32_t b) override;
    void OnQuickPlayRet(int result) override;
    void OnTeamInviteRet(int result, const vkrn::User& invitee) override;
    void OnTeamInviteReply(const vkrn::User& user, bool accepted, TEAM_INVITE_REPLY_REASON) override;
    void OnTeamInvite(const _UserId& inviter, const char* inviterName, const GameInfo& info) override;
    void OnTeamInviteReplyRet(int result, const vkrn::User& inviter, bool accepted, const GameInfo& info) override;
    // Answers a team invitation; the answer carries this player's character.
    void SendTeamInviteAnswer(const _UserId& inviter, bool accept);
    void OnLeaveTeamRet(int) override;
    void OnTeamUpdate(const TeamInfo& team) override;
    void OnUserJoinTeam(const TeamMemberInfo& member) override;
    void OnUserLeaveTeam(const vkrn::User& user, MEMBER_LEAVE_REASON reason) override;
    void OnChangeTeamLeaderRet(int) override {}
    void OnTeamLeaderChanged(const vkrn::User& user) override;
    void OnChangeGameModeRet(int result) override;
    void OnGameModeChanged(const GameInfo& info) override;
    void OnReadyInTeamRet(int) override {}
    void OnStartMatchingRet(int result) override;
    void OnCancelMatchingRet(int) override {}
    void OnTeamMemberStatusChanged(const vkrn::User& user, TEAM_MEMBER_STATUS status) override;
    void OnTeamMatching(uint32_t value) override;
    void OnTeamMatchResult(int result, const std::vector<TeamInfo>& teams) override;
    void OnTeamCreateRoomResult(int result, const RoomProperty& room) override;
    void OnUpdateCharacterData(const _UserId&, const ObjAttrs&, IStreamBuffer& data) override;
    void OnExistsUnfinishedGame(int result, const GameInfo& info, const std::vector<TeamInfo>& teams,
                                const RoomProperty& room) override;
    void OnResumeUnfinishedGameResponse(int) override {}
    void OnNotification(uint32_t type, const ObjAttrs& attrs) override;
    int OnHandlePlayPacket(INetPacket& p) override;

    // ---- life cycle and dispatch ----
    virtual void InitPacketHandlerTable();
    virtual int HandlePacket(INetPacket* p);
    virtual int InitSession(const char* account, const _UserId& userId, const char* password, bool useGivenLogin);
    virtual int FiniSession() { return 1; }
    virtual int Update(int);
    void StartSession(const char* account, const _UserId& userId, const char* password, bool useGivenLogin);
    // The handler of a code (empty past the table or for a code nobody handles).
    PacketHandler GetHandler(unsigned code) const { return code < kHandlerCount ? m_handlers[code] : nullptr; }

    // ---- sending ----
    // Every request leaves through here; a test may watch what leaves.
    // False when the packet could not go (no game-server room joined): nothing waits for it then.
    bool SendGamePacket(const INetPacket& p);
    // The game server's room is joined: game packets go out (before that they are dropped).
    bool InGameServerRoom() const;
    // How long a match's game server may send nothing before its connection counts as lost.
    static constexpr uint32_t kMatchSilenceMs = 15000;
    // The match state runs (its loading, play and end).
    static bool InMatch();
    std::function<void(const INetPacket&)> m_sendTap;
    void SendUseItemRequest(INetPacket& p) { SendGamePacket(p); }

    // ---- rooms, login, search and join ----
    void RefreshRoom();
    void SearchAndJoinAquariumRoom();
    int SearchRoom(const RoomSearchAttributes& attrs, unsigned a, unsigned b, unsigned page);
    int SearchRoomByUserName(const char* name, unsigned page);
    int SearchRoomByFriends(unsigned page);
    int JoinGamePlayRoom(unsigned roomId, bool asObserver, bool flag);
    void SendChangeRoomSeat(int seat);
    // The longest start count-down a room-ready message may ask for.
    static constexpr uint32_t kMaxRoomReadyMs = 600000;
    void SendCheckReady(bool ready);
    void SendReadyInPlayGround();
    // 1 pauses the match, 0 resumes it.
    // A pause (not 0) also ends the hero's speed-up.
    void SendPauseGame(int pause);
    // The match is finished on this side (2436).
    void SendFinishGame(int result);
    // Asks for the game-mode synchronisation (137); 1 from the character list, 0 for a power refill.
    void SendSyncAccountSpecialConfig(bool full);
    // Tutorials switch the dungeon script (2435).
    void SendChangeDungeonScript(int script);
    // Payments in a match: a rebirth (106), an item slot (138), the mode's function (153).
    void SendTakeRebornMoney(bool useCoin, int cost, int mode);
    void SendAddGameItemSlot(bool useCoin, int cost, int mode);
    void SendCallGameModeFunction(bool useCoin, int cost, int mode);
    void SendGameRoomInvite();

    // ---- characters and map loading ----
    void SendCreateCharacter(const char* name, uint8_t a, uint8_t b, uint16_t c, uint8_t d, uint8_t e, uint8_t f,
                             uint8_t g);
    void SendReqListCharacter();
    // One entry of the player's action log (a u32 code).
    void SendActionLog(uint32_t code);
    void SendBuyGameModePassport(uint32_t mode);
    void SendSelectCharacter(unsigned long long guid);
    void SendLogoutCharacter(unsigned long long guid);
    void SendLoadMapFinish();
    void SendGetOtherAccountCharacters(const _UserId& user, int value);
    void OnHeroCreated() {}
    // Asks nothing: the quest status of objects is not kept by this client.
    void SendRequestObjectQuestStatus(const SubstanceObject*) {}
    // Deletes the local hero, if any, and forgets it everywhere.
    void ReleaseHero();
    Hero* GetHero() const { return m_hero.get(); }
    // The session owns the hero it is given; an earlier one is released.
    void SetHero(std::unique_ptr<Hero> hero);

    // ---- the hero's movement ----
    // The player-state packet the state calls for (336, 337, 339, 343 or 344; none for a
    // jump, drop or landing); the hero's heartbeat restarts after one goes out.
    void SendPlayerState(int state, Hero* hero, bool keepPosture);
    // Game packet 338: the hero turned.
    void SendStartTurn(Hero* hero);
    // The packet a state is reported with; 0 for none.
    static uint16_t PlayerStateOpcode(int state, bool diving, bool keepPosture);
    // Whether a tower mode's new upgrade points for the focus player play the upgrade signal.
    static bool TowerUpgradeSignalled(int previous, int points, const PlayGround& ground, uint64_t focus);
    // Game packet 154: an expression played on another player, with a chat text.
    void SendUseEffectExpression(const _UserId& target, const char* text, unsigned expression, bool flag);
    // Game packet 2383: one fish ate another, the eater first.
    void SendClientHit(uint64_t eater, uint64_t eaten);

    // ---- user queries ----
    bool IsCurUserInGame() const { return m_gameRoom.m_roomId != 0; }
    const char* GetUserNameByUid(const _UserId& id);
    // The member's id; an empty id for an index outside the game room.
    const _UserId& GetUserUidByIndex(int index) const;
    // The VIP level of a member of the aquarium (0) or game room (1); false for a non-member.
    bool GetGameRoomUserVip(int room, const _UserId& user, int& vip) const;

    // ---- reporting hooks ----
    void WebLog(WebLogType, int, const char*, unsigned short) {}
    // Stops reconnect attempts (there are none); counted.
    void DropReconnectMgr() { ++m_droppedReconnects; }
    int m_droppedReconnects = 0;
    // Requests of other features the lobby already calls.
    void SendGameControlModeConfig(int mode);
    // ---- before a match: stores, purchases, challenge times, level and mode achievements ----
    // The stored store of that id, or null.
    Store* GetStoreInMap(int id);
    void AddNewStoreInMap(int id, const Store& store) { m_stores[id] = store; }
    void SendGetSpecificStore(unsigned storeId);
    // A page of a shop tab: entries first to last under the shop's filter (85 answers).
    void SendGetStoreGoods(int tab, int first, int last, int filter);
    // The contest list (162 answers), in the current language.
    void SendAccountGetMatchInfo();
    void SendBuyAccountItem(const _UserId& buyer, unsigned storeId, int option, unsigned discount, unsigned extra);
    void SendSelectAccountItems(const _UserId& user, unsigned protoId);
    // ---- lotteries: types and prizes (113 answers), a draw (115), a chest's pick, free draws (232) ----
    bool SendAskLottoInfo();
    void SendGetLotto(int a, int lottoType, bool b, bool c);
    void SendPickLottoItem();
    void SendGetFreeLottoInfo();
    // ---- account items ----
    // The game's item list and auras follow the local player's items; another member's change nothing there.
    void RefreshUserItems(GameRoomUser* member);
    void SendEquipAccountItems(const _UserId& user, unsigned value, unsigned long long itemGuid, unsigned slot,
                               bool equip);
    // The slot from the item's equipment type when equipping, else none.
    void SendEquipAccountItems(const _UserId& user, unsigned value, Item* item, bool equip);
    void SendAddAccountAquariumCap(const _UserId& user, int a, int price, int added);
    void SendAccountDeleteItem(unsigned itemId);
    void SendUseAccountItems(const _UserId& user, unsigned protoId);
    void SendGetGuildUpgradeActivity();
    void SendAccountSendItem(int kind, unsigned id, const _UserId& recipient, unsigned giftValue, int listValue,
                             unsigned discount, unsigned extra, const std::string& first, const std::string& second,
                             int unused, unsigned one, bool flag);
    void SendUseProductSkill(unsigned skillId);
    void SendGetExchangeList();
    void SendGetGallery(bool full);
    // ---- the rewards centre: daily-login reward, sign-in sheet, seasonal reward ----
    void SendTakeLoginReward();
    void SendCheckIn(int a, int b);
    void SendTakeCheckInReward(int a, int b);
    // Carries the build's sale channel.
    void SendTakeRewardSummerEdition();
    void SendBuyGameModeChallengeTimes(unsigned modeId);
    void SendGetGameLevelAchievements(int storyType);
    void SendGetModeSpecificAchievements(int mode);
    void SendCompleteNewbieQuest(const _UserId& user, unsigned questId);
    void SendModifyVisitConfig(int visitSetting);
    // Asks for the account's tasks (104): the whole state, or the short update after a character list.
    void SendGetDailyQuest(bool fullList);
    // -1 asks for the package list.
    void SendAccountNewbieRewardPackageRequest(int index);
    // Completes the current random daily task and collects its reward (104 [0, 1]).
    void SendCompleteDailyQuest();
    // Collects the reward of a normal task (107) or a daily challenge (129).
    void SendGetNormalQuestReward(unsigned id);
    void SendGetDailyChallengeReward(unsigned id);
    // Accepts a pending request at once (221).
    void SendAccountForceAcceptRequest(unsigned requestId);
    // Asks for the account's marriage (200) and the marriage configuration (216).
    void SendGetMarriageInfo();
    void SendGetAccountMarriageConfig();
    // The marriage screen's requests: a proposal (kind 0) or divorce (kind 1) to a user (208), the
    // answer to a request (210), a flirt (213) and the withdrawal of a request (215).
    void SendAccountMarriageCommitRequest(const _UserId& user, unsigned kind, const char* text, int ring,
                                          const char* name);
    void SendAccountMarriageRequestReturn(unsigned request, bool accept, int ring, const char* text);
    void SendAccountMarriageFlirting(int kind);
    void SendAccountMarriageRequestCancel(unsigned request);
    // A flirt's kind held to the four kinds there are, and the effect it plays.
    static int FlirtKind(int kind);
    static const char* FlirtEffectFile(int kind);
    // What a new account's data is asked for with: the profile (119), the items (86), the fish
    // enhancement (196: all, or one attribute), the locked mode achievements (246) and the fish states (239).
    void SendGetAccountProfile();
    // The online time is due for its reward (160); a value the client keeps on the server (163).
    void SendCheckOnlineTime();
    void SendAccountSaveLoadSave(int kind, int value);
    void SendGetAccountItems(const _UserId& user);
    void SendEnhanceCharacterAttr(bool all, unsigned characterId, unsigned attrId, unsigned value1, unsigned value2);
    // ---- enhancement, locks and resolve ----
    void SendSaveEnhanceCharacterAttr(unsigned characterId, unsigned attrId);
    void SendBreakEnhanceCharacterAttrLimit(unsigned characterId, unsigned attrId);
    // Both forms of 239 start its wait first, when the interrupt manager is there.
    void SendChangeCharacterState(const std::vector<uint32_t>& ids, bool lock);
    void SendGetCharacterResolveResult(const std::vector<uint32_t>& ids);
    // Only the pairs both lists hold go out.
    void SendGetCharacterDoResolve(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& values);
    void SendGetModeAchievementLockList();
    void SendQueryCharacterState();

    // ---- state ----
    unsigned long long m_characterGuid = 0;
    bool m_inMap = false;
    bool m_started = false;
    GameRoom m_aquariumRoom;
    GameRoom m_gameRoom;
    std::string m_nameBuffer = "error";
    bool m_loginOk = false;
    bool m_online = false;
    AccountProfile m_accountProfile;
    // The account's best result per game mode (index = mode id).
    std::array<int32_t, 42> m_modeBestResults{};
    std::map<int, Store> m_stores;

protected:
    // ---- handlers ----
    void HandleEmptyBody(INetPacket&) {}
    // A talent query answer and a tower round's star result: their bytes are read and dropped.
    void HandleTalentQueryResp(INetPacket& p) { p.Skip(8); }
    void HandleStarResult(INetPacket& p) { p.Skip(4); }
    void HandleKicked(INetPacket& p);
    void HandleGError(INetPacket& p);
    void HandleServerInfo(INetPacket& p);
    void HandleHelloClient(INetPacket& p);
    void HandleLoginResp(INetPacket& p);
    void HandleLogoutResp(INetPacket& p);
    void HandleLoginQueueUpdate(INetPacket& p);
    void HandleCharacterDelete(INetPacket& p);
    void HandleCharacterListResp(INetPacket& p);
    void HandleCharacterLoginResp(INetPacket& p);
    void HandleCharacterLogoutResp(INetPacket& p);
    void HandleCharacterLoadMap(INetPacket& p);
    void HandleCharacterEnterMapResp(INetPacket& p);
    void HandleCharacterLeaveMapResp(INetPacket& p);
    void HandleGameRoomMember(INetPacket& p);
    void HandleAccountCharacterAppearence(INetPacket& p);
    void HandleAccountAddCharacter(INetPacket& p);
    void HandleMapList(INetPacket& p);
    void HandleSyncAccountGameMode(INetPacket& p);
    void HandleRoomPlayerReady(INetPacket& p);
    void HandleRoomReady(INetPacket& p);
    void HandleRoomInfo(INetPacket& p);
    // Chat from the game server and the chat channels' configuration.
    void HandleChatChannelConfig(INetPacket& p);
    void HandleChatMessage(INetPacket& p);
    void HandleChatUIConfigUpdate_Resp(INetPacket& p);
    void HandleJoinLocalChannel(INetPacket& p);
    void HandleLeaveLocalChannel(INetPacket& p);
    void HandleChangeRoomSeat(INetPacket& p);
    void HandleGetAccountCharacters(INetPacket& p);
    void HandleGameMatchCanceled(INetPacket& p);
    void HandlePlayerAttributeRespon(INetPacket& p);
    void HandleSpellTeleport(INetPacket& p);
    void HandleSpellCharge(INetPacket& p);
    void HandleTeleport(INetPacket& p);
    void HandlePlayerRevive(INetPacket& p);
    void HandleGameRoomInvite(INetPacket& p);
    void HandleGetSpecificStore(INetPacket& p);
    void HandleGetStoreGoods(INetPacket& p);
    // ---- level results and the contest list ----
    void HandleGameLevelResult(INetPacket& p);
    void HandleGameLevelData(INetPacket& p);
    void HandlePlayerGetGameReward(INetPacket& p);
    void HandleAccountGetMatchInfo(INetPacket& p);
    // ---- lotteries ----
    void HandleAskLottoInfo(INetPacket& p);
    void HandleGetLotto(INetPacket& p);
    void HandleAccountLottoPick(INetPacket& p);
    void HandleAccountGetFreeLottoInfo(INetPacket& p);
    void HandleAccountSendItem(INetPacket& p);
    // ---- rewards, newcomer packages and the gallery list ----
    void HandleAccountLoginReward(INetPacket& p);
    void HandleAccountCheckIn(INetPacket& p);
    void HandleAccountTakeCheckInReward(INetPacket& p);
    void HandleAccountCheckInInfo(INetPacket& p);
    void HandleAccountNewbieRewardPackage(INetPacket& p);
    // Marriage: the user's marriage and requests, their answers, flirts and the rules.
    void HandleAccountGetMarriageInfo(INetPacket& p);
    void HandleAccountGetMarriageRequest(INetPacket& p);
    void HandleAccountRemoveRequest(INetPacket& p);
    void HandleAccountMarriageCreate(INetPacket& p);
    void HandleAccountModifyGoodwill(INetPacket& p);
    void HandleAccountMarriageCommitRequest(INetPacket& p);
    void HandleAccountMarriageRequestRet(INetPacket& p);
    void HandleAccountDivorceResult(INetPacket& p);
    void HandleAccountMarriageFlirting(INetPacket& p);
    void HandleAccountMarriageConfig(INetPacket& p);
    void HandleAccountMateChange(INetPacket& p);
    void HandleTakeRewardSummerEdition(INetPacket& p);
    void HandleGetGalleryList(INetPacket& p);
    // ---- enhancement, locks and resolve ----
    void HandleAccountEnhanceCharacterAttr(INetPacket& p);
    void HandleAccountChangeCharacterEnhanceState(INetPacket& p);
    void HandleAccountEnhanceCharacterAttrSave(INetPacket& p);
    void HandleAccountEnhanceCharacterAttrBreakLimit(INetPacket& p);
    void HandleAccountChangeCharacterState(INetPacket& p);
    void HandleAccountGetCharacterResolveResult(INetPacket& p);
    void HandleAccountGetCharacterDoResolve(INetPacket& p);
    // ---- breeding and the gallery's exchange recipes ----
    void HandleAccountBreedFish(INetPacket& p);
    void HandleAccountGetBreedFishTree(INetPacket& p);
    void HandleAccountUseBreedAccelerator(INetPacket& p);
    void HandleAccountGetExchangeList(INetPacket& p);
    // ---- match objects ----
    void HandleObjectCreate(INetPacket& p);
    void HandleObjectRevive(INetPacket& p);
    void HandleUpdateObjectStatus(INetPacket& p);
    void HandleChangeFaction(INetPacket& p);
    void HandleObjectRemove(INetPacket& p);
    void HandleObjectDisappear(INetPacket& p);
    void HandleObjectValueUpdate(INetPacket& p);
    void HandleSOUpdateState(INetPacket& p);
    void HandleGetExp(INetPacket& p);
    void HandlePlayerGetMoney(INetPacket& p);
    void HandlePlayerGetItem(INetPacket& p);
    void HandleRequestCreatureQuestStatus(INetPacket& p);
    void HandleDisableNPC(INetPacket& p);
    void HandleServerConfiguration(INetPacket& p);
    // ---- the match ----
    void HandlePlayGroundInfo(INetPacket& p);
    // ---- relayed movement ----
    void HandlePlayerPosition(INetPacket& p);
    void HandleObjectUpdatePosition(INetPacket& p);
    void HandleSyncPosition(INetPacket& p);
    void HandleLocalTeleport(INetPacket& p);
    void HandleLockDirection(INetPacket& p);
    void HandleAIEnterSpeedUpState(INetPacket& p);
    // ---- combat ----
    void HandleUnitDead(INetPacket& p);
    void HandleUnitStandState(INetPacket& p);
    void HandleReborn(INetPacket& p);
    void HandleRescueTeammate(INetPacket& p);
    void HandleTeammateDeath(INetPacket& p);
    void HandleAvatarChange(INetPacket& p);
    void HandleSyncItemsNums(INetPacket& p);
    void HandleShootBullet(INetPacket& p);
    // ---- game items ----
    void HandleSprintChange(INetPacket& p);
    void HandleGetNewItem(INetPacket& p);
    void HandleDestroyItem(INetPacket& p);
    void HandleTriggerGameItemEffect(INetPacket& p);
    void HandleHitUnbeatableUnit(INetPacket& p);
    void HandleAuraHint(INetPacket& p);
    void HandleHitBullet(INetPacket& p);
    void HandleModifyEnergy(INetPacket& p);
    // ---- spells, loot and item slots ----
    void HandleSpellStart(INetPacket& p);
    void HandleSpellGo(INetPacket& p);
    void HandleSpellInterrupt(INetPacket& p);
    void HandleSpellCastFailed(INetPacket& p);
    void HandleSpellChannelStart(INetPacket& p);
    void HandleSpellChannelUpdate(INetPacket& p);
    void HandleSpellEat(INetPacket& p);
    void HandleAuraAdd(INetPacket& p);
    void HandleSpellDamageLog(INetPacket& p);
    void HandleLootPrizes(INetPacket& p);
    void HandleLootItemRemove(INetPacket& p);
    void HandleLootState(INetPacket& p);
    void HandleItemChangeSlot(INetPacket& p);
    void HandleItemSwapSlot(INetPacket& p);
    void HandleEquipAppearance(INetPacket& p);
    void HandleEquipRespon(INetPacket& p);
    void HandleItemUpdateCount(INetPacket& p);
    void HandleItemUpdateBind(INetPacket& p);
    void HandleItemError(INetPacket& p);
    void HandleItemEnchance(INetPacket& p);
    void HandleItemEnchanceRemove(INetPacket& p);
    // ---- emotes and effects ----
    void HandleUseEffectExpression(INetPacket& p);
    void HandleEmote(INetPacket& p);
    void HandlePlayEffect(INetPacket& p);
    void HandleSyncExpression(INetPacket& p);
    // ---- match state and scores ----
    void HandleAnnounceGameState(INetPacket& p);
    void HandleEndGameCountDown(INetPacket& p);
    void HandleGamePause(INetPacket& p);
    void HandleSyncScore(INetPacket& p);
    void HandleMyScoreChange(INetPacket& p);
    void HandleMyCoinChange(INetPacket& p);
    void HandleKillInfo(INetPacket& p);
    void HandlePlayerLevelChange(INetPacket& p);
    void HandleSyncLevelUpExp(INetPacket& p);
    // ---- mode information ----
    void HandleModeInfo(INetPacket& p);
    void HandleTipGhostSustainTime(INetPacket& p);
    void HandleTipGhostTurnStart(INetPacket& p);
    void HandleTipRoundInfo(INetPacket& p);
    void HandleTriggerSpecialEvent(INetPacket& p);
    void HandleSpawnNewAI(INetPacket& p);
    void HandleKeyUnitInfo(INetPacket& p);
    // Shared-range handlers whose payloads the match features read.
    void HandlePlayerMovement(INetPacket& p);
    void HandleObjectCombat(INetPacket& p);
    // ---- achievements ----
    void HandleAchievement(INetPacket& p);
    void HandleGetAchievement(INetPacket& p);
    void HandleAccountGetAchievementReward(INetPacket& p);
    void HandleGetModeAchievementLockList(INetPacket& p);
    void HandleGetModeSpecificAchievements(INetPacket& p);
    void HandleGetGameLevelAchievements(INetPacket& p);
    void HandleAccountDailyQuest(INetPacket& p);
    // ---- mode purchases ----
    void HandleBuyGameModePassport(INetPacket& p);
    void HandleBuyGameModeChallengeTimes(INetPacket& p);
    void HandleAccountGameModeChallengeTimesChange(INetPacket& p);
    // ---- the account ----
    void HandleAccountInfo(INetPacket& p);
    void HandleVIPInfo(INetPacket& p);
    void HandleAccountProfile(INetPacket& p);
    void HandleGetMateAccountCharacters(INetPacket& p);
    void HandleAccountELO(INetPacket& p);
    void HandleGetAccountInfoPart(INetPacket& p);
    void HandleAccountSaveLoadChange(INetPacket& p);
    // ---- account items ----
    void HandleGetAccountItems(INetPacket& p);
    void HandleAccountBuyRespon(INetPacket& p);
    void HandleAccountItemEquip(INetPacket& p);
    void HandleAddAccountAquariumCap(INetPacket& p);
    void HandleAccountDeleteItem(INetPacket& p);
    void HandleAccountItemUse(INetPacket& p);
    void HandleAccountItemSelect(INetPacket& p);
    void HandleGetGuildUpgradeActivity(INetPacket& p);
    void HandleAccountUseProductSkill(INetPacket& p);
    void HandleBuyRespon(INetPacket& p);
    void HandleSellRespon(INetPacket& p);
    void HandleShowMerchandises(INetPacket& p);
    void HandleItemStorageBank(INetPacket& p);

private:
    // Builds one request on the stack: the code, then the fields in order.
    template <class... Fields>
    bool Send(uint16_t code, const Fields&... fields);
    void OnMatchingStartFailed(int result, const char* logLine);
    bool RetryFullRoom();
    bool PlayerMayEnter(int mode, const RoomAttributes& attrs);
    // A system-channel line about `receiver`; fromSelf names the current user as its sender.
    void ShowChatLine(int type, const _UserId& receiver, const char* receiverName, const std::string& text,
                      bool fromSelf = false);
    // Switches the chat panel's channels 1-15 by the mask bits, in the rooms of that game mode.
    static void ApplyChatChannelMask(uint32_t mask, int mode);
    // The announcements of OnSysMsg, from the text's '|' fields.
    void SysMsgShopItem(const std::vector<kqv::string_t<32>>& fields);
    void SysMsgChatExpression(const std::vector<kqv::string_t<32>>& fields);
    void SysMsgWedding(const std::vector<kqv::string_t<32>>& fields);
    void SysMsgEnhance(const std::vector<kqv::string_t<32>>& fields);
    // The current user as the game holds it (id) with the platform's name.
    _UserId CurUserId() const;
    std::string CurUserName() const;
    void FriendPresenceLine(const _UserId& user, const char* name, int text);
    // The answer to the current user's own invitation.
    void OwnInviteAnswered(int result, const _UserId& inviter, const char* inviterName, const _UserId& invited,
                           const char* invitedName, const RoomProperty& room, const char* extra, INVITE_TYPE type);
    // A guild notice line about a member of the current guild (none when the member is not in it).
    void OnRankChanged(uint32_t board, int a, int b, const char* name);
    void GuildMemberLine(const _UserId& member, const _UserId& other, const std::string& text);
    void GuildOperationRefused(int result, const _UserId& target);
    void GuildOperationDone(bool mine, const _UserId& op, int operation, const _UserId& target, int a, int b,
                            const char* rawText);
    void GuildTitleChanged(bool mine, const _UserId& op, int operation, const _UserId& target, int a);
    void OpenOwnGuildAfterJoining();
    // The parts of a combat packet after the unit's GUID.
    void CombatSelectTarget(Unit& attacker, INetPacket& p);
    void CombatHit(Unit& unit, INetPacket& p);
    void CombatDefendedHit(Unit& unit, INetPacket& p);
    // The parts of a mode information packet after its kind or header.
    void ModeInfoFlag(INetPacket& p);
    void ModeInfoTower(INetPacket& p);
    void ModeInfoTowerRound(INetPacket& p, bool starts, int round, int value);

    std::array<PacketHandler, kHandlerCount> m_handlers{};
    std::unique_ptr<Hero> m_hero;
};

// The lobby chosen by the server-selection screens.
extern kqv::string_t<32> s_selected_lobby;
// Cleared while the character list is asked for; set when one (or a deletion) arrives.
extern bool _canPlay;

// Special items the account owns, by prototype id: how many.
extern std::map<int, int> g_mapSpecialItemProtoId;

// Purchase records of the in-app purchase client, kept in the local configuration.
void SaveInAppPurchaseTransaction(const char* transactionId);
bool DidInAppPurchaseTransactionSubmit(const char* transactionId);

// The integer of a user attribute's value, read by its type (an unknown type: its 32-bit word).
int SessionAttrInt(const ObjAttrValue& v);
inline void RequestGetConsumedInfo() {}
inline void InformPlayerFreshReInstallApp() {}
inline void ECommerceWebLog(const char*) {}
