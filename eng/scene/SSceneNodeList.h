#pragma once
// A node's children as an intrusive doubly linked list: the links live in the
// children, so adding a child allocates nothing.
#include "eng/core/engTypes.h"

namespace eng {
namespace scene {

class ISceneNode;

struct SSceneNodeLink {
    ISceneNode* Next = nullptr;
    ISceneNode* Prev = nullptr;
};

class SSceneNodeList {
public:
    class const_iterator {
    public:
        explicit const_iterator(ISceneNode* node) : Node(node) {}
        ISceneNode* operator*() const { return Node; }
        const_iterator& operator++();
        bool operator!=(const const_iterator& o) const { return Node != o.Node; }
        bool operator==(const const_iterator& o) const { return Node == o.Node; }

    private:
        ISceneNode* Node;
    };

    const_iterator begin() const { return const_iterator(First); }
    const_iterator end() const { return const_iterator(nullptr); }
    bool empty() const { return First == nullptr; }
    ISceneNode* front() const { return First; }
    ISceneNode* back() const { return Last; }
    u32 size() const { return Count; }

    void push_back(ISceneNode* node);
    void unlink(ISceneNode* node);
    void reset()
    {
        First = Last = nullptr;
        Count = 0;
    }

private:
    ISceneNode* First = nullptr;
    ISceneNode* Last = nullptr;
    u32 Count = 0;
};

} // namespace scene
} // namespace eng
