#pragma once
// The solo teaching tutorial (id 5): fifty fixed steps that lead a new player from the home
// screen into the teaching match and through moving, coins, speeding up, items, throwing, eating
// and the in-match menu, each step shown once on the tutorial overlay and advanced by the
// player's actions, by timers or by clicks. It ends the match itself.
#include "Game/menu/BaseTuition.h"

class GameUnit;

class TuitionSoloTeach : public BaseTuition {
public:
    static constexpr int kId = 5;
    static constexpr int kSteps = 50;
    static constexpr int kThrowsToDo = 5;

    TuitionSoloTeach(int type, const char* name) : BaseTuition(type, name, true) {}

    void init() override { m_stepCount = kSteps; }
    int isCanTrigger() override { return 0; }
    void update(int ms) override;

    // The hero ate the unit.
    void eatFishSuccess(GameUnit* unit);
    // A thrown item took effect.
    void addThrewItemCount();
    // The controls page the current step teaches (DlgTeach's one-button form).
    int GetTeachAnimShowId() const;

    // The registered tutorial while it is the current one, else null.
    static TuitionSoloTeach* Current();

    int32_t m_eatCount = 0;
    int32_t m_stepTimer = 0;
    int32_t m_throwTimer = 0;
    int32_t m_throwCount = 0;
    bool m_bSelfAdvanced = false;

private:
    void updateStep(int ms);
    void updateStepCondition(int ms);
    void updateDrawArrow();
    void SendServerLog(int step);
    void updateTeachTargetAnim(int ms);
    void updateSpeedingCondition(int ms);
    void updateThrowItemCondition(int ms);
    void updateEatCoinCondition(int ms);
    void updateEatByLevel();
    void updateTimers(int ms);
    // The entry actions of the current step.
    void EnterStep();
    void EnterJoystickStep();
    void EnterSpeedUpStep();
    void EnterOperationAnimStep();
    void EndTutorial();
    // Moves itself to step n while showing a step.
    void SelfAdvance(int n);
};
