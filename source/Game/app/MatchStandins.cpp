#include "Game/app/MatchStandins.h"

float TouchStick::s_touchStickCenterX = 0;
float TouchStick::s_touchStickCenterY = 0;

MatchUnit* MatchActors::s_hero = nullptr;
MatchUnit* MatchActors::s_focusedUnit = nullptr;
MatchUnit* MatchActors::s_focusedHero = nullptr;
bool MatchActors::s_observer = false;
float MatchActors::s_markerScale = 0;
PlayGround* PlayGround::s_current = nullptr;
