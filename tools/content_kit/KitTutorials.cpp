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
        // No task brings a tutorial of its own.
        {"tuition_type", "usu", {{"1", "none", "0"}}},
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
    // The arrows, around their group's point.
    AddClip(overlay, t + ".bgarrowgroup", {-20, -20, 20, 20});
    overlay.clears.insert(t + ".bgarrowgroup");
    for (const char* arrow : {".animleft", ".animright", ".animup", ".animbottom"})
        AddClip(overlay, t + ".bgarrowgroup" + arrow, {-20, -20, 20, 20});
}

} // namespace kit
