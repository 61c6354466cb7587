#include "KitMatchEnd.h"

#include <string>

namespace kit {

namespace match_end_kit {

// The result animation runs this many frames; its sound plays from frame 9 on.
constexpr int kResultFrames = 24;
// One frame per language the client knows.
constexpr int kLanguageFrames = 2;

void AddClip(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    spec.screens.push_back(path);
    spec.boxes[path] = box;
}

void AddBanner(ScreenMovieSpec& match)
{
    const std::string s = "modulegameover";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".animeresult", {330, 120, 630, 220});
    match.timelines[s + ".animeresult"] = kResultFrames;
    const std::string tip = s + ".bgtip";
    AddClip(match, tip, {180, 250, 780, 390});
    match.clears.insert(tip);
    for (const char* background : {"bgwin", "bglost", "bgend"})
        AddClip(match, tip + "." + background, {180, 250, 780, 390});
    AddClip(match, tip + ".bgend.bglanguage", {200, 260, 360, 290});
    match.timelines[tip + ".bgend.bglanguage"] = kLanguageFrames;
    AddClip(match, tip + ".text", {220, 305, 740, 345});
    match.texts.insert(tip + ".text");
}

} // namespace match_end_kit

void AddMatchEndClips(ScreenMovieSpec& match)
{
    match_end_kit::AddBanner(match);
}

} // namespace kit
