#pragma once

// An eventfd that any thread signals to end the network worker's poll at once.
class WakeUpEvent {
public:
    WakeUpEvent();
    ~WakeUpEvent();
    WakeUpEvent(const WakeUpEvent&) = delete;
    WakeUpEvent& operator=(const WakeUpEvent&) = delete;

    // -1 when the event could not be made (the poll then only ends at its bound).
    int Fd() const { return m_fd; }
    void Signal();
    // Takes the signals given so far.
    void Drain();

private:
    int m_fd;
};
