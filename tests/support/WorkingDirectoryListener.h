#pragma once
// The game thread moves the process into its resource directory, which a test's temporary
// directory may be; every test goes back to the directory the program started in, so a later
// test never stands in one that has since been removed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace testkit {

class WorkingDirectoryListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        std::vector<char> buffer(4096);
        if (getcwd(buffer.data(), buffer.size()))
            m_start = buffer.data();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!m_start.empty() && chdir(m_start.c_str()) != 0)
            std::fprintf(stderr, "cannot return to the working directory %s\n", m_start.c_str());
    }

    std::string m_start;
};

inline const bool WorkingDirectoryListenerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkingDirectoryListener());
    return true;
}();

} // namespace testkit
