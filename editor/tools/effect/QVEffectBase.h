#pragma once

#include "editor/framework/QVImageToolProtocol.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

class QVEffectDelegate;
class UIImage;
class UIView;

// The shared base of the effects, itself the "None" effect. Effects are classes, found by the same discovery as
// tools. An effect builds its controls over the image when it is initialised, reports their changes to its
// delegate and renders with the values they last set. Controls live on the main thread; applyEffect runs on a
// worker and reads only the values the controls stored, never the controls.
class QVEffectBase : public NSObject {
    QV_OBJECT(QVEffectBase, NSObject)
public:
    // Stores the node; subclasses call it first, then build their controls in `superView` (the image view's
    // superview; `imageViewFrame` is the image view's frame in it).
    virtual void initWithSuperView(
        const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo);
    // Removes the controls.
    virtual void cleanup() { }
    // Whether previews render from the reduced copy of the image.
    virtual bool needsThumbnailPreview() const { return true; }
    // The image through the effect; the base answers the image itself. Any thread.
    virtual std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const { return image; }

    std::shared_ptr<QVEffectDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVEffectDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<QVImageToolInfo> toolInfo() const { return m_toolInfo.lock(); }
    void setToolInfo(std::weak_ptr<QVImageToolInfo> toolInfo) { m_toolInfo = std::move(toolInfo); }

    // Counts the changes reported to the delegate, so a renderer can tell whether the controls moved since it
    // read them. Any thread.
    uint64_t revision() const { return m_revision.load(); }

protected:
    // Records a change and tells the delegate (main thread).
    void notifyParameterChange();

private:
    std::weak_ptr<QVEffectDelegate> m_delegate;
    std::weak_ptr<QVImageToolInfo> m_toolInfo;
    std::atomic<uint64_t> m_revision { 0 };
};

class QVEffectBaseClass : public QVImageToolProtocol {
public:
    // "<bundle>/QVEffectTool/<class name>.png", named after the receiving class.
    std::optional<std::string> defaultIconImagePath() const override;
    // The class's index in the fixed list of effects; any other class sorts after all of them (2^63).
    double defaultDockedNumber() const override;
    std::string defaultTitle() const override;
    bool isAvailable() const override { return true; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override { return {}; }
    Value optionalInfo() const override { return {}; }

protected:
    // The running system version, for the effects' availability.
    static double systemVersion();
};
