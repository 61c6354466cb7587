// The chat's channel tool bar over a writer-made strip: long presses mask an item instead of
// clicking it, drags snap the strip back and eat the click, and disabled or masked items
// ignore clicks.
#include "Game/menu/ClipMember.h"
#include "Game/menu/LockerToolBar.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuMovieFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace locker_tool_bar_test {

// Builds the clip tree the tests look up by path. Items are 120 wide at a pitch of 130, so item03
// covers x 360 to 480. The group and its mask both span 100 to 500, which leaves the strip no
// overhang to scroll into.
std::string StripMovie()
{
    testkit::ClipTreeMovie m("TST");
    m.Box("owner", 0, 0, 960, 640);
    m.Box("owner.panelToolBar", 100, 100, 400, 140);
    m.Box("owner.panelToolBar.mask", 100, 100, 400, 140);
    m.Box("owner.panelToolBar.group", 100, 100, 500, 140);
    for (int n = 1; n <= 3; ++n) {
        const std::string item = "owner.panelToolBar.group.item0" + std::to_string(n);
        const int x = 100 + (n - 1) * 130;
        m.Box(item, x, 100, x + 120, 140);
        // The tests read this clip's frame as the item's look: 0 when not selected, 1 when
        // selected, 2 when masked.
        m.Box(item + ".btnMain", x, 100, x + 120, 140, 3);
        m.Text(item + ".text", x, 110);
        if (n != 2) // the second item has no place for an icon
            m.Box(item + ".displayCallback", x + 4, 104, x + 36, 136);
    }
    return m.Bytes();
}

// Keeps the callbacks in call order as strings, so one comparison checks which ones came, their
// order and that no others did.
struct Recorder : LockerToolBarListener {
    void OnCloseLockerToolBar(const fplayer::character*, void*) override { events.push_back("close"); }
    void OnOpenLockerToolBar(const fplayer::character*, void*) override { events.push_back("open"); }
    void OnClickLockerToolBar(const fplayer::character*, void* data, fplayer::character*) override
    {
        // The data pointer carries the item's id as a number, not an address, so it is cast back
        // and must not be dereferenced. The first item, id 3, gives "click 3".
        events.push_back("click " + std::to_string((intptr_t)data));
    }
    void OnMaskChanged() override { events.push_back("mask"); }
    std::vector<std::string> events;
};

RoradeVO::Cursor At(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    c.state = 1;
    return c;
}

class LockerToolBarTest : public testkit::MenuMovieFixture {
protected:
    // The movie must be loaded before Clip can find the owner. The ids 3, 1, 5 differ from the
    // indices 0, 1, 2 and are out of order, so a mix-up of id, index and clip number shows in the
    // results.
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        LoadMovie(StripMovie());
        CGM::newInstance();
        bar.Init(Clip("TST.owner"));
        bar.AddListener(&listener);
        bar.SetLockEnabled(true);
        for (int id : {3, 1, 5}) {
            LockerToolBar::tag_ButtonData item;
            item.label = "ch" + std::to_string(id);
            item.id = id;
            bar.AddItem(item);
        }
        bar.UpdateItem();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        MenuMovieFixture::TearDown();
    }
    // Takes the clip number, which starts at 1: Item(1) is index 0 with id 3, and Item(3) is index
    // 2 with id 5.
    fplayer::character* Item(int n) { return Clip(("TST.owner.panelToolBar.group.item0" + std::to_string(n)).c_str()); }
    int Frame(int n) { return Clip(("TST.owner.panelToolBar.group.item0" + std::to_string(n) + ".btnMain").c_str())->get_current_frame(); }
    // Press, hold for the time, release and click, as a tap on the item does.
    void Tap(int n, int holdMs)
    {
        // The cursor stays at one point, so no drag begins. The item is told by the clip passed
        // in: Item(3) works although x 150 lies outside its box.
        bar.onPressed(nullptr, Item(n), 0, At(150, 120));
        // The last step is cut to what is left, so the bar gets exactly holdMs: 1499 is fourteen
        // steps of 100 and one of 99.
        for (int left = holdMs; left > 0; left -= 100)
            bar.Update(std::min(100, left));
        bar.onReleased(nullptr, Item(n), 0, At(150, 120));
        bar.onClicked(nullptr, Item(n), 0, At(150, 120));
    }

    LockerToolBar bar;
    Recorder listener;
};

TEST_F(LockerToolBarTest, TheFirstRefreshShowsTheFirstItemSelected)
{
    // The selection is an index, not an id: 0 here is the item with id 3.
    EXPECT_EQ(0, bar.GetSelected());
    EXPECT_EQ(1, Frame(1));
    EXPECT_EQ(0, Frame(2));
    EXPECT_STREQ("ch1", RoradeVO::GetText(Clip("TST.owner.panelToolBar.group.item02.text")));
}

