/*
 * Enters the editor's classes in the shared runtime, once per process. The order of the calls is
 * part of the behaviour: QVClassList lists subclasses in the order the runtime returns them, so
 * moving a line can move a tool in what is discovered. The framework types and the filter and
 * effect bases go in first, then the tools, then the helper functions that add the classes
 * belonging to single tools and to the colour and font pickers.
 */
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

void qvRegisterEditorClasses()
{
    static std::once_flag once;
    // Threads that arrive while the registration runs wait for it to end, so on return the classes
    // are in place for each caller. If the block throws, the flag stays unset and the next call
    // starts again from the top. Nothing called from inside the block may call this function, as
    // it would wait on itself.
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVImageEditorTheme>();
        runtime.registerClass<QVImageToolInfo>();
        runtime.registerClass<QVToolbarMenuItem>();
        runtime.registerClass<QVImageEditor>();
        // The root of the tool tree; its node answers the name "QVImageEditor".
        runtime.registerClass<QVImageEditorViewController, QVImageEditorViewControllerClass>({ kQVImageToolProtocol });
        // The bases are registered with their protocols listed, while the tools below pass none; a
        // new base has to name its own.
        runtime.registerClass<QVImageToolBase, QVImageToolBaseClass>({ kQVImageToolProtocol });
        // The only entry with two protocols: filters are marked as tools and as filters.
        runtime.registerClass<QVFilterBase, QVFilterBaseClass>({ kQVImageToolProtocol, kQVFilterBaseProtocol });
        runtime.registerClass<QVEffectBase, QVEffectBaseClass>({ kQVImageToolProtocol });

        // Menu order; the sticker-type tools share a docked number and keep this order among themselves.
        runtime.registerClass<QVFilterTool, QVFilterToolClass>();
        runtime.registerClass<QVAdjustmentTool, QVAdjustmentToolClass>();
        runtime.registerClass<QVEffectTool, QVEffectToolClass>();
        runtime.registerClass<QVBlurTool, QVBlurToolClass>();
        runtime.registerClass<QVRotateTool, QVRotateToolClass>();
        runtime.registerClass<QVDrawTool, QVDrawToolClass>();
        runtime.registerClass<QVSplashTool, QVSplashToolClass>();
        runtime.registerClass<QVClippingTool, QVClippingToolClass>();
        runtime.registerClass<QVResizeTool, QVResizeToolClass>();
        runtime.registerClass<QVToneCurveTool, QVToneCurveToolClass>();
        runtime.registerClass<QVStickerTool, QVStickerToolClass>();
        runtime.registerClass<QVBEmoTool, QVBEmoToolClass>();
        runtime.registerClass<QVEmoticonTool, QVEmoticonToolClass>();
        runtime.registerClass<QVCustomStickersTool, QVCustomStickersToolClass>();
        runtime.registerClass<QVTextTool, QVTextToolClass>();
        // These come after the whole tool list, so a class added by a helper ranks behind the
        // tools themselves. A new tool belongs in the list above, at its menu position.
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
