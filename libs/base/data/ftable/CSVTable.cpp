/*
 * Loads comma-separated text into rows of fields. DirectOpen opens a disk file and hands it to
 * Open, which reads it whole into a temporary buffer. _Parse cuts that buffer at line feeds
 * outside quotes, and ROW copies its slice and splits the copy in place. Field texts point into
 * the row's own copy, so they last only as long as the row.
 */
#include "base/data/ftable/CSVTable.h"

#include "base/io/IReadResFile.h"
#include "base/thread/Logger.h"

namespace {
// Stand in for an index past the end, so a short row reads as null texts of length 0.
const CSVTable::ROW s_emptyRow;
const CSVTable::ROW::Field s_emptyField;

bool IsRowEnd(char c) { return c == '\n' || c == '\r' || c == ','; }
}  // namespace

CSVTable::ROW::ROW(const char* bytes, unsigned long length)
{
    if (!bytes || length == 0) return;
    // Trailing commas go as well as line ends: "a,b,,\n" keeps two fields, and the missing ones
    // read as s_emptyField.
    unsigned long n = length;
    while (n > 0 && IsRowEnd(bytes[n - 1])) --n;
    m_bytes.reset(new char[n + 1]);
    std::memcpy(m_bytes.get(), bytes, n);
    m_bytes[n] = 0;
    char* b = m_bytes.get();

    // s is where the current field's text starts and q counts its quotes; a separator ends the
    // field only while q is even. For "a""b",c the first field has s = 1 and q = 4, and ends at
    // the comma at p = 6.
    unsigned long s = 0;
    unsigned q = 0;
    for (unsigned long p = 0; p <= n; ++p) {
        char c = b[p];
        bool end = (p == n);
        if (!end) {
            if (c == '"') {
                if (q == 0) s = p + 1;
                ++q;
                continue;
            }
            if ((c == ',' || c == '\r' || c == '\n') && (q % 2) == 0) end = true;
            if (!end) continue;
        }
        // The byte before a separator closes a quoted field; a lone opening quote at the very end
        // of the row leaves nothing.
        unsigned long e = (q > 0 && p > 0) ? p - 1 : p;
        Field f;
        if (e <= s) {
            if (s <= n) b[s] = 0;
            f.text = b + (s <= n ? s : n);
            f.length = 0;
        } else {
            // Unescaping works in place, as w never passes r. The first quote of a pair is dropped
            // and the second kept, so a""b becomes a"b with length 3.
            b[e] = 0;
            unsigned long w = s;
            bool lastDroppedQuote = false;
            for (unsigned long r = s; r < e; ++r) {
                if (b[r] == '"' && !lastDroppedQuote) {
                    lastDroppedQuote = true;
                    continue;
                }
                if (b[r] == '"') lastDroppedQuote = false;
                b[w++] = b[r];
            }
            b[w] = 0;
            f.text = b + s;
            f.length = uint32_t(w - s);
        }
        m_fields.push_back(f);
        s = p + 1;
        q = 0;
    }
}

const CSVTable::ROW::Field& CSVTable::ROW::operator[](unsigned index) const
{
    return index < m_fields.size() ? m_fields[index] : s_emptyField;
}

const CSVTable::ROW& CSVTable::operator[](unsigned index) const
{
    return index < m_rows.size() ? *m_rows[index] : s_emptyRow;
}

int CSVTable::_Parse(const char* text, unsigned length)
{
    if (!text || length == 0) return 0;
    // Signed, so that text made only of separators can step down to -1 instead of wrapping.
    long lastSigned = long(length) - 1;
    while (lastSigned >= 0 && IsRowEnd(text[lastSigned])) --lastSigned;
    unsigned last = lastSigned < 0 ? 0 : unsigned(lastSigned);
    unsigned quotes = 0;
    unsigned start = 0;
    for (unsigned i = 0; i <= last; ++i) {
        if (text[i] == '"') ++quotes;
        // A line feed inside quotes stays in its row, and the last byte closes a row that has no
        // line feed. "a,b\nc\n" has last = 4 and gives the slices "a,b\n" and "c".
        if ((text[i] == '\n' && quotes % 2 == 0) || i == last) {
            m_rows.push_back(std::make_unique<ROW>(text + start, i - start + 1));
            start = i + 1;
        }
    }
    return 0;
}

int CSVTable::Open(IReadResFile* file)
{
    if (!file) return -1;
    if (m_name.empty() && file->getFileName()) m_name = file->getFileName();
    long size = file->getSize();
    if (size <= 0) return 0;
    if (size > kMaxFileSize) {
        LOG_E("CSVTable::Open [%s] too large (%ld bytes)", m_name.c_str(), size);
        return -1;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    file->seek(0, false);
    long got = 0;
    // A read may return fewer bytes than asked, so it repeats until the size is reached or nothing
    // more comes.
    while (got < size) {
        int r = file->read(buffer.data() + got, unsigned(size - got));
        if (r <= 0) break;
        got += r;
    }
    // Parsing waits for the complete file, so a failed read adds no rows.
    if (got != size) {
        LOG_E("CSVTable::Open [%s] short read (%ld of %ld bytes)", m_name.c_str(), got, size);
        return -1;
    }
    _Parse(buffer.data(), unsigned(size));
    return 0;
}

int CSVTable::DirectOpen(const char* path)
{
    IReadResFile* file = createReadFile(path);
    if (!file) {
        Logger::Log(__FILE__, "DirectOpen", __LINE__, 'E', "CSVTable::DirectOpen [%s] failed!", path ? path : "");
        return -1;
    }
    int ret = Open(file);
    file->drop();
    Logger::Log(__FILE__, "DirectOpen", __LINE__, 'N', "CSVTable::DirectOpen [%s] ret[%d].", path, ret);
    return ret;
}
