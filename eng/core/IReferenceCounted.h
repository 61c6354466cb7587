#pragma once
#include "eng/core/engTypes.h"

namespace eng {

// Empty base of engine value objects.
class IObject {
public:
    IObject() {}
    ~IObject() {}
};

// Base of every engine object with a life of its own. The count starts at 1
// for the creator; the drop that reaches 0 runs onDelete() and then deletes.
// The count is not atomic: one thread at a time takes and drops references.
class IReferenceCounted {
public:
    IReferenceCounted() : ReferenceCounter(1) {}
    virtual ~IReferenceCounted() {}

    void grab() const { ++ReferenceCounter; }

    // Returns true when this drop deleted the object.
    bool drop() const
    {
        if (--ReferenceCounter == 0) {
            IReferenceCounted* self = const_cast<IReferenceCounted*>(this);
            self->onDelete();
            delete self;
            return true;
        }
        return false;
    }

    s32 getReferenceCount() const { return ReferenceCounter; }

protected:
    // Last chance to release resources while the object is still whole.
    virtual void onDelete() {}

    IReferenceCounted(const IReferenceCounted&) : ReferenceCounter(1) {}
    IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }

private:
    mutable s32 ReferenceCounter;
};

// boost::intrusive_ptr support.
inline void intrusive_ptr_add_ref(const IReferenceCounted* p) { p->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* p) { p->drop(); }

} // namespace eng
