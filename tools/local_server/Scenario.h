#pragma once
// What the local server answers: one value per key, each with a readable default. A scenario
// file ("key = value" lines, "#" comments) overrides some of them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace localserver {

class Scenario {
public:
    Scenario();

    // Reads a scenario file over the defaults; false (with the reason in `error`) for a line
    // that is not "key = value", an unknown key or a file that cannot be read.
    bool LoadFile(const std::string& path, std::string& error);
    // One "key = value" line (comments and blank lines are accepted and ignored).
    bool SetLine(const std::string& line, std::string& error);

    const std::string& Text(const std::string& key) const;
    // A decimal value, or a hexadecimal one after "0x".
    int64_t Number(const std::string& key) const;

    // Every key and its value, in key order.
    const std::map<std::string, std::string>& Values() const { return m_values; }
    // The key was given a value by a line, not only its default.
    bool IsSet(const std::string& key) const { return m_set.count(key) != 0; }

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_set;
};

// The comma-separated fields of a scenario list, each split at `separator`.
std::vector<std::vector<int64_t>> ScenarioList(const Scenario& s, const char* key, char separator);
// The same fields as texts.
std::vector<std::vector<std::string>> ScenarioTextList(const Scenario& s, const char* key, char separator);
// The milliseconds a list of "id:ms" entries (comma-separated) holds back the answer for `id`; 0: at once.
unsigned ScenarioDelayFor(const Scenario& s, const char* key, int64_t id);

} // namespace localserver
