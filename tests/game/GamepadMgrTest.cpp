// The game-controller bookkeeping: the default focus, deleting a node from a chain and a
// scroll container with its nodes, and whether a control lies in a scroll's clip (over a
// writer-made dialog with two branches).
#include "Game/menu/DlgBase.h"
#include "Game/menu/GamepadMgr.h"
#include "authoring/MenuMovie.h"
#include "support/MenuMovieFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef GamepadMgr::Ctl PadCtl;

// Node clips are only compared: one address stands for a clip.
alignas(8) char g_padClip[8];

// A node counts as having a clip once its pointer is not null. Nodes made here share one address,
// so the tests tell them apart by the node pointer and not by the clip.
PadCtl PadNode(bool active = true)
{
    PadCtl n(new NeighborOfCtl);
    n->m_pCtl = reinterpret_cast<fplayer::character*>(g_padClip);
    n->m_bActive = active;
    return n;
}

// Frees the nodes' links, which may form cycles.
void UnlinkPadNodes(std::initializer_list<PadCtl> nodes)
{
    // The links are counted pointers, so two nodes that point at each other would never be freed.
    // Tests that link nodes call this at their end.
    for (const PadCtl& n : nodes) {
        n->m_scroll.reset();
        for (PadCtl& link : n->m_neighbors)
            link.reset();
    }
}

TEST(GamepadMgrTest, TheFirstNodeTakesAnEmptyFocus)
{
    GamepadMgr pad;
    // With no nodes the focus stays empty. Later the first node takes it, but a focus already set,
    // here b, is kept.
    pad.settleNeighOfCtls(true);
    EXPECT_FALSE(pad.m_focus);
    const PadCtl a = PadNode(), b = PadNode();
    pad.m_ctls = {a, b};
    pad.settleNeighOfCtls(true);
    EXPECT_EQ(a, pad.m_focus);
    pad.m_focus = b;
    pad.settleNeighOfCtls(true);
    EXPECT_EQ(b, pad.m_focus);
    // The default node waits at (100, 100) without a clip.
    ASSERT_TRUE(pad.m_default);
    EXPECT_EQ(nullptr, pad.m_default->m_pCtl);
    EXPECT_EQ(101, pad.m_default->m_rect[2]);
    EXPECT_TRUE(pad.m_default->m_bActive);
}

TEST(GamepadMgrTest, DeletingTheMiddleOfAChainLinksItsEnds)
{
    for (bool dropFocus : {false, true}) {
        GamepadMgr pad;
        const PadCtl a = PadNode(), b = PadNode(), c = PadNode();
        // Slots 2 and 0 are opposite directions, so the chain runs a, b, c through slot 2 and back
        // through slot 0. Removing b must close both ways: a to c and c to a.
        a->m_neighbors[2] = b;
        b->m_neighbors[2] = c;
        c->m_neighbors[0] = b;
        b->m_neighbors[0] = a;
        pad.m_ctls = {a, b, c};
        pad.m_focus = b;
        pad.RemoveCtlFromCtls(b);
        EXPECT_EQ(c, a->m_neighbors[2]);
        EXPECT_EQ(a, c->m_neighbors[0]);
        EXPECT_EQ((std::vector<PadCtl>{a, c}), pad.m_ctls);
        // The node has already left the list, so setting the focus back to it lets the next call
        // show the flag alone: true clears the focus and false leaves it on b.
        pad.m_focus = b;
        pad.DeleteACtl(b, dropFocus);
        EXPECT_EQ(!dropFocus, pad.m_focus == b) << dropFocus;
        UnlinkPadNodes({a, b, c});
    }
}

