#include "KitTutorials.h"

#include <map>
#include <string>

namespace kit {

namespace {

// The step table's columns, one letter each.
constexpr const char* kStepFormat =
    "uuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiuuuuuuuuuuuuuuuusssssssssssssssiiiiiiiiiiiiiiiiiiiiiisssss"
    "iiiiiiisuusisuiiiu";

// Columns of a step.
enum StepColumn : size_t {
    kId = 0,
    kNext = 2,
    kCompleteNum = 29,
    kCompleteType = 30,
    kCompleteParam1 = 35,
    kCompleteParam2 = 40,
    kCompleteParam3 = 45,
    kPageNum = 50,
    kPageText = 52,
    kTipType = 62,
    kPagePos = 63,
    kCompleteName = 78,
    kPageSide = 83,
    kType = 98,
    kActionNum = 99,
    kActionType = 100,
    kCatchButton = 116,
    kAnimTarget = 118,
    kAnimKind = 119,
    kAnimText = 120,
    kMaskKind = 121,
};

// The home screen's settings button, which the second step has the player tap.
constexpr const char* kMarkedButton = "LGM.moduleaquarium.bg_main.btnset";

std::vector<std::string> Step(const std::map<size_t, std::string>& cells)
{
    std::map<size_t, std::string> all = cells;
    all.emplace(kType, "801");
    all.emplace(kTipType, "1");
    return KitSparseRow(kStepFormat, all);
}

// A tip bubble: a background for each side it can point to, each of three pieces the bubble
// stretches, and its text. Every screen with a bubble places it by its top left corner beside what
// it points at and plays it from its first frame when it shows it, and hides it itself until then:
// the bubble is drawn from its own origin and never hides itself.
void AddTipBubble(ScreenMovieSpec& spec, const std::string& root, int width, int height)
{
    const ScreenBox box = {0, 0, width, height};
    AddClip(spec, root, box);
    spec.clears.insert(root);
    AddClip(spec, root + ".bggroup", box);
    spec.clears.insert(root + ".bggroup");
    const int third = (box.y1 - box.y0) / 3;
    for (const char* side : {".bgright", ".bgup", ".bgdown", ".bgleft"}) {
        const std::string s = root + ".bggroup" + side;
        AddClip(spec, s, box);
        spec.clears.insert(s);
        AddClip(spec, s + ".chat_top", {box.x0, box.y0, box.x1, box.y0 + third});
        AddClip(spec, s + ".chat_mid", {box.x0, box.y0 + third, box.x1, box.y1 - third});
        AddClip(spec, s + ".chat_bot", {box.x0, box.y1 - third, box.x1, box.y1});
    }
    AddText(spec, root + ".text", {box.x0 + 12, box.y0 + 12, box.x1 - 12, box.y1 - 12});
}

// A panel the overlay shows for some steps only: out of sight until then.
void AddHiddenPanel(ScreenMovieSpec& overlay, const std::string& path, const ScreenBox& box)
{
    AddClip(overlay, path, box);
    overlay.hiddenAtStart.insert(path);
}

// The speaker's line along the bottom, the Next and skip buttons, the title line, the tip box,
// the small bubbles, the instruction box and the light.
void AddTutorialPanels(ScreenMovieSpec& overlay, const std::string& t)
{
    AddHiddenPanel(overlay, t + ".background", {0, 520, 960, 640});
    AddHiddenPanel(overlay, t + ".bginfogroup", {180, 520, 860, 630});
    AddTimeline(overlay, t + ".bginfogroup.bgfish", {190, 530, 280, 620}, 3);
    AddText(overlay, t + ".bginfogroup.text", {290, 530, 850, 620});
    AddHiddenPanel(overlay, t + ".buttongroup", {700, 560, 940, 620});
    overlay.clears.insert(t + ".buttongroup");
    for (const char* button : {".btn01", ".btn02"}) {
        const std::string b = t + ".buttongroup" + button;
        const int x = button[5] == '1' ? 700 : 822;
        AddClip(overlay, b, {x, 560, x + 118, 620});
        AddTimeline(overlay, b + ".anim", {x, 560, x + 118, 620}, 2);
        AddText(overlay, b + ".txt", {x + 8, 570, x + 110, 610});
    }
    AddText(overlay, t + ".text", {200, 40, 760, 100});
    overlay.hiddenAtStart.insert(t + ".text");
    AddHiddenPanel(overlay, t + ".bgteachgroup", {0, 0, 960, 640});
    overlay.clears.insert(t + ".bgteachgroup");
    AddTipBubble(overlay, t + ".bgtipgroup", 360, 100);
    AddHiddenPanel(overlay, t + ".bgprocess", {240, 160, 720, 480});
    AddClip(overlay, t + ".bgprocess.bgteachgroup", {0, 0, 960, 640});
    overlay.clears.insert(t + ".bgprocess.bgteachgroup");
    AddClip(overlay, t + ".bgprocess.btn", {0, 0, 960, 640});
    overlay.clears.insert(t + ".bgprocess.btn");
    for (int line = 1; line <= 3; ++line) {
        const int y = 180 + (line - 1) * 90;
        AddText(overlay, t + ".bgprocess.text0" + std::to_string(line), {260, y, 700, y + 80});
    }
    AddHiddenPanel(overlay, t + ".bgpopwaitchatgroup", {340, 120, 620, 200});
    AddHiddenPanel(overlay, t + ".bg", {240, 200, 720, 440});
    AddText(overlay, t + ".bg.txtinstructions", {260, 220, 700, 360});
    AddButton(overlay, t + ".bg.btnok", {400, 370, 560, 420});
    AddText(overlay, t + ".bg.btnok.text", {410, 378, 550, 412});
    AddHiddenPanel(overlay, t + ".bglight", {-60, -60, 60, 60});
    // The question before a mode's tutorial match: its title, the question and the yes and no
    // buttons.
    const std::string q = t + ".bgnewteach";
    AddHiddenPanel(overlay, q, {240, 170, 720, 460});
    AddText(overlay, q + ".txttitle", {260, 186, 700, 222});
    AddClip(overlay, q + ".bgnewteach", {260, 236, 700, 360});
    overlay.clears.insert(q + ".bgnewteach");
    AddText(overlay, q + ".bgnewteach.text", {270, 246, 690, 350});
    AddClip(overlay, q + ".buttongroup", {280, 380, 680, 440});
    overlay.clears.insert(q + ".buttongroup");
    for (const char* button : {".btn01", ".btn02"}) {
        const std::string b = q + ".buttongroup" + button;
        const int x = button[5] == '1' ? 280 : 520;
        AddButton(overlay, b, {x, 380, x + 160, 440});
        AddTimeline(overlay, b + ".anim", {x, 380, x + 160, 440}, 2);
        AddText(overlay, b + ".txt", {x + 10, 392, x + 150, 428});
    }
}

// The teaching animations, each drawn around the point it is placed at.
void AddTutorialAnimations(ScreenMovieSpec& overlay, const std::string& t)
{
    for (const char* anim : {"animhand01", "animtraction", "animhand02", "animup", "animdown", "animtip", "animDrag",
                             "animeatfish", "animtraction01", "animtraction02", "animtraction03", "animgravity",
                             "animspeedup", "animstop", "animclick", "animlvup", "animavoid", "animsmaller", "animlv5",
                             "animeat", "animfingerclick02", "animsamelevelfish", "bgcaozuo"})
        AddTimeline(overlay, t + "." + anim, {-40, -40, 40, 40}, 2);
    for (const char* info : {".animtip.txtinfo", ".animDrag.txtinfo", ".animspeedup.text", ".animlv5.text",
                             ".animstop.text"})
        AddText(overlay, t + info, {-40, -40, 40, 40});
    AddHiddenPanel(overlay, t + ".otherres", {0, 0, 960, 640});
    overlay.clears.insert(t + ".otherres");
    for (const char* fish : {".bgfishlevel", ".bgfish01", ".bgfish02"})
        AddTimeline(overlay, t + ".otherres" + fish, {-40, -40, 40, 40}, 2);
}

} // namespace

const std::vector<KitTable>& TutorialTables()
{
    static const std::vector<KitTable> tables = {
        {"tuition",
         kStepFormat,
         {// The speaker greets the new player; a tap anywhere goes on.
          Step({{kId, "8011"}, {kNext, "8012"}, {kTipType, "0"}, {kPageNum, "1"}, {kPageText, "1"},
                {kPagePos, "4"}, {kPageSide, "0"}, {kCatchButton, "1"}, {kCompleteNum, "1"},
                {kCompleteType, "12"}, {kCompleteName, "anybtn"}}),
          // A finger and a round mask on the settings button, which the player taps.
          Step({{kId, "8012"}, {kNext, "8013"}, {kTipType, "0"}, {kPageNum, "1"}, {kPageText, "2"},
                {kPagePos, "4"}, {kPageSide, "0"}, {kAnimTarget, "3"}, {kAnimKind, "27"},
                {kAnimText, std::string(kMarkedButton) + "|1,5,5"}, {kMaskKind, "2"}, {kCompleteNum, "1"},
                {kCompleteType, "16"}, {kCompleteParam1, "5"}, {kCompleteParam2, "5"}, {kCompleteParam3, "1"},
                {kCompleteName, kMarkedButton}}),
          // The account records the tutorial as done.
          Step({{kId, "8013"}, {kNext, "0"}, {kActionNum, "1"}, {kActionType, "16"}})}},
        {"String_Tuition_en",
         "us",
         {{"1", "Welcome to the reef! I am Coral, and I will show you around."},
          {"2", "Tap the settings to make the reef your own."}}},
        // The controls task brings the solo teaching tutorial (5, kept as 6); other tasks none.
        {"tuition_type", "usu", {{"1", "none", "0"}, {"6", "soloteach", "609"}}},
    };
    return tables;
}

void AddTutorialClips(ScreenMovieSpec& overlay)
{
    const std::string t = "modeltuition";
    overlay.boxes[t] = {0, 0, 960, 640};
    overlay.clears.insert(t);
    // The mask is drawn into this spot over the whole screen; the catch button covers it too.
    AddSpot(overlay, t + ".displaycallback", {0, 0, 960, 640});
    AddClip(overlay, t + ".btn", {0, 0, 960, 640});
    overlay.clears.insert(t + ".btn");
    // The speaker bubble along the bottom, clear of the home screen's corner buttons: a side for
    // each speaker place, each with the speaker's name, the speech, a portrait and the continue
    // marker.
    AddClip(overlay, t + ".bgheadtip01", {180, 430, 860, 620});
    overlay.clears.insert(t + ".bgheadtip01");
    for (const char* side : {".zuobian", ".youbian"}) {
        const std::string s = t + ".bgheadtip01" + side;
        AddClip(overlay, s, {180, 430, 860, 620});
        AddTimeline(overlay, s + ".bgfish", {190, 450, 330, 600}, 3);
        AddText(overlay, s + ".text01", {350, 450, 840, 490});
        AddText(overlay, s + ".text02", {350, 500, 840, 580});
        AddClip(overlay, s + ".anim", {810, 585, 840, 610});
    }
    // The pointing finger, drawn around the point it is placed at.
    AddTimeline(overlay, t + ".animfingerclick01", {-24, -24, 24, 24}, 2);
    AddTutorialPanels(overlay, t);
    AddTutorialAnimations(overlay, t);
    // The arrows, around their group's point.
    AddClip(overlay, t + ".bgarrowgroup", {-20, -20, 20, 20});
    overlay.clears.insert(t + ".bgarrowgroup");
    for (const char* arrow : {".animleft", ".animright", ".animup", ".animbottom"})
        AddClip(overlay, t + ".bgarrowgroup" + arrow, {-20, -20, 20, 20});
}

void AddHomeTutorialClips(ScreenMovieSpec& lobby)
{
    // The home screen's own tip bubble and pointing hand, which its tutorial steps place beside a
    // button: the screen keeps them out of sight until a step shows them.
    AddTipBubble(lobby, "moduleaquarium.bgtipgroup", 360, 100);
    const std::string hand = "moduleaquarium.bghandgroup";
    AddClip(lobby, hand, {-24, -24, 24, 24});
    lobby.clears.insert(hand);
    lobby.hiddenAtStart.insert(hand);
    for (const char* finger : {"01", "02", "03", "04"})
        AddTimeline(lobby, hand + ".animfingerclick" + finger, {-24, -24, 24, 24}, 2);
}

} // namespace kit
