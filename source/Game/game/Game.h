#pragma once
// The one application object of the client: owns the game-state machine, the scene manager,
// the weather and the lobby- and match-side menu managers, creates the game's manager
// singletons in a fixed order and runs every frame.
#include "Game/app/Application.h"
#include "base/io/ExternalFile.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/WorldRows.h"
#include "Game/game/GameModes.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Quest/GameTask.h"
#include "Game/game/LottoState.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/StrengthenInfo.h"
#include "base/utils/kqvString.h"
#include "base/proto/GameRecords.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "base/thread/System.h"
#include "vkrn_client/Leaderboard.h"
#include "eng/core/vector3d.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGameWorld;
class CPackPatchReader;
class CProfile;
class EntitySkybox;
class CStateMachine;
class CStoreFacade;
class DlgBase;
// The web portal's record; the files that read the offers below include it.
struct FlowerItem;
struct GameMatch;
class GameLevelMgr;
struct GameLevelRecord;
class IGM;
class ILoadingFile;
class LGM;
class MenuBar;
class ParamList;
class SceneMgr;
namespace vkrn {
struct RegionConfigure;
}
class WeatherSystem;
namespace eng {
class IDevice;
namespace core {
template <class T>
class rect;
}
namespace video {
class IImageWriter;
class IVideoDriver;
class SColor;
}
} // namespace eng

// Camera tuning read from the "cam" section at start-up.
extern float camDist;
extern float camAngle;
extern float _camDistDefault;
extern float _camDistScaleUnit;
extern float _camDistDefaultIpad;
extern float _camDistScaleUnitIpad;
extern float _camSpringFactor;
extern std::map<uint32_t, float> _camAngleModeMap;
extern std::map<uint32_t, float> _camDistanceModeMap;

// Frame state shared with the arena (slow motion) and the menus.
extern float s_frameTimeScale;
extern int s_oldFrameTime;
extern float d_avgUpdateTime;
extern float d_avgRenderTime;
extern bool _move_on_UI;

// Match exits and the lobby's navigation after them.
extern bool g_bJoinRoomFromHall;
extern bool g_bSendSynAccountModeInfo;
// The contact lists are asked for again (another account's data was loaded).
extern bool g_needRefreshContacts;
extern bool g_bAcceptInvite;
extern std::string g_strInviteName;
extern int g_roomId;
extern bool g_bTimeOutLogOut;
// Interrupt codes caught while a match loads (5 a lost network, 6 a lost session), no code
// twice; replayed by the match state once the loading allows it.
extern std::atomic<bool> g_bLoadingInterrupt;
extern std::vector<int> g_vecInterruptState;

// The next smoothed frame time: the measured one clamped to 0..132 ms, weighted 1/8.
int SmoothFrameTime(int oldSmoothed, int measured);
// Each '\n'-separated line of the text, line k at (x, y + k * step).
void PaintMutiText(const char* text, const eng::video::SColor& colour, int x, int y, int width, int step);

// The modes of the PvE target slots, and the level up to which survival levels are offered.
extern int PveTargetMode[13];
extern int g_check_survive_single_mode_level_user_level;

// Screen pixels <-> the 960 x 640 menu layout.
float ScnXToSwfX(float x);
float ScnYToSwfY(float y);
float SwfXToScnX(float x);
float SwfYToScnY(float y);

class Game : public Application, public Singleton<Game> {
public:
    // The seven game options kept in the local settings.
    enum { OPTION_COUNT = 7, OPTION_SCREEN_ROTATE = 2, OPTION_GUILD_NAMES = 5 };
    static const char* const s_optionKeys[OPTION_COUNT];
    static const bool s_optionDefaults[OPTION_COUNT];

    Game(ApplicationImplBase* owner, Display* display);
    ~Game() override;

