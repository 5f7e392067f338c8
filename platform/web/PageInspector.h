#pragma once

#include <cstdint>
#include <string>

namespace Zarvek::Platform {

class Application;
class Node;
class WebHost;

// Read-only hooks on the page for browser tests: `window.zarvek` with nodeRect(nameOrPath)
// (the node's bounds in CSS pixels from the viewport's top-left corner, or null),
// labelText(nameOrPath) (its label's text, or null), frameCount() (frames drawn so far) and
// `ready` (true once the first frame is drawn). A name finds the first node active in the
// hierarchy with that name, in drawing order; a '/'-separated path ("ChipX/Score") the first
// such node whose path below it leads to an active node. Nothing here changes the game, so it
// stays in the shipped page.
class PageInspector {
public:
    PageInspector(Application& app, const WebHost& host);
    PageInspector(const PageInspector&) = delete;
    PageInspector& operator=(const PageInspector&) = delete;

    // The page's calls (BrowserPage.js).
    static int NodeRect(void* self, const char* nameOrPath, double* rect);
    static const char* LabelText(void* self, const char* nameOrPath);
    static double FrameCount(void* self);

private:
    Node* Find(const std::string& nameOrPath) const;

    Application& _app;
    const WebHost& _host;
    // The text LabelText last handed out; valid until its next call.
    std::string _label;
};

} // namespace Zarvek::Platform
