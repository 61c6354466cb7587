#pragma once
// The tutorial script interpreter: runs the rows of the "tuition" table of one tutorial, one
// step at a time, and keeps the event inputs its conditions read.
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>
#include <string>
#include <vector>

struct Tuition;
class BaseMenu;
class GameNPC;
class GameUnit;
namespace fplayer {
class character;
}
namespace ui {
struct TutorialArea;
}

// The arrow that points at a unit held at the screen's edge (`angle` as GameUnit::GetScreenPos
// gives it): its direction, with the offset turned to that side.
int ArrowDirectionForEdge(float angle, eng::core::vector2d<float>& offset);

// The lobby's ice layer is drawn again once: another account's tutorial list arrived.
extern int g_refresh_menu_ice_state_once;

class TuitionParser : public Singleton<TuitionParser> {
public:
    struct st_tu_id_data {
        int32_t id = 0;
        int32_t depth = 0;
    };

    void InitTuitionList();
    void SetTuitionType(int type) { m_tuitionType = type; }
    int FindFirstTuitionAndSumStep();
    void SortTuitionTree(int& stepCount);
    void PreSort(int nextId, std::vector<st_tu_id_data>& seen);
    void Update(int ms);
    int ParserTriggerCondition(Tuition* row, int);
    int ParserCompleteCondition(Tuition* row, int);
    int ParserCondition(int kind, int p1, int p2, int, const std::string& name, int p3, bool completion);
    void ParserAction(const Tuition* row);
    void ParserTip(const Tuition* row);
    void ParseAnim(const Tuition* row, eng::core::vector2d<float>& pos, eng::core::vector2d<float>& offset,
                   fplayer::character** ch);
    void ParseMask(const Tuition* row, eng::core::vector2d<float> pos, fplayer::character* ch);
    // Targets 5 to 8 and 10 point at a cell of a lobby list.
    static bool IsListCellTarget(uint32_t target) { return (target >= 5 && target <= 8) || target == 10; }
    // The cell of key `key` in the list of target `target`, or null (a shop cell scrolled out of
    // its window counts as missing).
    static fplayer::character* GetListCell(uint32_t target, int key);
    fplayer::character* GetSwfByName(const std::string& name, BaseMenu** menu = nullptr);
    GameNPC* GetItem(int itemType, bool& visible);
    GameUnit* GetFish(int creatureId, bool& visible);
    // The tip anchor of position mode 1: the living fish of the highest level but the focus hero,
    // the nearest of that level; null when there is none.
    static GameUnit* GetHighestLevelFish();
    void ResetDataValue();
    int GetCurTuitionStep() const { return m_curStepIndex; }
    std::vector<Tuition*>* GetTuitionList() { return &m_tuitionList; }
    void AddGetItemNum(int itemType, int n);
    void UseItemHitTargetSuc(int itemType);
    int IsSelectingFishStep() const;
    int IsActionHideAquaAllBtn() const;
    static int HasTuitionLoad(int type);
    void SendLogToServer(int stepId);
    // Replaces the finished-tutorial list with the account's saved list for its user.
    void SetDoneTuitions(const std::vector<int32_t>& done, const _UserId& user);

    int32_t m_tuitionType = -1;
    int32_t m_curStepId = 0;
    Tuition* m_curStep = nullptr;
    int32_t m_firstStepId = 0;
    int32_t m_curStepIndex = 0;
    int32_t m_stepCount = 0;
    bool m_tipShown = false;
    bool m_actionsDone = false;
    bool m_animShown = false;
    bool m_maskShown = false;
    std::vector<Tuition*> m_tuitionList;
    fplayer::character* m_clickedCh = nullptr;
    RoradeVO::Cursor m_clickCursor;
    bool m_responseChSet = false;
    int32_t m_gotItemType = -1;
    int32_t m_gotItemNum = 0;
    int32_t m_itemHitNum = 0;
    int32_t m_scoreAtStepStart = 0;
    bool m_levelChanged = false;
    int32_t m_triggerDelay = 0;
    int32_t m_completeDelay = 0;
    int32_t m_completeWait = 0;
    int32_t m_unitAddedKind = -1;
    int32_t m_bumpedKind = -1;
    int32_t m_eatenKind = -1;
    int32_t m_eatenLevel = -1;
    int32_t m_itemHitType = -1;
    GameUnit* m_selectedFish = nullptr;
    std::vector<int32_t> m_doneTuitions;
    int32_t m_usedItemType = -1;
    int32_t m_eatenCreatureId = 0;
    int32_t m_eatenCreatureNum = 0;
    int32_t m_hudTarget[4]{};
    int32_t m_shopArticleId = 0;
    int32_t m_shopTab = 0;
    int32_t m_chestTab = 0;
    int32_t m_enhancedAttr = -1;
    bool m_attrEnhanced = false;
    int32_t m_selectedAttr = -1;
    int32_t m_tipPage = 0;
    bool m_doneListLoaded = false;
    _UserId m_doneListUser;

private:
    Tuition* FindRow(int id) const;
    void ResetStepInputs();
    void ForgetClick();
    bool HasAction(const Tuition* row, int kind) const;
    // The first condition of a kind among the triggers or completion conditions, or -1.
    int FindCondition(const Tuition* row, bool completion, int kind) const;
    void SetResponseValid(bool valid);
    void JumpTo(int stepId);
    void FinishStep(Tuition* row);
    bool ClickOn(fplayer::character* ch) const;
    int NamedCondition(int kind, int p1, int p2, const std::string& name, int p3, bool completion);
    // The step responds to the area over the character when a screen of the menu holds it.
    void RegisterResponse(BaseMenu* menu, fplayer::character* ch, const ui::TutorialArea& area);
    void StartScriptMatch(int mode, bool hasSearch, int search);
    friend struct ParserConditions;
    friend struct ParserActions;
};
