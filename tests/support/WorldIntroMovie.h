#pragma once
// The world introduction's movie "ui/WGM.swf" as its screen binds it: root "WGM" holding
// "modelteach" with the catch button "btn" over the stage, the three pages "image01" to "image03"
// (texts, the strip "zhedang", the "icon", the second page's language pictures of four frames),
// the continue hint "btnjump01" and the animation groups "tution01" to "tution09".
#include "support/ClipTreeMovie.h"

#include <string>

namespace testkit {

inline std::string WorldIntroMovie()
{
    ClipTreeMovie m("WGM");
    const std::string v = "modelteach";
    m.Box(v, 0, 0, 960, 640);
    for (int page = 1; page <= 3; ++page) {
        const std::string p = v + ".image0" + std::to_string(page);
        m.Box(p, 60, 40, 900, 560);
        m.Box(p + ".zhedang", 0, 560, 960, 640);
        m.Box(p + ".icon", 80, 470, 160, 550);
        if (page == 3)
            m.Text(p + ".text", 180, 70);
        else
            for (int i = 1; i <= 4; ++i)
                m.Text(p + ".text0" + std::to_string(i), 180, 70 + 90 * (i - 1));
    }
    for (int n = 1; n <= 3; ++n)
        m.Box(v + ".image02.bglanguage" + std::to_string(n), 700 + 60 * n, 480, 740 + 60 * n, 520, 4);
    m.Box(v + ".btnjump01", 780, 580, 940, 630);
    for (int g = 1; g <= 9; ++g)
        m.Box(v + ".tution0" + std::to_string(g) + ".btn", 0, 0, 10, 10);
    m.Box(v + ".tution05.anim01", 0, 0, 10, 10, 3);
    m.Box(v + ".tution05.anim02", 0, 0, 10, 10, 3);
    m.Box(v + ".tution07.anim01", 0, 0, 10, 10, 3);
    m.Box(v + ".btn", 0, 0, 960, 640);
    return m.Bytes();
}

} // namespace testkit