TEST(GamepadMgrTest, ADeletedContainerLetsItsNodesGo)
{
    GamepadMgr pad;
    const PadCtl scroll = PadNode(), x = PadNode(), y = PadNode(), other = PadNode();
    // A container names itself as its scroll, a cycle of one node. Deleting it must clear that
    // link as well as those of x and y, while the unrelated container keeps its own.
    scroll->m_scroll = scroll;
    x->m_scroll = scroll;
    y->m_scroll = scroll;
    other->m_scroll = other;
    pad.m_ctls = {scroll, x, y, other};
    pad.DeleteACtl(scroll, true);
    EXPECT_FALSE(x->m_scroll);
    EXPECT_FALSE(y->m_scroll);
    EXPECT_FALSE(scroll->m_scroll); // no longer keeps itself alive
    EXPECT_EQ(other, other->m_scroll);
    EXPECT_EQ((std::vector<PadCtl>{x, y, other}), pad.m_ctls);
    UnlinkPadNodes({other});
}

TEST(GamepadMgrTest, InactiveOrClipLessNodesAreNotRelinked)
{
    GamepadMgr pad;
    const PadCtl a = PadNode(), idle = PadNode(false), c = PadNode();
    a->m_neighbors[1] = idle;
    idle->m_neighbors[1] = c;
    pad.m_ctls = {a, idle, c};
    pad.DeleteACtl(idle, true);
    // The inactive node leaves the list, but its neighbours are not joined: a still points at it.
    EXPECT_EQ(idle, a->m_neighbors[1]);
    EXPECT_EQ((std::vector<PadCtl>{a, c}), pad.m_ctls);
    // A node without a clip is not even taken out of the list, so the two remaining nodes and this
    // one make three.
    const PadCtl bare(new NeighborOfCtl);
    pad.m_ctls.push_back(bare);
    pad.DeleteACtl(bare, true);
    EXPECT_EQ(3u, pad.m_ctls.size());
    UnlinkPadNodes({a, idle, c});
}

std::string PadDialogMovie()
{
    using authoring::MenuMovie;
    // Clips are built from the inside out, as a parent needs the ids of what it places. The dialog
    // holds btnTop and two branches: list with btnScroll and item/btnA, and other with btnB.
    MenuMovie m;
    const uint16_t box = m.shape(0, 400, 0, 400);
    const uint16_t btn = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    const uint16_t item = m.clip({MenuMovie::Frame()}, {{btn, "btnA", 1}});
    const uint16_t list = m.clip({MenuMovie::Frame()}, {{btn, "btnScroll", 1}, {item, "item", 2}});
    const uint16_t other = m.clip({MenuMovie::Frame()}, {{btn, "btnB", 1}});
    const uint16_t dlg = m.clip({MenuMovie::Frame()}, {{list, "list", 1}, {other, "other", 2}, {btn, "btnTop", 3}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlg, "dlg", 1}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}});
    return std::string(bytes.begin(), bytes.end());
}

class GamepadScrollTest : public testkit::MenuMovieFixture {};

TEST_F(GamepadScrollTest, AControlIsInTheScrollOfItsOwnBranchOnly)
{
    LoadMovie(PadDialogMovie());
    DlgBase dlg(&menu, "dlg");
    dlg.Init();
    GamepadMgr pad;
    // A control is in a scroll when it lies anywhere below the clip that holds the scroll. btnA is
    // two levels down but still under list, while btnB sits under other. A null on either side
    // gives false.
    const struct {
        const char* ctl;
        const char* scroll;
        bool in;
    } rows[] = {
        {"TST.dlg.list.item.btnA", "TST.dlg.list.btnScroll", true},
        {"TST.dlg.other.btnB", "TST.dlg.list.btnScroll", false},
        {"TST.dlg.other.btnB", "TST.dlg.btnTop", true}, // the scroll's holder is the dialog's clip
        {nullptr, "TST.dlg.list.btnScroll", false},
        {"TST.dlg.list.item.btnA", nullptr, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.in, pad.IsCtlInScroll(r.ctl ? Clip(r.ctl) : nullptr, r.scroll ? Clip(r.scroll) : nullptr, &dlg))
            << (r.ctl ? r.ctl : "null") << " in " << (r.scroll ? r.scroll : "null");
}

} // namespace
