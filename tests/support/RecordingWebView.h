#pragma once
// The shell's web view for dialog tests: it keeps the addresses it was asked to open outside
// and does nothing else.
#include "Common/web/IWebView.h"

#include <string>
#include <vector>

namespace testkit {

class RecordingWebView : public IWebView {
public:
    void OpenExternalUrl(const std::string& url) override { opened.push_back(url); }
    void Destroy() override {}
    bool IsValid() const override { return true; }
    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return false; }
    bool Load(const std::string&) override { return false; }
    bool Reload() override { return false; }
    bool GoBack() override { return false; }
    bool GoForward() override { return false; }
    bool LoadString(const std::string&) override { return false; }
    void SetEventHandler(IWebEventHandler*) override {}
    bool ExecuteScript(const std::string&, std::string*) override { return false; }
    void ClearCache() override {}
    std::vector<std::string> opened;
};

} // namespace testkit