TEST_F(LockerToolBarTest, AHeldPressMasksTheItemAndSwallowsItsClickAShorterOneClicks)
{
    struct Case {
        int holdMs;
        bool masked;
        std::vector<std::string> events;
    };
    // Both cases use the same bar, so their order matters. The click must come first, because
    // after the 1500 ms hold the item stays masked and would ignore it.
    const Case cases[] = {
        {1499, false, {"click 3", "open"}},
        {1500, true, {"mask"}},
    };
    for (const Case& c : cases) {
        listener.events.clear();
        Tap(1, c.holdMs);
        // Takes the item's id and returns true while the item is masked, despite how the name may
        // read.
        EXPECT_EQ(c.masked, bar.IsItemMaskOff(3)) << c.holdMs;
        EXPECT_EQ(c.events, listener.events) << c.holdMs;
        EXPECT_EQ(c.masked ? 2 : 1, Frame(1)) << c.holdMs;
    }
    // A masked item ignores clicks; a second long press unmasks it.
    listener.events.clear();
    Tap(1, 100);
    EXPECT_TRUE(listener.events.empty());
    Tap(1, 1600);
    EXPECT_FALSE(bar.IsItemMaskOff(3));
}

TEST_F(LockerToolBarTest, TheLastItemNeverStartsALongPress)
{
    // 2000 ms is well past the 1500 that masks the first item, yet this hold still ends as a plain
    // click.
    Tap(3, 2000);
    EXPECT_FALSE(bar.IsItemMaskOff(5));
    EXPECT_EQ(std::vector<std::string>({"click 5", "open"}), listener.events);
}

TEST_F(LockerToolBarTest, ADragSnapsTheStripBackCancelsTheLongPressAndEatsTheClick)
{
    fplayer::character* group = Clip("TST.owner.panelToolBar.group");
    const float x0 = GetClipMember(group, "_x");
    bar.onPressed(nullptr, Item(2), 0, At(300, 120));
    bar.onDragged(nullptr, Item(2), 0, At(200, 120));
    EXPECT_FLOAT_EQ(x0, GetClipMember(group, "_x")) << "the strip snaps back";
    // Long enough to mask the item, id 1, had the drag left the press running.
    bar.Update(2000);
    EXPECT_FALSE(bar.IsItemMaskOff(1)) << "the long press was cancelled";
    bar.onReleased(nullptr, Item(2), 0, At(200, 120));
    EXPECT_FALSE(bar.onClicked(nullptr, Item(2), 0, At(200, 120)));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(LockerToolBarTest, ADisabledItemIgnoresClicks)
{
    LockerToolBar::tag_ButtonData off;
    off.label = "off";
    off.id = 9;
    off.enabled = false;
    // A second bar on the same clips, whose only item takes item01. It shares the listener, so a
    // click let through would be recorded as "click 9".
    LockerToolBar other;
    other.Init(Clip("TST.owner"));
    other.AddListener(&listener);
    other.AddItem(off);
    other.UpdateItem();
    other.onPressed(nullptr, Item(1), 0, At(150, 120));
    other.onReleased(nullptr, Item(1), 0, At(150, 120));
    other.onClicked(nullptr, Item(1), 0, At(150, 120));
    EXPECT_TRUE(listener.events.empty());
    EXPECT_FALSE(other.IsItemMaskOff(42)) << "an unknown id";
}

struct Drawn {
    int id;
    BaseMenu* menu;
    bool operator==(const Drawn& o) const { return id == o.id && menu == o.menu; }
};
// The draw callback is a plain function without state of its own, so its records go to a global,
// which a test must clear before use.
std::vector<Drawn> g_drawn;

void RecordDraw(fplayer::render_state&, void* params)
{
    auto* record = static_cast<DlgBase::DisplayCallbackParams*>(params);
    g_drawn.push_back({record->id, record->menu});
}

// Each button's icon place is drawn through the overlay under the button's own index; a button
// without one is skipped.
TEST_F(LockerToolBarTest, EachButtonsIconPlaceIsDrawnThroughTheOverlayUnderItsIndex)
{
    g_drawn.clear();
    bar.RegisterDisplayCallback(&RecordDraw);
    // Two, not three, because item02 was built without a displayCallback clip.
    ASSERT_EQ(2u, bar.GetDisplayCallbackCount());
    for (int n : {1, 2, 3})
        if (fplayer::character* place = Clip(("TST.owner.panelToolBar.group.item0" + std::to_string(n) +
                                               ".displayCallback").c_str()))
            place->do_display_callback();
    BaseMenu* overlay = CGM::s_instance.get();
    // The ids are button indices: the third button keeps 2 although the second draws nothing, and
    // the item ids 3 and 5 do not appear.
    EXPECT_EQ(std::vector<Drawn>({{0, overlay}, {2, overlay}}), g_drawn);
}

} // namespace locker_tool_bar_test
