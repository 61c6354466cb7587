/*
 * Builds interactive music banks in memory, parses them and checks the resulting tables, the
 * decoded audio and the refusal of damaged input. A small valid bank is the starting point; tests
 * change the writer's fields, its chunk list or the finished bytes, then hand the result to a
 * BankCursor. The last test sends a good and a truncated bank through the engine's own loading
 * call.
 */
#include "BankCursor.h"
#include "vur/src/VurEngine.h"

#include "authoring/VxnWriter.h"

#include <gtest/gtest.h>

#include <functional>

using authoring::VxnWriter;

namespace {

// One playlist of one sequential group over the given segments, one state "Calm".
VxnWriter SimpleBank(std::vector<authoring::VxnSegment> segments)
{
    VxnWriter w;
    w.playlists = {{0, 1}};
    w.groups = {authoring::VxnGroup{}};
    for (size_t i = 0; i < segments.size(); ++i) {
        authoring::VxnElement e;
        // Elements are numbered from 0 in the order they are stored, and the parser refuses any
        // other order. Each one plays the segment of the same index.
        e.element = static_cast<int>(i);
        e.segment = static_cast<int>(i);
        w.elements.push_back(e);
    }
    w.states = {{0, "Calm"}};
    // The segments are moved out last, because the loop above still needs their count.
    w.segments = std::move(segments);
    return w;
}

TEST(NativeBank, ImplicitCuesGiveEverySegmentStartEntryExitAndEnd)
{
    VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(1, 100), authoring::ConstantPcmSegment(2, 100, 1, {40}),
                              authoring::ConstantPcmSegment(3, 100, 1, {10, 60}),
                              authoring::ConstantPcmSegment(4, 100, 1, {10, 20, 30})});
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    // Each segment ends up with at least four cues: start 0, entry, exit and the last frame, 99
    // for 100 frames. A missing entry becomes 0 and a missing exit becomes the last frame, so {40}
    // gives {0, 40, 99, 99}. With three cues the middle one is kept between entry and exit.
    const auto& cues = c.Bank().m_tables.cues;
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_EQ(cues[0], (std::vector<int32_t>{0, 0, 99, 99}));
    EXPECT_EQ(cues[1], (std::vector<int32_t>{0, 40, 99, 99}));
    EXPECT_EQ(cues[2], (std::vector<int32_t>{0, 10, 60, 99}));
    EXPECT_EQ(cues[3], (std::vector<int32_t>{0, 10, 20, 30, 99}));
    const vur::TrackParams& t = c->GetTrackParams();
    EXPECT_EQ(t.channels, 1);
    EXPECT_EQ(t.sampleRate, 32000);
    EXPECT_EQ(t.bitsPerSample, 16);
    EXPECT_EQ(t.frames, 0) << "an interactive bank has no fixed length";
}

TEST(NativeBank, UnknownChunksAreSkippedBySize)
{
    VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(7, 64)});
    auto chunks = w.Chunks();
    // Inserted between the playlist and group chunks, with an odd length of 13, so the groups are
    // found only if the parser steps over exactly the stated size.
    chunks.insert(chunks.begin() + 2, {"Junk", std::string(13, 'x')});
    // A chunk with no content must be stepped over as well.
    chunks.insert(chunks.end() - 1, {"Zzzz", ""});
    BankCursor c(w.Assemble(chunks));
    ASSERT_TRUE(c.Parsed());
    EXPECT_EQ(Runs(c.All(50)), (std::vector<std::pair<int, int>>{{7, 64}}));
}

TEST(NativeBank, StateNamesMatchExactly)
{
    VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(5, 64)});
    // Both states name playlist 0; sharing a playlist is allowed, and just the names tell them
    // apart.
    w.states = {{0, "Calm"}, {0, "Battle"}};
    BankCursor c(w.Build());
    ASSERT_TRUE(c.Parsed());
    EXPECT_EQ(c.Bank().m_tables.stateNames.count("Battle"), 1u);
    EXPECT_EQ(c.Bank().m_tables.stateNames.count("battle"), 0u);
    EXPECT_EQ(c.Bank().m_tables.stateNames.count("Battle "), 0u);
}

