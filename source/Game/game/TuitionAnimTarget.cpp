// Where a tutorial's pointing animation goes: the lobby list cells and the arrow at the edge.
#include "Game/game/TuitionParser.h"

#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/Screens.h"

fplayer::character* TuitionParser::GetListCell(uint32_t target, int key)
{
    return ui::Tutorial().ListCell(target, key);
}

int ArrowDirectionForEdge(float angle, eng::core::vector2d<float>& offset)
{
    if (angle == 90.0f)
        return 1;
    if (angle == 180.0f) {
        offset.Y = -offset.Y;
        return 2;
    }
    if (angle == 270.0f) {
        offset.X = -offset.X;
        return 0;
    }
    return 3;
}
