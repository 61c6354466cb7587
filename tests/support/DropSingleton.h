#pragma once
// The release of the singletons a test made.

namespace testkit {

// Deletes the instance a test made with T::newInstance, if there is one.
template <class T>
void DropSingleton()
{
    if (T* p = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete p;
    }
}

} // namespace testkit
