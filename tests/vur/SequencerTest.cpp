/*
 * Checks how a music sequencer walks through the playlists, groups, elements and segments of a
 * bank, by decoding it and reading the sample values. A test fills a VxnWriter, hands the built
 * bytes to a BankCursor and pulls single blocks with Next or a run of them with All. Many segments
 * hold one constant or a ramp, so a sample tells which segment and frame it came from, and a mixed
 * sample is the sum of two. State changes are requested between two reads and can be heard from
 * the first frame of the next read at the earliest.
 */
#include "BankCursor.h"

#include "authoring/VxnWriter.h"
#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <set>

using authoring::VxnWriter;

namespace {

// Pairs of sample value and run length, as Runs returns them: {{1, 64}} is 64 samples of value 1.
typedef std::vector<std::pair<int, int>> RunList;

// A segment whose frame f holds base + f, so that positions can be read off the output.
authoring::VxnSegment Ramp(int base, int frames, std::vector<int> cues = {})
{
    // The values have to fit 16 bits, and two ramps in one bank must not overlap: with 1,000
    // frames, bases 0 and 10000 give 0 to 999 and 10000 to 10999.
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        samples[static_cast<size_t>(f)] = static_cast<int16_t>(base + f);
    return authoring::VxnSegment{authoring::Pcm16Bytes(samples), frames, std::move(cues)};
}

// loops is how often the segment plays, -1 for without end. group counts within the playlist and
// not over the bank, so StatesBank can leave it at 0 for each playlist.
authoring::VxnElement Element(int playlist, int index, int segment, int loops = 1, int group = 0)
{
    authoring::VxnElement e;
    e.playlist = playlist;
    e.element = index;
    e.group = group;
    e.segment = segment;
    e.loops = loops;
    return e;
}

// Playlist i plays segment i for ever; every state i names playlist i; every change takes rule 0.
VxnWriter StatesBank(const std::vector<authoring::VxnSegment>& segments, const authoring::VxnRule& rule)
{
    VxnWriter w;
    const int n = static_cast<int>(segments.size());
    for (int i = 0; i < n; ++i) {
        // The second number is the playlist's loop count: -1 for ever here, 2 for two passes in
        // the first test.
        w.playlists.push_back({0, -1});
        authoring::VxnGroup g;
        g.playlist = i;
        w.groups.push_back(g);
        // The element itself has no end, so only a state change can lead to another segment.
        w.elements.push_back(Element(i, 0, i, -1));
        w.states.push_back({i, std::string(1, static_cast<char>('A' + i))});
        // Each ordered pair gets an entry, a state to itself included: two segments make four
        // transitions.
        for (int to = 0; to < n; ++to)
            w.transitions.push_back({i, to, 0, 0});
    }
    w.rules = {rule};
    w.segments = segments;
    return w;
}

// The first output index holding value, or -1.
int IndexOf(const std::vector<int16_t>& s, int value)
{
    // Gives the first match only, so the value looked for should not occur earlier for another
    // reason.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == value)
            return static_cast<int>(i);
    return -1;
}

TEST(Sequencer, APlaylistLoopingTwicePlaysItsGroupTwiceThenEnds)
{
    VxnWriter w;
    w.playlists = {{0, 2}};
    w.groups = {authoring::VxnGroup{}};
    for (int i = 0; i < 3; ++i) {
        w.elements.push_back(Element(0, i, i));
        w.segments.push_back(authoring::ConstantPcmSegment(static_cast<int16_t>(100 * (i + 1)), 300));
    }
    w.states = {{0, "Only"}};
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    // Blocks of 256 do not line up with the 300-frame segments, so segment changes fall inside
    // blocks. The 1,800 frames fill seven blocks and leave 8 for the last.
    const std::vector<int16_t> all = c.All(256);
    EXPECT_EQ(Runs(all), (RunList{{100, 300}, {200, 300}, {300, 300}, {100, 300}, {200, 300}, {300, 300}}));
    EXPECT_FALSE(c->HasData());
    EXPECT_EQ(c.Next(64).size(), 0u);
}

TEST(Sequencer, ARandomGroupWithFullHistoryPlaysEachElementOncePerPass)
{
    for (int history : {-1, 0}) {
        VxnWriter w;
        // Twelve passes of three elements make 36 segments. The number matters for history 0: with
        // equal weights three draws all differ with a chance of 6/27, so twelve passes without a
        // repeat would come up about once in 70 million.
        w.playlists = {{0, 12}};
        authoring::VxnGroup g;
        g.kind = 1;
        g.history = history;
        w.groups = {g};
        for (int i = 0; i < 3; ++i) {
            w.elements.push_back(Element(0, i, i));
            w.segments.push_back(authoring::ConstantPcmSegment(static_cast<int16_t>(10 * (i + 1)), 40));
        }
        w.states = {{0, "Only"}};
        // Makes draws taken from std::rand come out the same on each run with the same C library.
        std::srand(7);
        BankCursor c(w.Build());
        ASSERT_TRUE(c.Parsed());
        const std::vector<int16_t> all = c.All(64);
        ASSERT_EQ(all.size(), 36u * 40) << history;
        std::vector<int> order; // one entry per 40-frame segment
        for (size_t k = 0; k < 36; ++k)
            order.push_back(all[k * 40]);
        bool repeated = false;
        for (size_t pass = 0; pass < 12; ++pass) {
            // A set holds a value once, so its size is the number of different elements in the
            // pass.
            const std::set<int> seen(order.begin() + static_cast<long>(pass * 3),
                                     order.begin() + static_cast<long>(pass * 3 + 3));
            if (history == -1) {
                EXPECT_EQ(seen.size(), 3u) << "pass " << pass;
            }
            repeated = repeated || seen.size() < 3;
        }
        if (history == 0) {
            EXPECT_TRUE(repeated) << "without a history an element may come again within a pass";
        }
    }
}

TEST(Sequencer, ZeroWeightsDrawNothing)
{
    VxnWriter w;
    w.playlists = {{0, 1}};
    authoring::VxnGroup g;
    g.kind = 1;
    w.groups = {g};
    w.elements = {Element(0, 0, 0)};
    w.elements[0].weight = 0;
    w.segments = {authoring::ConstantPcmSegment(9, 40)};
    w.states = {{0, "Only"}};
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    // The only element has weight 0, so the group has nothing to choose and the stream ends empty.
    // The second argument limits All to 8 reads, which keeps the test finite even if the stream
    // had no end.
    EXPECT_TRUE(c.All(64, 8).empty());
    EXPECT_FALSE(c->HasData());
}

TEST(Sequencer, ExitPointSixAlignsTheNewEntryCueWithTheOldExitCue)
{
    authoring::VxnRule rule;
    rule.exitPoint = 6;
    // The two cues of a segment are its entry and exit frames: A plays from 200 to 800, and B
    // comes in at 300.
    BankCursor c(StatesBank({Ramp(0, 1000, {200, 800}), Ramp(10000, 1000, {300, 700})}, rule).Build());
    ASSERT_TRUE(c.Parsed());
    std::vector<int16_t> out = c.Next(128); // A from its entry cue
    EXPECT_EQ(out.front(), 200);
    // After 128 frames A stands at 328, so its exit cue is 472 frames away, in the fourth of the
    // ten blocks that follow.
    c->SetInteractiveMusicState("B");
    for (int i = 0; i < 10; ++i) {
        std::vector<int16_t> part = c.Next(128);
        out.insert(out.end(), part.begin(), part.end());
    }
    // B's entry frame (10300) is heard together with A's exit frame (800), then B goes on alone.
    const int exit = IndexOf(out, 800 + 10300);
    // The sum is 11100, above B's highest sample of 10999, so it marks the one frame where both
    // are heard. It must not be at index 0, as the frame before it is read next.
    ASSERT_GT(exit, 0);
    EXPECT_EQ(out[static_cast<size_t>(exit - 1)], 799);
    EXPECT_EQ(out[static_cast<size_t>(exit + 1)], 10301);
    EXPECT_EQ(IndexOf(out, 801), -1) << "A stops at its exit cue";
}

TEST(Sequencer, AZeroFadeOutStopsTheOldSegmentAtTheSwitch)
{
    authoring::VxnRule rule; // exit point 0, no fades
    BankCursor c(StatesBank({Ramp(0, 1000, {200, 800}), Ramp(10000, 1000, {300, 700})}, rule).Build());
    std::vector<int16_t> first = c.Next(100);
    EXPECT_EQ(first.back(), 299);
    c->SetInteractiveMusicState("B");
    // A's next frame would be 300. Were it still mixed in, this block would begin with 10600 and
    // not with 10300.
    std::vector<int16_t> next = c.Next(100);
    ASSERT_EQ(next.size(), 100u);
    EXPECT_EQ(next.front(), 10300) << "B from its entry cue at once";
    EXPECT_EQ(next.back(), 10399);
}

TEST(Sequencer, AFadeOutLowersTheOldSegmentWhileTheNewOnePlays)
{
    authoring::VxnRule rule;
    rule.fadeOut = 100.0f / 32000.0f; // 100 frames
    BankCursor c(StatesBank({authoring::ConstantPcmSegment(8000, 1000), authoring::ConstantPcmSegment(100, 1000)}, rule)
                     .Build());
    c.Next(64);
    c->SetInteractiveMusicState("B");
    // The block starts near 8000 + 100 = 8100 and falls as A fades; at index 150 the 100-frame
    // fade is over and B's 100 is left alone.
    const std::vector<int16_t> out = c.Next(200);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_GT(out[0], 8000) << "both at first";
    EXPECT_LT(out[50], out[10]) << "falling";
    EXPECT_EQ(out[150], 100) << "the old one is gone after its fade";
}

TEST(Sequencer, TwoQueuedStatesTakeOneDecodeEach)
{
    authoring::VxnRule rule;
    BankCursor c(StatesBank({authoring::ConstantPcmSegment(1, 500), authoring::ConstantPcmSegment(2, 500),
                             authoring::ConstantPcmSegment(3, 500)},
                            rule)
                     .Build());
    EXPECT_EQ(Runs(c.Next(64)), (RunList{{1, 64}}));
    // Both requests are queued before the next read, and each read takes one of them. B is
    // therefore heard for a block of 64 before C, and the last request does not replace the one
    // before it.
    c->SetInteractiveMusicState("B");
    c->SetInteractiveMusicState("C");
    c->SetInteractiveMusicState("nobody"); // ignored
    EXPECT_EQ(Runs(c.Next(64)), (RunList{{2, 64}}));
    EXPECT_EQ(Runs(c.Next(64)), (RunList{{3, 64}}));
    EXPECT_EQ(Runs(c.Next(64)), (RunList{{3, 64}}));
}

TEST(Sequencer, AChangeWithoutARuleSwitchesAtTheSegmentEndWithoutFades)
{
    VxnWriter w = StatesBank({authoring::ConstantPcmSegment(1, 100), authoring::ConstantPcmSegment(2, 100)}, {});
    // -1 in place of a rule index leaves the transition without a rule; the bank still holds one,
    // but nothing refers to it.
    for (auto& t : w.transitions)
        t.rule = -1;
    BankCursor c(w.Build());
    c.Next(30);
    c->SetInteractiveMusicState("B");
    std::vector<int16_t> out;
    // 30 of A's 100 frames are gone, so 70 remain. Five reads of 30 give 150 frames, enough to see
    // B begin.
    for (int i = 0; i < 5; ++i) {
        std::vector<int16_t> part = c.Next(30);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Runs(out).front(), (std::pair<int, int>{1, 70})) << "A finishes its pass";
    EXPECT_EQ(Runs(out)[1].first, 2);
}

TEST(Sequencer, RewindingRepeatsTheSameBytes)
{
    // Both formats are tried because going back is harder in IMA ADPCM, where a sample depends on
    // those before it in its block.
    for (bool ima : {false, true}) {
        VxnWriter w = StatesBank({Ramp(0, 3000)}, {});
        if (ima) {
            // Only the bytes are replaced and the segment keeps its count of 3,000 frames, so the
            // signal must have as many.
            const std::vector<int16_t> signal = authoring::TestSignal16(3000, 1, 5);
            w.formatTag = 17;
            w.blockAlign = 256;
            w.segments[0].data = authoring::ImaAdpcmEncode(signal, 1, 256);
        }
        BankCursor c(w.Build());
        ASSERT_TRUE(c.Parsed()) << ima;
        std::vector<int16_t> played;
        for (int i = 0; i < 6; ++i) {
            std::vector<int16_t> part = c.Next(200);
            played.insert(played.end(), part.begin(), part.end());
        }
        // The 1,200 frames played so far are 2,400 bytes of 16-bit mono, and at least 2,000 of
        // them have to be within reach.
        const int limit = c->GetRewindLimit();
        EXPECT_GE(limit, 2000) << ima;
        // The argument is in bytes: 700 are 350 frames, so the cursor goes from frame 1200 back to
        // 850 and the next read gives frames 850 to 1049. An IMA block of 256 bytes holds 505
        // frames in the usual WAVE layout, which puts 850 inside the second block.
        c->Rewind(700);
        const std::vector<int16_t> again = c.Next(200);
        const std::vector<int16_t> expected(played.end() - 350, played.end() - 150);
        EXPECT_EQ(again, expected) << (ima ? "IMA ADPCM" : "PCM");
    }
}

TEST(Sequencer, ImaAdpcmSegmentsDecodeAsTheReference)
{
    const std::vector<int16_t> signal = authoring::TestSignal16(1500, 2, 3);
    VxnWriter w;
    w.formatTag = 17;
    w.channels = 2;
    w.blockAlign = 512;
    w.playlists = {{0, 1}};
    w.groups = {authoring::VxnGroup{}};
    w.elements = {Element(0, 0, 0)};
    w.states = {{0, "Only"}};
    authoring::VxnSegment s;
    s.data = authoring::ImaAdpcmEncode(signal, 2, 512);
    s.frames = 1500;
    w.segments = {s};
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    // A stereo block of 512 bytes also holds 505 frames in that layout, so 1,500 frames leave the
    // third block partly used and the output must stop at the segment's own count. Reads of 333
    // match neither length.
    EXPECT_EQ(c.All(333), authoring::ImaAdpcmDecodeReference(s.data, 2, 512, 1500));
}

TEST(Sequencer, ResetStartsTheBankAgain)
{
    VxnWriter w;
    w.playlists = {{0, 1}};
    w.groups = {authoring::VxnGroup{}};
    w.elements = {Element(0, 0, 0)};
    w.segments = {Ramp(0, 100)};
    w.states = {{0, "Only"}};
    BankCursor c(w.Build());
    const std::vector<int16_t> first = c.All(64);
    EXPECT_FALSE(c->HasData());
    // The cursor has run out by now, so Reset has to make data available again as well as go back
    // to the start.
    c->Reset();
    EXPECT_EQ(c.All(64), first);
}

} // namespace

