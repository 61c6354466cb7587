/*
 * Adds and removes nodes by rewriting the links inside them, keeping First, Last and Count in
 * step. A node has a single link pair, so it must leave one list before it is pushed to another.
 */
#include "eng/scene/SSceneNodeList.h"

#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

SSceneNodeList::const_iterator& SSceneNodeList::const_iterator::operator++()
{
    Node = Node->SiblingLink.Next;
    return *this;
}

void SSceneNodeList::push_back(ISceneNode* node)
{
    node->SiblingLink.Prev = Last;
    node->SiblingLink.Next = nullptr;
    if (Last)
        Last->SiblingLink.Next = node;
    else
        First = node;
    Last = node;
    ++Count;
}

void SSceneNodeList::unlink(ISceneNode* node)
{
    SSceneNodeLink& link = node->SiblingLink;
    if (link.Prev)
        link.Prev->SiblingLink.Next = link.Next;
    else
        First = link.Next;
    if (link.Next)
        link.Next->SiblingLink.Prev = link.Prev;
    else
        Last = link.Prev;
    // An iterator standing on this node must be advanced before the unlink, as its next step would
    // now reach the end.
    link.Next = link.Prev = nullptr;
    --Count;
}

} // namespace scene
} // namespace eng
