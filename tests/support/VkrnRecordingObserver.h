#pragma once
// The game-side recorder of the platform client with each call also kept as
// one line of text ("OnLoginRet 0", "OnUpdateUserCurrency 2 10 20 30 8"), so a
// test can compare a whole sequence at once.
#include "support/RecordingObservers.h"

#include <string>
#include <vector>

namespace testkit {

class VkrnRecordingObserver : public RecordingKQVPlusObserver {
public:
    std::vector<std::string> events;

    VkrnRecordingObserver()
    {
        onCall = [this](const ObserverCall& c) {
            std::string line = c.name;
            for (const std::string& a : c.args)
                line += " " + a;
            events.push_back(line);
        };
    }
    void Clear()
    {
        events.clear();
        calls.clear();
    }
    // How often this exact line was recorded.
    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e == line;
        return n;
    }
    // The lines of one callback ("OnUserPortraitLoaded"), in order: what a test of one service
    // compares while the client may report other things in the meantime.
    std::vector<std::string> Of(const std::string& name) const
    {
        std::vector<std::string> of;
        for (const auto& e : events)
            if (e.compare(0, name.size(), name) == 0 && (e.size() == name.size() || e[name.size()] == ' '))
                of.push_back(e);
        return of;
    }
};

} // namespace testkit
