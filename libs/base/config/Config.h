#pragma once
#include "base/io/IReadResFile.h"
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <map>

// Sectioned key/value configuration text ("[section]", "name = value", ';' comments,
// '|' as a second line separator, "Include file" lines). Keys are "section.name",
// lower-cased. The process-wide instance is Singleton<Config>::instance(); other files
// are read into short-lived objects.
class Config {
public:
    using Handler = int (*)(void* user, const char* section, const char* name, const char* value);

    Config() = default;

    static Config* instance() { return Singleton<Config>::instance(); }
    static Config* newInstance() { return Singleton<Config>::newInstance(); }

    // Parses the whole file, starting in section (none when null). -1 for a null file,
    // otherwise 0 or the number of the first line with an error.
    int Open(IReadResFile* file, const char* section);
    // Parses text with no starting section; includes are relative to this configuration's name.
    int UpdateConfig(const kqv::string_t<32>& text);

    kqv::string_t<32> GetString(const kqv::string_t<32>& section, const kqv::string_t<32>& name,
                                const kqv::string_t<32>& fallback) const;
    // strtol in base 0; the fallback when no digit converts.
    long GetInteger(const kqv::string_t<32>& section, const kqv::string_t<32>& name, long fallback) const;

    static void MakeKey(const char* section, const char* name, kqv::string_t<32>& key);
    static int ValueHandler(void* config, const char* section, const char* name, const char* value);

    // The parser: calls handler for each assignment; a 0 from it marks that line as an error.
    int _Parse(const char* text, unsigned size, Handler handler, const char* directory, const char* section,
               void* user);

    const kqv::string_t<32>& GetName() const { return m_name; }
    int GetLastResult() const { return m_lastResult; }
    const std::map<kqv::string_t<32>, kqv::string_t<32>>& GetValues() const { return m_values; }

private:
    static constexpr int kMaxIncludeDepth = 8;

    kqv::string_t<32> m_name;
    int m_lastResult = 0;
    std::map<kqv::string_t<32>, kqv::string_t<32>> m_values;
    int m_includeDepth = 0;
};
