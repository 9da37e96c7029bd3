/*
 * Runs preview closures on a global queue and hands their images to the editor's image view on the
 * main queue. Requests that hold the busy state let one such render run at a time, while renders
 * alongside bypass it. A ticket taken at the start decides whether the image may still be shown,
 * and a revision number tells whether another render is due when a busy one ends.
 */
#include "editor/framework/QVPreviewRenderer.h"

#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

QVPreviewRenderer::QVPreviewRenderer(QVImageToolBase& tool, MakeRender makeRender)
    : m_tool(tool)
    , m_makeRender(std::move(makeRender))
{
}

void QVPreviewRenderer::update()
{
    // Counted before the early returns, so that the render in flight notices a change for which
    // this call starts nothing.
    ++m_state->revision;
    // Dropped, not queued: the render in flight looks at the revision when it ends.
    if (m_state->busy || m_tool.isExecuting() || !m_makeRender)
        return;
    if (auto render = m_makeRender())
        start(std::move(render), true);
}

bool QVPreviewRenderer::renderIfIdle(Render render)
{
    if (m_state->busy || m_tool.isExecuting() || !render)
        return false;
    return start(std::move(render), true);
}

void QVPreviewRenderer::renderAlongside(Render render)
{
    if (!m_tool.isExecuting() && render)
        start(std::move(render), false);
}

bool QVPreviewRenderer::start(Render render, bool holdsBusy)
{
    // A tool that is not the editor's current one has nowhere to show a preview.
    auto ticket = m_tool.beginRenderTicket();
    // Checked before the busy state is taken, so a refused start leaves nothing to undo.
    if (!ticket.generation)
        return false;
    if (holdsBusy)
        m_state->busy = true;
    const uint64_t revision = m_state->revision;
    // The hand-over clears the busy flag through this copy, even when the renderer is gone by
    // then.
    auto state = m_state;
    auto* self = this;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
        [ticket, state, self, revision, holdsBusy, render = std::move(render)]() mutable {
            auto image = render();
            // The closure travels on with the image, so that what it captured is released on the
            // main queue and not by the worker.
            dispatch_async(dispatch_get_main_queue(),
                [ticket, state, self, revision, holdsBusy, render = std::move(render), image = std::move(image)] {
                    if (image && ticket.isCurrent()) {
                        if (auto editor = ticket.editor.lock(); editor && editor->imageView())
                            editor->imageView()->setImage(image);
                    }
                    // A render alongside never took the busy state, so it must not clear one that
                    // another render holds.
                    if (!holdsBusy)
                        return;
                    // Must come before ended(), whose update() would otherwise stop at the busy
                    // check.
                    state->busy = false;
                    // The renderer lives as long as its tool.
                    if (auto tool = ticket.tool.lock())
                        self->ended(revision);
                });
        });
    return true;
}

// Several changes share one further render: if a render started at revision 4 and two updates
// brought it to 6, update() counts 7 and starts a single render with the newest values.
void QVPreviewRenderer::ended(uint64_t revision)
{
    // The state changed while the preview rendered: show the latest too, while the tool is still current.
    if (m_state->revision != revision && m_tool.isCurrentGeneration(m_tool.generation()))
        update();
}

QVPreviewRenderer::Sources QVPreviewRenderer::sourcesOf(const QVImageEditorViewController& editor)
{
    const auto& imageView = editor.imageView();
    if (!imageView)
        return {};
    Sources sources { imageView->image(), resizeQuillora(imageView->image(), imageView->frame().size) };
    if (!sources.thumbnail)
        sources.thumbnail = sources.original;
    return sources;
}
