#pragma once
// Stand-ins for what the menu base uses of services not built yet: the menu framework's special indicator, the tutorial,
// and the feature-unlock manager.
// Each keeps its callers' contract with the least behaviour; their own code replaces them.
#include "Game/menu/ToolFunction.h"
#include "Game/menu/NeighborOfCtl.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>

#include <map>
#include <set>
#include <string>
#include <vector>

class BaseMenu;
class CallbackFuncBase;
class DlgBase;
class GameUnit;
struct _UserId;
namespace vkrn {
class vkrn_client;
}

// Stands for the task book's newcomer check: the tasks marked done (none until the task book
// exists; tests mark them).
std::set<int>& CompletedNewComerTasks();
inline bool IsNewComerTaskCompleted(int task) { return CompletedNewComerTasks().count(task) != 0; }

// Stands for a registered tutorial: whether its completion is stored.
// The tutorial's tip bubble and pointing hand over a screen's clip: the tutorial fills them once it
// exists; until then they are only shown and hidden.
struct _st_tip_bubble {
    fplayer::character* root = nullptr; // set by the owner before init
    void init(BaseMenu*) {}
    void show(bool visible)
    {
        if (root)
            root->m_visible = visible;
    }
};
struct _st_tip_hand : _st_tip_bubble {};

class BaseTuition {
public:
    bool hasConfig() const { return m_done; }
    bool m_done = false;
};

// Stands for the tutorial manager (absent outside a tutorial): switches and a list of the
// characters the running step waits for.
class TuitionMgr : public Singleton<TuitionMgr> {
public:
    // The registered tutorials by type: none until the tutorials exist (tests register some).
    std::map<unsigned, BaseTuition> m_mapTuition;
    BaseTuition* GetTuition(int type)
    {
        auto it = type < 0 ? m_mapTuition.end() : m_mapTuition.find(unsigned(type));
        return it == m_mapTuition.end() ? nullptr : &it->second;
    }
    // A step that asks for a fish forbids other clicks; its first 700 ms forbid every click.
    bool IsClickForbidden() const { return m_clickForbidden || m_clickForbiddenExceptSelectFish; }
    bool IsClickForbiddenExceptSelectFish() const { return m_clickForbiddenExceptSelectFish; }
    bool HasResponCh() const { return !m_responseChs.empty(); }
    bool OnClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor&) const { return IsResponse(ch); }
    bool IsResponseClick(fplayer::character* ch, const RoradeVO::Cursor&) const { return IsResponse(ch); }
    int GetCurTuitionType() const { return m_type; }
    // The feature-teaching tutorials.
    static bool IsNewGuideTuition(int type) { return type >= 801 && type <= 809; }
    bool IsTaskTuition(int type) const { return m_taskTypes.count(type) != 0; }
    bool IsCurTuitionType(int type) const { return m_type == type; }
    int GetCurTuitionStep() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    int m_step = 0;
    bool IsEditedByTE(int) const { return m_editedByTE; }
    void Next() { ++m_nextCount; }
    bool IsDrawFocusMask() const { return m_drawFocusMask; }
    // Forgets the response characters that lie in the dialog's clip.
    void ClearResponseCh(DlgBase* dlg);
    void Finish(bool) { ++m_finishCount; m_finished = true; }
    // Ends the named tutorial when it runs.
    void FinishTuition(int id) { m_finishedTuitions.push_back(id); }
    std::vector<int> m_finishedTuitions;
    // A tutorial is shown, and whether it has ended; the element of its current step.
    bool IsShow() const { return m_shown; }
    bool IsFinished() const { return m_finished; }
    int GetCurElementId() const { return m_curElementId; }
    bool IsTuitionMode() const { return m_tuitionMode; }
    // Picks a function teaching for the home screen: no teachings until the tutorials exist.
    void SetFuncTeachTuition() { ++m_funcTeachRequests; }
    int m_funcTeachRequests = 0;
    void Reset() { ++m_resetCount; }
    void Update(int) {}
    // A registered tutorial becomes the running one, from its first step.
    void StartTuition(int id, bool)
    {
        m_started.push_back(id);
        if (GetTuition(id)) {
            m_type = id;
            m_step = 0;
        }
    }
    // Starts a tutorial that waits for the home screen (none is known here).
    void Start() { ++m_startCount; }
    int m_startCount = 0;
    // Forgets the temporary progress record (another account's data was loaded).
    void ClearTmpRecord() { ++m_tmpRecordClears; }
    int m_tmpRecordClears = 0;
    // A tutorial step's response clips as a screen registered them; a second registration of
    // the same type and step replaces the first.
    struct ResponseTarget {
        int type = 0;
        int step = 0;
        DlgBase* dlg = nullptr;
        fplayer::character* main = nullptr;
        std::vector<fplayer::character*> responding;
        eng::core::vector2d<float> point1;
        bool flags1[3] = {};
        eng::core::vector2d<float> point2;
        bool flags2[2] = {};
        eng::core::vector2d<float> point3;
    };
    void InitResponseCh(int type, int step, DlgBase* dlg, fplayer::character* main,
                        std::vector<fplayer::character*>* responding, eng::core::vector2d<float> p1, bool a, bool b,
                        bool c, eng::core::vector2d<float> p2, bool d, bool e, eng::core::vector2d<float> p3);
    const ResponseTarget* GetResponseTarget(int type, int step) const;
    std::vector<ResponseTarget> m_responseTargets;

    // The tutorial script parser's record of the last click.
    static fplayer::character* s_lastClicked;
    static RoradeVO::Cursor s_lastCursor;

    bool m_clickForbidden = false;
    bool m_clickForbiddenExceptSelectFish = false;
    bool m_drawFocusMask = false;
    bool m_editedByTE = false;
    int m_type = -1; // -1: no tutorial runs
    int m_nextCount = 0;
    int m_finishCount = 0;
    bool m_shown = false;
    bool m_finished = false;
    int m_curElementId = 0;
    bool m_tuitionMode = false;
    int m_resetCount = 0;
    std::vector<int> m_started;
    std::set<int> m_taskTypes;
    std::vector<fplayer::character*> m_responseChs;
    // The game modes that have a tutorial of their own.
    std::set<int> m_modesWithTuition;