    // ---- start-up and statics ----
    static void InitMini(eng::IDevice* device, Display* display);
    // "game.conf" into the process-wide configuration, "version.conf" (first call only) and
    // "channel.conf" into the client configuration values, from "conf.bin" with its patches.
    static void ReadClientConfig();
    // The local settings the start-up guarantees: volumes, viewport, movement options, tips.
    static void LoadLocalSettings();
    // The world-view introduction is offered once per client version.
    static void OfferWorldViewOncePerVersion();
    static void SaveVolumeToConfig();
    static void SaveViewportSettingsToConfig();
    static void SaveInGameTipToConfig(bool on);
    static void InitStatic(eng::IDevice* device);
    // Start-up steps that need the data tables (the packs are open by then).
    static void InitStaticAfterDataLive();
    static void DeleteStatic();
    // A world file from the open world pack, else from the resource directory or the engine's file system.
    static ILoadingFile* OpenWorldFile(const char* path, bool fromWorldPack);
    static bool IsHaveInstance();
    static Game* getInstance();
    // The documents directory with its trailing separator (empty: the working directory).
    static std::string GetDocumentDirectory();
    static void SetDocumentDirectory(const std::string& dir);
    // The download caches' archive names by kind: 1 (web) "http", 0 (user) the platform's database
    // identity, any other kind null; and their index maps.
    static const char* GetExIoFilePackName(int kind);
    static FileItemMap m_fileItemMap[2];
    // Forgets what was read of one archive's index (0 the account's, 1 the downloads').
    static void ResetExFileIndex(int kind);
    static bool IsEditorMode() { return false; }
    // The screenshots' JPEG writer, made anew by clearAll.
    boost::intrusive_ptr<eng::video::IImageWriter> m_pJpgWriter;
    // The millisecond clock of the frame, the touches and the server time; a test may put its
    // own in place (empty restores the system clock).
    static uint32_t Now() { return s_clock ? s_clock() : System::CurrentTimeMillis(); }
    static void SetClock(std::function<uint32_t()> clock);
    static const char* GetVersion();
    static const char* GetGGI();
    static void SetLanguage(int language);
    bool LoadClientStringTables(int language, int flag);

    void clearAll();
    void DoInit() override;
    void CleanCaches(bool full) override;

