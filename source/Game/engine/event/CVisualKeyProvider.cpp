/*
 * Fills the inherited key map on construction; direction codes add up as bits, so 5 is 1 + 4 and
 * has its own key, 20.
 */
#include "Game/engine/event/CVisualKeyProvider.h"

CVisualKeyProvider::CVisualKeyProvider()
{
    static const int kTable[][2] = {
        {1, 0},       {2, 1},        {4, 2},        {8, 3},        {5, 20},        {9, 22},        {6, 21},
        {10, 23},     {16384, 14},   {65536, 24},   {512, 9},      {1024, 10},     {2048, 11},     {4096, 12},
        {8192, 13},   {64, 6},       {128, 7},      {256, 8},      {32768, 15},
    };
    mappingKeyCode(0, -1);
    for (const auto& entry : kTable)
        mappingKeyCode(entry[0], entry[1]);
}
