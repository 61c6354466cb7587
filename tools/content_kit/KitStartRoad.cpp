#include "KitStartRoad.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace kit {

namespace {

constexpr int kRegionRows = 6;
// A row's box; the rows are copies of it, each a pitch lower than the one before.
constexpr ScreenBox kRegionRow = {220, 180, 740, 250};
constexpr int kRegionRowPitch = 80;

// The region list: titles, six rows (two shown at a time) and the touch area over them.
void AddRegionList(ScreenMovieSpec& spec)
{
    spec.boxes["modeserver"] = {160, 80, 800, 560};
    AddText(spec, "modeserver.txtname", {180, 120, 780, 145});
    AddText(spec, "modeserver.txtchoose", {180, 148, 780, 172});
    spec.boxes["modeserver.bgservergroup"] = {210, 176, 750, 344};
    for (int i = 1; i <= kRegionRows; ++i) {
        char row[64];
        std::snprintf(row, sizeof(row), "modeserver.bgservergroup.bgchoose%02d", i);
        const std::string path = row;
        spec.boxes[path] = kRegionRow;
        spec.offsets[path] = {0, (i - 1) * kRegionRowPitch};
        const ScreenBox& r = kRegionRow;
        AddClip(spec, path + ".btnline", {r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4});
        spec.buttons.insert(path + ".btnline");
        AddText(spec, path + ".txtservername", {r.x0 + 200, r.y0 + 20, r.x0 + 400, r.y0 + 50});
        AddText(spec, path + ".txtstate", {r.x0 + 410, r.y0 + 20, r.x1 - 10, r.y0 + 50});
    }
    spec.boxes["modeserver.btnscroll"] = {kRegionRow.x0, kRegionRow.y0, kRegionRow.x1,
                                          kRegionRow.y1 + kRegionRowPitch};
    spec.clears.insert("modeserver.btnscroll");
    spec.boxes["modeserver.bgScrollbargroup"] = {750, 180, 770, 330};
    spec.boxes["modeserver.bgScrollbargroup.btnBar"] = {752, 184, 768, 220};
}

// The server list: the developer's four buttons (pressed look, name) and the connecting text.
void AddServerList(ScreenMovieSpec& spec)
{
    for (int i = 1; i <= 4; ++i) {
        char button[64];
        std::snprintf(button, sizeof(button), "modelserver.btnserver%02d", i);
        const std::string path = button;
        const ScreenBox box = {200 + (i - 1) * 140, 240, 330 + (i - 1) * 140, 320};
        spec.boxes[path] = box;
        AddClip(spec, path + ".animlojoin", {box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4});
        spec.buttons.insert(path + ".animlojoin");
        AddText(spec, path + ".txtserver", {box.x0 + 10, box.y0 + 45, box.x1 - 10, box.y1 - 8});
    }
    spec.boxes["modelserver.bgconnection"] = {240, 380, 720, 460};
    AddText(spec, "modelserver.bgconnection.text", {260, 420, 700, 450});
}

// The login screen: the welcome lines, the panel's tip and information, the terms link and the
// login buttons' texts.
void AddLoginTexts(ScreenMovieSpec& spec)
{
    spec.boxes["Dlglogin.bgbox02.txtinfo"] = {330, 160, 740, 190};
    spec.texts.insert("Dlglogin.txtAgreement");
    AddText(spec, "Dlglogin.bgbox.text", {220, 190, 740, 215});
    AddText(spec, "Dlglogin.bgbox.text01", {220, 218, 740, 243});
    AddText(spec, "Dlglogin.bgbox02.txtTip", {220, 455, 740, 470});
    const char* const buttons[] = {"Dlglogin.bgbox02.btnlanding01", "Dlglogin.bgbox02.btnlanding02",
                                   "Dlglogin.bgbox02.btnlanding05", "Dlglogin.bgbox02.bg02.btnlanding03",
                                   "Dlglogin.bgbox02.bg02.btnlanding04"};
    for (const char* button : buttons) {
        const ScreenBox& box = spec.boxes[button];
        AddText(spec, std::string(button) + ".text", {box.x0 + 8, box.y1 - 34, box.x1 - 8, box.y1 - 8});
    }
}

// The login screen's decorations, clear so that only the screen's own pictures show: the
// backgrounds, the board and fish the screen anchors, and the deluxe badge (hidden outside the
// paid channel) with its Chinese and English faces.
void AddLoginDecorations(ScreenMovieSpec& spec)
{
    const std::pair<const char*, ScreenBox> clips[] = {
        {"Dlglogin.bgnormal", {0, 0, 960, 640}},        {"Dlglogin.bg01", {0, 0, 960, 640}},
        {"Dlglogin.bgboard", {180, 130, 780, 490}},     {"Dlglogin.animtefish", {40, 420, 180, 560}},
        {"Dlglogin.animdeluxe", {780, 20, 940, 100}},   {"Dlglogin.animdeluxe.bgDeluxe_cn", {780, 20, 940, 100}},
        {"Dlglogin.animdeluxe.bgDeluxe_en", {780, 20, 940, 100}},
    };
    // Below the screen's other clips, so that they never take a touch meant for a button.
    auto at = std::find_if(spec.screens.begin(), spec.screens.end(),
                           [](const std::string& path) { return path.rfind("Dlglogin.", 0) == 0; });
    for (const auto& [path, box] : clips) {
        at = spec.screens.insert(at, path) + 1;
        spec.boxes[path] = box;
        spec.clears.insert(path);
    }    // The splash pictures (one per language group) are drawn into a strip above the login panel.
    for (const char* splash : {"Dlglogin.displaycallback_splash", "Dlglogin.displaycallback_splashen"}) {
        spec.boxes[splash] = {0, 0, 480, 120};
        spec.offsets[splash] = {240, 16};
        spec.clears.insert(splash);
    }
}

} // namespace

void AddStartRoadClips(ScreenMovieSpec& lobby)
{
    // The step indicator of the account pages sits in a corner, clear of the screens it marks. It
    // is out of sight until one of those pages shows it: the lobby hides it only when it changes
    // page, and the screens before any change (the login, the home screen) have no step.
    lobby.boxes["animStep"] = {880, 596, 950, 630};
    lobby.hiddenAtStart.insert("animStep");
    AddRegionList(lobby);
    AddServerList(lobby);
    AddLoginTexts(lobby);
    AddLoginDecorations(lobby);
}

} // namespace kit
