#pragma once
// The mode choice: the server's game modes of one tab as balls in a sideways scrolled list,
// each ball showing its mode's name, lock, cost, challenges, newness, rank medal and user count.
// A tap on a ball enters its mode: a room search or creation, or the waiting room's team state.
// Tab 0 (the story chapters) shows no balls.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/GameRecords.h"
#include "base/utils/kqvString.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _st_game_mode_data;
struct GameLevel_Type;
struct GameLevelRecord;

// One ball of the list: its clips (null when the movie lacks them) and what the last fill found.
struct _st_new_mode {
    BaseMenu* menu = nullptr;
    fplayer::character* root = nullptr;
    fplayer::character* btnMode = nullptr;
    fplayer::character* light = nullptr;
    fplayer::character* displayCallback = nullptr;
    fplayer::character* lock = nullptr;
    fplayer::character* bigLock = nullptr;
    fplayer::character* lockText = nullptr;
    fplayer::character* name = nullptr;
    fplayer::character* gray = nullptr;
    fplayer::character* light2 = nullptr;
    fplayer::character* name2 = nullptr;
    fplayer::character* shadow = nullptr;
    fplayer::character* power = nullptr;
    fplayer::character* costText = nullptr;
    float homeX = 0;
    fplayer::character* countBadge = nullptr;
    fplayer::character* countText = nullptr;
    fplayer::character* newMark = nullptr;
    fplayer::character* rankButton = nullptr;
    fplayer::character* rankTitle = nullptr;
    fplayer::character* rankValue = nullptr;
    fplayer::character* rankMedal = nullptr;
    int32_t rankBoard = 0;
    fplayer::character* checkpoint = nullptr;
    fplayer::character* checkpointText = nullptr;
    fplayer::character* rankPanel = nullptr;
    fplayer::character* subtitlePanel = nullptr;
    fplayer::character* subtitleBack = nullptr;
    fplayer::character* subtitle = nullptr;
    fplayer::character* black = nullptr;
    fplayer::character* rankFrame = nullptr;
    fplayer::character* wood = nullptr;
    fplayer::character* countBadge2 = nullptr;
    fplayer::character* countBadge2Text = nullptr;
    fplayer::character* challengeLabel = nullptr;
    fplayer::character* challengeCount = nullptr;
    int32_t remainingChallenges = -1;
    bool locked = true;

    void reset();
    void init(BaseMenu* owner, fplayer::character* ball);
    void InitModeTxt();
    // The user-count badge: frames and texts by bucket of n.
    void SetCount(BaseMenu* owner, unsigned n);
    void SetRankInfo(int rank, bool rankTab);
    void setText(const char* text, bool second);
    bool isPressed(const fplayer::character* ch) const { return ch && ch == btnMode; }
    bool isReleased(const fplayer::character* ch) const { return ch && ch == btnMode; }
    void setLightEffectVisible(bool visible);
    void SetElementsVisibleForCreatMap(bool visible);
    // Sets a text of this ball through its menu (nothing for a missing clip).
    void Text(fplayer::character* ch, const char* text) const;
};

// A tab bar: its buttons with their two labels each.
struct _st_sub_table {
    std::vector<fplayer::character*> buttons;
    std::vector<fplayer::character*> labels;
    std::vector<fplayer::character*> labels2;
    fplayer::character* root = nullptr;
    void init(int count, const char* name, fplayer::character* parent);
};

// The energy and star panel.
struct _st_energyandstar {
    fplayer::character* root = nullptr;
    fplayer::character* energyGroup = nullptr;
    fplayer::character* starGroup = nullptr;
    fplayer::character* starText = nullptr;
    fplayer::character* timeText = nullptr;
    fplayer::character* amountText = nullptr;
    fplayer::character* bar = nullptr;
    void init(BaseMenu* menu, fplayer::character* panel);
    void update(BaseMenu* menu, int ms);
};

// A stage of a chapter page: its clip, its touch target and its number.
struct _st_gamelevel_res {
    fplayer::character* root = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* text = nullptr;
};

// One of the story tab's two chapter pages, with the chapter it shows.
struct _st_story_page {
    static constexpr int kMainStages = 15;
    static constexpr int kBranchStages = 5;
    fplayer::character* root = nullptr;
    fplayer::character* title = nullptr;
    fplayer::character* picture = nullptr;
    fplayer::character* closed = nullptr;
    fplayer::character* closedText = nullptr;
    int32_t storyType = 0;
    _st_gamelevel_res main[kMainStages];
    _st_gamelevel_res branch[kBranchStages];
    // The chapter picture's icon name.
    std::string pictureName;
};

