#pragma once
// The tutorials that teach a game mode inside a real match: the player-versus-creature match
// (9, redrawn every frame), the newer one (4), the free-for-all (6) and the egg-stealing match
// (7). The last three share the steps that lead from the home screen or the mode page into the
// mode.
#include "Game/menu/BaseTuition.h"

class DlgTuition;
class GameUnit;

class TuitionPVE : public BaseTuition {
public:
    TuitionPVE(int type, const char* name) : BaseTuition(type, name, true) {}
    void init() override { m_stepCount = 15; }
    int isCanTrigger() override { return 0; }
    void update(int ms) override;

private:
    // The pause request of the current step and pause state was sent.
    bool m_asked = false;
    int m_askedStep = -1;
    bool m_askedWhilePaused = false;
};

// The mode start steps (0 to 6) of tutorials 4, 6 and 7.
class TuitionModeStart : public BaseTuition {
public:
    TuitionModeStart(int type, const char* name) : BaseTuition(type, name, true) {}
    void init() override { m_stepCount = 19; }
    int isCanTrigger() override { return 0; }

protected:
    // Runs the entry of a step 0 to 6; false for the later steps.
    bool EnterModeStartStep();
    // A frame of 6 and 7 after their end check: the overlay when a changed step past the start
    // steps wants its entry, else null (once finished, the overlay hides and a pause is lifted).
    DlgTuition* EnterChangedStep();
    // The name text of the taught mode.
    int ModeNameText() const;
    // Moves itself to step n while showing a step.
    void SelfAdvance(int n) { setStep(n); }
};

class TuitionNewPVE : public TuitionModeStart {
public:
    TuitionNewPVE(int type, const char* name) : TuitionModeStart(type, name) {}
    void update(int ms) override;
    int32_t m_stepTimer = 0;

private:
    void updateStep(int ms);
    void updateStepCondition(int ms);
};

class TuitionFFA : public TuitionModeStart {
public:
    TuitionFFA(int type, const char* name) : TuitionModeStart(type, name) {}
    void update(int ms) override;
    // The hero ate the unit.
    void eatFishSuccess(GameUnit* unit);

private:
    void updateStep();
    // The enemy mark of step 9; false when there is none to point at.
    bool updateEnemyMark(bool entry);
};

class TuitionStealEggs : public TuitionModeStart {
public:
    TuitionStealEggs(int type, const char* name) : TuitionModeStart(type, name) {}
    void update(int ms) override;

private:
    void updateStep();
    void updateDrawArrow();
    // Points at the hero's own egg (step 8) or the enemy egg (step 9); false when not found.
    bool TeachEgg(bool own);
};
