#include "KitSettings.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kit {

// A named namespace: the kit's files share unity batches, where other files' helpers of the same
// names live in their anonymous namespaces.
namespace settings_kit {

// Sliders show a knob position per frame; switch lights run from off (frame 0) to on (last).
constexpr int kSliderFrames = 11;
constexpr int kLightFrames = 4;
constexpr uint32_t kKnobColour = 0xF0D890FF;

std::string Numbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), pattern, n);
    return name;
}

// A switch row: its caption, the button and its light with the on and off texts.
void AddSwitch(ScreenMovieSpec& spec, const std::string& row, int y)
{
    AddClip(spec, row, {200, y, 760, y + 40});
    AddText(spec, row + ".txtgamesettingmode", {210, y + 10, 500, y + 32});
    AddClip(spec, row + ".bglight", {620, y + 4, 740, y + 36});
    spec.timelines[row + ".bglight"] = kLightFrames;
    // The lit half under the texts: under "Off" on the first frame, slid under "On" by the last,
    // so that the switch shows its state.
    AddClip(spec, row + ".bglight.bgknob", {682, y + 7, 737, y + 33});
    spec.colours[row + ".bglight.bgknob"] = kKnobColour;
    spec.slides[row + ".bglight"] = {"bgknob", 625 - 682};
    AddText(spec, row + ".bglight.txtoperation01", {630, y + 10, 680, y + 32});
    AddText(spec, row + ".bglight.txtoperation02", {685, y + 10, 735, y + 32});
    AddClip(spec, row + ".btnoperation", {620, y + 4, 740, y + 36});
    spec.clears.insert(row + ".btnoperation");
}

// A volume slider: its caption, the knob over the track and, with a length, the track itself.
void AddSlider(ScreenMovieSpec& spec, const std::string& slider, int y, bool withLength)
{
    AddClip(spec, slider, {200, y, 760, y + 40});
    spec.timelines[slider] = kSliderFrames;
    AddText(spec, slider + ".txtgamesettingsound", {210, y + 10, 380, y + 32});
    if (withLength) {
        AddClip(spec, slider + ".sliderlength", {400, y + 16, 740, y + 24});
        spec.clears.insert(slider + ".sliderlength");
    }
    AddClip(spec, slider + ".btngameset", {400, y + 2, 520, y + 38});
    // The lobby's knobs walk from the track's start to its end over their frames.
    if (withLength)
        spec.slides[slider] = {"btngameset", 740 - 520};
}

// Six movement-control buttons, each with its highlight and two texts.
void AddControlTypes(ScreenMovieSpec& spec, const std::string& row, int y)
{
    AddClip(spec, row, {200, y, 760, y + 90});
    AddText(spec, row + ".txtgamesettingmode", {210, y + 4, 500, y + 26});
    for (int n = 1; n <= 6; ++n) {
        const std::string button = row + Numbered(".btnoperation%02d", n);
        const ScreenBox box = {210 + (n - 1) * 90, y + 34, 290 + (n - 1) * 90, y + 84};
        AddClip(spec, button, box);
        spec.clears.insert(button);
        AddButton(spec, button + ".bgoperation", box);
        AddText(spec, button + ".txtoperation", {box.x0 + 4, box.y0 + 14, box.x1 - 4, box.y0 + 36});
        AddText(spec, button + ".txtoperation01", {box.x0 + 4, box.y0 + 14, box.x1 - 4, box.y0 + 36});
    }
}

// The labelled back panel of a lobby page; a clear touch area over it is the dialog base's
// "btnback", so that the panel a person reads as the way back is the way back.
void AddBackPanel(ScreenMovieSpec& spec, const std::string& screen)
{
    AddClip(spec, screen + ".bgback", {170, 50, 330, 90});
    AddButton(spec, screen + ".bgback.btnback", {170, 50, 330, 90});
    spec.clears.insert(screen + ".bgback.btnback");
    AddText(spec, screen + ".bgback.txtopenroom", {180, 58, 320, 82});
}

// A row of link buttons with their highlights and texts.
void AddLinkRow(ScreenMovieSpec& spec, const std::string& row, int count, int y)
{
    AddClip(spec, row, {200, y, 760, y + 60});
    for (int n = 1; n <= count; ++n) {
        const std::string button = row + Numbered(".btnoption%02d", n);
        const ScreenBox box = {210 + (n - 1) * 136, y + 8, 336 + (n - 1) * 136, y + 52};
        AddClip(spec, button, box);
        spec.clears.insert(button);
        AddButton(spec, button + ".bgoption", box);
        AddText(spec, button + ".txtoption", {box.x0 + 6, box.y0 + 12, box.x1 - 6, box.y0 + 34});
    }
}

