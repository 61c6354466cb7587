#include "KitTaskPanel.h"

#include <string>

namespace kit {

void AddTaskPanelClips(ScreenMovieSpec& lobby)
{
    const std::string t = "modeltask";
    lobby.boxes[t] = {120, 60, 840, 580};
    AddButton(lobby, t + ".btnWindowClose", {780, 66, 830, 116});
}

} // namespace kit
