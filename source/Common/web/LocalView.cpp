/*
 * Keeps each view's parent pointer and the parent's child list in step. Views do not own one
 * another: destroying one takes it out of its parent's list and leaves its children without a
 * parent, so neither side keeps a dangling pointer.
 */
#include "Common/web/LocalView.h"

#include <algorithm>
#include <utility>

LocalView::LocalView(std::string name) : m_name(std::move(name)) {}

LocalView::~LocalView()
{
    RemoveFromSuperview();
    for (LocalView* child : m_children)
        child->m_parent = nullptr;
}

void LocalView::AddSubview(LocalView* child)
{
    if (child == nullptr || child == this)
        return;
    // Also covers a view that is already a child here: it is removed and appended again, so it
    // appears once.
    child->RemoveFromSuperview();
    child->m_parent = this;
    m_children.push_back(child);
}

void LocalView::RemoveFromSuperview()
{
    if (m_parent == nullptr)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

bool LocalView::HasSubview(const LocalView* child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}
