#pragma once
// Deferred actions handed from the menus to other components (message boxes, waits,
// purchases). The runner calls Execute once and then deletes the object; a holder that
// drops a pending request deletes it unrun.

class CallbackFuncBase {
public:
    virtual ~CallbackFuncBase() {}
    virtual void Execute(void* arg) = 0;
    // The object a pending callback belongs to, so a screen can withdraw its own; null for free functions.
    virtual void* GetCallbackClass() { return nullptr; }
};

class CallbackFuncGlobal : public CallbackFuncBase {
public:
    typedef void (*Func)(void* arg);
    explicit CallbackFuncGlobal(Func func = nullptr) : m_func(func) {}
    void Execute(void* arg) override
    {
        if (m_func)
            m_func(arg);
    }

    Func m_func;
};

template <class T>
class CallbackFuncMember : public CallbackFuncBase {
public:
    typedef void (T::*Func)(void* arg);
    CallbackFuncMember(Func func = nullptr, T* object = nullptr) : m_func(func), m_object(object) {}
    void Execute(void* arg) override
    {
        if (m_object && m_func)
            (m_object->*m_func)(arg);
    }
    void* GetCallbackClass() override { return m_object; }

    Func m_func;
    T* m_object;
};
