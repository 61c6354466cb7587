/*
 * Builds zip-structured archives in memory and supplies the encoders and sample data for them.
 * build() walks the entries once, appending headers and bodies to the output while it gathers the
 * directory records in a second string, then closes the archive in the chosen directory layout.
 * The positions it notes are mutable members, so offsets() and directoryOffset() describe the
 * latest build() or write(). The encoders throw std::runtime_error on failure.
 */
#include "authoring/PackWriter.h"
#include "authoring/FileBytes.h"
#include "authoring/LittleEndian.h"

#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace authoring {

namespace {

// Raw bytes win over the method, but build() still takes the method number, size and CRC rules
// from e.method.
std::string Stored(const PackEntry& e)
{
    if (!e.raw.empty())
        return e.raw;
    switch (e.method) {
    case PackMethod::Deflate: return DeflateRaw(e.data);
    case PackMethod::Lzma: return LzmaMarked(e.data);
    default: return e.data;
    }
}

uint32_t Crc(const std::string& s)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

} // namespace

PackWriter& PackWriter::add(const PackEntry& entry)
{
    m_entries.push_back(entry);
    return *this;
}

PackWriter& PackWriter::add(const std::string& name, const std::string& data, PackMethod method)
{
    PackEntry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return add(e);
}

std::string PackWriter::build(const PackOptions& options) const
{
    std::string out;
    std::string records;
    m_offsets.clear();
    const bool compressed = options.directory == PackDirectory::Compressed;
    for (const PackEntry& e : m_entries) {
        const std::string body = Stored(e);
        // LZMA entries go out as method 0, so their size and CRC describe the encoded bytes. Only
        // Deflate describes the original data: 300 bytes of 'b' give usize 300 beside a smaller
        // body size.
        const uint32_t method = e.method == PackMethod::Deflate ? 8 : 0;
        const uint32_t usize = e.method == PackMethod::Deflate ? static_cast<uint32_t>(e.data.size())
                                                                : static_cast<uint32_t>(body.size());
        const uint32_t crc = e.method == PackMethod::Deflate ? Crc(e.data) : Crc(body);
        const uint32_t headerAt = static_cast<uint32_t>(out.size());
        if (!compressed || options.localHeadersInCompressed) {
            if (e.reef)
                out += "REEF";
            else
                Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, e.descriptor ? 8 : 0);
            // Inverting turns 0 into 0xFFFF and 8 into 0xFFF7; the directory record below keeps
            // the plain number.
            Put16(out, e.reef ? (method ^ 0xFFFF) : method);
            Put32(out, 0);                                  // time, date
            Put32(out, e.descriptor ? 0 : crc);
            Put32(out, e.descriptor ? 0 : static_cast<uint32_t>(body.size()));
            Put32(out, e.descriptor ? 0 : usize);
            Put16(out, static_cast<uint32_t>(e.name.size()));
            Put16(out, static_cast<uint32_t>(e.extra.size()));
            out += e.name;
            out += e.extra;
            // The descriptor carries the three values zeroed in the header. It has no signature
            // and stands in front of the body, so dataAt must be taken after it.
            if (e.descriptor) {
                Put32(out, crc);
                Put32(out, static_cast<uint32_t>(body.size()));
                Put32(out, usize);
            }
        }
        const uint32_t dataAt = static_cast<uint32_t>(out.size());
        out += body;
        // A compressed directory points straight at the data, since local headers may be absent
        // there; the other layouts point at the header.
        const uint32_t recordOffset = compressed ? dataAt : headerAt;
        m_offsets.push_back(recordOffset);

        Put32(records, 0x02014b50);
        Put16(records, 20);
        Put16(records, 20);
        Put16(records, e.descriptor ? 8 : 0);
        Put16(records, e.dirMethod >= 0 ? static_cast<uint32_t>(e.dirMethod) : method);
        Put32(records, 0);
        Put32(records, crc);
        Put32(records, static_cast<uint32_t>(body.size()));
        Put32(records, usize);
        Put16(records, static_cast<uint32_t>(e.name.size()));
        Put16(records, static_cast<uint32_t>(e.extra.size()));
        Put16(records, static_cast<uint32_t>(e.comment.size()));
        Put16(records, 0);
        Put16(records, 0);
        Put32(records, 0);
        Put32(records, recordOffset);
        records += e.name;
        records += e.extra;
        records += e.comment;
    }
    m_directoryOffset = static_cast<uint32_t>(out.size());
    // Without a directory, m_directoryOffset equals the length of the whole pack.
    if (options.directory == PackDirectory::None)
        return out;

    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint32_t>(m_entries.size()));
    Put16(end, static_cast<uint32_t>(m_entries.size()));
    Put32(end, static_cast<uint32_t>(records.size()));
    Put32(end, m_directoryOffset);
    if (compressed) {
        // The records and the end record are packed as one block. The last 8 bytes give its
        // unpacked and packed sizes, so the block starts at file length - 8 - packed size. The
        // archive comment is not written in this layout.
        Put16(end, 0);
        const std::string block = records + end;
        const std::string z = DeflateZlib(block);
        out += z;
        Put32(out, static_cast<uint32_t>(block.size()));
        Put32(out, static_cast<uint32_t>(z.size()));
        return out;
    }
    Put16(end, static_cast<uint32_t>(options.archiveComment.size()));
    out += records;
    out += end;
    out += options.archiveComment;
    return out;
}

