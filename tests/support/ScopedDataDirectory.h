#pragma once
// While alive, the process works in the source tree's data/ directory (REEF_SOURCE_DIR, set by
// ctest) with the built-in effect loader installed, as the running client does: the drivers find
// "DefaultEffects.bdae" there. The directory and the loader before are put back after, so a test
// that needs them does not lend them to the tests after it.
#include "Game/platform/linux/WorkingDirectoryScope.h"
#include "eng/collada/BuiltInEffectLoader.h"
#include "eng/io/CFileOpener.h"
#include "eng/video/CMaterialRendererManager.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace testkit {

class ScopedDataDirectory {
public:
    ScopedDataDirectory() : m_loader(eng::video::CMaterialRendererManager::BuiltInEffectLoader)
    {
        m_openerBefore = eng::io::CFileOpener::WorkingDirectory;
        eng::collada::installBuiltInEffectLoader();
        const char* source = std::getenv("REEF_SOURCE_DIR");
        const std::string data = source && *source ? std::string(source) + "/data" : std::string();
        m_ok = !data.empty() && chdir(data.c_str()) == 0;
        if (m_ok)
            eng::io::CFileOpener::setWorkingDirectory(data.c_str());
    }
    ~ScopedDataDirectory()
    {
        eng::video::CMaterialRendererManager::BuiltInEffectLoader = m_loader;
        eng::io::CFileOpener::setWorkingDirectory(m_openerBefore.c_str());
    }
    ScopedDataDirectory(const ScopedDataDirectory&) = delete;
    ScopedDataDirectory& operator=(const ScopedDataDirectory&) = delete;

    // False when REEF_SOURCE_DIR is unset or its data/ cannot be entered.
    bool ok() const { return m_ok; }

private:
    platform::WorkingDirectoryScope m_directory; // goes back after the members below it
    eng::video::CMaterialRendererManager::TBuiltInEffectLoader m_loader;
    std::string m_openerBefore;
    bool m_ok = false;
};

} // namespace testkit
