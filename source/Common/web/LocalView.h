#pragma once
#include <string>
#include <vector>

// A rectangle in points.
struct LocalRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const LocalRect&) const = default;
};

// A node of the local view tree that stands in for the platform's views: the GL view is a
// root, web views, banners and wall pages are attached below it. Records what is asked of
// it; nothing is drawn. UI thread only.
class LocalView {
public:
    explicit LocalView(std::string name = std::string());
    virtual ~LocalView();
    LocalView(const LocalView&) = delete;
    LocalView& operator=(const LocalView&) = delete;

    // Detaches child from any earlier parent first; a view already here moves to the top.
    void AddSubview(LocalView* child);
    void RemoveFromSuperview();
    LocalView* Superview() const { return m_parent; }
    const std::vector<LocalView*>& Subviews() const { return m_children; }
    bool HasSubview(const LocalView* child) const;

    const std::string& Name() const { return m_name; }
    LocalRect frame;
    LocalRect Bounds() const { return LocalRect{0, 0, frame.width, frame.height}; }
    bool hidden = false;
    int autoresizingMask = 0;
    float backgroundWhite = 0;
    float backgroundAlpha = 0;
    int layoutRequests = 0;
    void SetNeedsLayout() { ++layoutRequests; }

private:
    std::string m_name;
    LocalView* m_parent = nullptr;
    std::vector<LocalView*> m_children;
};