namespace {

TEST(Sequencer, UndefinedExitPointsActAsNow)
{
    for (int exitPoint : {0, 1, 2, 3}) {
        authoring::VxnRule rule;
        rule.exitPoint = exitPoint;
        BankCursor c(StatesBank({Ramp(0, 1000, {200, 800}), Ramp(10000, 1000, {300, 700})}, rule).Build());
        c.Next(100);
        c->SetInteractiveMusicState("B");
        // 0 is the immediate exit tested above. 1 to 3 must give the same result, B's entry frame
        // in the first sample after the request.
        EXPECT_EQ(c.Next(100).front(), 10300) << exitPoint;
    }
}

TEST(Sequencer, ASynchronousRuleBetweenUnlikePlaylistsKeepsItsOwnPosition)
{
    authoring::VxnRule rule;
    rule.synchronous = 1;
    VxnWriter w = StatesBank({Ramp(0, 1000), Ramp(10000, 1000)}, rule);
    // Playlist 1 gets a second group: its groups no longer match playlist 0's.
    authoring::VxnGroup extra;
    extra.playlist = 1;
    extra.kind = 1;
    w.groups.push_back(extra);
    // This is group 1 of playlist 1, though the third entry in w.groups. It plays segment 0, whose
    // values below 1000 would stand out if the change led here.
    authoring::VxnElement e = Element(1, 1, 0, 1, 1);
    w.elements.push_back(e);
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    c.Next(100);
    // A has played 100 frames, so the synchronous change has to enter B's ramp at 10000 + 100.
    c->SetInteractiveMusicState("B");
    const std::vector<int16_t> out = c.Next(100);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), 10100) << "B goes on at A's position, from its own playlist's start";
}

} // namespace

namespace {

TEST(Sequencer, AbsurdRuleTimesAreBounded)
{
    // Turned into frames at 32,000 Hz, 3e38 seconds overflow a float, and converting an infinity,
    // a NaN or any value out of range to an integer is undefined in C++. The negative value tries
    // the lower bound.
    const float values[] = {3e38f, -3e38f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (float v : values) {
        authoring::VxnRule rule;
        rule.exitPoint = 6;
        rule.fadeIn = rule.fadeInPoint = rule.fadeOut = rule.fadeOutDelay = v;
        BankCursor c(StatesBank({Ramp(0, 1000, {200, 800}), Ramp(10000, 1000, {300, 700})}, rule).Build());
        c.Next(100);
        c->SetInteractiveMusicState("B");
        // All 30 reads have to come back full, so a change under such a rule neither ends the
        // music nor leaves gaps in the count.
        EXPECT_EQ(c.All(100, 30).size(), 3000u) << v;
    }
}

} // namespace