bool PackWriter::write(const std::string& path, const PackOptions& options) const
{
    return WriteFileBytes(path, build(options));
}

std::string DeflateRaw(const std::string& data, int level)
{
    z_stream zs{};
    // Negative window bits ask zlib for a raw stream without header or checksum, as zip method 8
    // needs.
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    // The state is freed before the result is checked, so the throw below does not leak it.
    deflateEnd(&zs);
    if (r != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

std::string DeflateZlib(const std::string& data, int level)
{
    // `size` goes in as the buffer's capacity and comes back as the number of bytes written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(size);
    return out;
}

std::string LzmaFile(const std::string& data, uint32_t preset)
{
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, preset))
        throw std::runtime_error("lzma preset");
    lzma_stream zs = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&zs, &opt) != LZMA_OK)
        throw std::runtime_error("lzma_alone_encoder");
    // The encoder gets one call, so the buffer must hold the whole result: half as much again as
    // the input, plus 4096 bytes that also cover tiny or empty input.
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    zs.next_in = reinterpret_cast<const uint8_t*>(data.data());
    zs.avail_in = data.size();
    zs.next_out = reinterpret_cast<uint8_t*>(out.data());
    zs.avail_out = out.size();
    const lzma_ret r = lzma_code(&zs, LZMA_FINISH);
    out.resize(zs.total_out);
    lzma_end(&zs);
    if (r != LZMA_STREAM_END || out.size() < 13)
        throw std::runtime_error("lzma_code");
    // The encoder writes an unknown size; the packs carry the real one.
    const uint64_t n = data.size();
    // The size field follows 1 properties byte and 4 dictionary bytes, little-endian. For 200
    // bytes, out[5] becomes 0xC8 and the next seven become 0.
    for (int i = 0; i < 8; ++i)
        out[5 + static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return out;
}

std::string LzmaMarked(const std::string& data, uint32_t preset)
{
    static const char marker[6] = {0x00, 0x4B, 0x00, 0x51, static_cast<char>(0xFF), 0x56};
    return LzmaFile(data, preset) + std::string(marker, 6);
}

std::string TestBytes(size_t size, uint32_t seed, bool text)
{
    static const char* const words[] = {"reef ", "fish ", "coral ", "shell ", "pearl ", "tide ", "kelp ", "wave "};
    std::string s;
    s.reserve(size);
    // Adding 1 keeps seed 0 from giving a zero state, which the xorshift steps could never leave.
    uint32_t x = seed * 2654435761u + 1;
    while (s.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if (text)
            s += words[x & 7];
        else
            s.push_back(static_cast<char>(x & 0xFF));
    }
    // A word may run past the requested size, so the surplus is cut off.
    s.resize(size);
    return s;
}

// Appends three packs, or four with directoryless; the "REEF" pack comes last in either case.
void AddSamplePacks(std::vector<std::string>& out, bool directoryless)
{
    PackWriter w;
    w.add("a.txt", "plain text", PackMethod::Stored);
    w.add("dir/b.bin", std::string(300, 'b'), PackMethod::Deflate);
    w.add("c.lz", std::string(200, 'c'), PackMethod::Lzma);
    out.push_back(w.build());
    PackOptions compressed;
    compressed.directory = PackDirectory::Compressed;
    out.push_back(w.build(compressed));
    if (directoryless) {
        PackOptions none;
        none.directory = PackDirectory::None;
        out.push_back(w.build(none));
    }
    PackEntry reef;
    reef.name = "r.dat";
    reef.data = "reef entry";
    reef.reef = true;
    reef.descriptor = true;
    out.push_back(PackWriter().add(reef).build());
}

} // namespace authoring
