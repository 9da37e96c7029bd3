#pragma once

#include "editor/framework/QVImageToolProtocol.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NSError;
class QVImageEditorViewController;
class QVImageToolInfo;
class UIImage;

// What a tool hands back when asked for its result: the new image and no error on success, no image and an error
// on failure, neither when there is nothing to apply. The dictionary is always null.
using QVImageToolCompletionBlock
    = std::function<void(std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error, Value userInfo)>;

// The base of every editor tool. The editor owns the tool and the tree owns the node, so the tool holds both
// weakly. The editor drives it: initWithImageEditor, setup when it becomes current, executeWithCompletionBlock on
// OK, cleanup when it stops being current.
class QVImageToolBase : public NSObject {
    QV_OBJECT(QVImageToolBase, NSObject)
public:
    void initWithImageEditor(
        std::weak_ptr<QVImageEditorViewController> editor, std::weak_ptr<QVImageToolInfo> toolInfo);

    virtual void setup() { }
    virtual void cleanup() { }
    // The base answers at once, on the caller's thread, with the image the editor shows (an error when it shows
    // none). Tools answer exactly once, on the main thread.
    virtual void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock);

    // The file of that name in this tool's own folder of the resource bundle. The key is not consulted.
    std::shared_ptr<UIImage> imageForKey(const std::string& key, const std::string& defaultImageName) const;

    std::shared_ptr<QVImageEditorViewController> editor() const { return m_editor.lock(); }
    void setEditor(std::weak_ptr<QVImageEditorViewController> editor) { m_editor = std::move(editor); }
    std::shared_ptr<QVImageToolInfo> toolInfo() const { return m_toolInfo.lock(); }
    void setToolInfo(std::weak_ptr<QVImageToolInfo> toolInfo) { m_toolInfo = std::move(toolInfo); }

    // Render generations (see QVImageEditorViewController). A tool begins a generation for each preview and hands
    // the result back with its ticket, so a result that is stale by the time it arrives (the tool ended, or a newer
    // render began) is dropped instead of reaching the image view. QVPreviewRenderer and QVFinalRender do this for
    // the tools.
    // The generation the tool began last; the editor stamps one when the tool becomes current.
    uint64_t generation() const { return m_generation; }
    void setGeneration(uint64_t generation) { m_generation = generation; }
    // A new generation from the editor, making this tool's earlier renders stale; 0 when the tool is not current.
    uint64_t beginRender();
    // Whether a result of `generation` may still be applied now (main thread).
    bool isCurrentGeneration(uint64_t generation) const;

    // What a worker carries to hand a result back: it holds neither the tool nor the editor, so a worker that
    // finishes after the tool ended cannot keep them alive or release them off the main thread.
    struct RenderTicket {
        std::weak_ptr<QVImageEditorViewController> editor;
        std::weak_ptr<NSObject> tool;
        uint64_t generation { 0 };
        // From any thread: runs `deliver` on the main queue if the ticket is still current by then.
        void deliver(std::function<void()> deliver) const;
        // Main thread: the tool is the editor's current one and this is still its latest render.
        bool isCurrent() const;
    };
    // A ticket for a new render (beginRender), or for `generation`.
    RenderTicket beginRenderTicket() { return renderTicket(beginRender()); }
    RenderTicket renderTicket(uint64_t generation)
    {
        return { m_editor, std::weak_ptr<NSObject>(weak_from_this()), generation };
    }

    // From OK until the tool's answer: no preview starts meanwhile, as it could only be stale. Kept by the final
    // render helper (QVFinalRender).
    bool isExecuting() const { return m_executing; }
    void setExecuting(bool executing) { m_executing = executing; }

private:
    std::weak_ptr<QVImageEditorViewController> m_editor;
    std::weak_ptr<QVImageToolInfo> m_toolInfo;
    uint64_t m_generation { 0 };
    bool m_executing { false };
};

// The class side of QVImageToolBase, with the defaults every tool inherits.
class QVImageToolBaseClass : public QVImageToolProtocol {
public:
    // "<bundle>/<class name>/black/icon.png", named after the receiving class.
    std::optional<std::string> defaultIconImagePath() const override;
    // The class's index in the fixed list of stock tools; any other class sorts after all of them (2^63).
    double defaultDockedNumber() const override;
    std::string defaultTitle() const override { return "DefaultTitle"; }
    bool isAvailable() const override { return false; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override { return {}; }
    Value optionalInfo() const override { return {}; }

protected:
    // The system version as a number ("8.1.2" reads 8.1), widened from single precision as the device did.
    static double systemVersion();
};

inline constexpr const char* kQVEditorBundlePath = "/Library/Application Support/Quillora8/Quillora8.bundle";
// The not-found index converted to a docked number: after every tool with a finite position.
inline constexpr double kQVNotFoundDockedNumber = 9223372036854775808.0;
