#pragma once

namespace fplayer {

// Singly linked first-in first-out queue; elements own copies of what was appended.
template <class T>
class ut_queue {
public:
    struct elem {
        T m_data;
        elem* m_next = nullptr;
        explicit elem(const T& data) : m_data(data) {}
    };

    ut_queue() {}
    ut_queue(const ut_queue&) = delete;
    ut_queue& operator=(const ut_queue&) = delete;
    ~ut_queue()
    {
        while (m_head)
            pop();
    }

    void push(const T& value)
    {
        elem* e = new elem(value);
        if (m_tail)
            m_tail->m_next = e;
        else
            m_head = e;
        m_tail = e;
        m_size++;
    }
    // The head stays valid until pop(); appending never moves it.
    T& front() { return m_head->m_data; }
    void pop()
    {
        elem* e = m_head;
        if (e == nullptr)
            return;
        m_head = e->m_next;
        m_size--;
        if (m_tail == e)
            m_tail = nullptr;
        delete e;
    }
    bool empty() const { return m_head == nullptr; }
    int size() const { return m_size; }

private:
    elem* m_tail = nullptr;
    elem* m_head = nullptr;
    int m_size = 0;
};

} // namespace fplayer