TEST(NativeBank, MalformedBanksFailTheParse)
{
    // Takes a valid writer and returns the bytes of a bank with one thing wrong.
    typedef std::function<std::string(VxnWriter&)> Mutation;
    // Edits the chunk list before the bank is put together. The cases that patch the output of
    // Build change finished bytes instead, so nothing else in the bank is adjusted to match.
    auto chunkEdit = [](std::function<void(std::vector<VxnWriter::Chunk>&)> edit) {
        return [edit](VxnWriter& w) {
            auto chunks = w.Chunks();
            edit(chunks);
            return w.Assemble(chunks);
        };
    };
    // Returns a reference so that the edit lands in the chunk itself. An unknown id gives a spare
    // string, which leaves the bank valid, so a mistyped id makes its case fail.
    auto find = [](std::vector<VxnWriter::Chunk>& chunks, const char* id) -> std::string& {
        for (auto& c : chunks)
            if (c.first == id)
                return c.second;
        static std::string none;
        return none;
    };
    // Raw patches write the header length at byte 4 and the data offset at byte 20. The state
    // record without an end is a 4-byte number plus 28 letters, which fill all 32 bytes and leave
    // no room for a terminating zero. The cue at 64 is one past the last frame, 63, of a 64-frame
    // segment.
    struct Case {
        const char* what;
        Mutation make;
    } cases[] = {
        {"empty", [](VxnWriter&) { return std::string(); }},
        {"wrong magic", [](VxnWriter& w) { std::string b = w.Build(); b[3] = 'X'; return b; }},
        {"header longer than 16",
         [](VxnWriter& w) { std::string b = w.Build(); b.replace(4, 4, VxnWriter::I32(17)); return b; }},
        {"negative header length",
         [](VxnWriter& w) { std::string b = w.Build(); b.replace(4, 4, VxnWriter::I32(-4)); return b; }},
        {"data offset inside the header",
         [](VxnWriter& w) { std::string b = w.Build(); b.replace(20, 4, VxnWriter::I32(20)); return b; }},
        {"data offset past the file",
         [](VxnWriter& w) { std::string b = w.Build(); b.replace(20, 4, VxnWriter::I32(1 << 24)); return b; }},
        {"chunk larger than the area",
         [](VxnWriter& w) {
             auto chunks = w.Chunks();
             chunks.push_back({"Junk", "abcd"});
             std::string b = w.Assemble(chunks);
             // The size follows the four-letter id. The chunk is last and holds 4 bytes, so a
             // stated size of 5 reaches one byte past the area.
             b.replace(b.find("Junk") + 4, 4, VxnWriter::I32(5));
             return b;
         }},
        {"no records", chunkEdit([&](auto& c) { find(c, "Plst") = VxnWriter::I32(0); })},
        {"size not 4 + N x L", chunkEdit([&](auto& c) { find(c, "Grps") += "x"; })},
        {"record too long", chunkEdit([&](auto& c) { find(c, "Stat") = VxnWriter::Records({std::string(36, 'a')}); })},
        {"state name without its end",
         chunkEdit([&](auto& c) { find(c, "Stat") = VxnWriter::Records({VxnWriter::I32(0) + std::string(28, 'a')}); })},
        {"groups before playlists", chunkEdit([](auto& c) { std::swap(c[1], c[2]); })},
        {"format chunk too long", chunkEdit([&](auto& c) { find(c, "Afmt") += std::string(4, '\0'); })},
        {"no format", chunkEdit([](auto& c) { c.erase(c.begin()); })},
        {"segments given twice", chunkEdit([&](auto& c) { c.push_back({"Segm", find(c, "Segm")}); })},
        {"group of no playlist", [](VxnWriter& w) { w.groups[0].playlist = 3; return w.Build(); }},
        {"element of no group", [](VxnWriter& w) { w.elements[0].group = 1; return w.Build(); }},
        {"element of no segment", [](VxnWriter& w) { w.elements[0].segment = 9; return w.Build(); }},
        {"element out of order", [](VxnWriter& w) { w.elements[0].element = 1; return w.Build(); }},
        {"state of no playlist", [](VxnWriter& w) { w.states[0].first = 2; return w.Build(); }},
        {"transition from no state", [](VxnWriter& w) { w.transitions = {{4, 0, -1, 0}}; return w.Build(); }},
        {"transition to no rule", [](VxnWriter& w) { w.transitions = {{0, 0, 2, 0}}; return w.Build(); }},
        {"cue past its segment", [](VxnWriter& w) { w.segments[0].cues = {64}; return w.Build(); }},
        {"cues out of order", [](VxnWriter& w) { w.segments[0].cues = {30, 20}; return w.Build(); }},
        {"segment of no frames", [](VxnWriter& w) { w.segments[0].frames = 0; return w.Build(); }},
    };
    for (const Case& c : cases) {
        // Mutations change the writer, so each case starts from a fresh bank.
        VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(5, 64)});
        BankCursor cursor(c.make(w));
        // A refused bank must also act as an empty source: no data to offer, and a read that
        // returns nothing instead of part of a track.
        EXPECT_FALSE(cursor.Parsed()) << c.what;
        EXPECT_FALSE(cursor->HasData()) << c.what;
        EXPECT_EQ(cursor.Next(32).size(), 0u) << c.what;
    }
}

