/*
 * Reads a sound bank's header and chunk area into NativeBankTables and refuses a bank whose parts
 * do not agree. ParseNativeBank checks the header and loads the whole chunk area; Walk then steps
 * from chunk to chunk, Chunk picks the reader for each id, and Split cuts the payload into equal
 * records for it. References to tables that must already exist are checked while reading, the
 * others in Finish, which also completes the cue lists. The first failure ends the parse and is
 * passed up as false.
 */
#include "vur/src/NativeBank.h"
#include "vur/src/VurStream.h"

#include "base/thread/Logger.h"

#include <cstring>
#include <set>

namespace vur {

namespace {

// Bounds the memory a header can ask for: 64 MB of chunks, and below that 65,536 records in a
// chunk.
constexpr int32_t kMaxChunkArea = 64 << 20;
constexpr int32_t kMaxRecords = 1 << 16;
// Over two hours at 32 kHz; keeps sums of frame positions inside 32 bits.
constexpr int32_t kMaxSegmentFrames = 1 << 28;

// Packs four characters with the first in the lowest byte, matching what I32 reads from the file:
// "Plst" becomes 0x74736C50.
constexpr uint32_t Id(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

float F32(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(I32(p));
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The records of one chunk; each is copied over a work record of the chunk's largest size,
// which keeps, for fields a short record lacks, the defaults or the previous record's values.
struct Records {
    // Points into the chunk area, so it must not outlive the parse.
    const uint8_t* data;
    int32_t count;
    int32_t length;
};

class BankParser {
public:
    BankParser(NativeBankTables& t) : m_t(t) {}
    bool Walk(const std::vector<uint8_t>& area);
    bool Finish();

private:
    bool Chunk(uint32_t id, const uint8_t* payload, int32_t size);
    bool Split(const char* name, const uint8_t* payload, int32_t size, int32_t maxLength, Records& out);
    bool Playlists(const Records& r);
    bool Groups(const Records& r);
    bool Elements(const Records& r);
    bool States(const Records& r);
    bool Transitions(const Records& r);
    bool Rules(const Records& r);
    bool Segments(const Records& r);
    bool Cues(const Records& r);
    bool Fail(const char* what)
    {
        LOG_E("sound bank: %s", what);
        return false;
    }

    NativeBankTables& m_t;
    // Ids of the table chunks met so far, used both for required order and for refusing repeats.
    std::set<uint32_t> m_seen;
    bool m_format = false;
};

// The payload is a record count followed by records of one size, which is derived, not stored.
// With 28 bytes and 3 records, (28 - 4) / 3 = 8 and 4 + 3 * 8 is 28 again; with 30 bytes the
// division leaves 2 over and the chunk is refused. The limit maxLength matters most: readers copy
// whole records into fixed arrays of that size.
bool BankParser::Split(const char* name, const uint8_t* payload, int32_t size, int32_t maxLength, Records& out)
{
    if (size < 4)
        return Fail(name);
    const int32_t n = I32(payload);
    if (n < 1 || n > kMaxRecords)
        return Fail(name);
    const int64_t length = (static_cast<int64_t>(size) - 4) / n;
    if (4 + n * length != size || length < 4 || length > maxLength) {
        LOG_E("sound bank: bad record size in %s (%d bytes for %d records)", name, size, n);
        return false;
    }
    out = Records{payload + 4, n, static_cast<int32_t>(length)};
    return true;
}

bool BankParser::Playlists(const Records& r)
{
    if (!m_t.playlists.Init(r.count))
        return Fail("playlists");
    // Declared outside the loop on purpose: with 4-byte records the loop count keeps its default
    // of 1 for each playlist.
    uint8_t work[8] = {};
    work[4] = 1; // loop count 1 by default
    for (int32_t i = 0; i < r.count; ++i) {
        std::memcpy(work, r.data + i * r.length, static_cast<size_t>(r.length));
        m_t.playlists.AddPlaylist(i, PlaylistInfos{I32(work), I32(work + 4)});
    }
    return m_t.playlists.IsValid();
}

bool BankParser::Groups(const Records& r)
{
    for (int32_t i = 0; i < r.count; ++i) {
        // Cleared for each record, so fields a short record lacks read as 0 and take nothing from
        // the record before.
        uint8_t rec[24] = {};
        std::memcpy(rec, r.data + i * r.length, static_cast<size_t>(r.length));
        GroupInfos g{I32(rec), I32(rec + 8), I32(rec + 12), I32(rec + 16), I32(rec + 20)};
        if (g.history < -1 || !m_t.playlists.AddGroup(g))
            return Fail("a group outside its playlists");
    }
    return true;
}

bool BankParser::Elements(const Records& r)
{
    for (int32_t i = 0; i < r.count; ++i) {
        uint8_t rec[32] = {};
        std::memcpy(rec, r.data + i * r.length, static_cast<size_t>(r.length));
        PlaylistElementInfos e;
        e.playlist = I32(rec);
        e.element = I32(rec + 4);
        e.group = I32(rec + 8);
        e.values.segment = I32(rec + 12);
        e.values.startFlag = I32(rec + 16);
        e.values.playToEnd = I32(rec + 20);
        e.values.loops = I32(rec + 24);
        e.weight = I32(rec + 28);
        // Only the lower bound of the segment is tested here, because the segment chunk may come
        // later; Finish tests the upper one.
        if (e.weight < 0 || e.values.segment < 0 || !m_t.playlists.AddPlaylistElement(e))
            return Fail("a playlist element out of order or outside its tables");
    }
    return true;
}

bool BankParser::States(const Records& r)
{
    m_t.statePlaylists.assign(static_cast<size_t>(r.count), -1);
    // The first 4 bytes are the playlist, the other 28 the name. With 12-byte records a name may
    // fill its 8 bytes completely, since the zero behind them in the work record still ends it.
    uint8_t work[32];
    std::memset(work, 0, sizeof work);
    std::memset(work, 0xff, 4);
    for (int32_t i = 0; i < r.count; ++i) {
        std::memcpy(work, r.data + i * r.length, static_cast<size_t>(r.length));
        m_t.statePlaylists[static_cast<size_t>(i)] = I32(work);
        const char* name = reinterpret_cast<const char*>(work + 4);
        const size_t len = strnlen(name, sizeof work - 4);
        // No zero within the 28 bytes; the longest name accepted has 27 characters.
        if (len == sizeof work - 4)
            return Fail("a state name without its end");
        m_t.stateNames.emplace(std::string(name, len), i);
    }
    return true;
}

bool BankParser::Transitions(const Records& r)
{
    // One list per state, which is why the state chunk has to come first.
    m_t.transitions.assign(m_t.statePlaylists.size(), {});
    uint8_t work[16] = {};
    // The rule defaults to -1, a value Finish accepts, for records that end before it.
    std::memset(work + 8, 0xff, 4);
    for (int32_t i = 0; i < r.count; ++i) {
        std::memcpy(work, r.data + i * r.length, static_cast<size_t>(r.length));
        const int32_t from = I32(work);
        if (from < 0 || from >= static_cast<int32_t>(m_t.transitions.size()))
            return Fail("a transition from no state");
        m_t.transitions[static_cast<size_t>(from)].push_back(TransitionParams{I32(work + 8), work[12]});
    }
    return true;
}

bool BankParser::Rules(const Records& r)
{
    m_t.rules.resize(static_cast<size_t>(r.count));
    for (int32_t i = 0; i < r.count; ++i) {
        uint8_t rec[36] = {};
        std::memcpy(rec, r.data + i * r.length, static_cast<size_t>(r.length));
        TransitionRule& rule = m_t.rules[static_cast<size_t>(i)];
        rule = TransitionRule{I32(rec),     I32(rec + 4),  I32(rec + 8),  I32(rec + 12),
                              F32(rec + 16), F32(rec + 20), F32(rec + 24), F32(rec + 28)};
    }
    return true;
}

bool BankParser::Segments(const Records& r)
{
    m_t.segments.resize(static_cast<size_t>(r.count));
    // Each list starts with a cue at 0, so Cues can compare with list.back() from the first record
    // on.
    m_t.cues.assign(static_cast<size_t>(r.count), std::vector<int32_t>{0});
    for (int32_t i = 0; i < r.count; ++i) {
        uint8_t rec[24] = {};
        std::memcpy(rec, r.data + i * r.length, static_cast<size_t>(r.length));
        AudioSegment s{I32(rec), I32(rec + 4), I32(rec + 8)};
        // The end is summed in 64 bits, since two large 32-bit values would wrap. Requiring at
        // least one frame keeps the last position, frames - 1, from going negative, and also
        // refuses records too short to hold a frame count.
        if (s.offset < 0 || s.size < 0 || s.frames < 1 || s.frames > kMaxSegmentFrames || static_cast<int64_t>(s.offset) + s.size > INT32_MAX)
            return Fail("a segment outside the audio data");
        m_t.segments[static_cast<size_t>(i)] = s;
    }
    return true;
}

bool BankParser::Cues(const Records& r)
{
    uint8_t work[12] = {};
    // The segment starts as -1, so a first record too short to name one is refused instead of
    // landing in segment 0.
    std::memset(work, 0xff, 8);
    for (int32_t i = 0; i < r.count; ++i) {
        std::memcpy(work, r.data + i * r.length, static_cast<size_t>(r.length));
        const int32_t segment = I32(work + 4);
        const int32_t position = I32(work + 8);
        if (segment < 0 || segment >= static_cast<int32_t>(m_t.segments.size()))
            return Fail("a cue of no segment");
        std::vector<int32_t>& list = m_t.cues[static_cast<size_t>(segment)];
        // Positions may repeat but not go back, and must stay inside the segment. For 1,000
        // frames, cues 200 and 900 turn {0} into {0, 200, 900}; a following 800 or 1,000 fails.
        if (position < list.back() || position >= m_t.segments[static_cast<size_t>(segment)].frames)
            return Fail("a cue out of order or past its segment");
        list.push_back(position);
    }
    return true;
}

bool BankParser::Chunk(uint32_t id, const uint8_t* payload, int32_t size)
{
    struct Kind {
        uint32_t id;
        // Its table gives the size or the bounds that this chunk's reader needs.
        uint32_t needs; // a chunk that must come first, 0 for none
        int32_t maxLength;
        bool (BankParser::*read)(const Records&);
    };
    // Each maxLength must not exceed the work array in its reader, as Split relies on it to bound
    // the copies.
    static const Kind kinds[] = {
        {Id("Plst"), 0, 8, &BankParser::Playlists},          {Id("Grps"), Id("Plst"), 24, &BankParser::Groups},
        {Id("Grpe"), Id("Grps"), 32, &BankParser::Elements}, {Id("Stat"), 0, 32, &BankParser::States},
        {Id("Trsn"), Id("Stat"), 16, &BankParser::Transitions}, {Id("Rule"), 0, 36, &BankParser::Rules},
        {Id("Segm"), 0, 24, &BankParser::Segments},          {Id("Cues"), Id("Segm"), 12, &BankParser::Cues},
    };
    if (id == Id("Afmt")) {
        // The fields read end at byte 10, so that is the least size. The final 16 below is fixed,
        // whatever bytes 10 and 11 hold.
        if (m_format || size < 10 || size > 12)
            return Fail("a bad audio format chunk");
        m_format = true;
        m_t.format = NativeFormat{U16(payload), U16(payload + 2), static_cast<uint32_t>(I32(payload + 4)),
                                  U16(payload + 8), 16};
        return true;
    }
    for (const Kind& k : kinds) {
        if (k.id != id)
            continue;
        // Turns the id back into text for the log messages of Split.
        char name[5] = {static_cast<char>(id), static_cast<char>(id >> 8), static_cast<char>(id >> 16),
                        static_cast<char>(id >> 24), 0};
        if (k.needs && !m_seen.count(k.needs))
            return Fail("a chunk before the one it refers to");
        // Tables are built once; a second chunk of a kind would be read against another table.
        if (id != Id("Grps") && id != Id("Grpe") && id != Id("Cues") && !m_seen.insert(id).second)
            return Fail("a table chunk given twice");
        // Needed for the kinds that may repeat, whose insert above was skipped by the
        // short-circuit; without it "Grpe" would not find that "Grps" had come.
        m_seen.insert(id);
        Records r{};
        return Split(name, payload, size, k.maxLength, r) && (this->*k.read)(r);
    }
    return true; // another chunk: skipped
}

bool BankParser::Walk(const std::vector<uint8_t>& area)
{
    const int64_t total = static_cast<int64_t>(area.size());
    int64_t at = 0;
    while (at < total) {
        // A chunk has an 8-byte header, id then payload size, and the next one follows without
        // padding: a 28-byte payload at offset 0 puts the next header at 36.
        if (total - at < 8)
            return Fail("a chunk header cut short");
        const uint32_t id = static_cast<uint32_t>(I32(area.data() + at));
        const int32_t size = I32(area.data() + at + 4);
        // Comparing with what remains, in 64 bits, avoids a sum that could overflow.
        if (size < 0 || size > total - at - 8)
            return Fail("a chunk larger than the chunk area");
        if (!Chunk(id, area.data() + at + 8, size))
            return false;
        at += 8 + static_cast<int64_t>(size);
    }
    return true;
}

bool BankParser::Finish()
{
    // Checked after the walk, because a bank lacking one of these chunks would otherwise pass with
    // empty tables.
    if (!m_format || m_t.segments.empty() || m_t.statePlaylists.empty() || m_t.playlists.GetNbPlaylists() < 1)
        return Fail("a bank without format, segments, states or playlists");
    const int nPlaylists = m_t.playlists.GetNbPlaylists();
    for (int32_t p : m_t.statePlaylists)
        if (p < 0 || p >= nPlaylists)
            return Fail("a state without a playlist");
    for (const auto& list : m_t.transitions)
        for (const TransitionParams& t : list)
            if (t.rule < -1 || t.rule >= static_cast<int32_t>(m_t.rules.size()))
                return Fail("a transition to no rule");
    for (int p = 0; p < nPlaylists; ++p) {
        // Elements were stored before the number of segments was certain, so their upper bound is
        // tested now.
        const NativePlaylist* playlist = m_t.playlists.Get(p);
        for (int e = 0; e < playlist->ElementCount(); ++e)
            if (playlist->Element(e).segment >= static_cast<int32_t>(m_t.segments.size()))
                return Fail("an element of no segment");
    }
    // Every list: start, entry, exit, ..., end.
    for (size_t s = 0; s < m_t.cues.size(); ++s) {
        std::vector<int32_t>& list = m_t.cues[s];
        const int32_t end = m_t.segments[s].frames - 1;
        // Each list ends with at least four entries. For 1,000 frames, {0} becomes {0, 0, 999,
        // 999}, {0, 200} becomes {0, 200, 999, 999}, and {0, 200, 900} just gains 999.
        if (list.size() == 1)
            list = {0, 0, end, end};
        else if (list.size() == 2)
            list = {0, list[1], end, end};
        else
            list.push_back(end);
    }
    return true;
}

} // namespace

// Fills the caller's tables as it goes, so after a false result they may be partly filled and
// should not be used.
bool ParseNativeBank(StreamCursorInterface* stream, NativeBankTables& tables)
{
    if (!stream)
        return false;
    uint8_t head[8];
    if (stream->Seek(0, 0) != 0 || stream->Read(head, 8) != 8 || std::memcmp(head, "VurN", 4) != 0) {
        LOG_E("sound bank: not a VurN bank");
        return false;
    }
    const int32_t h = I32(head + 4);
    // The length comes from the file and is used for a read into a 16-byte array, so it is bounded
    // first.
    if (h < 0 || h > 16) {
        LOG_E("sound bank: header length %d", h);
        return false;
    }
    // Zeroed so that a header too short to reach byte 12 gives a data offset of 0, which the area
    // check then refuses.
    uint8_t header[16] = {};
    if (stream->Read(header, h) != h)
        return false;
    tables.headerLength = h;
    tables.dataOffset = I32(header + 12);
    // The chunks begin at 8 + h and the area stops 8 bytes before the data offset. With h = 16 and
    // an offset of 4,096 it has 4,064 bytes, from 24 to 4,088.
    const int64_t areaSize = static_cast<int64_t>(tables.dataOffset) - h - 16;
    if (areaSize < 0 || areaSize > kMaxChunkArea) {
        LOG_E("sound bank: audio data offset %d", tables.dataOffset);
        return false;
    }
    std::vector<uint8_t> area(static_cast<size_t>(areaSize));
    if (areaSize > 0 && stream->Read(area.data(), static_cast<int>(areaSize)) != areaSize) {
        LOG_E("sound bank: chunk area cut short");
        return false;
    }
    BankParser parser(tables);
    // Finish runs only after a complete walk, since its checks need all the tables.
    return parser.Walk(area) && parser.Finish();
}

} // namespace vur
