#include "KitStory.h"

#include "authoring/PngWriter.h"

#include <cstdio>
#include <string>
#include <utility>

namespace kit {

namespace {

const std::string kStoryTab = "modelchoosemode01.bgsinglemode";
const std::string kLevelCard = "modelcheckpoint";
constexpr int kStoryMainStages = 15;
constexpr int kStoryBranchStages = 5;
// A stage's registration point: the client places it this far before the table's position.
constexpr int kStoryStageX = 52, kStoryStageY = 130;
constexpr int kStoryStageHalf = 24;
// Page dots: 24 for an even chapter count, 23 for an odd one.
constexpr int kStoryDots[2] = {24, 23};

// A stage around its registration point with its number, marks, boss look and stars.
void AddStage(ScreenMovieSpec& lobby, const std::string& s)
{
    const ScreenBox box = {kStoryStageX - kStoryStageHalf, kStoryStageY - kStoryStageHalf,
                           kStoryStageX + kStoryStageHalf, kStoryStageY + kStoryStageHalf};
    AddClip(lobby, s, box);
    AddClip(lobby, s + ".btn", box);
    lobby.clears.insert(s + ".btn");
    AddText(lobby, s + ".text", {box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y0 + 26});
    AddClip(lobby, s + ".bglight", {box.x0 - 4, box.y1 - 6, box.x1 + 4, box.y1});
    AddClip(lobby, s + ".bgOctopus", {box.x1 - 12, box.y0, box.x1, box.y0 + 12});
    AddClip(lobby, s + ".bgboss", box);
    AddClip(lobby, s + ".bgboss.bglight", {box.x0 - 4, box.y1 - 6, box.x1 + 4, box.y1});
    lobby.hiddenAtStart.insert(s + ".bgboss");
    // The stars' rows: clear holders under the stage, so that they move with it.
    for (const char* row : {".bgstargroup", ".bgboss.bgstargroup"}) {
        AddClip(lobby, s + row, {box.x0, box.y1 + 2, box.x0 + 46, box.y1 + 14});
        lobby.clears.insert(s + row);
    }
    for (const char* group : {".bgstargroup.bgstar", ".bgboss.bgstargroup.bgstar"})
        for (int star = 1; star <= 3; ++star) {
            const int x0 = box.x0 + (star - 1) * 16;
            AddClip(lobby, s + group + TwoDigits(star), {x0, box.y1 + 2, x0 + 14, box.y1 + 14});
        }
    for (const char* hidden : {"bglight", "bgOctopus"})
        lobby.hiddenAtStart.insert(s + "." + hidden);
}

void AddChapterPage(ScreenMovieSpec& lobby, int page)
{
    const std::string p = kStoryTab + ".group" + Numbered(".bg", page);
    // Below the energy panel at the top right, which shows the stars won.
    AddClip(lobby, p, {80, 156, 880, 500});
    // The second page stands a screen to the right; the list moves its pages by whole pages.
    if (page == 2)
        lobby.offsets[p] = {960, 0};
    AddText(lobby, p + ".txttitle", {300, 162, 660, 186});
    AddSpot(lobby, p + ".displaycallback", {90, 196, 250, 276});
    AddClip(lobby, p + ".bgopengroup", {700, 162, 870, 196});
    AddClip(lobby, p + ".bgopengroup.bgopen", {705, 166, 865, 192});
    lobby.hiddenAtStart.insert(p + ".bgopengroup");
    for (int i = 1; i <= kStoryMainStages; ++i)
        AddStage(lobby, p + Numbered(".bgphase", i));
    for (int i = 1; i <= kStoryBranchStages; ++i)
        AddStage(lobby, p + Numbered(".bgphasezhi", i));
}

void AddStoryTabClips(ScreenMovieSpec& lobby)
{
    AddClip(lobby, kStoryTab, {80, 156, 880, 520});
    lobby.clears.insert(kStoryTab);
    AddClip(lobby, kStoryTab + ".group", {80, 156, 880, 500});
    lobby.clears.insert(kStoryTab + ".group");
    AddChapterPage(lobby, 1);
    AddChapterPage(lobby, 2);
    AddClip(lobby, kStoryTab + ".btnscroll", {80, 156, 880, 500});
    lobby.clears.insert(kStoryTab + ".btnscroll");
    for (int strip = 1; strip <= 2; ++strip) {
        const std::string dots = kStoryTab + Numbered(".bgtab", strip);
        AddClip(lobby, dots, {330, 504, 630, 518});
        lobby.clears.insert(dots);
        for (int i = 1; i <= kStoryDots[strip - 1]; ++i) {
            const int x0 = 336 + (i - 1) * 12;
            AddClip(lobby, dots + Numbered(".tab", i), {x0, 506, x0 + 8, 516});
        }
    }
}

void AddLevelCardClips(ScreenMovieSpec& lobby)
{
    const std::string& c = kLevelCard;
    lobby.boxes[c] = {160, 80, 800, 560};
    AddClip(lobby, c + ".bgwindow", {170, 90, 300, 120});
    // The groups only hold their clips: clear, over the clips' own boxes.
    for (const auto& [group, box] : {std::pair<const char*, ScreenBox>{".bgCondition", {180, 350, 420, 420}},
                                     {".bgstargroup", {440, 286, 542, 314}},
                                     {".bgrewardgroup", {440, 350, 770, 440}}}) {
        AddClip(lobby, c + group, box);
        lobby.clears.insert(c + group);
    }
    AddText(lobby, c + ".txttitle01", {180, 100, 780, 126});
    AddText(lobby, c + ".txtcheckpoint", {180, 130, 260, 150});
    AddText(lobby, c + ".txtmodename", {540, 130, 780, 152});
    AddSpot(lobby, c + ".displaycallback", {180, 160, 420, 340});
    AddText(lobby, c + ".txtwininfo", {440, 160, 780, 180});
    AddText(lobby, c + ".txtwincondition", {440, 184, 780, 250});
    AddText(lobby, c + ".text01", {440, 254, 780, 276});
    for (int i = 1; i <= 3; ++i) {
        AddText(lobby, c + Numbered(".bgCondition.txtCondition", i), {180, 330 + i * 22, 420, 350 + i * 22});
        const int x0 = 440 + (i - 1) * 34;
        AddClip(lobby, c + Numbered(".bgstargroup.bgstar", i), {x0, 286, x0 + 28, 314});
        const std::string r = c + Numbered(".bgrewardgroup.bgreward", i);
        const int rx = 440 + (i - 1) * 110;
        AddClip(lobby, r, {rx, 350, rx + 100, 440});
        AddSpot(lobby, r + ".displaycallback", {rx + 20, 354, rx + 80, 410});
        AddText(lobby, r + ".text", {rx + 4, 412, rx + 96, 436});
        lobby.hiddenAtStart.insert(r);
    }
    AddText(lobby, c + ".txtrewardtitle", {440, 322, 780, 344});
    AddButton(lobby, c + ".btnenter", {600, 470, 780, 540});
    AddText(lobby, c + ".btnenter.text", {610, 490, 770, 520});
    AddButton(lobby, c + ".btnWindowClose", {750, 86, 794, 126});
}

} // namespace

void AddStoryClips(ScreenMovieSpec& lobby)
{
    AddStoryTabClips(lobby);
    AddLevelCardClips(lobby);
}

const std::vector<KitTable>& StoryTables()
{
    // Chapters: the picture, the name text and the stage positions ("<n>,x,y,x,y...", main line
    // then branch, separated by ';'), each position the middle of a stage on its page.
    static const std::vector<KitTable> tables = {
        {"gamelevel_type",
         "ussius",
         {{"1", "", "ui/icons/story/chapter1.png", "0", "11", "2,200,300,330,340"},
          {"2", "", "ui/icons/story/chapter2.png", "0", "12", "2,200,300,330,340"}}},
        {"String_GameLevel_en", "us", {{"11", "Sunlit reef"}, {"12", "Dark trench"}, {"21", "Win the race"}}},
    };
    return tables;
}

void AddStoryPictures(DataFiles& out)
{
    out.push_back({"ui/icons/story/chapter1.png", authoring::PngSolid(64, 32, 0x3070B0FF)});
    out.push_back({"ui/icons/story/chapter2.png", authoring::PngSolid(64, 32, 0x303070FF)});
    // The first level's picture and its English caption, a band across its middle.
    out.push_back({"ui/icons/story/shallows.png", authoring::PngSolid(64, 48, 0x40A0C0FF)});
    out.push_back({"ui/icons/story/shallows_en.png", authoring::PngSolid(48, 12, 0xF0F0F0FF)});
}

} // namespace kit
