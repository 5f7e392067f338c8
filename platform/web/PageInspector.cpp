/*
 * Answers a web page's questions about the running scene by name: where a node lies, what its
 * label says, how many frames were drawn. The constructor hands the page three static callbacks
 * together with the object's own address, which each of them casts back from self. The two node
 * queries share one lookup, which walks the tree afresh from the canvas on each call, so no node
 * pointer is kept between calls.
 */
#include "platform/web/PageInspector.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/web/WebHost.h"

namespace Zarvek::Platform {

extern "C" void zarvek_inspector_attach(void* self, int (*nodeRect)(void*, const char*, double*),
                                        const char* (*labelText)(void*, const char*),
                                        double (*frameCount)(void*));

namespace {

// The first node, in drawing order, that is active in the hierarchy, is named first and has an
// active descendant at rest ('/'-separated; empty: the node itself).
Node* FirstActiveMatch(Node& node, std::string_view first, std::string_view rest) {
    // An inactive node rules out its whole subtree, so the walk doesn't descend into it.
    if (!node.IsActiveInHierarchy()) {
        return nullptr;
    }
    if (node.Name() == first) {
        // If this path leads nowhere or to an inactive node, the search goes on below and then
        // among later siblings with the same name.
        Node* match = rest.empty() ? &node : node.Find(rest);
        if (match && match->IsActiveInHierarchy()) {
            return match;
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        if (Node* found = FirstActiveMatch(node.Child(i), first, rest)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

PageInspector::PageInspector(Application& app, const WebHost& host) : _app(app), _host(host) {
    zarvek_inspector_attach(this, &PageInspector::NodeRect, &PageInspector::LabelText,
                            &PageInspector::FrameCount);
}

Node* PageInspector::Find(const std::string& nameOrPath) const {
    const std::string_view path = nameOrPath;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // "A/B/C" splits into "A" and "B/C"; "A" and "A/" both leave the rest empty, which selects the
    // node itself.
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    return FirstActiveMatch(_app.Canvas(), first, rest);
}

// Needs room for four doubles in rect: left, bottom, width, height. On a return of 0 rect is left
// unwritten.
int PageInspector::NodeRect(void* self, const char* nameOrPath, double* rect) {
    auto& inspector = *static_cast<PageInspector*>(self);
    const Node* node = inspector.Find(nameOrPath);
    if (!node) {
        return 0;
    }
    // Canvas units to the window's pixels, lower-left origin; the page turns them into CSS
    // pixels from the top-left.
    const float scale = inspector._app.Tree().ScaleFactor();
    const auto corners = node->GetWorldCorners();
    // Taking the extremes of all corners gives an upright box even for a rotated node.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    rect[0] = static_cast<double>(minX * scale);
    rect[1] = static_cast<double>(minY * scale);
    rect[2] = static_cast<double>((maxX - minX) * scale);
    rect[3] = static_cast<double>((maxY - minY) * scale);
    return 1;
}

const char* PageInspector::LabelText(void* self, const char* nameOrPath) {
    auto& inspector = *static_cast<PageInspector*>(self);
    const Node* node = inspector.Find(nameOrPath);
    const Label* label = node ? node->GetComponent<Label>() : nullptr;
    if (!label) {
        return nullptr;
    }
    // Kept in the member so that the returned pointer outlives this call.
    inspector._label = label->Text();
    return inspector._label.c_str();
}

double PageInspector::FrameCount(void* self) {
    return static_cast<double>(static_cast<PageInspector*>(self)->_host.FramesDrawn());
}

} // namespace Zarvek::Platform
