#pragma once
// The base of every tutorial: its steps, the step timer, the done flag in the local
// configuration, the characters a step points at and takes touches on, and the texts shown
// above the player's fish.
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>
#include <string>
#include <vector>

class DlgBase;
namespace fplayer {
class character;
}

struct focus_data {
    DlgBase* dlg = nullptr;
    fplayer::character* focusCh = nullptr;
    std::vector<fplayer::character*> responseChs;
    bool circle = false;
    bool square = true;
    bool useOffset = false;
    eng::core::vector2d<float> maskScale;
    eng::core::vector2d<float> offset;
    bool clickToNext = false;
    bool useFixedPos = false;
    eng::core::vector2d<float> fixedPos;
};

struct tuition_data {
    int32_t step = 0;
    bool drawFocus = false;
    focus_data focus;
    bool valid = false;
};

struct tuition_drawtipdata {
    int32_t step = 0;
    bool show = false;
    std::string text;
};

class BaseTuition {
public:
    BaseTuition(int type, const char* name, bool saveFlag);
    virtual ~BaseTuition() = default;
    BaseTuition(const BaseTuition&) = delete;
    BaseTuition& operator=(const BaseTuition&) = delete;

    virtual void reset();
    virtual void start();
    virtual void finish();
    virtual void init() {}
    virtual void update(int) {}
    virtual int isCanTrigger();

    void next();
    void setStep(int n);
    bool isFinish() const { return m_step >= m_stepCount; }
    int getType() const { return int(m_type); }
    int getTEId() const;

    void saveConfig(const std::string& userId, int value);
    bool hasConfig();
    void resetEditTuition();

    void initResponseCh(int step, DlgBase* dlg, fplayer::character* focusCh,
                        std::vector<fplayer::character*>* responseChs, eng::core::vector2d<float> maskScale,
                        bool drawFocus, bool circle, bool useOffset, eng::core::vector2d<float> offset,
                        bool clickToNext, bool useFixedPos, eng::core::vector2d<float> fixedPos);
    bool onClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor& cursor) const;
    bool isResponseClick(fplayer::character* ch, const RoradeVO::Cursor& cursor) const;
    bool getTuitionData(int step, tuition_data& out) const;
    bool setTuitionData(int step, const tuition_data& in);
    void setDrawTipData(int step, bool show, std::string text);
    void clearResponseCh(DlgBase* dlg);
    // The first record of a step, or null.
    const tuition_data* FindRecord(int step) const;

    int32_t m_stepCount = 0;
    int32_t m_step = -1;
    uint32_t m_type = 0;
    bool m_bStepChanged = false;
    std::string m_name;
    bool m_bDone = false;
    bool m_bSaveConfig = false;
    std::vector<tuition_data> m_tuitionData;
    std::vector<tuition_drawtipdata> m_drawTipData;
    bool m_bTiming = false;
    int32_t m_stepTime = 0;

protected:
    // Shows the overlay when the common menu has it.
    static void ShowOverlay(bool show);
    void StepChanged();
};

// Whether a touch hits one of the record's response characters (edges included).
bool IsResponseHit(const tuition_data& record, fplayer::character* ch, const RoradeVO::Cursor& cursor);
