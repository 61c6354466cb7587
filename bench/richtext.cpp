// Rich-text costs.
// Plain timed driver: the rich-text parser's throughput in MB/s on chat-like texts (links, colour
// spans, line breaks, replacement tokens), and milliseconds to lay out a full ring of 241
// messages with links in a writer-made chat list, against the 33 ms of one frame.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_richtext && build-bench/bench/bench_richtext
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/TextParserImpl.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ChatMovie.h"
#include "support/PlayerTestKit.h"

#include "Ratio.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes the player's log messages and drops them, so the output holds only the bench's own lines.
void quiet(bool, const char*) {}

// The bytes that open and close a tag. They are strings of their own because a hex escape takes in
// every hex digit after it: "\x12b" would be one escape, not the byte 0x12 and a "b".
const std::string o = "\x12", c = "\x13";

// Three marked-up lines and one plain one, so the figure also covers text without tags. In the
// span tag, the bytes 0x14 and 0x15 enclose the attribute's value.
std::vector<std::string> ChatTexts()
{
    return {
        o + "player=Ann" + c + "Ann" + o + "/player" + c + ": meet at the " + o + "color=yellow" + c + "reef hall" + o +
            "/color" + c + " at dawn&nbsp;!",
        o + "b" + c + "Guild news" + o + "/b" + c + o + "br" + c + "Bring your " + o + "item=1234 prefix=7 script=10;11" +
            c + "[Golden Shell]" + o + "/item" + c + " and " + o + "quest=8" + c + o + "script=3;4" + c + "the map" + o +
            "/script" + c + o + "/quest" + c + ".",
        "Hi " + o + "name" + c + ", " + o + "span style=" + "\x14" + "font-weight:bold;color:#00ff00" + "\x15" + c +
            "welcome back" + o + "/span" + c + " - " + o + "teleport=5 topzone=2 x=10.5 y=0 z=-3" + c + "go there" +
            o + "/teleport" + c,
        "plain chat line without any markup at all, just words and a few more words to read",
    };
}

void ParserThroughput()
{
    DatabaseMgr::instance();
    TextParserImpl* parser = Singleton<TextParserImpl>::newInstance();
    parser->Init();
    const std::vector<std::string> texts = ChatTexts();
    size_t bytes = 0;
    for (const std::string& t : texts)
        bytes += t.size();
    const int rounds = 2000;
    TextParserImpl::SegmentList segments;
    const double s = bench::BestSeconds([&] {
        for (int i = 0; i < rounds; ++i)
            for (const std::string& t : texts) {
                // Both strings are built anew for each call, so their construction counts in the
                // time, while the segment list is one object passed to every call.
                kqv::string_t<128> in(t), out;
                parser->Parse(in, out, segments);
            }
    });
    // The list outlives the timed runs, so it is cleared here, off the clock and while the parser
    // still exists.
    TextParserImpl::ClearSegments(segments);
    // One run parses bytes * rounds: 500 bytes a round would make 1 MB over 2,000 rounds, and a
    // best time of 10 ms would then print as 100 MB/s.
    std::printf("rich-text parser: %.1f MB/s on chat-like texts (%zu bytes a round)\n",
                double(bytes) * rounds / s / 1e6, bytes);
    // Cleared before the delete, so that code running later, such as RingLayout, cannot reach the
    // freed parser through it.
    TextParserImpl::s_instance = nullptr;
    delete parser;
}

// Varies kind and sender with n: message 20 has kind 3 (20 % 3 is 2) and comes from Player3 (20 %
// 17). The text carries two link tags, as many as there are entries in links; keep the two in
// step.
HyperlinkImpl::tag_TextItem Message(int n)
{
    HyperlinkImpl::tag_TextItem item;
    item.kind = n % 3 == 0 ? 0 : 3;
    item.separator = ":";
    item.timeText = "12:00";
    HyperlinkImpl::tag_LinkItem sender;
    sender.type = HyperlinkImpl::LINK_USER;
    sender.text = "Player" + std::to_string(n % 17);
    sender.userId = "1000";
    HyperlinkImpl::tag_LinkItem thing;
    thing.type = 10;
    thing.text = "Golden Shell";
    item.links = {sender, thing};
    item.rawText = "\x12link\x13" + std::string("look at this, message ") + std::to_string(n) + " \x12link\x13 nice";
    return item;
}

void RingLayout()
{
    testkit::MemoryMovies files;
    const std::string movie = testkit::ChatMovie();
    files.add("chat.swf", std::vector<uint8_t>(movie.begin(), movie.end()));
    RoradeVO menu;
    menu.Load("chat.swf", nullptr);
    menu.Update(34, false);
    fplayer::character* group = menu.Find("TST.chat");
    if (!group) {
        std::fprintf(stderr, "no chat clip\n");
        std::exit(1);
    }
    HyperlinkImpl list(false);
    list.Init(group, nullptr);
    // Fills every slot before anything is timed, so each timed layout has the whole ring to do.
    for (int n = 0; n < HyperlinkImpl::kSlots; ++n) {
        HyperlinkImpl::tag_TextItem item = Message(n);
        list.AddItem(item);
    }
    // An untimed call first, to keep work done only by a first layout out of the figure.
    list.UpdateUI(false);
    const double s = bench::BestSeconds([&] { list.UpdateUI(true); });
    std::printf("laying out a full ring of %d messages with links: %.2f ms (one frame: 33 ms)\n",
                list.GetItemCount(), s * 1e3);
}

} // namespace

int main()
{
    // Must come before RingLayout creates its menu. That menu is a local there, so it is gone
    // again by the time Finalize runs.
    RoradeVO::Initialize(RoradeVO::InitializationParameters());
    fplayer::register_log_callback(quiet);
    ParserThroughput();
    RingLayout();
    RoradeVO::Finalize();
    return 0;
}
