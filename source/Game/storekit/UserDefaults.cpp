/*
 * Keeps arrays of texts by key in memory and mirrors them to one JSON file. SetPath loads the file
 * and replaces whatever was in memory. setObject and removeObjectForKey change memory only, so a
 * change reaches the disk with the next synchronize. One mutex guards the map and the path, while
 * file reading and writing happen outside it.
 */
#include "Game/storekit/UserDefaults.h"

#include "base/http/JsonRead.h"
#include "base/io/AtomicFile.h"
#include "base/thread/Logger.h"

#include <json/value.h>
#include <json/writer.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults;
    return defaults;
}

bool UserDefaults::SetPath(const std::string& path)
{
    Map values;
    bool ok = true;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0);
        // Checked before reading, so an oversized file is never pulled into memory: 1048576 bytes
        // pass, 1048577 do not. A failed tellg gives -1 and is refused too.
        if (size < 0 || size > static_cast<std::streamoff>(kMaxFileSize)) {
            LOG_E("user defaults %s: size %lld refused", path.c_str(), static_cast<long long>(size));
            ok = false;
        } else {
            text << in.rdbuf();
            ok = Parse(text.str(), values);
            if (!ok)
                LOG_E("user defaults %s: malformed, starting empty", path.c_str());
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path is taken even when loading failed, so later synchronize calls still have a file to
    // write.
    m_path = path;
    m_values = ok ? std::move(values) : Map();
    return ok;
}

std::string UserDefaults::GetPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

// Hands out a copy, so the caller needs no lock afterwards. When the key is missing, *out keeps
// its old contents.
bool UserDefaults::objectForKey(const std::string& key, std::vector<std::string>* out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

void UserDefaults::setObject(const std::string& key, const std::vector<std::string>& values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = values;
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

bool UserDefaults::synchronize()
{
    std::string path;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no path there is nothing to write, which counts as success.
        if (m_path.empty())
            return true;
        path = m_path;
        // Text and path are taken together under the lock, so the file shows one consistent state
        // and the slow write holds up no other caller. After a failed write the values stay in
        // memory, and another call can try again.
        text = Serialize(m_values);
    }
    if (!fileio::WriteFileAtomically(path, text, true, true)) {
        LOG_E("user defaults %s not written: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void UserDefaults::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path.clear();
    m_values.clear();
}

bool UserDefaults::Parse(const std::string& text, Map& out)
{
    out.clear();
    if (text.size() > kMaxFileSize)
        return false;
    Json::Value root;
    if (!jsonread::ParseObject(text.data(), text.data() + text.size(), root))
        return false;
    for (const std::string& key : root.getMemberNames()) {
        const Json::Value& array = root[key];
        bool wellFormed = array.isArray();
        std::vector<std::string> values;
        for (Json::ArrayIndex i = 0; wellFormed && i < array.size(); ++i) {
            if (!array[i].isString())
                wellFormed = false;
            else
                values.push_back(array[i].asString());
        }
        // One bad element drops its whole key but not the others: {"a":["x"],"b":["x",1]} loads
        // only a, and Parse still returns true.
        if (!wellFormed) {
            LOG_E("user defaults: the value of %s is not an array of texts, dropped", key.c_str());
            continue;
        }
        out[key] = std::move(values);
    }
    return true;
}

std::string UserDefaults::Serialize(const Map& values)
{
    Json::Value root(Json::objectValue);
    for (const auto& [key, texts] : values) {
        // Starts as an array, so a key without texts is written as [] and still exists after a
        // reload.
        Json::Value array(Json::arrayValue);
        for (const std::string& text : texts)
            array.append(text);
        root[key] = array;
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    builder["emitUTF8"] = true; // bytes stay as they are, so any text reads back the same
    return Json::writeString(builder, root) + "\n";
}