private:
    bool IsResponse(const fplayer::character* ch) const;
};

// The current game mode has a tutorial of its own.
bool IsModeHasTuition();
// The game item types a tutorial has hit by hand.
bool IsManualHitItem(int itemType);

// Stands for the solo-teaching lesson: the items thrown while it waits for throws.
class TuitionSoloTeach : public Singleton<TuitionSoloTeach> {
public:
    void addThrewItemCount() { ++m_threwItems; }
    int m_threwItems = 0;
};

// Stands for the tutorial script parser: the tutorials it has loaded.
// The tutorial waits for a match to begin.
inline bool g_bTuitionBeginGame = false;

class TuitionParser : public Singleton<TuitionParser> {
public:
    // The running step's condition as the match's target text reads it: its type (0: none),
    // sub-type, target, the count reached, the hero's score when the step began and its text.
    int m_conditionType = 0;
    int m_conditionSubType = 0;
    int m_conditionTarget = 0;
    int m_conditionCount = 0;
    int m_stepStartScore = 0;
    int m_conditionTextId = 0;
    // The item the running step talks about (0 none).
    static inline int s_curItem = 0;
    // The shop's current tab on each face and its selected goods' store id (0 none).
    static inline int s_shopTab = 0;
    static inline int s_bagTab = 0;
    static inline int s_selectedStore = 0;
    // A unit's level changed; an enhancement's new level.
    static inline bool s_levelFlag = false;
    static inline int s_levelValue = 0;
    // The enhancement list index the player tapped last (-1 none).
    static inline int s_tappedSlot = -1;
    static bool HasTuitionLoad(int id) { return s_loaded.count(id) != 0; }
    static inline std::set<int> s_loaded;
    // A thrown item reached its target; items picked up, and the last one.
    static void UseItemHitTargetSuc(int item) { s_hitItems.push_back(item); }
    static void AddGetItemNum(int item, int count) { s_gotItems[item] += count; }
    static inline std::vector<int> s_hitItems;
    static inline std::map<int, int> s_gotItems;
    static inline int s_lastItem = 0;
    // The tutorial steps the account saved, whose account they are and whether they arrived.
    std::vector<int32_t> m_savedSteps;
    // Rebuilds the tutorial steps from their data (another account's data was loaded).
    void InitTuitionList() { ++m_tuitionListInits; }
    int m_tuitionListInits = 0;
    _UserId m_owner;
    bool m_savedStepsLoaded = false;
    // The running step keeps every button of the tank hidden.
    bool IsActionHideAquaAllBtn() const { return m_hideAquaAllBtn; }
    bool m_hideAquaAllBtn = false;
    // The fish the player last chose in the home tank (a step may wait for it).
    GameUnit* m_selectedFish = nullptr;
};
// The lobby's ice layer is drawn again once: another account's tutorial steps arrived.
inline int g_refresh_menu_ice_state_once = 0;
// From this level up no feature of the home screen is locked.
inline int auto_trigger_tuition_level_limit = 20;