// The current tab, kept for the lobby to reopen the screen on it.
extern int cur_game_mode_type;
// Raised by the newcomer guide; the first tap on mode 9 or 32 clears it.
extern bool g_start_tuition_as_newcomer;

// Modes entered through a room search or creation (all others go to the team state).
bool IsRoomMode(int modeId);
// Modes that skip the room creation screen while a room is being created.
bool IsDirectCreationMode(int modeId);

class DlgNewGameMode : public DlgBase {
public:
    static constexpr int kBalls = 8;
    static constexpr int kBallsPerPage = 3;
    static constexpr int kCountQueryMs = 10000;
    static constexpr float kLayoutWidth = 960.0f;

    DlgNewGameMode(BaseMenu* menu, const char* clipName);

    bool Init() override;
    void Release() override {}
    void Show(bool show) override;
    void Update(int ms) override;
    void _InitText() override;
    bool BackToLastDlg() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    // ---- the screen ----
    void ShowThisPage(int tab);
    void ShowMode(int tab, int firstItem);
    void RefreshGameMode();
    void RefreshModeRankShow();
    void _InitGameModeSum();
    // The index in the mode list of the record at a ball position of a tab (a negative tab
    // means the current one); -1 when none.
    int GetVecModeIndex(int position, int tab) const;
    void ShowPlayerCount();
    int SetModeItem(int slot, int item, int perLine);
    void ClearModeList();
    void RefreshModeList(int firstItem);
    void SaveModePosition();
    void ResetModePosition();
    void SetGameModeNewPos(int from, int to);
    float GetGameModeOffset(int from, int to) const;
    // The count of modes the current tab lists (0 for the story tab).
    int TabModeCount(int tab) const;
    int GetCurTab() const { return m_curTab; }
    // The focus ring's centre in screen pixels: the "solomode" clip's centre, else the screen's.
    std::pair<float, float> GetFocusCentre() const { return {m_focusX, m_focusY}; }
    int GetPressedBall() const { return m_pressedBall; }
    int GetFirstVisibleItem() const { return m_book.m_firstItemIdx; }
    const Book<DlgNewGameMode>& GetBook() const { return m_book; }
    const _st_new_mode& GetBall(int slot) const { return m_balls[slot]; }

    // ---- the balls' information ----
    void SetPerModeInfo(int position, int slot);
    bool IsModeLocked(int position, int slot);
    void SetPerModeRankInfo(int board, int scoreType, int slot);
    // The medal frame of a rank against a leaderboard group's thresholds; -1 for no medal.
    static int RankMedalFrame(int rank, int t1, int t2, int t3);

    // ---- the story tab ----
    // Lists the chapters (on tab 0) and opens the list on the one last entered.
    void BuildChapterList();
    void InitGameLevelListBook(int first);
    int SetGameLevelItem(int slot, int item, int perLine);
    void ClearGameLevelList();
    void SetPerGameLevelInfo(int item, int page);
    void SetStoryData(int page);
    void ResetStoryRes(int page);
    // The "gamelevel_type" row of a chapter: 1 with the row copied, 0 when there is none.
    static int GetGameLevelType(int storyType, GameLevel_Type* row);
    static kqv::string_t<256> GetStoryChapterName(int storyType);
    // The stage positions of one sequence (0 main line, 1 branch) in a chapter's position text.
    static std::vector<std::pair<int, int>> StagePositions(const std::string& text, int sequence);
    void SetPagePoint(int page, int count);
    void OnClickedLevelList(int cursorIndex, const RoradeVO::Cursor& cursor);
    // After a lost story level, a tip once per user on this device.
    void ShowStoryModeFailTip();
    const std::vector<int32_t>& GetStoryTypes() const { return m_storyTypes; }
    int GetMarkedChapter() const { return m_markedChapter; }
    const _st_story_page& GetStoryPage(int page) const { return m_storyPages[page]; }
    const Book<DlgNewGameMode>& GetChapterBook() const { return m_chapterBook; }

