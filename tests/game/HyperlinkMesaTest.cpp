// The rich-text message list on Mesa: 241 chat texts go through the rich-text parser, their
// links and markers become list messages in a writer-made chat list (DejaVu through the device
// glyph provider), the list is drawn and read back, and a tap on a player link opens the
// player card at that link's rectangle on the screen.
#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/platform/linux/GLContext.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ChatMovie.h"
#include "support/DejaVuFont.h"
#include "support/MesaDriver.h"
#include "support/PlayerTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace eng;
using namespace fplayer;

namespace {

constexpr int W = 480, H = 320;

// The chat screen's part: a player link opens the player card at the link's screen rectangle.
void OpenPlayerCard(HyperlinkImpl::tag_LinkItem& link, HyperlinkImpl* list)
{
    // The handler gets the link and the list but not the message that owns the link, and
    // _GetTouchRegion needs the message too. The search therefore goes through the messages until
    // it meets the one holding this link.
    for (int age = 0; age < list->GetItemCount(); ++age) {
        HyperlinkImpl::tag_TextItem* item = list->GetItem(age);
        for (HyperlinkImpl::tag_LinkItem& candidate : item->links) {
            // Compared by address, so another link with the same text or the same player does not
            // match. The link passed in must be the list's own element, not a copy.
            if (&candidate != &link)
                continue;
            eng::core::rect<int> at;
            list->_GetTouchRegion(*item, link, at);
            CGM::s_instance->AddFriend(at, link.userId, link.userName.c_str(), list, false, false);
        }
    }
}

// A parsed chat text as a list message: one list link per handed-over link record.
HyperlinkImpl::tag_TextItem ToMessage(const kqv::string_basic& markup, const TextParserImpl::SegmentList& segments)
{
    HyperlinkImpl::tag_TextItem item;
    item.rawText = markup.str();
    item.separator = ":";
    item.timeText = "12:00";
    item.color = video::SColor(255, 255, 255, 255);
    for (const CSegment* s : segments) {
        if (s->m_type != CSegment::SEGMENT_LINK)
            continue;
        // The downcast rests on the m_type check just above it.
        auto* link = static_cast<const CSegmentLink*>(s);
        HyperlinkImpl::tag_LinkItem out;
        out.text = link->m_text.str();
        // A player link gets the handler that opens the card; any other link is only coloured and
        // has no handler set here.
        if (link->m_linkType == CSegmentLink::LINK_PLAYER) {
            out.type = HyperlinkImpl::LINK_USER;
            out.userId = link->m_value.c_str();
            out.userName = link->m_text.str();
            out.handler = &OpenPlayerCard;
            out.color = video::SColor(255, 220, 0, 255);
        } else {
            out.type = 10;
            out.color = video::SColor(0, 255, 0, 255);
        }
        item.links.push_back(out);
    }
    return item;
}

class HyperlinkMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testkit::haveDejaVuSans()) << testkit::kDejaVuSans << " missing";
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
        Handler.reset(new render_handler_eng(Driver));
        register_fontfile_callback(testkit::dejaVuForEveryName);
        RoradeVO::Initialize(RoradeVO::InitializationParameters());
        DatabaseMgr::instance();
        // The overlay's player card records the cards it is asked to open.
        CGM::newInstance()->SetDlg(CGM::DLG_PLAYER_LINK, new DlgPlayerLink(nullptr, "dlgPlayerLink", nullptr));
        // The scale factors are globals, so the old values are kept here and put back in TearDown.
        // At 1 they leave the coordinates of the 480 by 320 movie unscaled.
        m_scaleX = scaling_X_swf;
        m_scaleY = scaling_Y_swf;
        scaling_X_swf = scaling_Y_swf = 1;
    }
    void TearDown() override
    {
        scaling_X_swf = m_scaleX;
        scaling_Y_swf = m_scaleY;
        // The manager goes before the movie layer and the render handler are shut down. Its
        // pointer is cleared by hand, since deleting the object through get() does not reset the
        // caller's view of it.
        delete CGM::s_instance.get();
        CGM::s_instance = nullptr;
        RoradeVO::Finalize();
        register_fontfile_callback(nullptr);
        set_render_handler(nullptr);
        // The handler was built on the driver, so it is destroyed before the driver's reference is
        // dropped. The null check covers a SetUp that stopped before a driver existed, as TearDown
        // runs then too.
        Handler.reset();
        if (Driver)
            Driver->drop();
    }

    // Declared first and so destroyed last: the context outlives the driver, which TearDown has
    // already dropped.
    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<render_handler_eng> Handler;
    float m_scaleX = 1, m_scaleY = 1;
};

} // namespace

