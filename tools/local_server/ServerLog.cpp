#include "ServerLog.h"

#include "base/thread/Logger.h"

namespace localserver {

namespace {

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// A refused connection or a stop is news to whoever runs the server; the rest is its trace (a
// failed start is already an error line of its own).
bool IsTroubleLine(const std::string& line)
{
    return StartsWith(line, "stopping: ") || line.find(" refused: ") != std::string::npos;
}

} // namespace

bool ServerLog::Open(const std::string& path)
{
    if (path.empty())
        return true;
    m_file.open(path, std::ios::out | std::ios::trunc);
    m_path = path;
    return static_cast<bool>(m_file);
}

void ServerLog::Line(const std::string& line)
{
    if (!m_file.is_open()) {
        LOG_N("server: %s", line.c_str());
        return;
    }
    m_file << line << '\n';
    m_file.flush();
    if (StartsWith(line, "ready "))
        LOG_N("server: %s (its log: %s)", line.c_str(), m_path.c_str());
    else if (IsTroubleLine(line))
        LOG_W("server: %s", line.c_str());
}

void ServerLog::Error(const std::string& line)
{
    if (m_file.is_open()) {
        m_file << line << '\n';
        m_file.flush();
    }
    LOG_E("server: %s", line.c_str());
}

} // namespace localserver