    // ---- frame ----
    void DoLoad(void*) override {}
    void DoFrame() override;
    void DoRender() override;
    void DoUpdateMusic() override {}
    void FrameUpdate(int dt);
    void FrameRender();
    void GameRender();
    // Menu update and drawing, called by the game states.
    void UpdateUI(int dt);
    void RenderUI();
    void SetOrientation(bool orientation) override;
    void OnHide() override;
    void OnShow() override;
    void OnShowCallback(void* result);
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int id, int x, int y) override;
    void OnPointerPressed(int id, int x, int y) override;
    void OnPointerReleased(int id, int x, int y) override;
    void OnPointerCancelled(int id, int x, int y) override;
    void OnWindowSizeChanged(int w, int h) override;
    int GetLanguage() const override;
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    // Records the keyboard height (UI or game thread); the game thread applies it at once, else
    // at its next frame.
    void OnKeyboardChange(int height) override;
    void GameKeyboardChangeInGameThread();
    int64_t GetServerTime() const;
    void SetServerTimeOffset(int offset) { m_serverTimeOffset = offset; }
    void ResetNetTimeOut() {}
    void ResetTouchIdleCountDown() { m_touchIdleCountDown = 60000; }
    void DrawPostEffect() {}
    void ProfileRender();
    void ProfileCounterRender(CProfile& profile, eng::video::IVideoDriver& driver);
    void RenderSkyPass(EntitySkybox& sky);
    void DebugInfoRender();
    static void EnableFps() { s_enable_fps = !s_enable_fps; }
    static void EnableLag() { s_enable_net_lag = !s_enable_net_lag; }
    static void EnableGPS() { s_enable_gps = !s_enable_gps; }
    static bool s_enable_fps, s_enable_net_lag, s_enable_gps;
    static bool m_bDisableObjPhy;
    // Smoothed frame time of the current frame (ms).
    static int m_frameTime;
    // Draw and update the menus; toggled by an input operation.
    static bool m_bShowInterface;
    // Clock of the last touch press (0 after a double tap or a drag).
    static std::atomic<uint32_t> m_lastTouchPressTime;

    // ---- match entry, exit and logout ----
    bool EnterGame(unsigned long long heroGuid);
    void SetReturnToRoom(bool leaveRoom);
    void SetLogout();
    void SetLogoutCharacter();
    void MsgCallbackSetLogout(void*);
    void UpdateUnLoadGameplay(int dt);
    void BackToGameStart(bool resetLobby);
    void EnterWaitingRoom(bool afterMatch);
    void ShowBackToMMDlg(DlgBase* from, bool now);
    // The current game's mode is a contest.
    bool IsInContest() const { return IsModeContest(m_gameInfo); }
    // A guild contest: the current game's attribute 12 is the integer 3.
    bool IsFamilyContest() const;
    void CallbackBackToMM(void* result);
    void GoToMainMenuFromGamePlay(bool matchOver);
    void LeaveTeam();
    void SetMatchState(bool forMatching) { m_bForMatching = forMatching; }
    bool IsForMatching() const { return m_bForMatching; }
    bool IsInGame() const;
    bool IsCompleteLogin() const { return true; }
    void SetWarning(const char* text, bool logout, bool b);
    void OnLostConnect();
    void CatchLoadingInterrupt(int code);
    void CheckTimeOutLogOut();
    void OnExitReefgemPlus();
    // The idle logout at the end of a frame in play.
    void CheckIdleLogout();
    // ---- the world ----
    // Loads a ".wld" file and builds the world's scene skeleton; true without doing anything when
    // that file is the world loaded; false (nothing recorded) when it cannot be opened or is refused.
    static bool LoadGameWorld(const char* path);
    // Reads a world file over the loaded world's record, leaving the scene; with no world a full load.
    static bool ChangeGameWorld(const char* path);
    // Removes the world's scene and record (and the map the server was told is loaded); always
    // true. The reader keeps its use.
    static bool UnloadCurrentWorld();
    // Drops the world's record and name with the game (its scene went with the scene manager).
    static void ForgetWorld();
    // Whether the file at path is the world loaded (its base name compared whole).
    static bool IsWorldLoaded(const char* path);
    static void ReleaseWorldReader();
    // The loaded world's record, the base name of its file, the "map.bin" reader, the map id.
    static CGameWorld* m_pWorld;
    static char m_loadedWorldName[128];
    static CPackPatchReader* m_pWorldReader;
    static int m_curMapId;

    // Makes the purchase facade after the first lobby login; a later login only gives it the
    // session's current user.
    void InitIAPstore();

    // ---- accessors ----
    CStoreFacade* GetStore() const { return m_pStore; }
    SceneMgr* GetSceneMgr() const { return m_pSceneMgr; }
    // Takes the scene manager over (tests give the game one without the start-up steps).
    void SetSceneMgr(SceneMgr* sceneMgr) { m_pSceneMgr = sceneMgr; }
    WeatherSystem* GetWeatherSystem() const { return m_pWeather; }
    CStateMachine* GetStateMachine() const { return m_pStateMachine; }
    void SetIGM(IGM* igm) { m_pIGM = igm; }
    void SetLGM(LGM* lgm) { m_pLGM = lgm; }
    // Lets the lobby's menus go (the match's loading screen, a leave, the end).
    void ReleaseLobbyMenus();
    IGM* GetIGM() const { return m_pIGM; }
    LGM* GetLGM() const { return m_pLGM; }
    int GetGameModeID();
    bool GetGameOption(int index) const { return index >= 0 && index < OPTION_COUNT && m_gameOptions[index]; }
    // The lobby regions of the last region request (empty until one succeeded); they outlive
    // the region screen.
    std::vector<vkrn::RegionConfigure>& GetServerRegions() { return m_serverRegions; }
    void ResetAuraStatus();
    void ResetSpecialTurnParam();
    GameLevelMgr* GetGameLevelMgr() const { return m_pGameLevelMgr; }
    // The frame's power recovery and special-item cool-down steps.
    void UpdatePowerRecovery();
    void UpdateSpecialItemCoolDown(int dt);
    _st_user_power m_userPower;
    _st_use_special_item m_specialItem;

    // ---- game modes and maps ----
    // The mode list arrived: the records, in order, into the full list and both pages' lists.
    void SetGameModeList(const std::vector<_st_game_mode_data>& records);
    // The list the lookups read: the mode-choice screen's page list while it is shown, else all.
    const std::vector<_st_game_mode_data>& GetGameModeInfo();
    const _st_game_mode_data* GetGameModeInfoWithMax(unsigned modeId, int maxUsers);
    // The variant with the most players (the first of several).
    const _st_game_mode_data* GetGameModeInfoInMax(unsigned modeId);
    const kqv::string_t<256>& GetGameModeName(const RoomAttributes& attrs, int maxUsers, bool second);
    const char* GetGameModeName(const GameInfo& info, bool second);
    // A mode description is a contest mode: its attribute 13 is an integer other than 0.
    static bool IsModeContest(const GameInfo& info);
    GameLevelRecord* GetGameLevelByAttr(const RoomAttributes& attrs) const;
    void SetGameModeID(int modeId);
    uint8_t GetGameModeUserNumMax() const { return m_gameInfo.m_byte2; }
    void SetGameModeUserNumMax(int n) { m_gameInfo.m_byte2 = static_cast<uint8_t>(n); }
    uint8_t GetGameModeUserNumMin() const { return m_gameInfo.m_byte3; }
    void SetGameModeUserNumMin(int n) { m_gameInfo.m_byte3 = static_cast<uint8_t>(n); }
    // Rebuilds the maps offered for room creation from the server's map ids.
    void GetMapInfo(std::vector<int>& ids);

    // ---- what the account's mode synchronisation sets beside the modes ----
    struct _st_skill_info {
        int32_t position = 0; // counted from 1
        int32_t value = 0;
    };
    int32_t m_skillCount = 0;
    std::vector<_st_skill_info> m_vecSkills;
    std::vector<uint32_t> m_vecFreeGift;
    int32_t m_freeGiftValues[4] = {0, 0, 0, 0};
    float m_modeSyncValues[2] = {0, 0};
    std::vector<st_limit_store> m_vecLimitStore;
    HonourTables m_honour;

    std::vector<_st_game_mode_data> m_vecGameModes;
    std::map<int, std::vector<_st_game_mode_data>> m_mapGameModes;
    std::vector<int> m_vecGateModes;
    int m_gateTaskId = 0;
    std::map<unsigned, AchievementRecord> m_mapModeAchievement;
    std::vector<_st_map_info> m_vecMapInfo;
    kqv::string_t<256> m_modeName;

    // ---- rooms: search, creation, joining and invitations ----
    void SearchOrCreateGameRoom(DlgBase* from, bool create, int modeId, int mapId, GameLevelRecord* level,
                                uint32_t searchFlags);
    void PrepareGameInfo(GameInfo& info, const _st_game_mode_data* record, const GameLevelRecord* level);
    void SetGameInfoEx(const GameInfo& info, bool forMatching);
    void QuickStartGame(bool chooseFish, bool createMap);
    void JoinCertainGameRoom(const char* userName, uint32_t roomId, bool observer, bool second);
    void AcceptUserInvite(const _UserId& inviter, const char* inviterName, uint32_t modeId, uint32_t roomId);
    void AcceptInviteGame();
    void SendInviteMsg(const _UserId& user, bool team);
    // Rate limit of invitations: one per user per 31 s, the last 51 users remembered.
    bool CheckInviteTime(const _UserId& user);
    void ResetInviteTime(const _UserId& user);
    void VersionNotMatch(bool first, bool withCallback);
    void CallbackVersionNotMatch(void*);
    void SetChangingSeat(bool on) { m_changingSeat = on; }
    bool IsChangingSeat() const { return m_changingSeat; }
    bool IsDuringMakingTeamOrMatching() const;
    // The seconds clock of the invitation limit; a test may put its own in place.
    static void SetSecondsClockForTesting(long (*clock)());
    // Seconds since 1970 by that clock: the contest times and countdowns read it too.
    static long SecondsNow();

    bool m_bGameInfoChanged = false;
    bool m_bVisitingOtherAquarium = false;
    // Who may visit the player's aquarium (0 to 2), as the account information gave it.
    int m_visitSetting = 0;
    std::map<_UserId, long> m_mapInviteTime;
    std::vector<_UserId> m_vecInviteOrder;

    // ---- power, challenge times ----
    bool CheckHasEnoughPower(int modeId, bool offer, GameLevelRecord* level);
    void TipPowerShortage() { GetPowerGoods(true); }
    void GetPowerGoods(bool shortage);
    void CallbackBuyPower(void* button);
    bool CheckHasChalngTimes(int modeId, GameLevelRecord* level) const;
    void TipChalngTimesNotEnough(int modeId, DlgBase* from);
    void CallbackBuyChalngTime(void* button);
    // The current user owns the aura item of slot 5.
    bool IsPrivilegedUser() const;

    struct st_challenge_times {
        uint32_t limit = 0;
        uint32_t used = 0;
        uint32_t maxNormal = 0;
        uint32_t maxVip = 0;
        uint32_t priceNormal = 0;
        uint32_t priceSpecial = 0;
    };
    std::map<unsigned, st_challenge_times> m_mapChalngTimes;
    uint32_t m_chalngPrice = 0;
    uint32_t m_chalngMode = 0;
    // The power goods of the last offer, by store id (looked up when used).
    int m_powerStoreId = 0;
    int m_powerMoneyType = 0;
    int m_powerPrice = 0;
    bool m_bPowerStoreRequested = false;
    // Whether the user owns each of the seven aura items, and the item entry of each (not owned).
    bool m_auraOwned[7] = {};
    GameRoomUserItem* m_auraItems[7] = {};
    // The guild's upgrade activity by kind.
    std::map<int, int> m_guildUpgradeActivity;
    void SetGuildUpgradeActivity(std::map<int, int>& activity) { m_guildUpgradeActivity = activity; }
    // The guild skills: the guild level that unlocks each and its spell, in the order listed.
    struct GuildSkill {
        int32_t unlockLevel = 0;
        int32_t spellId = 0;
    };
    std::vector<GuildSkill> m_guildSkills;

    // ---- single-player levels ----
    GameLevelRecord* GetUnlockGameLevel(int chapter, int modeFilter);
    int GetUnlockGameLevelIndex(int chapter, int modeFilter);
    AchievementRecord* GetUnlockGameLevelAchievement(int chapter, int modeFilter);
    bool IsFinishAllGameLevel(int chapter, int modeFilter);
    int GetGameLevelTotalNum(int chapter, int modeId, bool flag);
    bool HasGameLevel(int chapter, int modeId) { return GetGameLevelTotalNum(chapter, modeId, false) > 0; }
    void StartGameLevel(GameLevelRecord* level);
    bool IsStoryGameLevel() const { return m_selectedChapter > 0; }
    void ResetGameLevelData();
    void UpdateGameLevelState();
    void PushBackGameLevel(AchievementRecord* ach) { m_vecGameLevelAch.push_back(ach); }
    void GetGameLevelAch();
    void CheckGameLevelAchievementComplete(int achievementId);
    int GetStPveAchieveIdx(int modeId) const;
    void SendGetPveAchieve();
    void CheckPveTargetAchievementComplete(int achievementId);
    AchievementRecord* GetCurUnlockPveTargetAchievement(int modeId);
    void CheckModeAchieveCompleted(int achievementId);

    struct st_pve_target {
        int mode = 0;
        std::vector<AchievementRecord> achievements;
        int value = 0;
    };
    std::vector<AchievementRecord*> m_vecGameLevelAch;
    st_pve_target m_pveTargets[13];
    bool m_bPveTargetDone = false;
    std::map<int, int> m_mapLevelState;
    int m_selectedChapter = 0;

    // ---- the local account's record ----
    _UserId m_vipOwner;
    int32_t m_vipConfirmed = -1;
    int32_t m_aquariumCapacity = 0;
    uint32_t m_waitLotto[2] = {};
    void SetWaitLottoId(unsigned a, unsigned b)
    {
        m_waitLotto[0] = a;
        m_waitLotto[1] = b;
    }
    // Online time (ms) and the wall-clock second it arrived.
    int64_t m_onlineTimeMs = 0;
    int64_t m_onlineTimeArrival = 0;
    // Values the client saved on the server, by kind; kind 4 keeps key-value pairs.
    std::map<int32_t, std::vector<int32_t>> m_mapSaveLoad;
    std::map<uint32_t, uint32_t> m_mapSaveLoadPair;
    std::map<uint32_t, uint32_t> m_auxAccountMap;
    // The VIP state as the VIP record last told it.
    std::string m_vipServerText;
    std::string m_vipTipText;
    std::string m_vipDesc;
    std::string m_vipDaysLeftText;
    bool m_bShowVipTip = false;
    // The home screen's gift button shows its news badge.
    bool m_bRewardNews = false;
    bool m_bVipChanged = false;
    int32_t m_vipValue = 0;
    // The price percent a VIP pays (the VIP record's discount: 85 is 8.5 tenths); 0 without VIP.
    int32_t m_vipDiscountPercent = 0;

    // ---- the lobby's leaderboard list, as the session last received it ----
    std::vector<LEADERBOARD_VIEW> m_vecLeaderboardViews; // by display order
    std::vector<LEADERBOARD_CLASS> m_vecLeaderboardClasses;
    kqv::string_t<128> m_leaderboardTitle;
    int32_t m_leaderboardLanguage = -1; // the UI language the list arrived in

    // ---- tasks ----
    // Task groups by number: 2 the random daily tasks, 3 the normal tasks, 4 the tasks of kind 4,
    // 101 the daily challenges. Null for any other number.
    std::vector<AchievementRecord>* GetVecTask(int group);
    // Empties the groups and refills 3 and 4 from the achievement table's rows of those kinds.
    void InitTaskInfo();
    // Each acts on the first task of the group with that id, and on nothing when there is none.
    void SetTaskCompleted(int group, unsigned id);
    void SetTaskTakenReward(int group, unsigned id);
    void SetTaskTypeNum(int group, unsigned id, int n);
    void SetTaskCurValue(int group, unsigned id, int j, int v);
    void SetRandomTaskStatus(int doneCount, bool currentDone);
    // The first doneCount random tasks are done with their rewards taken; the next one is done
    // when currentDone says so.
    void RefreshRandomTaskStatus(int doneCount, bool currentDone);
    // The newcomer chain through the normal tasks in its four stages ("NewbieTask" keys), and
    // the online-time tasks outside it; then the screens that show them are refreshed.
    void AdjustNormalTaskSequence();
    // The task screen redraws its normal tasks when it shows them (the calls are counted).
    void RefreshCurTaskShow();
    // Completed and rewarded tasks leave the five groups' tasks in play.
    void RemoveFinishedNormalTask();
    // Whether a group counts the task done.
    bool IsTaskInGroupsDone(unsigned id) const;
    // The first task of the four newcomer groups not completed, or completed and not rewarded.
    const AchievementRecord* GetFirstUnFinishedNewcomerTask() const;
    std::map<int, std::vector<AchievementRecord>> m_taskGroups;
    int m_randomTaskDoneCount = 0;
    bool m_randomTaskCurrentDone = false;
    int m_taskShowRefreshes = 0;
    // Point into group 3: valid until InitTaskInfo rebuilds it (which empties them too).
    GameTask m_newbieTaskGroup[4];
    GameTask m_conditionTaskGroup;
    std::map<uint32_t, AchievementRecord*> m_mapNormalTaskById;
    int m_newbieTaskCount = 0;

    // ---- lottery ----
    // What the lottery packet last said; needRefresh asks for it again.
    _st_lotto_ask_info m_lottoAskInfo;
    // Free draws by lottery type index.
    std::map<int, _st_free_lotto_data> m_mapFreeLotto;
    void ResetLottoAskInfo();
    void SetLottoShellAndTypeNum(int shells, int types);
    void SetUlitimateLottoNum(int reachedStep, int steps);
    // Overwrites the record at the index, or appends one when the index is past them.
    void SetLottoCurrencyInfo(int index, int kind, int type, unsigned prizeStoreId, unsigned keyItemId);
    // These change nothing for an index past the records.
    void SetLottoCurrencyLockInfo(int index, bool locked);
    void SetUltimateLottoRetryInfo(int index, int retries, bool canRetry);
    void SetLottoCurrencyFragmentInfo(int index, unsigned itemId, int amount);
    // Appends the prize to the index's list, or opens the next list when the index is past them;
    // a listed special prize counts on the list it joined. A negative index is refused.
    void SetLottoStores(int index, const storeWithSpecial& prize, bool flag);
    void SetLottoInfoNeedRefresh(bool need) { m_lottoAskInfo.needRefresh = need; }
    bool IsLottoInfoNeedRefresh() const { return m_lottoAskInfo.needRefresh; }

    // ---- level rewards and the shop ----
    // One player's reward of a finished level, for the result screens.
    struct _st_boss_result {
        _UserId player;
        Store goods;
        int32_t valueB = 0;
        int32_t valueA = 0;
    };
    std::vector<_st_boss_result> m_vecBossResult;
    // Whether the shop's tab 3 has anything to show.
    uint8_t m_bShopTab3HasGoods = 0;

    // ---- character creation info ----
    // Copies the "playercreateinfo" rows by race (the last row of a race wins); read once.
    void InitCreateInfo();
    // The creation record of a race; false with out unchanged when the race has none.
    bool GetCreateInfoItem(unsigned int race, PlayerCreateInfo& out) const;
    std::map<uint32_t, PlayerCreateInfo> m_mapCreateInfo;

    // ---- enhancement ----
    typedef ::st_strengthen_info st_strengthen_info;
    // One record per enhanced fish, in the order the replies brought them.
    std::vector<st_strengthen_info> m_vecStrengthenInfo;
    // The record of a fish, or null.
    st_strengthen_info* FindStrengthenInfo(uint32_t characterId);
    // The enhancement's own values from the last full list.
    uint32_t m_strengthenValue1 = 0, m_strengthenValue2 = 0, m_strengthenValue3 = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_strengthenPairs;
    // Forgets the record of a fish (a deleted one); false when there was none.
    bool RemoveStrengthenInfo(uint32_t characterId);
    // Pearl values and exchange results by fish; a lookup of an unknown fish makes its entry.
    std::map<uint32_t, _st_exchange_info> m_mapExchangeInfo;
    void AddFishPearl(unsigned int fish, unsigned int a, unsigned int b, unsigned int c);
    void setExchangeResult(unsigned int fish, unsigned int x, unsigned int y);
    void GetPearlByFish(unsigned int fish, unsigned int& a, unsigned int& b);

    // ---- newcomer packages, leaderboards and the reset's one-shot flags ----
    struct st_newbie_reward {
        uint32_t packageId = 0;
        uint32_t packageValue = 0;
        uint32_t requiredLevel = 0;
        uint32_t taken = 0;
        std::vector<Store> rewards;
    };
    std::vector<st_newbie_reward> m_vecNewbieReward;
    // The portal's flower offers, asked for once a run by the flower page.
    std::vector<FlowerItem> m_vecFlowerItems;
    // The newcomer screen asks for the packages while the list is empty and this is set.
    bool m_bNewbieRewardAskable = false;
    bool m_bTakeRewardSummerEditionSent = false;
    // The seasonal reward the server holds for the player; pending until the home screen
    // announces it at its next calm frame, as a channel reward with its rows.
    std::string m_summerRewardText;
    bool m_bSummerRewardPending = false;
    AchievementRecord m_summerReward;
    std::vector<Store> m_vecSummerReward;
    uint32_t m_summerRewardId = 0;
    std::vector<rank_detail_info> m_vecRankDetail;

    // ---- contests, ranks, limited offers and gallery requests ----
    // Whether the player may enter the contest (null: the room's, by attribute 13); a refusal is
    // shown when asked and the overlay has its message box.
    bool ContestEnrollResult(GameMatch* match, bool show, DlgBase* from);
    static GameMatch* GameMatchCost(int id);
    // The leaderboard list is there in the current language; otherwise it is asked for.
    bool IsRankListObtained();
    void InitRankDetail();
    rank_detail_info* GetRankDetailInfo(uint32_t boardId, uint32_t classId);
    void PushBackMyRankAndScore(uint32_t boardId, uint32_t classId, uint32_t rank, uint32_t score, bool hasScore,
                                uint32_t oldRank, const USER_RANK_SCORE_INFO* info);
    // The player's rank, -1 while it is asked for (asked when unknown, or marked and old).
    int32_t GetMyRank(uint32_t boardId, uint32_t classId);
    bool m_bRankImproved = false;
    void BuyLimitStore(uint32_t storeId, const char* soldOutText);
    void CallbackBuyLimitStore(void* button);
    int32_t m_limitStoreIndex = 0;
    void CallbackGalExchange(void* button);
    void SendGetExchangeSkillInfo();
    void SendGetGalleryInfo();

    // ---- account checks and purchase entry points ----
    // True while the aquarium has room; otherwise offers more room (or says it is at its maximum).
    bool IsAquariumCapacityEnough(DlgBase* caller);
    void BuyCapacity(DlgBase* caller);
    void CheckBagCapacity();
    // Shows a due VIP reminder once, when no message box is up.
    void CheckVIPValidity(MenuBar* bar);
    // Shows the notice of a purchase report that reached no purchase callback, once.
    void CheckLasrPurchaseTip();
    // The store's review prompt: this client asks for no review.
    void CheckCurrentUserReview() {}
    void GoToRecharge(DlgBase* caller);
    void rechargeAndroidKqv();
    void chinaUnionPayCallBack(void* button);
    bool IsCurUserId(const _UserId& id) const;
    // The number of items the bag holds: the local account's record says, 400 until it has.
    int32_t m_bagCapacity = 400;
    std::string m_vipTipText2;
    bool m_bUseVipBox = false;

    // ---- screenshots and sharing ----
    // The frame drawn at most 720 pixels wide into the temporary directory's ScreenShot.jpg.
    bool ScreenShot(const eng::core::rect<int>* area);
    static std::string ScreenShotPath();
    void PhotoAndSaveToPhotoAlbum(const eng::core::rect<int>* area);
    // False while the web portal is open or when the screenshot or the share text fails.
    bool PhotoAndShare(ParamList extra, const eng::core::rect<int>* area);
    // Shares the portal's daily text; false when the portal gives none.
    bool ClientSnsShareMsg();

    // ---- special items ----
    bool IsSpecialItemEnable(int prototypeId);
    // Index of the equipped special item in the mode's list (0 when none).
    int GetCurSpecialItemListIdx();
    void AutoEquipSpecialItem();
    bool IsCanUseSpecialItem();
    std::map<int, bool> m_mapSpecialItemEnabled;
    // The bag (not owned here; the session fills it).
    std::vector<GameRoomUserItem*> m_bagItems;

    int m_lastFrameClock = 0;
    int m_lastFrameTime = 0;
    // The profiler's table as last taken over, and when (ms).
    std::string m_profileText;
    uint32_t m_profileTextTime = 0;
    int m_updateCount = 0;
    int m_renderCount = 0;
    bool m_bChangeMap = false;
    uint32_t m_nextMapId = 0;
    char m_worldFile[128] = {};
    eng::core::vector3d<float> m_startPos;
    CStateMachine* m_pStateMachine = nullptr;
    std::string m_zoneName;
    int m_serverTimeOffset = 0;
    int m_serverTimeWord = 0;
    bool m_gameOptions[OPTION_COUNT] = {};
    std::vector<vkrn::RegionConfigure> m_serverRegions;
    bool m_orientation = false;
    SceneMgr* m_pSceneMgr = nullptr;
    WeatherSystem* m_pWeather = nullptr;
    IGM* m_pIGM = nullptr;
    LGM* m_pLGM = nullptr;
    bool m_bReturnToRoom = false;
    bool m_bStayInRoom = false;
    bool m_bLogout = false;
    bool m_bLogoutCharacter = false;
    // The two bytes after the exit flags, cleared when an exit is carried out.
    bool m_bExitByte0 = false;
    bool m_bExitByte1 = false;
    CStoreFacade* m_pStore = nullptr;
    int m_unloadTimer = 0;
    // Written by touches on the UI thread, counted down by the frame in play.
    std::atomic<int> m_touchIdleCountDown{0};
    // Set by OnShow on the UI thread, consumed by the next frame.
    std::atomic<bool> m_bResumePending{false};
    std::atomic<bool> m_bKeyboardChanged{false};
    std::atomic<int> m_keyboardHeight{0};
    bool m_bTutorialLevel = false;
    // Players' chat lines show as bubbles over their fish.
    bool m_bShowChatBubble = true;
    // Units of a room match stand still until its play ground plays; nothing in this client starts one.
    bool m_bRoomMatch = false;
    GameInfo m_gameInfo;
    bool m_bForMatching = false;
    bool m_bIdleLoggedOut = false;
    // The ghost of the ghost-catching mode and when its life began (real-time clock, ms).
    void SetGhostLiveInfo(uint64_t guid, uint32_t beginTime, bool show)
    {
        m_ghostGuid = guid;
        m_ghostLiveBeginTime = beginTime;
        m_ghostShowLiveInfo = show;
    }
    uint64_t GetGhostGuid() const { return m_ghostGuid; }
    bool GetShowGhostLiveInfo() const { return m_ghostShowLiveInfo; }
    uint32_t GetGhostLiveBeginTime() const { return m_ghostLiveBeginTime; }
    uint64_t m_ghostGuid = 0;
    bool m_ghostShowLiveInfo = false;
    uint32_t m_ghostLiveBeginTime = 0;
    // The match to resume after a reconnect: its mode, teams and room.
    struct st_Unfinished_Game_info {
        GameInfo game;
        std::vector<TeamInfo> teams;
        RoomProperty room;
    } m_unfinishedGame;
    void SetUnfinishedGameInfo(const GameInfo& info, const std::vector<TeamInfo>& teams, const RoomProperty& room);
    // Asks (once the overlay and the lobby exist) whether to resume the unfinished match.
    void AskToResumeUnfinishedGame();
    // Without a match to resume: opens the lobby page that was due (1 to 5), then forgets it.
    void OpenPendingLobbyPage();
    // Whether the lobby reported a match to resume, and the lobby page to open once that
    // question is settled (0: none).
    bool m_bHasUnfinishedGame = false;
    int m_pendingLobbyPage = 0;
    DlgBase* m_pBackToMMDlg = nullptr;
    bool m_bMapLoadFlag = false;
    // The loading screen shows for leaving a match: it shows no sides (it clears the flag).
    bool m_bLoadingForLeave = false;
    // Read by the chat text dialog: 1 once the lobby start was reached.
    int m_chatTextFlag = 0;
    GameLevelMgr* m_pGameLevelMgr = nullptr;
    // Set when the account's data was reloaded; the lobby clears it once it shows the aquarium again.
    bool m_bAccountReloaded = false;
    // While set the lobby does not bring the home aquarium up.
    bool m_bBusy = false;
    // The game mode the player chose last.
    int m_curGameModeType = 0;
    // The user id cleared by DoInit; nothing in the game core reads it.
    std::string m_storedUserId;

    // ---- what the game session reads and writes of the game ----
    static const char* GetDeviceToken() { return ""; }
    // The local player's room record (owned by the game).
    GameRoomUser* GetCurUser() const { return m_curUser.get(); }
    void SetCurUser(GameRoomUser* user);
    // The bag list and the aura status point into the local record's items: they go before those do.
    void ForgetBagItems();
    // Asks for the character list again.
    void ResetInGameData();
    // The map-load handler has filled the map id, world name and start position: the match
    // state starts loading.
    void RestartSubstate();
    // The account's data now belongs to the session's user: what is kept of the previous one is
    // dropped and asked for again. Least form: the steps whose records and requests exist.
    void ResetDependAccountData();
    void Note(const std::string& call) { m_sessionCalls.push_back(call); }

    std::string m_warning;
    std::unique_ptr<GameRoomUser> m_curUser;
    // Passports by game mode id; a mode without an entry needs none.
    std::map<int, _st_passport_info> m_mapPassport;
    // Whose account the data below belongs to; emptied when the connection is lost.
    _UserId m_accountDataUserId;
    bool m_roomRequest = false;
    bool m_allReady = false;
    // The lobby's matching notice's value, shown by the waiting room while it matches.
    uint32_t m_matchingValue = 0;
    bool m_characterLogout = false;
    bool m_logoutPending = false;
    bool m_newVersionCheck = false;
    bool m_mapLeft = false;
    bool m_worldLoadPending = false;
    bool m_changingSeat = false;
    uint8_t m_mapFlagA = 0;
    uint8_t m_mapFlagB = 0;
    uint16_t m_loadedMapId = 0;
    std::string m_zoneText;
    std::string m_worldName;
    std::vector<std::string> m_sessionCalls;

private:
    // Tears down what DoInit made, in an order that keeps each object's users alive.
    void DestroyManagers();
    void DestroyEngineManagers();
    void ReleaseShared2DTextures();
    void ReadGameOptions();
    // The start's account side: what a reused game object kept of the last account goes.
    void ClearGameModeLists();
    void ResetAccountSide();
    void ResumeAfterShow();
    static void ReadCameraConfig();
    // Starts an exit carried out by a later frame (the loading screen, sounds faded out).
    void StartExit(bool& flag);
    void CarryOutExitInLobby();
    // A match state is current (the menu state is paused below it).
    bool IsMatchStateCurrent() const;
    static int Scaled(int v);

    static std::function<uint32_t()> s_clock;
    static long (*s_secondsClock)();
    // DoInit ran: the managers it made are this object's to destroy.
    bool m_bInitDone = false;
};

// The name of a guild title (0 to 2; any other is the lowest).
const char* GetGuildTitleStr(int title);