TEST_F(HyperlinkMesa, ShowsAFullRingOfParsedMessagesAndOpensThePlayerCard)
{
    set_render_handler(Handler.get());
    smart_ptr<player_context> context(new player_context());
    context->set_glyph_provider(new glyph_provider(512, 512, false, 1.0f, false, nullptr));
    testkit::MemoryMovies files;
    // Kept in a named string because the copy below needs begin and end of one and the same
    // object.
    const std::string movie = testkit::ChatMovie(true);
    files.add("chat.swf", authoring::SwfWriter::Bytes(movie.begin(), movie.end()));
    smart_ptr<player> p(new player(context.get_ptr()));
    smart_ptr<root> r = p->load_file("chat.swf");
    ASSERT_TRUE(r);
    r->set_display_viewport(0, 0, W, H);
    r->advance(0.0f);
    character* chat = RoradeVO::Find("TST.chat", r->get_root_movie());
    ASSERT_NE(nullptr, chat);

    // The test owns this parser: the last lines clear the static pointer and delete it.
    TextParserImpl* parser = Singleton<TextParserImpl>::newInstance();
    parser->Init();
    std::unique_ptr<HyperlinkImpl> list(new HyperlinkImpl(false));
    list->Init(chat, CGM::s_instance.get());
    TextParserImpl::SegmentList segments;
    // Exactly as many messages as the list has slots, so the ring is filled to its end without
    // dropping the first one.
    for (int n = 0; n < HyperlinkImpl::kSlots; ++n) {
        const std::string name = "Diver" + std::to_string(n);
        // The literal is split before "a pearl" because a hex escape takes in every hex digit that
        // follows, and the letter a would become part of it. Message 0 carries player 1000 under
        // the name Diver0, then item 5, then #0.
        kqv::string_t<128> source("\x12player=" + std::to_string(1000 + n) + "\x13" + name +
                                  "\x12/player\x13 found \x12item=5\x13" "a pearl\x12/item\x13 #" + std::to_string(n));
        kqv::string_t<128> out;
        parser->Parse(source, out, segments);
        HyperlinkImpl::tag_TextItem item = ToMessage(out, segments);
        // One player link and one item link. As the same segment list serves each pass, two links
        // also show that nothing of the previous message is left in it.
        ASSERT_EQ(2u, item.links.size());
        list->AddItem(item);
    }
    TextParserImpl::ClearSegments(segments);
    list->UpdateUI(false);
    EXPECT_EQ(HyperlinkImpl::kSlots, list->GetItemCount());
    EXPECT_EQ(HyperlinkImpl::kSlots, list->GetWindowEnd());

    ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
    r->display();
    Driver->flush();
    std::vector<uint8_t> rows((size_t)W * H * 4);
    Ctx.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // The list's text field: x 60 to 360, scrolled up so that its newest message shows.
    character* field = RoradeVO::Find("txtchat", chat);
    const int top = (int)GetClipMember(field, "_y");
    int lit = 0, yellow = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // OpenGL returns the bottom row first, so the row index is turned over: screen row 0
            // is buffer row 319, which starts at byte 319 * 480 * 4 = 612480.
            const uint8_t* px = &rows[((size_t)(H - 1 - y) * W + x) * 4];
            const bool on = px[0] > 100 || px[1] > 100 || px[2] > 100;
            const bool inField = x >= 60 && x < 360 && y >= top && y < top + 100;
            lit += on && inField;
            // The limits are looser than the link colour 255, 220, 0 so that blended glyph edges
            // count as well. White text fails the blue limit and the green item link fails the red
            // one.
            yellow += inField && px[0] > 150 && px[1] > 120 && px[2] < 80;
            outside += on && !inField;
        }
    EXPECT_GT(lit, 500) << "the newest messages are drawn";
    EXPECT_GT(yellow, 30) << "in the players' link colour";
    // Messages scrolled out of the field must be clipped, so not one lit pixel may lie beyond it.
    EXPECT_EQ(0, outside);
    set_render_handler(nullptr);

    // Tap the newest message's player link.
    const int newest = HyperlinkImpl::kSlots - 1;
    HyperlinkImpl::tag_TextItem* item = list->GetItem(newest);
    const HyperlinkImpl::tag_LinkItem& link = item->links[0];
    // Summing the heights of the messages between the window's first and the newest gives the
    // newest one's top inside the field. Adding the field's position and the middle of the link's
    // own rectangle gives the tap point in movie coordinates.
    float offset = 0;
    for (int age = list->GetWindowFirst(); age < newest; ++age)
        offset += list->GetItem(age)->Height();
    RoradeVO::Cursor at;
    at.x = GetClipMember(field, "_x") + (link.localRect[0] + link.localRect[2]) / 2;
    at.y = GetClipMember(field, "_y") + offset + (link.localRect[1] + link.localRect[3]) / 2;
    character* btn = RoradeVO::Find("btnScroll", chat);
    // Press, release and click share one point, so the gesture is a tap and not a drag that would
    // scroll the list.
    list->onPressed(nullptr, btn, 0, at);
    list->onReleased(nullptr, btn, 0, at);
    EXPECT_TRUE(list->onClicked(nullptr, btn, 0, at));
    auto* card = dynamic_cast<DlgPlayerLink*>(CGM::s_instance->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, card);
    // The id repeats the one written into the markup: with 241 messages the newest is number 240
    // and its player is 1240.
    EXPECT_EQ(_UserId(std::to_string(1000 + newest).c_str()), card->GetUserId());
    EXPECT_EQ("Diver" + std::to_string(newest), card->GetName());
    // OpenPlayerCard asked for the rectangle in the same way, so the card must have been given
    // these very coordinates.
    eng::core::rect<int> expected;
    list->_GetTouchRegion(*item, link, expected);
    EXPECT_EQ(expected.UpperLeftCorner.X, card->GetRect().UpperLeftCorner.X);
    EXPECT_EQ(expected.UpperLeftCorner.Y, card->GetRect().UpperLeftCorner.Y);
    EXPECT_LE(card->GetRect().UpperLeftCorner.Y, (int)at.y);
    EXPECT_GE(card->GetRect().LowerRightCorner.Y, (int)at.y);

    // The list works on a clip of the movie, so it goes while the movie is still loaded, and
    // before the parser.
    list.reset();
    TextParserImpl::s_instance = nullptr;
    delete parser;
}
