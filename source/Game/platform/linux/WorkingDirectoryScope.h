#pragma once
// Keeps the process's working directory and goes back to it when the scope ends, so that a later
// run or test never finds itself in a directory a run moved to (or one that has since gone).
#include "base/thread/Logger.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace platform {

class WorkingDirectoryScope {
public:
    WorkingDirectoryScope()
    {
        std::vector<char> buffer(4096);
        if (getcwd(buffer.data(), buffer.size()))
            m_dir = buffer.data();
    }
    ~WorkingDirectoryScope()
    {
        if (!m_dir.empty() && chdir(m_dir.c_str()) != 0)
            LOG_W("cannot return to the working directory %s", m_dir.c_str());
    }
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

private:
    std::string m_dir;
};

} // namespace platform
