/*
 * Defines the touch stick's shared centre coordinates, which start at zero.
 */
#include "Game/app/MatchStandins.h"

float TouchStick::s_touchStickCenterX = 0;
float TouchStick::s_touchStickCenterY = 0;
