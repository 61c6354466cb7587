#pragma once
// UI strings for menu tests: pack 0 holds "ui0" ... "ui<n-1>", so string i reads "ui<i>" unless
// the test gives it a text of its own.
#include "Game/strings/StringFiles.h"
#include "Game/strings/StringManager.h"
#include "support/FileContent.h"
#include "authoring/StringPackWriter.h"
#include "support/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testkit {
using namespace authoring;

class UiStrings {
public:
    explicit UiStrings(int count = 64, const std::map<int, std::string>& own = {})
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            const auto it = own.find(i);
            texts.push_back(it != own.end() ? it->second : "ui" + std::to_string(i));
        }
        WriteFileBytes(m_dir.file(CStringManager::fileStringName[0]), BuildStringPacks({texts}));
        strfiles::SetLoader(DirectoryLoader(m_dir.path()));
        m_savedLanguage = CStringManager::m_nLanguage;
        CStringManager::m_nLanguage = 0;
        m_mgr = std::make_unique<CStringManager>();
        m_mgr->RefreshPacks();
    }
    ~UiStrings()
    {
        m_mgr.reset();
        CStringManager::m_nLanguage = m_savedLanguage;
        strfiles::SetLoader(nullptr);
    }

private:
    TempDir m_dir;
    int m_savedLanguage = 0;
    std::unique_ptr<CStringManager> m_mgr;
};

} // namespace testkit
