#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QVImageEditorViewController;
class QVImageToolBase;
class UIImage;

// A tool's previews. Each renders on a worker from values taken on the main thread, and its image goes to the
// editor's image view only while the tool is current and the render is its latest (Back, OK or a newer render make
// it stale); a render that gives nothing leaves the shown image. The busy state is this tool's own: one preview
// renders at a time, and a change made meanwhile is not queued, but once the render in flight ends the preview
// renders again with the latest state. Nothing starts while the tool executes its final render.
//
// A member of its tool, which it refers to; workers hold neither. Main thread only.
class QVPreviewRenderer {
public:
    // Runs on a worker and gives the preview, or nothing. Whatever it holds is let go on the main thread.
    using Render = std::function<std::shared_ptr<UIImage>()>;
    // The render of the tool's current state, or an empty one when nothing can render now. Called on the main
    // thread, only while the tool lives.
    using MakeRender = std::function<Render()>;

    explicit QVPreviewRenderer(QVImageToolBase& tool, MakeRender makeRender = {});
    QVPreviewRenderer(const QVPreviewRenderer&) = delete;
    QVPreviewRenderer& operator=(const QVPreviewRenderer&) = delete;

    // Something the preview shows changed: renders makeRender's preview, or has the one in flight render again.
    void update();
    // Renders `render` unless a preview is rendering; false when dropped. Nothing renders it later.
    bool renderIfIdle(Render render);
    // Renders `render` whether or not a preview is rendering, without holding the busy state (a new selection's
    // first look); it makes the previews in flight stale.
    void renderAlongside(Render render);

    bool isBusy() const { return m_state->busy; }

    // The picture the editor's image view shows and its copy reduced to the view's on-screen size, which previews
    // start from; the picture itself when it is too small to reduce.
    struct Sources {
        std::shared_ptr<UIImage> original;
        std::shared_ptr<UIImage> thumbnail;
    };
    static Sources sourcesOf(const QVImageEditorViewController& editor);

private:
    // Shared with the hand-overs on the main thread, which may come after the tool ended.
    struct State {
        bool busy { false };
        // Counts updates, so a render that ends can tell whether the state changed while it ran.
        uint64_t revision { 0 };
    };

    bool start(Render render, bool holdsBusy);
    void ended(uint64_t revision);

    QVImageToolBase& m_tool;
    MakeRender m_makeRender;
    std::shared_ptr<State> m_state { std::make_shared<State>() };
};