    // ---- entering a mode ----
    void EnterModeFromClickingModeBall(int cursorIndex, const RoradeVO::Cursor& cursor);
    // A tutorial enters a mode for the player: the ball the page holds for it, else `ball`.
    void EnterTutorialBall(int ball);
    void StartEnterMode();
    void EnterMatchInterface(int ignored, DlgBase* back);
    void ChangeGameMode(const GameInfo& info);
    void SearchRoom(int levelValue);
    // The solo-mode tip's answer: play searches a room of the solo mode; either answer is kept.
    void AnswerSoloModeTip(bool play);
    void OpenRankHomepage();
    void GetGameInfoByIdx(GameInfo& info, int index) const;
    // The mode tutorial a tap on the mode starts, -1 for none.
    int GetNeedShowTuition(int modeId) const;
    // Starts the mode's tutorial or shows its how-to-play card; true when entering must wait.
    bool NeedStartModeTuition(int modeId);
    void ShowTuitionMode(int type);
    void ShowTarMode(int tab, int modeId, int& position);
    void CallbackToTuition(void* code);
    // The screen lists the tutorial pages' modes (the game's second list).
    bool IsOnTutorialPages() const { return m_tutorial; }
    // Shown, or being shown: the game then looks modes up in the screen's page lists.
    bool ShowsModePages() { return m_opening || IsShow(); }
    // The first item that shows a position of a tab with the last page kept full.
    int FirstItemShowing(int tab, int position) const;

    // Modes of group 1, group 2, group 0, and of any other group but mode 24.
    int m_tabCounts[4] = {0, 0, 0, 0};
    // Set by the opener while the screen is opened by or for a tutorial.
    bool m_tutorial = false;
    bool m_opening = false;
    // Set by the waiting room when it opens the screen to change the team's mode.
    bool m_fromWaitingRoom = false;
    int m_selectedMode = -1;
    // Set while filling the balls when a shown mode costs energy.
    bool m_energyFlag = false;
    std::map<int, fplayer::character*> m_modeBalls;
    // The game's description when the screen opened: the team's mode, from the waiting room.
    GameInfo m_teamMode;
    void ApplyTappedMode(const _st_game_mode_data& record);

private:
    bool Ignored(const fplayer::character* ch) const;
    void InitStoryPages();
    fplayer::character* StoryChild(const char* name, fplayer::character* parent);
    void UpdateMarkedChapter();
    void DrawStoryStage(_st_gamelevel_res& stage, const GameLevelRecord* level, bool branch, int index, int next,
                        bool done, const std::vector<std::pair<int, int>>& positions);
    const std::vector<_st_game_mode_data>* ModeList() const;
    const _st_game_mode_data* RecordAt(int position, int tab = -1) const;
    void SetTab(int tab);
    void ApplyTitle();
    void HideBallCounts();
    void SetupModeList(int firstItem);
    void QueryUserCounts();
    // The position of a mode on a tab and the first item that keeps it on the last page.
    int FindModePosition(int tab, int modeId) const;
    int BallUnder(const RoradeVO::Cursor& cursor, int controller) const;
    void HideBallLights();
    void ShowLockMessage(const _st_game_mode_data& record, int index);

    fplayer::character* m_pList = nullptr;
    fplayer::character* m_pMask = nullptr;
    fplayer::character* m_pListTouch = nullptr;
    _st_new_mode m_balls[kBalls];
    int m_pressedBall = -1;
    int m_curTab = -1;
    bool m_focus = false;
    // The focus ring's texture and its centre in screen pixels.
    boost::intrusive_ptr<eng::video::ITexture> m_focusTexture;
    float m_focusX = 0, m_focusY = 0;
    fplayer::character* m_pTip = nullptr;
    fplayer::character* m_pTipBtn[2] = {};
    fplayer::character* m_pTipAnim[2] = {};
    fplayer::character* m_pPagePrev = nullptr;
    fplayer::character* m_pPageNext = nullptr;
    Book<DlgNewGameMode> m_book;
    fplayer::character* m_pScrollBar = nullptr;
    fplayer::character* m_pScrollBarBtn = nullptr;
    fplayer::character* m_pBattery = nullptr;
    fplayer::character* m_pBatteryBtn = nullptr;
    fplayer::character* m_pBombLeft = nullptr;
    fplayer::character* m_pBombRight = nullptr;
    fplayer::character* m_pBomb = nullptr;
    _st_sub_table m_bar2;
    _st_sub_table m_bar3;
    fplayer::character* m_pHallBtn = nullptr;
    int m_countCountdown = 0;
    int m_countedFirstItem = 0;
    fplayer::character* m_pSingleMode = nullptr;
    fplayer::character* m_pNormalMode = nullptr;
    bool m_openedOnPage = false;
    fplayer::character* m_pRankBtn = nullptr;
    _st_energyandstar m_energy;
    fplayer::character* m_pEnergyAdd = nullptr;
    // The story tab: its touch area, the chapter list over the two pages, the chapters listed and
    // the one the page dots mark.
    fplayer::character* m_pSingleTouch = nullptr;
    Book<DlgNewGameMode> m_chapterBook;
    std::vector<int32_t> m_storyTypes;
    int m_markedChapter = 0;
    _st_story_page m_storyPages[2];
};
