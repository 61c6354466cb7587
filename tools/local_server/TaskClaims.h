#pragma once
// What the accounts did to their tasks in the server's run: the newcomer quests the service
// granted and the rewards taken. A task list sent again (the fish's login sends one) keeps them,
// so a reward taken at home is not offered again in the match.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace localserver {

class TaskClaims {
public:
    void Complete(const std::string& userId, uint32_t task) { m_done.insert({userId, task}); }
    // A reward is taken only of a task done.
    void Claim(const std::string& userId, uint32_t task)
    {
        Complete(userId, task);
        m_taken.insert({userId, task});
    }
    bool Completed(const std::string& userId, uint32_t task) const { return m_done.count({userId, task}) != 0; }
    bool Claimed(const std::string& userId, uint32_t task) const { return m_taken.count({userId, task}) != 0; }

private:
    std::set<std::pair<std::string, uint32_t>> m_done;
    std::set<std::pair<std::string, uint32_t>> m_taken;
};

} // namespace localserver
