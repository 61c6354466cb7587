/*
 * Update drops one value from the back of each queue and deletes a queue found empty, so three
 * values mean deletion on the fourth call.
 */
#include "Common/profile/SmootherManager.h"

SmootherManager::~SmootherManager()
{
    for (Smoother*& s : m_slots) {
        delete s;
        s = nullptr;
    }
}

void SmootherManager::Update(unsigned int /*frameTime*/)
{
    for (Smoother*& s : m_slots) {
        if (s == nullptr)
            continue;
        if (!s->m_values.empty()) {
            s->m_values.pop_back();
        } else {
            delete s;
            s = nullptr;
        }
    }
}
