/*
 * Runs a tool's final render on a worker queue and brings the answer back to the main queue.
 * execute marks the tool as executing, queues the indicator, renders, then calls the completion
 * with an image or an error. After a success the executing mark and the indicator stay until
 * cleanup; after a failure failed clears both before the completion runs. answer serves a result
 * that is already at hand, without queues.
 */
#include "editor/framework/QVFinalRender.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"

QVFinalRender::QVFinalRender(QVImageToolBase& tool)
    : m_tool(tool)
{
}

void QVFinalRender::execute(
    QVImageToolCompletionBlock completion, Render render, Indicator indicator, std::function<void()> landed)
{
    // Without a completion nothing starts, and the tool is not marked as executing.
    if (!completion)
        return;
    m_tool.setExecuting(true);
    // The renderer lives as long as its tool, so each step on the main thread first makes sure the tool still does.
    auto ticket = m_tool.renderTicket(m_tool.generation());
    auto* self = this;
    // After the current main-thread work, as the tools always showed it.
    dispatch_async(dispatch_get_main_queue(), [ticket, self, indicator = std::move(indicator)] {
        if (auto tool = ticket.tool.lock())
            self->showIndicator(indicator);
    });
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
        [ticket, self, completion = std::move(completion), render = std::move(render),
            landed = std::move(landed)]() mutable {
            // On the worker: the render function must not rely on main-thread state. An empty
            // function counts as a failed render.
            auto image = render ? render() : nullptr;
            // The render function travels back though it is not called again, so what it captured
            // is released with this block and not on the worker.
            dispatch_async(dispatch_get_main_queue(),
                [ticket, self, completion = std::move(completion), render = std::move(render),
                    landed = std::move(landed), image = std::move(image)] {
                    auto tool = ticket.tool.lock();
                    if (image) {
                        // A tool that has ended or moved on to another generation skips only this
                        // step; the completion still gets the image.
                        if (tool && landed && ticket.isCurrent())
                            landed();
                        completion(image, nullptr, Value());
                        return;
                    }
                    if (tool)
                        self->failed();
                    // With the editor gone both image and error are null, so a caller must not
                    // take a missing error for success.
                    completion(nullptr, ticket.editor.expired() ? nullptr : renderError(), Value());
                });
        });
}

void QVFinalRender::showIndicator(const Indicator& indicator)
{
    // The answer or the tool's end came first.
    if (!m_tool.isExecuting())
        return;
    std::shared_ptr<UIView> host;
    CGPoint center = CGPointZero;
    if (indicator.m_place == Indicator::Place::OverEditor) {
        auto editor = m_tool.editor();
        if (!editor || !editor->isViewLoaded())
            return;
        host = editor->view();
        center = host->center();
    } else if (indicator.m_place == Indicator::Place::InView) {
        host = indicator.m_view.lock();
        if (!host)
            return;
        // The indicator becomes a subview, so its centre is given in the host's own coordinates:
        // bounds of 200 by 100 at the origin give (100, 50).
        const CGRect bounds = host->bounds();
        center = CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
    } else {
        return;
    }
    m_indicatorView = QVImageEditorTheme::indicatorView();
    m_indicatorView->setCenter(center);
    host->addSubview(m_indicatorView);
    m_indicatorView->startAnimating();
}

void QVFinalRender::failed()
{
    if (m_indicatorView) {
        m_indicatorView->stopAnimating();
        m_indicatorView->removeFromSuperview();
    }
    // Cleared before the completion is called, so the completion already finds the tool idle.
    m_tool.setExecuting(false);
}

void QVFinalRender::cleanup()
{
    if (m_indicatorView)
        m_indicatorView->removeFromSuperview();
    m_tool.setExecuting(false);
}

void QVFinalRender::answer(
    const QVImageToolBase& tool, const QVImageToolCompletionBlock& completion, std::shared_ptr<UIImage> image)
{
    if (!completion)
        return;
    // The same rule as in execute: a missing image is an error only while the tool still has its
    // editor.
    const bool failed = !image && tool.editor();
    completion(std::move(image), failed ? renderError() : nullptr, Value());
}

std::shared_ptr<NSError> QVFinalRender::renderError()
{
    Value info = Value::dictionary();
    info.set(NSLocalizedDescriptionKey,
        QVImageEditorTheme::localizedString("QVImageEditor_RenderErrorMessage", "The photo could not be rendered."));
    return NSError::errorWithDomain("QVImageEditor", 1, info);
}
