// The blank-panel rule on small movies: which clips count as panels, and what fills one.
#include "BlankPanels.h"

#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/PlayerTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace test_BlankPanels {

// Runs the blank-panel rule over a table of small movies. Each row says how to build a movie, what
// to change once it is loaded and which paths the rule must then report; BlankIn turns a row into
// a loaded menu and returns what BlankPanels finds there, and the test compares the two. The
// changes need loaded clips, so texts, hiding and display callbacks are applied after the load and
// one update. Each row gets its own menu, so a clip hidden for one row is not hidden for the next.
struct Case {
    const char* name;
    // Clip paths here leave out the root: "p.t" is looked up later as "M.p.t", because BlankIn
    // names the movie "M".
    std::function<void(testkit::ClipTreeMovie&)> build;
    // Texts put into fields after loading (path, text), and clips hidden.
    std::vector<std::pair<const char*, const char*>> texts;
    std::vector<const char*> hidden;
    // Whole vectors are compared, so the order counts: an outer panel comes before the one inside
    // it, as in "M.p", "M.p.q".
    std::vector<std::string> blank;
    // Clips the client draws a picture over itself.
    std::vector<const char*> drawn = {};
};

// Only its being set on a clip matters: the rule takes such a clip for a picture although nothing
// is drawn here.
void DrawNothing(fplayer::render_state&, void*) {}

std::vector<std::string> BlankIn(const Case& c)
{
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    testkit::PlayerLog log;
    // Declared before the menu, so destroyed after it: the files outlive the menu that was loaded
    // from them.
    testkit::MemoryMovies files;
    testkit::ClipTreeMovie movie("M");
    c.build(movie);
    const std::string bytes = movie.Bytes();
    // The name must be the one passed to Load below.
    files.add("menus/m.swf", authoring::SwfWriter::Bytes(bytes.begin(), bytes.end()));
    RezoVE menu;
    EXPECT_TRUE(menu.Load("menus/m.swf", nullptr));
    menu.Update(34, false);
    for (const auto& [path, text] : c.texts) {
        auto* field = dynamic_cast<fplayer::edit_text_character*>(menu.Find(path));
        // An EXPECT because gtest's ASSERT macros need a function returning void; the test on the
        // pointer below then keeps a wrong path from being dereferenced.
        EXPECT_NE(field, nullptr) << path;
        if (field)
            field->set_text_value(text, false);
    }
    // A path that finds no clip is passed over without a failure here, unlike a missing text
    // field; so is one in the loop after this.
    for (const char* path : c.hidden)
        if (fplayer::character* clip = menu.Find(path))
            clip->m_visible = false;
    for (const char* path : c.drawn)
        if (fplayer::character* clip = menu.Find(path))
            clip->set_display_callback(DrawNothing, nullptr);
    return testkit::BlankPanels(menu.GetRootMovie());
}

TEST(BlankPanels, JudgesPanelsByWhatTheyHold)
{
    using M = testkit::ClipTreeMovie;
    // Sizes and places are picked around the rule's limits. The spot's 30 by 20 lies under the
    // least 40 by 24, while the other boxes expected as panels or buttons are well over it. The
    // text "over" at 10, 10 lies within the panel's 300 by 200 and fills it though it is the
    // panel's sibling; "away" at 500, 400 lies outside and does not.
    const std::vector<Case> cases = {
        {"a panel with an empty text", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); }, {}, {}, {"M.p"}},
        {"a panel with a text", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); }, {{"M.p.t", "Rank 3"}}, {}, {}},
        {"a text of blanks reads as nothing", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); },
         {{"M.p.t", " \n "}}, {}, {"M.p"}},
        {"markup alone reads as nothing", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); },
         {{"M.p.t", "<font color='#ffffff'></font>"}}, {}, {"M.p"}},
        {"a hidden text shows nothing", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); },
         {{"M.p.t", "Rank 3"}}, {"M.p.t"}, {"M.p"}},
        {"a panel with a picture", [](M& m) { m.Box("p", 0, 0, 300, 200).Box("p.icon", 10, 10, 60, 60); }, {}, {},
         {}},
        {"a picture the client draws fills its panel",
         [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t").Frames("p.spot", 1); }, {}, {}, {}, {"M.p.spot"}},
        {"a text laid over the panel from outside fills it",
         [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t").Text("over", 10, 10); }, {{"M.over", "Speed 3"}}, {}, {}},
        {"a text beside the panel does not",
         [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t").Text("away", 500, 400); }, {{"M.away", "Speed 3"}}, {},
         {"M.p"}},
        {"a hidden panel is no panel", [](M& m) { m.Box("p", 0, 0, 300, 200).Text("p.t"); }, {}, {"M.p"}, {}},
        {"a spot is no panel", [](M& m) { m.Box("p", 0, 0, 30, 20).Text("p.t"); }, {}, {}, {}},
        {"a picture alone is no panel", [](M& m) { m.Box("p", 0, 0, 300, 200); }, {}, {}, {}},
        {"a holder without a background is no panel", [](M& m) { m.Text("p.t"); }, {}, {}, {}},
        {"an inner panel's background fills nothing",
         [](M& m) { m.Box("p", 0, 0, 400, 300).Box("p.q", 10, 10, 200, 100).Text("p.q.t"); }, {}, {},
         {"M.p", "M.p.q"}},
        {"a text deep inside fills every panel around it",
         [](M& m) { m.Box("p", 0, 0, 400, 300).Box("p.q", 10, 10, 200, 100).Text("p.q.t"); },
         {{"M.p.q.t", "Gold"}}, {}, {}},
        {"a list's row picture fills its panel",
         [](M& m) { m.Box("p", 0, 0, 400, 300).Box("p.list.row0.icon", 0, 0, 20, 20).Text("p.list.row0.t"); },
         {}, {}, {}},
        {"an empty list: its rows hidden",
         [](M& m) { m.Box("p", 0, 0, 400, 300).Box("p.list.row0.icon", 0, 0, 20, 20).Text("p.list.row0.t"); },
         {}, {"M.p.list.row0"}, {"M.p"}},
        {"a button drawn as an empty frame", [](M& m) { m.Box("btngo", 0, 0, 120, 60).Text("btngo.t"); }, {}, {},
         {"M.btngo"}},
        {"a button with its caption", [](M& m) { m.Box("btngo", 0, 0, 120, 60).Text("btngo.t"); },
         {{"M.btngo.t", "Go"}}, {}, {}},
        {"an arrow reads as a caption, not as markup",
         [](M& m) { m.Box("btngo", 0, 0, 120, 60).Text("btngo.t"); }, {{"M.btngo.t", "<<"}}, {}, {}},
        {"a closing arrow reads too", [](M& m) { m.Box("btngo", 0, 0, 120, 60).Text("btngo.t"); },
         {{"M.btngo.t", ">"}}, {}, {}},
        {"a panel holding only empty buttons is blank once, the buttons each",
         [](M& m) { m.Box("p", 0, 0, 400, 300).Box("p.btna", 10, 10, 200, 100).Text("p.btna.t"); }, {}, {},
         {"M.p", "M.p.btna"}},
    };
    // The row's name goes into the message and a mismatch does not end the loop, so one run
    // reports every row that differs.
    for (const Case& c : cases)
        EXPECT_EQ(BlankIn(c), c.blank) << c.name;
}

} // namespace test_BlankPanels
} // namespace
