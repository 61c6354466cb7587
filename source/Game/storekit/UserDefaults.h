#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The standard user defaults: key -> array of texts, kept in one file that is written whole
// through a temporary file, fsync and rename (a saved purchase may be the only record of a
// payment). Any thread may call; without a path the values live in memory only.
class UserDefaults {
public:
    using Map = std::map<std::string, std::vector<std::string>>;
    static constexpr size_t kMaxFileSize = 1 << 20;

    static UserDefaults& standardUserDefaults();

    // Uses the file at path from now on and loads it; false (logged, values empty) when it
    // exists but cannot be read or is malformed.
    bool SetPath(const std::string& path);
    std::string GetPath() const;

    bool objectForKey(const std::string& key, std::vector<std::string>* out) const;
    bool hasObjectForKey(const std::string& key) const { return objectForKey(key, nullptr); }
    void setObject(const std::string& key, const std::vector<std::string>& values);
    void removeObjectForKey(const std::string& key);
    // Writes the file; false (logged) when it cannot be written.
    bool synchronize();
    // Forgets every value and the path (tests).
    void Reset();

    // The file's text: a JSON object of arrays of texts. False for anything else; entries of
    // another shape are dropped.
    static bool Parse(const std::string& text, Map& out);
    static std::string Serialize(const Map& values);

private:
    mutable std::mutex m_mutex;
    std::string m_path;
    Map m_values;
};
