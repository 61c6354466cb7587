#include "ServerLog.h"

#include "base/thread/Logger.h"

namespace localserver {

bool ServerLog::Open(const std::string& path)
{
    if (path.empty())
        return true;
    m_file.open(path, std::ios::out | std::ios::trunc);
    return static_cast<bool>(m_file);
}

void ServerLog::Line(const std::string& line)
{
    LOG_N("server: %s", line.c_str());
    if (m_file.is_open()) {
        m_file << line << '\n';
        m_file.flush();
    }
}

} // namespace localserver