void AddLobbySettings(ScreenMovieSpec& spec)
{
    const std::string s = "moduleoption";
    spec.boxes[s] = {160, 40, 800, 600};
    AddBackPanel(spec, s);
    AddText(spec, s + ".txtgamesetting", {360, 58, 620, 82});
    // Page 0 holds the volumes and the movement switches, page 1 the movement control and the
    // hand (met by the depth search before page 2's tip switch of the same name), page 2 the tips,
    // notices and visits.
    for (int page = 1; page <= 3; ++page) {
        const std::string name = s + Numbered(".bgoption%02d", page);
        AddClip(spec, name, {180, 100, 780, 590});
        spec.clears.insert(name);
    }
    const std::string general = s + ".bgoption01", controls = s + ".bgoption02", social = s + ".bgoption03";
    // One page at a time: the others wait out of sight until their tab is chosen.
    spec.hiddenAtStart.insert(controls);
    spec.hiddenAtStart.insert(social);
    AddSlider(spec, general + ".animationgamesetsound01", 110, true);
    AddSlider(spec, general + ".animationgamesetsound02", 160, true);
    AddSwitch(spec, general + ".bgctrl03", 220);
    AddSwitch(spec, general + ".bgctrl04", 270);
    AddControlTypes(spec, controls + ".bgctrl01", 120);
    AddText(spec, controls + ".bgctrl01.txtgamesetting01", {520, 124, 750, 146});
    AddSwitch(spec, controls + ".bgctrl02", 230);
    AddText(spec, social + ".txtgamesettingmode", {210, 104, 500, 126});
    AddSwitch(spec, social + ".bgctrl02", 130);
    for (int row = 5; row <= 9; ++row)
        AddSwitch(spec, social + Numbered(".bgctrl%02d", row), 130 + (row - 4) * 50);
    AddLinkRow(spec, s + ".bggroup01", 3, 450);
    AddButton(spec, s + ".bggroup01.btn", {618, 458, 750, 502});
    AddText(spec, s + ".bggroup01.txtlanguage", {624, 470, 744, 492});
    AddLinkRow(spec, s + ".bggroup02", 4, 520);
    // Shown behind the volume sliders on some channels only; the screen hides them.
    AddClip(spec, general + ".animationgamesetsound01.bgmusic", {740, 114, 756, 146});
    AddClip(spec, general + ".animationgamesetsound02.bgvoice", {740, 164, 756, 196});
}

// The viewport page's four sliders and the performance page's two rows of two choices.
void AddViewportAndPerformance(ScreenMovieSpec& spec)
{
    const std::string v = "moduleadjust";
    spec.boxes[v] = {160, 40, 800, 600};
    AddText(spec, v + ".txtnovicetask", {200, 58, 760, 82});
    for (int n = 1; n <= 4; ++n)
        AddSlider(spec, v + Numbered(".animationgamesetsound%02d", n), 100 + (n - 1) * 60, true);
    const std::string p = "moduleperformance";
    spec.boxes[p] = {160, 40, 800, 600};
    AddText(spec, p + ".txtnovicetask", {200, 58, 760, 82});
    for (int row = 1; row <= 2; ++row) {
        const std::string r = p + Numbered(".bgctrl%02d", row);
        const int y = 100 + (row - 1) * 120;
        AddClip(spec, r, {200, y, 760, y + 100});
        AddText(spec, r + ".txtgamesettingmode", {210, y + 6, 500, y + 28});
        for (int b = 1; b <= 2; ++b) {
            const std::string button = r + Numbered(".btnoperation%02d", b);
            const ScreenBox box = {220 + (b - 1) * 260, y + 36, 460 + (b - 1) * 260, y + 92};
            AddClip(spec, button, box);
            spec.clears.insert(button);
            AddButton(spec, button + ".bgoperation", box);
            AddText(spec, button + ".txtoperation", {box.x0 + 10, box.y0 + 16, box.x1 - 10, box.y0 + 38});
        }
    }
}

void AddLanguageChoice(ScreenMovieSpec& spec)
{
    const std::string s = "modulemenulanguage";
    spec.boxes[s] = {240, 60, 720, 580};
    AddClip(spec, s + ".bgtop", {250, 70, 710, 120});
    AddText(spec, s + ".txtlanguagetitle", {270, 84, 690, 108});
    AddButton(spec, s + ".btnback", {660, 74, 704, 116});
    for (int n = 1; n <= 4; ++n) {
        const std::string button = s + Numbered(".btn%02d", n);
        const ScreenBox box = {300, 140 + (n - 1) * 100, 660, 220 + (n - 1) * 100};
        AddClip(spec, button, box);
        spec.clears.insert(button);
        AddButton(spec, button + ".bglanguage01", box);
        AddText(spec, button + ".txtlanguage", {box.x0 + 20, box.y0 + 28, box.x1 - 20, box.y0 + 52});
    }
}

