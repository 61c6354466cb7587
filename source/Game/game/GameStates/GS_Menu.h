#pragma once
// The lobby side: the home aquarium world under the menus, with the camera on its trace.
#include "Game/game/GameStates/GameState.h"

class Model;

// Handle of the aquarium's camera trace (-1 none) and whether the camera follows it.
extern int s_camAnimKey;
extern bool s_camFollowDummy;

// Places the engine camera on the aquarium camera trace.
void AlignCamToDummyNode();
void SwithMainMenuAndAquarium(bool);
// Turns the login model about the vertical axis by a horizontal finger move of distance d
// (reverse: the move went the other way).
void TurnLoginModel(Model* model, float d, bool reverse);

class GS_Menu : public GameState {
public:
    ~GS_Menu() override;
    void UpdateState(int dt) override;
    void RenderState() override;
    void ResumeState() override;
    void InitState() override;
    void DeInitState() override;

private:
    static void SetMenuFog();
    static void PointMenuCamera();
    static void UpdateLoginModelTurn();
};
