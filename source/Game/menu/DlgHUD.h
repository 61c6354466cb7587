#pragma once
// The heads-up display of a running match: the map banner and the 3-2-1 start in step with the
// server, the match timer's digits with the end count-down and overtime, combo and rank, the
// goal tip and the small tips. It keeps no game state: each frame it reads the hero, the play
// ground and the game and turns them into frames, texts and visibility of the match movie.
// Every clip may be missing; each step skips what it cannot find.
#include "Game/data/WorldRows.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/HudEatFishRace.h"
#include "eng/core/SColor.h"
#include "base/proto/UserId.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GameUnit;
class PlayGround;

namespace vkrn {
class User;
}

class DlgHUD : public DlgBase {
public:
    DlgHUD(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgHUD() override;

    bool Init() override;
    void Release() override {}
    void Show(bool show) override;
    void Update(int dt) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void PlayWindowOpenClose(bool) override {}
    void UpdateInteractive() override {}
    fplayer::character* GetTipCharacter(int) override { return nullptr; }

    // ---- the clock ----
    // The game-state packet's timer switch (set before ShowMatchTimer).
    static inline bool s_bShowMatchTimer = false;
    void UpdateMapNameDisplay();
    void UpdateTipDisplay(int dt);
    // Arms the count-down once the server's start is 4,000 ms away; every frame from the ground.
    void StartGame();
    void UpdateGameStartTimer(int dt);
    // The hero's first controlled frame: the start phase is over.
    void TimerCountDownFinish();
    void ShowOrigTouchPad();
    void ShowMatchTimer();
    void UpdateGameOverTimer();
    void EnterIntervalBeforeOverTime(int ms);
    void EnterOverTimeState();
    void UpdateOverTime(int dt);
    // Up to six digit slots, most significant first; -1 is a blank slot.
    using DigitSlots = std::array<std::pair<fplayer::character*, int>, 6>;
    static void SetTimeNum(DigitSlots& slots, int value);
    // The image of one timer digit.
    static std::string DigitImage(int digit, bool emergency);

    // ---- combo, rank and tips ----
    void SetComboScore(int score);
    void SetComboVisible(bool visible, int score);
    void SetRankScore(int rank, int members, int value);
    void SetDodgeBallModeRound(int round);
    void ShowForceMoveTip(bool show, int ms);
    void ShowCanNotEatIcon();
    void SetWellDoneVisible(bool visible);
    // The goal tip.
    void ShowTarget();
    void SetTargetText();
    void UpdateTargetShowAndFade(int dt);
    // The goal text of a game mode ("error-error" outside the known modes).
    static std::string GoalText(int mode);
    // ---- chat announcements ----
    // A new number one, or a new leading team; the first leader is not announced.
    void UpdateNumberOnerInfo(int dt);
    // An enemy player that reached the top level, once.
    void UpdateMaxLevelInfo();
    // An achievement a player reached in the match.
    void DisplayAchieveInfo(const _UserId& user, const Achievement& row);
    // A member joined or left the match's room: announced in the chat.
    void DisplayAddUser(const vkrn::User& user);
    void DisplayRemoveUser(const vkrn::User& user);
    // text with the last occurrence of pattern replaced.
    static std::string GetReplacedLastStr(const std::string& text, const std::string& pattern,
                                          const std::string& with);

    // ---- menu bar, signal, handedness and small infos ----
    // The menu bar (open while the flag is set) closes by itself 8,000 ms after its opening
    // animation stopped.
    void UpdateIGMBtnVisible(int dt);
    // Shows the PvE targets once the extra-item-slot choice is over (at once outside those modes).
    void UpdatePveTargetRefresh();
    // The signal's frame: 0 up to 200 ms, 1 up to 500 ms, else 2 (also without a connection).
    void UpdateSignal();
    // Keeps the placed x of the controls a left-handed player sees mirrored.
    void BackUpCtrlChPos();
    void ProcessHandednessChange();
    void SetHUDElementsVisible(bool visible);
    // "btnswitching": the next player is watched.
    void SwitchWatchedPlayer();
    void UpdateGhostLiveInfo();
    void ShowGhostLiveInfo(int seconds);
    void ShowSoloTeachThrewItemInfo(bool show, int total, int done);
    // The text of the item-teaching tutorial's step (0: none).
    static int TeachItemText(int step);
    void SetTeachItemInfo();

    // ---- hooks that show nothing ----
    void SetHUDCoin(int coins) { m_coins = coins; }
    void ShowSpeedState(bool show, int state, int) { m_speedState = show ? state : 0; }
    void SetSpeedStatePos(const eng::core::vector3d<float>& pos) { m_speedStatePos = pos; }
    void RefreshPveTarShow() {}
    // The item-slot choice is over (the flag then asks the PvE target panel for a refresh).
    void SetHasAddItemSlot(bool done) { m_hasAddItemSlot = done; }
    // The in-match menu bar is open: the target panel's rank buttons work only then.
    bool IsMenuBarOpen() const { return m_menuBarOpen; }
    void SetTeachProgressVisible() {}
    void UpdatePlayerNames() {}

    // ---- unit markers placed on the play ground's request (movie pixels) ----
    static constexpr int kMarkerSlotCount = 8;
    struct EatInfoSlot {
        fplayer::character* root = nullptr;
        fplayer::character* inner = nullptr;
        fplayer::character* text = nullptr;
        uint64_t guid = 0; // 0: free
    };
    struct HandSlot {
        fplayer::character* root = nullptr;
        fplayer::character* inner = nullptr;
        uint64_t guid = 0;
    };
    void BindMarkers();
    // Frame 0 is a full bar; a unit without maximum health shows the last (empty) frame.
    static int HealthBarFrame(const fplayer::character* bar, int64_t current, int64_t maximum);
    void DisplayEnemyHp(int slot, bool visible, bool small, GameUnit* unit, eng::core::vector2d<float> pos);
    void DisplayTowerHp(bool visible, uint64_t guid, eng::core::vector2d<float> pos);
    void DisplayTargetTip(int slot, bool visible, GameUnit* unit, eng::core::vector2d<float> pos);
    // The slot that holds the unit, else the first free one (which takes it), else -1.
    int GetEatInfoIndexByGuid(uint64_t guid);
    int GetHandIndicatorIndexByGuid(uint64_t guid);
    void SetEatInfoVisible(int index, bool visible);
    void SetHandIndicatorVisible(int index, bool visible);
    float GetBarWidthInUse() const { return m_barWidth; }
    template <class Slot>
    static int ClaimMarkerSlot(Slot (&slots)[kMarkerSlotCount], uint64_t guid);
    bool MarkerSlotUsable(int index) const;

    // Eggs and their edge arrow, and the ghost mark, in the common overlay (screen pixels); the
    // temper, rescue and fever clips of the HUD.
    void BindOverlayMarkers();
    void SetEggInfoVisible(bool visible);
    void DisplayEggInfo(bool blue, eng::core::vector2d<float> pos, float angle, bool play, bool onScreen, bool hide);
    void DisplayGhostMark(eng::core::vector2d<float> pos, bool visible);
    // Temper 0, 1 or 2 loops its clip over the unit; without a unit the clip stops and hides.
    void SetAnimTemper(GameUnit* unit, int temper);
    void ShowRecuseHint(bool show, GameUnit* unit, float fraction);
    // Whether the egg markers play their animation (kept for the process).
    static inline int blueplay = 0;
    static inline int redplay = 0;

    // ---- the fever timer over the focused fish ----
    // The last request of the actors (the clip may be missing).
    bool IsLevel5MarkerActive() const { return m_level5Marker; }
    void ShowHeroLevel5Timer(bool show);
    void UpdateHeroLevel5Timer();
    void SetHeroLevel5TimerPos(const eng::core::vector3d<float>& pos);
    int GetLevel5TimeLeft() const { return m_level5TimeLeft; }

    // ---- the eat-fish race strip (the target panel drives its own) ----
    using st_eat_fish_rank = hudrace::st_eat_fish_rank;
    using st_eat_fish_rank_point = hudrace::st_eat_fish_rank_point;
    using st_eat_fish_rank_res = hudrace::st_eat_fish_rank_res;
    st_eat_fish_rank_res m_eatFishRes;

    // ---- the dotted move line of the big-fish modes ----
    void RenderMoveLine();
    void draw3DDottedLine(const eng::core::vector3d<float>& from, const eng::core::vector3d<float>& to, float dash,
                          float gap, eng::video::SColor colour);
    // The line's length in world units, and the dots drawn so far.
    static inline float LINE_LENGTH = 90.0f;
    static inline int pointIdx = 0;

    // ---- the boss bar ----
    void BindBossBar();
    void SetEnemyTip(bool show, const char* text, int length, int protoId, int value);
    void UpdateEnemyTip(int dt);
    void DrawBossPortrait(int x, int y, int w, int h);
    static constexpr int kBossPortraitCallback = 1;
    // ---- the special item and the paid heal ----
    // The cool-down's progress, 0..1, on the cooling buttons' animations.
    void SetSpecialItemAnimFrame(float progress);
    // The hero's controller asked for the special item (or the heal).
    void useSpecialItem();
    // Set up at each show: the special item where the mode allows one, else the heal.
    void SetUpSpecialButtons();
    // The heal's button names what it gives and its price, and takes the heal item's icon.
    void SetUpHealText();
    // "btnchange" or "btnhp" clicked; false when nothing was used.
    bool ClickSpecialButton();
    void UpdateSpecialItemCD();
    void UpdateRecoverHPCD();
    bool SpecialItemCooling() const;
    // The speed-up button shows its pressed look while the hero's speed-up lasts.
    void StartHUDSpeedUp(bool on);
    // The speed and stop layout: 0 in the line modes, else 1 with automatic movement or device
    // motion.
    void RefreshSpeedStopMode();
    // The speed-up, the auto-use buttons and their labels, as far as the match allows them.
    void SetSpeedUpAndAutoUseItemBtnVisible(bool visible);
    void SetSwitchFocusBtnVisible(bool visible);
    // The energy gauge (frame 0 full) and its light with the full sound, once per refill.
    void UpdateEnergy();
    // The auto-use buttons are disabled (frame 2) while the hero has no game item.
    void UpdateAutoUseGameItemBtnState();

    // What the screen shows, for the match's other parts.
    int m_rank = -1;
    int m_rankMembers = 0;
    int m_rankValue = 0;
    int m_coins = 0;
    int m_comboScore = 0;
    int m_bestCombo = 0;
    int m_speedState = 0;
    eng::core::vector3d<float> m_speedStatePos;
    fplayer::character* m_level5Timer = nullptr;
    bool m_level5Marker = false;
    int m_level5TimeLeft = 0;
    float m_specialItemAnimFrame = 0;
    bool m_specialItemUsable = false;
    bool m_modeFunctionUsable = false;
    // The special item's icon name, or the heal's (looked up at each showing).
    std::string m_specialItemIcon;
    // The tower whose health the heal restores in the item-slot modes.
    uint64_t m_towerGuid = 0;
    fplayer::character* m_temper[3] = {};
    fplayer::character* m_rescueLine = nullptr;
    fplayer::character* m_blueEggs = nullptr;
    fplayer::character* m_redEggs = nullptr;
    fplayer::character* m_eggArrow = nullptr;
    fplayer::character* m_ghost = nullptr;
    fplayer::character* m_bossTip = nullptr;
    fplayer::character* m_bossBar = nullptr;
    int m_bossLength = 0;
    int m_bossElapsed = 0;
    int m_bossProtoId = 0;
    int m_bossValue = 0;
    bool m_hudSpeedUp = false;
    int m_speedStopRefreshes = 0;
    bool m_hasAddItemSlot = true;
    fplayer::character* m_bigBars[10] = {};
    fplayer::character* m_smallBars[10] = {};
    float m_bigBarWidth = 0, m_smallBarWidth = 0, m_barWidth = 0;
    fplayer::character* m_targetTips[kMarkerSlotCount] = {};
    fplayer::character* m_towerGroup = nullptr;
    fplayer::character* m_towerBar = nullptr;
    EatInfoSlot m_eatInfo[kMarkerSlotCount];
    HandSlot m_hands[kMarkerSlotCount];
    bool m_pveRefreshRequested = false;
    // The HUD was shown once in this match (the item-slot choice comes with the first show).
    bool m_shownOnce = false;
    // The action buttons may show (not for an observer); the energy is full and its sound armed.
    bool m_actionButtonsAllowed = false;
    bool m_energyFull = false;
    bool m_energyFullSoundArmed = false;

    // The start sequence.
    bool m_mapNameDone = false;
    bool m_tipPending = false;
    bool m_countDownNotArmed = true;
    bool m_countDownEnabled = false;
    bool m_countDownFinished = false;
    // The menu bar's open time (ms).
    int m_barTimer = 0;
    bool m_goalTipEnabled = false;
    bool m_tutorialTip = false;
    int m_tipTimer = 0;
    int m_goalTipTimer = 0;
    int m_lastCountDownSecond = -1;
    int64_t m_msToStart = 0;
    // The match timer.
    DigitSlots m_digits{};
    bool m_emergency = false;
    int m_lastTimerSecond = -1;
    // Overtime: 0 banner, 1 info, 2 final count-down, 3 overtime; -1 none.
    int m_overTimeState = -1;
    int m_overTimeLeft = 0;
    // The goal tip, hidden for good by its close button.
    bool m_goalTipHiddenForGood = false;
    // The last announced number one and leading team.
    _UserId m_numberOne;
    bool m_hasNumberOne = false;
    int m_lastLeadingTeam = 0;
    // The can't-eat icon.
    bool m_canNotEatShown = false;
    bool m_canNotEatFinished = false;
    int m_canNotEatTimer = 0;

    // Display-callback ids: the special item's icon, the auto-use buttons' icons, and the six
    // timer digits from kDigitCallbackBase.
    static constexpr int kSpecialItemCallback = 0;
    static constexpr int kAutoUseCallback = 11;
    static constexpr int kDigitCallbackBase = 100;

private:
    // The overlay's group of the egg, arrow and ghost marks; it shows with the HUD.
    static fplayer::character* OverlayMarkerGroup();
    void BindClock();
    // The first show in an item-slot mode offers the extra slots to a player.
    void OfferItemSlots(bool observer);
    // A system line to the overlay's chat, about the receiver (empty: nobody); its name is the
    // session's for that id unless given.
    void PostAnnouncement(const std::string& text, const _UserId& receiver, const char* receiverName = nullptr);
    static void SetMusicPitch(float pitch);
    void BindTips();
    void BindButtons();
    // The action buttons and the menu bar's clips, as a match starts.
    void BindActionButtons();
    void BindMenuBar();
    // Hides what the HUD does not show until something asks for it.
    void HideIdleClips();
    bool IsPressLookButton(const fplayer::character* ch) const;
    // The in-match options over the HUD, which they return to.
    void OpenInGameMenu();
    fplayer::character* Under(const char* path, fplayer::character* parent = nullptr);
    void UpdateCanNotEat(int dt);
    bool UseSpecialButton();
    // The cool-down of the special item (slot 0) or the heal (slot 1) on its button.
    bool UpdateButtonCoolDown(int slot, fplayer::character* button);
    void CoolButton(int slot, fplayer::character* button);
    void ReadyButton(int slot, fplayer::character* button);
    bool HealedUnitHurt() const;
    void DrawSpecialItemIcon(int x, int y, int w, int h, eng::video::SColor* colour);
    void DrawGameItemIcon(int x, int y, int w, int h, eng::video::SColor* colour);
    void UpdateWellDone();
    static bool SettingsShown();
    void UpdateSwitchingButton();
    void UpdateTeachItemInfo();
    void UpdateBite();
    void BindTeachingAndAnchors();
    void InitTutorialAreas();
    // The overlay's two chat dialogs give up their game-pad controls to the match.
    void DropChatGamepadControls();
    // The controls mirrored for a left-handed player with their x as the movie placed them.
    std::vector<std::pair<fplayer::character*, float>> m_mirrored;
    bool GoalTipRuns() const;
    void HideGoalTipForGood();

    fplayer::character* m_mapBanner = nullptr;
    fplayer::character* m_countDown = nullptr;
    fplayer::character* m_timer = nullptr;
    fplayer::character* m_timer02 = nullptr;
    fplayer::character* m_overTimeGroup = nullptr;
    fplayer::character* m_overTimeBanner[2] = {}; // cn, en
    fplayer::character* m_overTimeCountDown = nullptr;
    fplayer::character* m_overTimeInfo = nullptr;
    fplayer::character* m_combo = nullptr;
    fplayer::character* m_comboText = nullptr;
    fplayer::character* m_goalTip = nullptr;
    fplayer::character* m_round = nullptr;
    fplayer::character* m_forceMoveTip = nullptr;
    fplayer::character* m_canNotEat = nullptr;
    fplayer::character* m_wellDone = nullptr;
    fplayer::character* m_speedStop = nullptr;
    fplayer::character* m_speedUp = nullptr;
    fplayer::character* m_stopOuter = nullptr;
    fplayer::character* m_stopInner = nullptr;
    fplayer::character* m_igmButton = nullptr;
    fplayer::character* m_barToggle = nullptr;
    fplayer::character* m_menuBar = nullptr;
    fplayer::character* m_speedGroup = nullptr;
    fplayer::character* m_energyGauge = nullptr;
    fplayer::character* m_energyLight = nullptr;
    fplayer::character* m_skills = nullptr;
    fplayer::character* m_specialItem = nullptr;
    fplayer::character* m_modeFunction = nullptr;
    fplayer::character* m_props = nullptr;
    fplayer::character* m_autoUse[2] = {};
    // The "anim" of "btnchange" and of "btnhp" while the button cools down.
    fplayer::character* m_coolDownAnim[2] = {};
    // The key labels "bgx", "bgy", "bga" and "bgb" of the controls.
    fplayer::character* m_letters[4] = {};

public:
    // The in-match menu bar is open ("btnshows" toggles it).
    bool m_menuBarOpen = true;
};
