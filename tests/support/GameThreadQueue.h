#pragma once
// The game thread's task queue for a test: installed while it lives, pumped by the test where a
// frame would poll it. Tasks left in it are destroyed unrun with it.
#include "Game/app/Application.h"
#include "base/thread/TaskQueue.h"

#include <chrono>
#include <thread>

namespace testkit {

class GameThreadQueue {
public:
    GameThreadQueue() : m_previous(Application::ExchangeTaskQueue(&m_queue)) {}
    ~GameThreadQueue() { Application::ExchangeTaskQueue(m_previous); }
    GameThreadQueue(const GameThreadQueue&) = delete;
    GameThreadQueue& operator=(const GameThreadQueue&) = delete;

    // One frame's poll; the number of tasks run.
    int Pump() { return m_queue.Poll(); }
    // Polls until `done` holds or `timeoutMS` passes; whether it holds.
    template <class Done>
    bool PumpUntil(Done done, unsigned timeoutMS = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            if (Pump() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    TaskQueue m_queue;
    TaskQueue* m_previous;
};

} // namespace testkit
