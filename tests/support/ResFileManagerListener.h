#pragma once
// Tests without a device still load scene databases: whenever no manager is published (none
// made yet, or a test's device made one and is gone) a manager without a device is made.
#include "eng/collada/CResFileManager.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

namespace testkit {

class ResFileManagerListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { ensure(); }
    void OnTestSuiteStart(const ::testing::TestSuite&) override { ensure(); }
    void OnTestStart(const ::testing::TestInfo&) override { ensure(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Manager.reset(); }

    void ensure()
    {
        if (!eng::collada::CResFileManager::Inst)
            Manager.reset(new eng::collada::CResFileManager(nullptr), false);
    }

    boost::intrusive_ptr<eng::collada::CResFileManager> Manager;
};

inline const bool ResFileManagerListenerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResFileManagerListener());
    return true;
}();

} // namespace testkit
