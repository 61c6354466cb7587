// The kit's screens as a person meets them: within each screen the clips that take taps do not
// overlap and lie on the 960 x 640 layout, and the panels that float over every screen hide
// nothing a screen shows or takes taps on.
#include "content_kit/ScreenMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
namespace test_KitLayout {

using kit::ScreenBox;
using kit::ScreenMovieSpec;

struct Placed {
    std::string path;
    ScreenBox box;
};

std::string Parent(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

std::string Leaf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

int Depth(const std::string& path)
{
    return int(std::count(path.begin(), path.end(), '.'));
}

bool Within(const std::string& inner, const std::string& outer)
{
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '.';
}

// Where the movie draws a clip on the stage: its box (a centred panel without one) moved by its
// own offset and its ancestors'.
ScreenBox StageBox(const ScreenMovieSpec& spec, const std::string& path)
{
    const auto placed = spec.boxes.find(path);
    ScreenBox box = placed != spec.boxes.end()
                        ? placed->second
                        : ScreenBox{spec.stageWidth / 6, spec.stageHeight / 6 + Depth(path) * 40,
                                    spec.stageWidth - spec.stageWidth / 6, spec.stageHeight - spec.stageHeight / 6};
    for (std::string p = path; !p.empty(); p = Parent(p)) {
        const auto offset = spec.offsets.find(p);
        if (offset == spec.offsets.end())
            continue;
        box.x0 += offset->second.first;
        box.x1 += offset->second.first;
        box.y0 += offset->second.second;
        box.y1 += offset->second.second;
    }
    return box;
}

// In sight when the screen first shows: neither it nor a clip it sits in is hidden at start or
// waits off the stage for its animation.
bool ShownAtStart(const ScreenMovieSpec& spec, const std::string& path)
{
    for (std::string p = path; !p.empty(); p = Parent(p)) {
        if (spec.hiddenAtStart.count(p) || (p != path && spec.blankFirstFrames.count(p)))
            return false;
    }
    return true;
}

bool TakesTaps(const ScreenMovieSpec& spec, const std::string& path)
{
    if (spec.buttons.count(path))
        return true;
    std::string leaf = Leaf(path);
    std::transform(leaf.begin(), leaf.end(), leaf.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return leaf.rfind("btn", 0) == 0 && !spec.texts.count(path) && !spec.clears.count(path);
}

bool Overlap(const ScreenBox& a, const ScreenBox& b)
{
    return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

bool Contains(const ScreenBox& outer, const ScreenBox& inner)
{
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

bool OnLayout(const ScreenMovieSpec& spec, const ScreenBox& b)
{
    return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= spec.stageWidth && b.y1 <= spec.stageHeight;
}

// A list's rows run past the layout in a group that does too; the screen scrolls them into sight.
bool ScrolledIntoSight(const ScreenMovieSpec& spec, const std::string& path)
{
    for (std::string p = Parent(path); !p.empty(); p = Parent(p))
        if (spec.boxes.count(p) && !OnLayout(spec, StageBox(spec, p)))
            return true;
    return false;
}

std::string Describe(const ScreenBox& b)
{
    return "(" + std::to_string(b.x0) + "," + std::to_string(b.y0) + ")-(" + std::to_string(b.x1) + "," +
           std::to_string(b.y1) + ")";
}

// The clips in sight at start that take taps, or (with `texts`) that show a text, by screen.
std::map<std::string, std::vector<Placed>> ByScreen(const ScreenMovieSpec& spec, bool texts)
{
    std::map<std::string, std::vector<Placed>> out;
    for (const std::string& path : spec.screens) {
        const bool wanted = TakesTaps(spec, path) || (texts && spec.texts.count(path) && !spec.clearTexts.count(path));
        if (wanted && ShownAtStart(spec, path))
            out[path.substr(0, path.find('.'))].push_back({path, StageBox(spec, path)});
    }
    return out;
}

std::vector<std::string> LayoutFaults(const ScreenMovieSpec& spec)
{
    std::vector<std::string> faults;
    for (const auto& [screen, clips] : ByScreen(spec, false)) {
        for (size_t i = 0; i < clips.size(); ++i) {
            const ScreenBox& a = clips[i].box;
            if (!OnLayout(spec, a) && !ScrolledIntoSight(spec, clips[i].path))
                faults.push_back(clips[i].path + " " + Describe(a) + " leaves the layout");
            for (size_t k = i + 1; k < clips.size(); ++k) {
                if (Within(clips[i].path, clips[k].path) || Within(clips[k].path, clips[i].path))
                    continue;
                // A touch area under the buttons it holds (a scroll area, a cover that closes the
                // screen), or one of two in one place that the screen shows by turns.
                if (Contains(a, clips[k].box) || Contains(clips[k].box, a))
                    continue;
                if (Overlap(a, clips[k].box))
                    faults.push_back(clips[i].path + " " + Describe(a) + " overlaps " + clips[k].path + " " +
                                     Describe(clips[k].box));
            }
        }
    }
    return faults;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

ScreenMovieSpec SpecOf(const std::string& file)
{
    for (auto& [path, spec] : kit::MovieSpecs())
        if (path == file)
            return spec;
    ADD_FAILURE() << "the kit writes no " << file;
    return {};
}

TEST(KitLayoutTest, TappedClipsOfEveryScreenLieApartOnTheLayout)
{
    for (const auto& [file, spec] : kit::MovieSpecs())
        EXPECT_EQ(Lines(LayoutFaults(spec)), "") << file;
    EXPECT_EQ(Lines(LayoutFaults(kit::PatchedLobbySpec())), "") << "the patched lobby movie";
}

// The screens a person meets under the floating panels, by the movie that holds them: the road
// from login to a match and back, and the social screens reached from home.
const std::map<std::string, std::set<std::string>> kUnderPanels = {
    {"ui/LGM.swf",
     {"Dlglogin", "moduleaquarium", "modelchoosemode01", "bghallgroup", "waitgame", "moduleshop", "moduleoption",
      "moduleMail", "modelcollection", "moduleprepaidgold", "modellottery"}},
    {"ui/IGM.swf", {"dlgHud"}},
    {"ui/CGM.swf", {"moduleconsume", "DlgFriendList.bgmarrygroup", "bgbigreward"}},
};

// In sight while its screen is up: nothing between it and the screen is hidden at start or waits
// off the stage for its animation.
bool ShownWithScreen(const ScreenMovieSpec& spec, const std::string& path, const std::string& screen)
{
    for (std::string p = path; p != screen && !p.empty(); p = Parent(p)) {
        if (spec.hiddenAtStart.count(p) || (p != path && spec.blankFirstFrames.count(p)))
            return false;
    }
    return true;
}

// What a screen shows: the clips that take taps or show a text, and the panels drawn inside it.
// A panel that holds others, or covers half the layout, is a page's backdrop, which a floating
// panel floats over as it does over the screen's own; what the page holds counts. A clip that runs off the layout is in a list
// the screen scrolls into its view, where the list's first rows lie.
std::vector<Placed> Shown(const ScreenMovieSpec& spec, const std::string& screen)
{
    std::vector<Placed> shown;
    for (const std::string& path : spec.screens) {
        if (!Within(path, screen) || !ShownWithScreen(spec, path, screen) || spec.clearTexts.count(path) ||
            !OnLayout(spec, StageBox(spec, path)))
            continue;
        if (TakesTaps(spec, path) || spec.texts.count(path) || !spec.clears.count(path))
            shown.push_back({path, StageBox(spec, path)});
    }
    std::vector<Placed> needed;
    const int half = spec.stageWidth * spec.stageHeight / 2;
    for (const Placed& c : shown) {
        const bool page = (c.box.x1 - c.box.x0) * (c.box.y1 - c.box.y0) >= half ||
                          std::any_of(shown.begin(), shown.end(), [&](const Placed& o) { return Within(o.path, c.path); });
        const bool backdrop = page && !TakesTaps(spec, c.path) && !spec.texts.count(c.path);
        if (!backdrop)
            needed.push_back(c);
    }
    return needed;
}

// What a floating panel draws, piece by piece: its own box and its children's.
std::vector<Placed> Pieces(const ScreenMovieSpec& spec, const std::string& root)
{
    std::vector<Placed> pieces;
    for (const std::string& path : spec.screens)
        if ((path == root || Within(path, root)) && !spec.clears.count(path) && ShownAtStart(spec, path))
            pieces.push_back({path, StageBox(spec, path)});
    return pieces;
}

// A floating panel hides nothing that a screen below it shows or takes taps on.
std::vector<std::string> Hidden(const std::vector<Placed>& panel, const ScreenMovieSpec& below,
                                const std::set<std::string>& screens)
{
    std::vector<std::string> hidden;
    for (const std::string& screen : screens)
        for (const Placed& c : Shown(below, screen))
            for (const Placed& piece : panel)
                if (Overlap(piece.box, c.box))
                    hidden.push_back(piece.path + " " + Describe(piece.box) + " over " + below.root + "." + c.path +
                                     " " + Describe(c.box));
    return hidden;
}

TEST(KitLayoutTest, FloatingPanelsHideNothingAScreenNeeds)
{
    const ScreenMovieSpec overlay = SpecOf("ui/CGM.swf");
    ASSERT_TRUE(overlay.boxes.count(kit::kChatIcon));
    const std::vector<Placed> chat = Pieces(overlay, kit::kChatIcon);
    ASSERT_GE(chat.size(), 2u) << "the chat icon draws its button and its caption";
    for (const auto& [file, screens] : kUnderPanels)
        EXPECT_EQ(Lines(Hidden(chat, SpecOf(file), screens)), "") << "the chat icon over " << file;
    // The overlay movie draws over the lobby's; the update's strip, on the login screen, is kept off
    // the lobby's screens all the same.
    const std::set<std::string>& lobby = kUnderPanels.at("ui/LGM.swf");
    EXPECT_EQ(Lines(Hidden({{kit::kPatchedPanel, kit::kPatchedPanelBox}}, SpecOf("ui/LGM.swf"), lobby)), "")
        << "the patched panel";
    // The check sees what it guards: the panels' old corners hid the player's name and the room's
    // way back, and the icon's old place on the left edge the shop's preview and, with its caption,
    // the room's line of waiting players.
    EXPECT_NE(Lines(Hidden({{"corner", {20, 20, 300, 80}}}, SpecOf("ui/LGM.swf"), lobby)), "");
    const std::string left = Lines(Hidden({{"icon", {12, 480, 52, 520}}, {"caption", {8, 522, 56, 540}}},
                                          SpecOf("ui/LGM.swf"), lobby));
    EXPECT_NE(left.find("moduleshop"), std::string::npos) << left;
    EXPECT_NE(left.find("waitgame"), std::string::npos) << left;
    // And over the social screens: a strip lower on the right would hide the gallery's tally and
    // the mail page's date, while the pages' backdrops alone are floated over.
    const std::string lower = Lines(Hidden({{"strip", {800, 90, 940, 106}}}, SpecOf("ui/LGM.swf"), lobby));
    EXPECT_NE(lower.find("modelcollection.txtcomplete"), std::string::npos) << lower;
    EXPECT_NE(lower.find("moduleMail.bgmailcontentgroup.txtmailtitle02"), std::string::npos) << lower;
    EXPECT_EQ(lower.find("moduleMail.bgmailcontentgroup "), std::string::npos) << lower;
}

// A tip bubble's screen places it by its top left corner and plays it from its first frame when it
// shows it: a bubble drawn away from its origin lands off what it points at, and one that hides
// itself on its first frame never shows.
TEST(KitLayoutTest, TipBubblesAreDrawnFromTheirCornerAndStayShownWhenPlayed)
{
    std::vector<std::string> bubbles;
    for (const auto& [file, spec] : kit::MovieSpecs()) {
        for (const std::string& path : spec.screens) {
            if (!spec.boxes.count(path + ".bggroup.bgdown"))
                continue;
            bubbles.push_back(path);
            const ScreenBox box = StageBox(spec, path);
            EXPECT_TRUE(box.x0 == 0 && box.y0 == 0) << file << " " << path << " " << Describe(box);
            for (const std::string& piece : spec.screens)
                if (piece == path || Within(piece, path))
                    EXPECT_EQ(spec.hiddenAtStart.count(piece), 0u) << file << " " << piece;
        }
    }
    const std::set<std::string> found(bubbles.begin(), bubbles.end());
    EXPECT_TRUE(found.count("modeltuition.bgtipgroup") && found.count("moduleaquarium.bgtipgroup")) << Lines(bubbles);
}

// A screen draws a picture where its callback clip stands, from the clip's own corner: a clip
// drawn as a panel at a box of the stage has its corner at the stage's, and the picture lands there.
std::vector<std::string> PanelSpots(const ScreenMovieSpec& spec)
{
    std::vector<std::string> faults;
    for (const std::string& path : spec.screens) {
        std::string leaf = Leaf(path);
        std::transform(leaf.begin(), leaf.end(), leaf.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (leaf.rfind("displaycallback", 0) != 0)
            continue;
        const auto box = spec.boxes.find(path);
        if (box != spec.boxes.end() && (box->second.x0 != 0 || box->second.y0 != 0))
            faults.push_back(path + " " + Describe(box->second));
    }
    return faults;
}

TEST(KitLayoutTest, PicturesAreDrawnWhereTheirSpotsStand)
{
    for (const auto& [file, spec] : kit::MovieSpecs())
        EXPECT_EQ(Lines(PanelSpots(spec)), "") << file;
    ScreenMovieSpec spots;
    kit::AddSpot(spots, "s.displaycallback", {10, 10, 60, 60});
    kit::AddClip(spots, "s.card.displaycallback01", {10, 10, 60, 60});
    EXPECT_EQ(Lines(PanelSpots(spots)), Lines({"s.card.displaycallback01 (10,10)-(60,60)"}));
}

// The check itself: a table of small movies with the fault it must find, or none.
TEST(KitLayoutTest, TheCheckFindsOverlapsAndClipsOffTheLayout)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, ScreenBox>> buttons;
        std::vector<std::string> hidden;
        size_t faults;
    };
    const Case cases[] = {
        {"apart", {{"s.btna", {10, 10, 100, 60}}, {"s.btnb", {100, 10, 200, 60}}}, {}, 0},
        {"overlapping", {{"s.btna", {10, 10, 100, 60}}, {"s.btnb", {90, 50, 200, 80}}}, {}, 1},
        {"on two screens", {{"s.btna", {10, 10, 100, 60}}, {"t.btnb", {10, 10, 100, 60}}}, {}, 0},
        {"one inside the other", {{"s.btna", {10, 10, 100, 60}}, {"s.btna.btnb", {20, 20, 40, 40}}}, {}, 0},
        {"a touch area under its buttons", {{"s.btnscroll", {0, 0, 960, 640}}, {"s.btnb", {20, 20, 40, 40}}}, {}, 0},
        {"a list row past the edge", {{"s.bglist", {0, 0, 1400, 60}}, {"s.bglist.btnb", {1000, 0, 1100, 60}}}, {}, 0},
        {"one hidden at start", {{"s.btna", {10, 10, 100, 60}}, {"s.btnb", {10, 10, 100, 60}}}, {"s.btnb"}, 0},
        {"its group hidden", {{"s.btna", {10, 10, 100, 60}}, {"s.g.btnb", {10, 10, 100, 60}}}, {"s.g"}, 0},
        {"past the right edge", {{"s.btna", {900, 10, 980, 60}}}, {}, 1},
        {"above the top", {{"s.btna", {10, -5, 100, 60}}}, {}, 1},
    };
    for (const Case& c : cases) {
        ScreenMovieSpec spec;
        spec.root = "T";
        for (const auto& [path, box] : c.buttons) {
            if (Leaf(path).rfind("btn", 0) == 0)
                kit::AddButton(spec, path, box);
            else
                kit::AddClip(spec, path, box);
        }
        for (const std::string& h : c.hidden)
            spec.hiddenAtStart.insert(h);
        EXPECT_EQ(LayoutFaults(spec).size(), c.faults) << c.name << Lines(LayoutFaults(spec));
    }
    // A row moved by its offset meets the one it was copied from.
    ScreenMovieSpec rows;
    kit::AddSpot(rows, "s.row1", {10, 10, 200, 50});
    kit::AddSpot(rows, "s.row2", {10, 30, 200, 70});
    kit::AddButton(rows, "s.row1.btnx", {0, 0, 50, 40});
    kit::AddButton(rows, "s.row2.btnx", {0, 0, 50, 40});
    EXPECT_EQ(LayoutFaults(rows).size(), 1u) << Lines(LayoutFaults(rows));
}

} // namespace test_KitLayout
} // namespace

namespace {
namespace test_KitMissingClips {

// The end-to-end runs let the clips in this list go missing; each must still be one the kit lacks,
// so that a clip the kit gains leaves the list and is checked again, and each must be in a group
// whose comment says why the kit goes without it.
TEST(KitMissingClipsTest, TheListHoldsOnlyClipsTheKitLacks)
{
    std::ifstream in(std::string(std::getenv("REEF_SOURCE_DIR")) + "/tests/endtoend/kit_missing_clips.txt");
    ASSERT_TRUE(in) << "no tests/endtoend/kit_missing_clips.txt";
    std::map<std::string, std::set<std::string>> clips; // by root
    for (const auto& [file, spec] : kit::MovieSpecs())
        clips[spec.root].insert(spec.screens.begin(), spec.screens.end());
    // Whether the group the line belongs to (it ends at a blank line) began with its reason.
    bool reasoned = false, header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            reasoned = header = false;
            continue;
        }
        if (line[0] == '#') {
            // The file's own heading, before its first blank line, gives no group a reason.
            reasoned = !header;
            continue;
        }
        EXPECT_TRUE(reasoned) << line << ": no reason says why the kit goes without it";
        // A path looked up from a movie's top names no root: no movie may have it there.
        const size_t dot = line.find('.');
        if (dot == std::string::npos) {
            for (const auto& [root, paths] : clips)
                EXPECT_EQ(paths.count(line), 0u) << "the kit has " << line << " in " << root;
            continue;
        }
        EXPECT_EQ(clips[line.substr(0, dot)].count(line.substr(dot + 1)), 0u) << "the kit has " << line;
    }
}

} // namespace test_KitMissingClips
} // namespace