void AddAbout(ScreenMovieSpec& spec)
{
    const std::string s = "moduleabout";
    spec.boxes[s] = {160, 40, 800, 600};
    AddBackPanel(spec, s);
    AddText(spec, s + ".txtabout", {360, 58, 620, 82});
    AddClip(spec, s + ".bgbox", {200, 110, 760, 480});
    AddClip(spec, s + ".txtaboutinfo", {200, 110, 760, 480});
    spec.clears.insert(s + ".txtaboutinfo");
    AddText(spec, s + ".txtaboutinfo.txtaboutinfo", {210, 110, 750, 470});
    AddClip(spec, s + ".btnScroll", {200, 110, 760, 480});
    spec.clears.insert(s + ".btnScroll");
    for (int n = 1; n <= 3; ++n) {
        const std::string button = s + Numbered(".btn%02d", n);
        const ScreenBox box = {220 + (n - 1) * 180, 500, 380 + (n - 1) * 180, 580};
        AddButton(spec, button, box);
        AddText(spec, button + ".txtlanguage", {box.x0 + 10, box.y0 + 28, box.x1 - 10, box.y0 + 52});
    }
}

void AddMatchOptions(ScreenMovieSpec& match)
{
    const std::string s = "moduleoption";
    match.boxes[s] = {160, 40, 800, 600};
    AddClip(match, s + ".bgback", {170, 50, 330, 90});
    AddText(match, s + ".bgback.txtopenroom", {180, 58, 320, 82});
    AddText(match, s + ".txtgameoption", {360, 58, 620, 82});
    for (int tab = 1; tab <= 2; ++tab) {
        const std::string button = s + Numbered(".btn%02d", tab);
        const ScreenBox box = {200 + (tab - 1) * 160, 96, 350 + (tab - 1) * 160, 136};
        AddClip(match, button, box);
        match.clears.insert(button);
        AddButton(match, button + ".btntab01", box);
        AddText(match, button + ".text02", {box.x0 + 10, box.y0 + 10, box.x1 - 10, box.y0 + 32});
        const std::string page = s + Numbered(".bgoption%02d", tab);
        AddClip(match, page, {180, 140, 780, 590});
        match.clears.insert(page);
    }
    // One length reference under both volume knobs.
    AddClip(match, s + ".txtlength", {400, 166, 740, 174});
    match.clears.insert(s + ".txtlength");
    AddSlider(match, s + ".animationgamesetsound01", 150, false);
    AddSlider(match, s + ".animationgamesetsound02", 196, false);
    AddControlTypes(match, s + ".bgctrl01", 244);
    AddSwitch(match, s + ".bgctrl02", 340);
    AddSwitch(match, s + ".bgctrl07", 384);
    AddSwitch(match, s + ".bgctrl03", 428);
    AddClip(match, s + ".bgctrl03.bg", {210, 430, 600, 466});
    match.clears.insert(s + ".bgctrl03.bg");
    AddSwitch(match, s + ".bgctrl04", 472);
    for (int option = 1; option <= 3; ++option) {
        const std::string button = s + Numbered(".btnoption%02d", option);
        const ScreenBox box = {200 + (option - 1) * 140, 530, 330 + (option - 1) * 140, 580};
        AddClip(match, button, box);
        match.clears.insert(button);
        AddButton(match, button + ".bgoption", box);
        AddText(match, button + ".txtoption", {box.x0 + 6, box.y0 + 14, box.x1 - 6, box.y0 + 36});
    }
    AddButton(match, s + ".txtoption", {620, 530, 760, 580});
    AddButton(match, s + ".btnWindowClose", {750, 50, 790, 90});
    AddButton(match, s + ".btnprepaidback", {170, 540, 190, 580});
}

} // namespace settings_kit

void AddSettingsClips(ScreenMovieSpec& lobby)
{
    settings_kit::AddLobbySettings(lobby);
    settings_kit::AddViewportAndPerformance(lobby);
    settings_kit::AddLanguageChoice(lobby);
    settings_kit::AddAbout(lobby);
}

void AddMatchOptionClips(ScreenMovieSpec& match)
{
    settings_kit::AddMatchOptions(match);
}

} // namespace kit
