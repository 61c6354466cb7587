#pragma once
// Sets a global for one test and puts its value back when the test ends, however it ends.
namespace testkit {

template <class T>
class ScopedGlobal {
public:
    ScopedGlobal(T& global, T value) : m_global(global), m_saved(global) { m_global = value; }
    ~ScopedGlobal() { m_global = m_saved; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T& m_global;
    T m_saved;
};

} // namespace testkit
