#include "editor/framework/EditorClasses.h"

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/adjustment/QVAdjustmentTool.h"
#include "editor/tools/blur/QVBlurTool.h"
#include "editor/tools/clipping/QVClippingTool.h"
#include "editor/tools/draw/QVDrawTool.h"
#include "editor/tools/effect/EffectToolClasses.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "editor/tools/effect/QVEffectTool.h"
#include "editor/tools/filter/FilterToolClasses.h"
#include "editor/tools/filter/QVFilterBase.h"
#include "editor/tools/filter/QVFilterTool.h"
#include "editor/tools/resize/QVResizeTool.h"
#include "editor/tools/rotate/QVRotateTool.h"
#include "editor/tools/splash/QVSplashTool.h"
#include "editor/tools/sticker/QVBEmoTool.h"
#include "editor/tools/sticker/QVCustomStickersTool.h"
#include "editor/tools/sticker/QVEmoticonTool.h"
#include "editor/tools/sticker/QVStickerTool.h"
#include "editor/tools/sticker/StickerToolClasses.h"
#include "editor/tools/text/QVTextTool.h"
#include "editor/tools/text/TextToolClasses.h"
#include "editor/tools/tonecurve/QVToneCurveTool.h"
#include "editor/views/FontPickerClasses.h"
#include "editor/views/QVColorPickerView.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

namespace {

template<class Tool, class Meta> void registerTool(const char* name)
{
    ObjCRuntime::shared().registerClass<Tool, Meta>(name, QVImageToolBase::staticClass());
}

} // namespace

void qvRegisterEditorClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        Class object = NSObject::staticClass();
        runtime.registerClass<QVImageEditorTheme>("QVImageEditorTheme", object);
        runtime.registerClass<QVImageToolInfo>("QVImageToolInfo", object);
        runtime.registerClass<QVToolbarMenuItem>("QVToolbarMenuItem", UIView::staticClass());
        runtime.registerClass<QVImageEditor>("QVImageEditor", UIViewController::staticClass());
        // The root of the tool tree; its node answers the name "QVImageEditor".
        runtime.registerClass<QVImageEditorViewController, QVImageEditorViewControllerClass>(
            "QVImageEditorViewController", QVImageEditor::staticClass(), { kQVImageToolProtocol });
        runtime.registerClass<QVImageToolBase, QVImageToolBaseClass>(
            "QVImageToolBase", object, { kQVImageToolProtocol });
        runtime.registerClass<QVFilterBase, QVFilterBaseClass>(
            "QVFilterBase", object, { kQVImageToolProtocol, kQVFilterBaseProtocol });
        runtime.registerClass<QVEffectBase, QVEffectBaseClass>("QVEffectBase", object, { kQVImageToolProtocol });

        // Menu order; the sticker-type tools share a docked number and keep this order among themselves.
        registerTool<QVFilterTool, QVFilterToolClass>("QVFilterTool");
        registerTool<QVAdjustmentTool, QVAdjustmentToolClass>("QVAdjustmentTool");
        registerTool<QVEffectTool, QVEffectToolClass>("QVEffectTool");
        registerTool<QVBlurTool, QVBlurToolClass>("QVBlurTool");
        registerTool<QVRotateTool, QVRotateToolClass>("QVRotateTool");
        registerTool<QVDrawTool, QVDrawToolClass>("QVDrawTool");
        registerTool<QVSplashTool, QVSplashToolClass>("QVSplashTool");
        registerTool<QVClippingTool, QVClippingToolClass>("QVClippingTool");
        registerTool<QVResizeTool, QVResizeToolClass>("QVResizeTool");
        registerTool<QVToneCurveTool, QVToneCurveToolClass>("QVToneCurveTool");
        registerTool<QVStickerTool, QVStickerToolClass>("QVStickerTool");
        registerTool<QVBEmoTool, QVBEmoToolClass>("QVBEmoTool");
        registerTool<QVEmoticonTool, QVEmoticonToolClass>("QVEmoticonTool");
        registerTool<QVCustomStickersTool, QVCustomStickersToolClass>("QVCustomStickersTool");
        registerTool<QVTextTool, QVTextToolClass>("QVTextTool");
        qvRegisterFilterToolClasses();
        qvRegisterEffectToolClasses();
        qvRegisterClippingToolClasses();
        qvRegisterToneCurveToolClasses();
        qvRegisterResizeToolClasses();
        qvRegisterRotateToolClasses();
        qvRegisterStickerToolClasses();
        qvRegisterBlurToolClasses();
        qvRegisterTextToolClasses();
        qvRegisterColorPickerViewClasses();
        qvRegisterFontPickerClasses();
    });
}
