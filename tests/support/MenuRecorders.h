#pragma once
#include "fplayer/src/rezove/RezoVE.h"

#include <set>
#include <string>
#include <vector>

namespace testkit {

// A menu state that records its calls as "<state>:<call>" lines and events as
// "<state>:event <type> <target>"; it marks the listed event types consumed and refuses
// the refused ones in CanHandleEvent.
class RecordingState : public RezoVE::State {
public:
    RecordingState(const char* name, std::vector<std::string>* log) : RezoVE::State(name), m_log(log) {}

    void Create() override { note("Create"); }
    void Show() override { note("Show"); }
    void Hide() override { note("Hide"); }
    void GotFocus() override { note("GotFocus"); }
    void LostFocus() override { note("LostFocus"); }
    void Update() override { m_updates++; }
    void UpdateBackground() override { m_backgroundUpdates++; }
    void OnEvent(RoradeVO::Event& event) override
    {
        note("event " + std::to_string(event.m_type) + " " + event.m_name);
        if (m_consumed.count(event.m_type))
            event.m_consumed = true;
    }
    void OnFSCommand(const char* command, const char* argument) override
    {
        note(std::string("fscommand ") + command + " " + argument);
    }
    bool CanHandleEvent(RoradeVO::Event& event) override { return m_refused.count(event.m_type) == 0; }

    std::set<int> m_consumed;
    std::set<int> m_refused;
    int m_updates = 0;
    int m_backgroundUpdates = 0;

private:
    void note(const std::string& what) { m_log->push_back(std::string(GetName()) + ":" + what); }
    std::vector<std::string>* m_log;
};

// An event handler for a plain RoradeVO that records every event and fscommand.
class RecordingEventHandler : public RoradeVO::EventHandler {
public:
    void OnEvent(RoradeVO::Event& event) override
    {
        m_log.push_back(std::to_string(event.m_type) + " " + event.m_name);
        if (m_consumed.count(event.m_type))
            event.m_consumed = true;
    }
    void OnFSCommand(const char* command, const char* argument) override
    {
        m_log.push_back(std::string("fscommand ") + command + " " + argument);
    }
    bool CanHandleEvent(RoradeVO::Event&) override { return true; }

    std::vector<std::string> m_log;
    std::set<int> m_consumed;
};

} // namespace testkit
