#pragma once
// What the session shows on the screens every area shares, recorded for a test without the overlay:
// the waits it ends, the message box's texts and the top banner's. Registered while it lives.
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testkit {

class RecordingCommonScreens : public ICommonScreens {
public:
    RecordingCommonScreens()
    {
        ui::ScreenSet set;
        set.common = this;
        ui::RegisterScreens(set);
    }
    ~RecordingCommonScreens() override { ui::ResetScreens(); }
    RecordingCommonScreens(const RecordingCommonScreens&) = delete;
    RecordingCommonScreens& operator=(const RecordingCommonScreens&) = delete;

    void EndWait(int key) override { m_ended.push_back(key); }
    bool ShowMessage(int /*layout*/, const std::string& text, int style) override
    {
        messages.push_back(text);
        styles.push_back(style);
        return true;
    }
    bool ShowTopTip(const std::string& text, ui::TopTip /*form*/) override
    {
        tips.push_back(text);
        return true;
    }
    bool ChatLine(const MsgInfo& /*msg*/) override
    {
        ++chatLines;
        return true;
    }

    // A wait of that key opens: an end recorded before no longer counts.
    void Wait(int key) { m_ended.erase(std::remove(m_ended.begin(), m_ended.end(), key), m_ended.end()); }
    // Whether the wait of that key ended since it opened.
    bool Ended(int key) const { return std::find(m_ended.begin(), m_ended.end(), key) != m_ended.end(); }

    std::vector<std::string> messages;
    std::vector<int> styles; // the messages' styles, in their order
    std::vector<std::string> tips;
    int chatLines = 0;

private:
    std::vector<int> m_ended;
};

} // namespace testkit