// The online friends' count into a badge's "txtnews" (hidden at 0).
void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge);

// Stands for the tutorial's function locks: no function is locked until the unlock manager
// exists (tests lock some).
inline std::set<int> g_lockedFunctionTypes;
inline bool IsFunctionTypeUnlocked(int type) { return g_lockedFunctionTypes.count(type) == 0; }
// The unlock manager registers no feature buttons, so every function counts as unlocked.
inline bool IsFunctionUnlocked(int) { return true; }
// Every function's introduction counts as shown.
inline bool IsFunctionTiped(int) { return true; }
// Stands for the social subsystem's portal gate: the portal may be opened unless a test says no.
inline bool g_reefgemAccessDenied = false;
inline bool IsCanAccessReefgem() { return !g_reefgemAccessDenied; }

// Stands for the feature-unlock manager: forgets nothing it does not hold.
class UnlockFunctionMgr : public Singleton<UnlockFunctionMgr> {
public:
    void ClearData(DlgBase*) {}
    void Update(int) {}
    // A screen's button of a function type (recorded: the type).
    void InitFunctionData(BaseMenu*, DlgBase*, int type, fplayer::character*, fplayer::character*,
                          fplayer::character*, fplayer::character*)
    {
        m_functionTypes.push_back(type);
    }
    std::vector<int> m_functionTypes;
    // The unlock tips of a level, and the functions shown again for a user.
    void InitFuncTipConfig(int level) { m_tipLevel = level; }
    void SetUpdateFuntionShow(bool show, const _UserId& user)
    {
        m_updateShow = show;
        m_updateUser = user;
    }
    // A feature-unlock tip waits to be shown.
    bool IsShowFuncTip() const { return m_showFuncTip; }
    bool m_showFuncTip = false;

    // The button whose unlock tip is due, by its function id.
    struct FuncTipButton {
        int m_id = 0;
    };
    const FuncTipButton* GetButtonDataThatNeedsFunctionTip() const { return m_tipButton.m_id ? &m_tipButton : nullptr; }
    int GetFuncTippedConfig() const { return m_tippedLevel; }
    void SaveFuncTippedAndClickedConfig(int id, bool clicked)
    {
        m_savedTipped = id;
        m_savedClicked = clicked;
    }
    void SetForceUpdateFunction(bool force) { m_forceUpdate = force; }
    void SetForceHideUnlockTip(bool hide) { m_forceHideTip = hide; }
    // Chooses the tip to show; true when one is due.
    bool SetFunctionTip() const { return m_tipButton.m_id != 0; }
    FuncTipButton m_tipButton;
    int m_tippedLevel = 0;
    int m_savedTipped = -1;
    bool m_savedClicked = false;
    bool m_forceUpdate = false;
    bool m_forceHideTip = false;
    int m_tipLevel = -1;
    bool m_updateShow = false;
    _UserId m_updateUser;
};

