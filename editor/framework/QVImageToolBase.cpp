/*
 * Gives a tool its stock answer on OK, its render bookkeeping, and the class-side defaults that
 * place it in the menu. A render starts by taking a number from the editor; the number travels in
 * the worker's ticket, and the result runs on the main queue only if editor, tool and number still
 * match there. The editor is held weakly, so it is locked on each use, and once it is gone the
 * answers fall back to 0, false or no image.
 */
#include "editor/framework/QVImageToolBase.h"

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIDevice+SystemVersion.h"
#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIImageView.h"

#include <array>

void QVImageToolBase::initWithImageEditor(
    std::weak_ptr<QVImageEditorViewController> editor, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    m_editor = std::move(editor);
    m_toolInfo = std::move(toolInfo);
}

void QVImageToolBase::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    std::shared_ptr<UIImage> image;
    if (auto editor = m_editor.lock(); editor && editor->imageView())
        image = editor->imageView()->image();
    QVFinalRender::answer(*this, completionBlock, std::move(image));
}

uint64_t QVImageToolBase::beginRender()
{
    auto editor = m_editor.lock();
    uint64_t generation = editor ? editor->beginGeneration(*this) : 0;
    // On 0 the tool keeps its last real number, though the caller still receives the 0.
    if (generation)
        m_generation = generation;
    return generation;
}

bool QVImageToolBase::isCurrentGeneration(uint64_t generation) const
{
    auto editor = m_editor.lock();
    return editor && editor->isCurrent(*this, generation);
}

void QVImageToolBase::RenderTicket::deliver(std::function<void()> deliver) const
{
    if (!deliver)
        return;
    // Neither the editor nor the tool is locked here: this may run on a worker thread, which must never end up
    // releasing them.
    dispatch_async(dispatch_get_main_queue(), [ticket = *this, deliver = std::move(deliver)] {
        // Tested on arrival, not when queued, because the tool may end or begin a newer render
        // while the block waits.
        if (ticket.isCurrent())
            deliver();
    });
}

bool QVImageToolBase::RenderTicket::isCurrent() const
{
    auto strongEditor = editor.lock();
    auto strongTool = tool.lock();
    if (!strongEditor || !strongTool || !strongEditor->currentTool())
        return false;
    const auto& current = strongEditor->currentTool();
    // The ticket knows its tool only as an NSObject, so the current tool is upcast to compare
    // identity. The number is still needed, since the same tool may have begun another render.
    return static_cast<const NSObject*>(current.get()) == strongTool.get()
        && strongEditor->isCurrent(*current, generation);
}

std::shared_ptr<UIImage> QVImageToolBase::imageForKey(const std::string&, const std::string& defaultImageName) const
{
    return QVImageEditorTheme::imageNamed(getClass(), defaultImageName);
}

std::optional<std::string> QVImageToolBaseClass::defaultIconImagePath() const
{
    return std::string(kQVEditorBundlePath) + "/" + name() + "/black/icon.png";
}

double QVImageToolBaseClass::defaultDockedNumber() const
{
    static constexpr std::array<const char*, 7> kStockTools { "QVFilterTool", "QVAdjustmentTool", "QVEffectTool",
        "QVBlurTool", "QVRotateTool", "QVClippingTool", "QVToneCurveTool" };
    // The match is on the exact name: QVFilterTool gets 0 and QVToneCurveTool 6, while a subclass
    // under another name goes to the end.
    for (size_t i = 0; i < kStockTools.size(); ++i) {
        if (name() == kStockTools[i])
            return static_cast<double>(i);
    }
    return kQVNotFoundDockedNumber;
}

double QVImageToolBaseClass::systemVersion() { return iosVersionQuillora(); }
