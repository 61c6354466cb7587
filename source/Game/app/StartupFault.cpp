#include "Game/app/StartupFault.h"

#include "Game/app/ShellServices.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"

#include <cstring>
#include <mutex>

namespace {

struct FaultState {
    std::mutex mutex;
    std::string first;
};

FaultState& State()
{
    static FaultState state;
    return state;
}

// The language pack's text, or English while no pack is loaded (a damaged pack may be the fault):
// the string manager answers an id it cannot serve with a marker ("!!NOT LOADED!!", "ERR!!").
std::string TextOr(int id, const char* fallback)
{
    const char* text = CStringManager::GetString(id);
    if (!text || !*text || text[0] == '!' || std::strstr(text, "ERR!!"))
        return fallback;
    return text;
}

} // namespace

void ReportBadStartFile(const char* file)
{
    const std::string name = file ? file : "";
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().first.empty())
            return;
        State().first = name;
    }
    LOG_E("start-up: \"%s\" is missing or damaged; the game cannot start", name.c_str());
    // The pack's text is not a format of ours: only its "%s" is replaced.
    std::string message =
        TextOr(kBadStartFileText, "The game file %s is missing or damaged. Please install the game again.");
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, name);
    else
        message += " (" + name + ")";
    ShowAlertBox(message, TextOr(202, "OK"));
}

std::string BadStartFile()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().first;
}

void ClearBadStartFile()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().first.clear();
}
