#pragma once

#include "editor/framework/QVImageToolBase.h"

#include <functional>
#include <memory>

class NSError;
class UIActivityIndicatorView;
class UIImage;
class UIView;

// A tool's final render, for OK. The tool executes from here until the answer: the busy indicator shows, the render
// runs on a worker from values taken on the main thread, and the editor is answered on the main thread with the
// image. When there was nothing to render or the render gave nothing, the answer is the error that OK shows; the
// indicator then goes and the tool takes changes again, so the person can change something, retry or go Back.
// A tool without an editor has no one to tell and answers nothing.
//
// A member of its tool, which it refers to; workers hold neither. Main thread only.
class QVFinalRender {
public:
    // Runs on a worker and gives the full-size result, or nothing. Whatever it holds is let go on the main thread.
    using Render = std::function<std::shared_ptr<UIImage>()>;

    // Where the busy indicator shows while the render runs.
    class Indicator {
    public:
        // No indicator.
        static Indicator none() { return Indicator(Place::None, {}); }
        // Centred on the centre of the editor's root view, in it.
        static Indicator overEditor() { return Indicator(Place::OverEditor, {}); }
        // Centred in `view`'s bounds, in it; none once the view is gone.
        static Indicator centredIn(const std::shared_ptr<UIView>& view) { return Indicator(Place::InView, view); }

    private:
        friend class QVFinalRender;
        enum class Place { None, OverEditor, InView };
        Indicator(Place place, std::weak_ptr<UIView> view)
            : m_place(place)
            , m_view(std::move(view))
        {
        }
        Place m_place { Place::None };
        std::weak_ptr<UIView> m_view;
    };

    explicit QVFinalRender(QVImageToolBase& tool);
    QVFinalRender(const QVFinalRender&) = delete;
    QVFinalRender& operator=(const QVFinalRender&) = delete;

    // Runs `render` for `completion`; `landed` runs just before a result is handed over while the tool is still
    // current.
    void execute(
        QVImageToolCompletionBlock completion, Render render, Indicator indicator, std::function<void()> landed = {});
    // From the tool's cleanup: the indicator goes, and one still on its way is not shown.
    void cleanup();

    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_indicatorView; }

    // Answers at once with an image the tool already has, or with the error when it has none.
    static void answer(
        const QVImageToolBase& tool, const QVImageToolCompletionBlock& completion, std::shared_ptr<UIImage> image);
    // The error of a render that could not be made.
    static std::shared_ptr<NSError> renderError();

private:
    void showIndicator(const Indicator& indicator);
    void failed();

    QVImageToolBase& m_tool;
    std::shared_ptr<UIActivityIndicatorView> m_indicatorView;
};
