#include "editor/framework/QVImageToolBase.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/UIDevice+SystemVersion.h"

#include <array>
#include <mutex>

namespace {

std::mutex& readerLock()
{
    static std::mutex lock;
    return lock;
}

QVImageToolBase::ShownImageReader& shownImageReader()
{
    static QVImageToolBase::ShownImageReader reader;
    return reader;
}

} // namespace

void QVImageToolBase::initWithImageEditor(
    std::weak_ptr<QVImageEditorViewController> editor, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    m_editor = std::move(editor);
    m_toolInfo = std::move(toolInfo);
}

void QVImageToolBase::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    if (!completionBlock)
        return;
    std::shared_ptr<UIImage> image;
    ShownImageReader reader;
    {
        std::lock_guard lock(readerLock());
        reader = shownImageReader();
    }
    if (auto editor = m_editor.lock(); editor && reader)
        image = reader(*editor);
    completionBlock(std::move(image), nullptr, Value());
}

void QVImageToolBase::setShownImageReader(ShownImageReader reader)
{
    std::lock_guard lock(readerLock());
    shownImageReader() = std::move(reader);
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
    for (size_t i = 0; i < kStockTools.size(); ++i) {
        if (name() == kStockTools[i])
            return static_cast<double>(i);
    }
    return kQVNotFoundDockedNumber;
}

double QVImageToolBaseClass::systemVersion() { return iosVersionQuillora(); }