TEST(NativeBank, UnplayableFormatsGiveNoTrack)
{
    // Each row breaks one rule where it can: {1, 9, 18} has a block size that fits 9 channels of 2
    // bytes, so the channel count itself is refused, while {1, 2, 2} has a block too small for two
    // 16-bit channels, which need 4.
    struct Case {
        uint16_t tag, channels, blockAlign;
    } cases[] = {{3, 1, 2}, {1, 0, 2}, {1, 9, 18}, {1, 2, 2}, {17, 1, 4}};
    for (const Case& c : cases) {
        VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(5, 64)});
        w.formatTag = c.tag;
        w.channels = c.channels;
        w.blockAlign = c.blockAlign;
        BankCursor cursor(w.Build());
        EXPECT_FALSE(cursor.Parsed()) << c.tag << " " << c.channels << " " << c.blockAlign;
    }
}

TEST(NativeBank, TheEngineLoadsBanksAsDecoderTypeFour)
{
    VxnWriter w = SimpleBank({authoring::ConstantPcmSegment(5, 64)});
    std::string good = w.Build();
    // Keeps the opening bytes intact but cuts off the rest, so the bank fails for being incomplete
    // and not for a wrong magic.
    std::string bad = good.substr(0, 40);
    vur::VurEngine* engine = vur::VurEngine::GetVurEngine();
    ASSERT_EQ(engine->Initialize(), 5);
    // The parameters point into the two strings, which therefore stay in scope until the engine is
    // destroyed.
    vur::StreamMemoryBufferParams p1{good.data(), static_cast<int>(good.size()), true, false};
    vur::StreamMemoryBufferParams p2{bad.data(), static_cast<int>(bad.size()), true, false};
    vur::DataHandle ok = engine->LoadDataSource(0, &p1, 4, nullptr, 0);
    vur::DataHandle refused = engine->LoadDataSource(0, &p2, 4, nullptr, 0);
    // Loading reports failure through the handle, and a refused bank must not disturb the one
    // loaded before it.
    EXPECT_TRUE(engine->IsValid(ok));
    EXPECT_FALSE(engine->IsValid(refused));
    // The engine is shared by the whole process, so it is torn down here to keep its state out of
    // other tests.
    vur::VurEngine::DestroyVurEngine();
}

} // namespace
