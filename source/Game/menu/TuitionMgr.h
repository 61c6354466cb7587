#pragma once
// The owner of every tutorial: a registry by id, at most one current tutorial, its start,
// steps and finish, the click block after a step change, the touch test against the step's
// characters, the focus mask and the text above the player's fish.
#include "Game/game/TuitionTypes.h"
#include "Game/menu/BaseTuition.h"
#include "Game/ui/MenuFlags.h"
#include "base/thread/Singleton.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class DlgBase;
namespace eng::video {
class ITexture;
}

// Levels above this never start a feature tutorial by themselves.
extern int auto_trigger_tuition_level_limit;

class TuitionMgr : public Singleton<TuitionMgr> {
public:
    TuitionMgr();
    ~TuitionMgr() override;

    void Init();
    void Finalize();

    void StartTuition(int id, bool onlyIfNotDone);
    void Start();
    void StartTaskTuition(int task);
    void SetStep(int n);
    void Next();
    void Finish(bool forced);
    void FinishTuition(int id);
    void Reset();
    void ClearTmpRecord();

    bool IsFinish() const;
    bool IsShow() const;
    int GetCurTuitionType() const;
    int GetCurTuitionStep() const;
    bool IsCurTuitionType(int id) const { return id == GetCurTuitionType(); }
    int GetCurTEId() const;
    static bool IsEditedByTE(int id);
    static bool IsTaskTuition(int id) { return id >= 128 && id <= 202; }
    static bool IsNewGuideTuition(int id) { return id >= 801 && id <= 809; }
    static int GetTuitionTypeByTEId(int teId) { return ::GetTuitionTypeByTEId(teId); }
    // The registered tutorial of an id, or null.
    BaseTuition* GetTuition(int id) const;
    BaseTuition* GetCurTuition() const { return m_curTuition; }

    void InitResponseCh(int id, int step, DlgBase* dlg, fplayer::character* focusCh,
                        std::vector<fplayer::character*>* responseChs, eng::core::vector2d<float> maskScale,
                        bool drawFocus, bool circle, bool useOffset, eng::core::vector2d<float> offset,
                        bool clickToNext, bool useFixedPos, eng::core::vector2d<float> fixedPos);
    bool HasResponCh() const;
    bool OnClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor& cursor) const;
    bool IsResponseClick(fplayer::character* ch, const RoradeVO::Cursor& cursor) const;
    bool IsEqualResponseCh(const fplayer::character* ch) const;
    void ClearResponseCh(DlgBase* dlg);
    bool IsClickForbidden() const;
    bool IsClickForbiddenExceptSelectFish() const;

    bool IsDrawFocusMask() const;
    bool IsNeedDrawFocus() const;
    void DrawFocusMask();
    void DrawTipOnFishHead();
    void EndDrawTipOnFishHead();
    void SetFuncTeachTuition();
    void Update(int ms);

    using TexturePtr = boost::intrusive_ptr<eng::video::ITexture>;
    TexturePtr m_focusMaskCircle;
    TexturePtr m_focusMaskSquare;
    std::map<unsigned, std::unique_ptr<BaseTuition>> m_mapTuition;
    BaseTuition* m_curTuition = nullptr;
    bool m_bForceFinished = false;
    // The text above the fish (a font handle; 0 when none).
    intptr_t m_headTipText = 0;
    std::vector<std::pair<int, int>> m_funcTeachList;
    std::map<int, int> m_funcTeachLevel;

private:
    template <class T>
    void Register(int id, const char* name);
    void StartFirstEligible();
    // The mask record of the current step that is to be drawn, or null.
    const tuition_data* FocusRecord() const;
    TexturePtr* MaskTexture(bool circle);
    bool m_circleMissLogged = false;
    bool m_squareMissLogged = false;
};

bool IsTuitionMode();
bool IsModeHasTuition();
bool IsManualHitItem(int itemType);
void InitIngameTuitionShow();
