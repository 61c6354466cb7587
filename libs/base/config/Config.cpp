/*
 * Turns sectioned text into a map of lower-cased "section.name" keys and looks values up in it.
 * Open loads a file into memory and UpdateConfig takes a string; both hand the text to _Parse,
 * which gives each assignment to ValueHandler to store, a later value replacing an earlier one
 * under the same key. An Include line calls Open again on the same object, so the included values
 * land in the same map. The lookups build their keys with the same MakeKey, so letter case does
 * not matter.
 */
#include "base/config/Config.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxSection = 255;
constexpr long kMaxConfigFile = 16L << 20;

// The cast is needed because isspace is undefined for negative char values, which bytes above 127
// can be.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// [b, e) without surrounding white space.
void Trim(const char*& b, const char*& e)
{
    while (b < e && IsSpace(*b))
        ++b;
    while (e > b && IsSpace(e[-1]))
        --e;
}

// Returns e, not null, when c is absent, so callers compare the result with the end they passed
// in.
const char* Find(const char* b, const char* e, char c)
{
    const void* p = std::memchr(b, c, static_cast<size_t>(e - b));
    return p ? static_cast<const char*>(p) : e;
}

// The directory part of a name ("\" read as "/"), with its trailing "/"; empty without one.
std::string DirectoryOf(const char* name)
{
    std::string s = name ? name : "";
    for (char& c : s)
        if (c == '\\')
            c = '/';
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

} // namespace

void Config::MakeKey(const char* section, const char* name, kqv::string_t<32>& key)
{
    // "Video" and "Width" give "video.width"; a value set before any section header gets a key
    // that starts with the dot.
    std::string k = section ? section : "";
    k += '.';
    k += name ? name : "";
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key = k;
}

int Config::ValueHandler(void* config, const char* section, const char* name, const char* value)
{
    auto* self = static_cast<Config*>(config);
    kqv::string_t<32> key;
    MakeKey(section, name, key);
    self->m_values[key] = value;
    return 1;
}

int Config::_Parse(const char* text, unsigned size, Handler handler, const char* directory, const char* section,
                   void* user)
{
    std::string current;
    if (section)
        current.assign(section, strnlen(section, kMaxSection));
    int firstError = 0;
    int lineNo = 0;
    const char* p = text;
    const char* end = text + size;
    while (p < end) {
        const char* lineEnd = p;
        // The '|' splits before comments are looked for, so in "; x|b = 1" the comment ends at the
        // bar and b is assigned. Each piece also counts as a line in the error number.
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '|')
            ++lineEnd;
        ++lineNo;
        const char* b = p;
        const char* e = lineEnd;
        // Moving p on before any test lets every continue below go to the next line.
        p = lineEnd < end ? lineEnd + 1 : end;
        auto error = [&] {
            if (firstError == 0)
                firstError = lineNo;
        };
        // Lines longer than the parser's line buffer are refused whole.
        if (static_cast<size_t>(e - b) > kMaxLine) {
            error();
            continue;
        }
        Trim(b, e);
        if (b == e || *b == ';')
            continue;
        // A ';' starts a comment anywhere in the line, so "a = 1 ; x" stores "1" and a value
        // cannot contain one.
        const char* semi = Find(b, e, ';');
        if (*b == '[') {
            const char* close = Find(b + 1, semi, ']');
            if (close == semi) {
                error();
                continue;
            }
            current.assign(b + 1, std::min<size_t>(static_cast<size_t>(close - b - 1), kMaxSection));
            continue;
        }
        // Only the first '=' splits, so "a = b = c" gives the name "a" and the value "b = c".
        const char* eq = Find(b, semi, '=');
        if (eq != semi) {
            const char* nb = b;
            const char* ne = eq;
            Trim(nb, ne);
            const char* vb = eq + 1;
            const char* ve = semi;
            Trim(vb, ve);
            const std::string name(nb, ne), value(vb, ve);
            if (handler(user, current.c_str(), name.c_str(), value.c_str()) == 0)
                error();
            continue;
        }
        if (static_cast<size_t>(e - b) >= 7 && std::memcmp(b, "Include", 7) == 0) {
            const char* space = Find(b, semi, ' ');
            if (space == semi)
                continue;
            const char* fb = space + 1;
            const char* fe = semi;
            Trim(fb, fe);
            std::string path = directory ? directory : "";
            path.append(fb, fe);
            // A file that includes itself would otherwise recurse without end; the limit is 8
            // nested includes, and a deeper one is logged and skipped.
            if (m_includeDepth >= kMaxIncludeDepth) {
                LOG_W("Open config file %s failed!", path.c_str());
                continue;
            }
            IReadResFile* file = createReadFile(path.c_str());
            ++m_includeDepth;
            // The included file starts in the section given to this call, and its own headers do
            // not change the current section here. Only a negative result is reported below.
            const int r = file ? Open(file, section) : -1;
            --m_includeDepth;
            if (file)
                file->drop();
            if (r < 0)
                LOG_W("Open config file %s failed!", path.c_str());
            continue;
        }
        error();
    }
    return firstError;
}

int Config::Open(IReadResFile* file, const char* section)
{
    if (!file) {
        m_lastResult = -1;
        return -1;
    }
    // Only the first file sets the name, so nested includes leave it alone, and UpdateConfig later
    // resolves its includes against that file's directory.
    if (m_name.empty())
        m_name = file->getFileName();
    const std::string dir = DirectoryOf(file->getFileName());
    const long size = file->getSize();
    if (size < 0 || size > kMaxConfigFile) {
        LOG_E("Config file %s is too large (%ld bytes)", file->getFileName(), size);
        m_lastResult = -1;
        return -1;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
    long got = 0;
    if (file->seek(0, false)) {
        // A read may deliver less than was asked for, so it is repeated until the size is reached;
        // an early end is treated as a failure and nothing is parsed.
        while (got < size) {
            const int n = file->read(buffer.get() + got, static_cast<unsigned>(size - got));
            if (n <= 0)
                break;
            got += n;
        }
    }
    if (got != size) {
        LOG_E("Config file %s reads short (%ld of %ld bytes)", file->getFileName(), got, size);
        m_lastResult = -1;
        return -1;
    }
    // Nested includes write m_lastResult as well; this assignment comes after them, so the outer
    // file's result stands.
    m_lastResult = _Parse(buffer.get(), static_cast<unsigned>(got), &Config::ValueHandler, dir.c_str(), section, this);
    return m_lastResult;
}

int Config::UpdateConfig(const kqv::string_t<32>& text)
{
    const std::string dir = DirectoryOf(m_name.c_str());
    m_lastResult = _Parse(text.c_str(), static_cast<unsigned>(text.length()), &Config::ValueHandler, dir.c_str(),
                          nullptr, this);
    return m_lastResult;
}

kqv::string_t<32> Config::GetString(const kqv::string_t<32>& section, const kqv::string_t<32>& name,
                                    const kqv::string_t<32>& fallback) const
{
    kqv::string_t<32> key;
    MakeKey(section.c_str(), name.c_str(), key);
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

long Config::GetInteger(const kqv::string_t<32>& section, const kqv::string_t<32>& name, long fallback) const
{
    // A missing key yields an empty string, from which strtol converts nothing, so the fallback is
    // returned. Base 0 reads "0x10" as 16 and "010" as 8, and "12abc" gives 12.
    const kqv::string_t<32> value = GetString(section, name, kqv::string_t<32>());
    const char* s = value.c_str();
    char* endp = nullptr;
    errno = 0;
    const long v = std::strtol(s, &endp, 0);
    return endp == s ? fallback : v;
}
