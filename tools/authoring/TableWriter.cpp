/*
 * Serialises a table as a fixed header, a format string, a text block, an id index and fixed-size
 * records. AddText and AddRecord collect the content; Build lays out the blocks and then fills in
 * the header. All numbers are little-endian.
 */
#include "authoring/TableWriter.h"

namespace authoring {

void TableWriter::Put32(std::string& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xFF);
}

void TableWriter::Put16(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void TableWriter::PutFloat(std::string& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(out, bits);
}

void TableWriter::Patch32(std::string& file, uint32_t at, uint32_t value)
{
    // Grows the buffer with zeros when the field lies past its end.
    if (file.size() < at + 4) file.resize(at + 4);
    for (int k = 0; k < 4; ++k) file[at + k] = char((value >> (8 * k)) & 0xFF);
}

// Returns the offset within the text block, not the file. No terminator is added, so text that
// needs one must contain it.
uint32_t TableWriter::AddText(const std::string& text)
{
    uint32_t at = uint32_t(m_texts.size());
    m_texts += text;
    return at;
}

void TableWriter::AddRecord(uint32_t id, std::string bytes) { m_records.emplace_back(id, std::move(bytes)); }

// An explicitly set size wins; otherwise it is the sum of the widths of the format letters.
uint32_t TableWriter::RecordSize() const
{
    if (m_recordSizeSet) return m_recordSize;
    uint32_t r = 0;
    for (char l : m_format) r += uint32_t(ftable::RecordWidth(l));
    return r;
}

uint32_t TableWriter::TextBase() const
{
    // Must match the layout in Build: header, format, one NUL. A 3-letter format puts the texts at
    // 48.
    return 44 + uint32_t(m_format.size()) + 1;
}

std::string TableWriter::Build() const
{
    const uint32_t n = uint32_t(m_records.size());
    const uint32_t r = RecordSize();
    std::string out(44, '\0');
    const uint32_t formatOffset = 44;
    out += m_format;
    out += '\0';
    out += m_texts;
    const uint32_t indexOffset = uint32_t(out.size());
    for (const auto& rec : m_records) Put32(out, rec.first);
    const uint32_t recordOffset = uint32_t(out.size());
    for (const auto& rec : m_records) {
        std::string b = rec.second;
        // Shorter records are zero-filled and longer ones cut, so record i starts at recordOffset
        // + i * r.
        b.resize(r, '\0');
        out += b;
    }
    Patch32(out, kCount, n);
    Patch32(out, kFormatLength, uint32_t(m_format.size()));
    Patch32(out, kIndexOffset, indexOffset);
    Patch32(out, kFormatOffset, formatOffset);
    Patch32(out, kRecordOffset, recordOffset);
    Patch32(out, kRecordSize, r);
    return out;
}

}  // namespace authoring
