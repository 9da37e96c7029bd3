#pragma once

#include <functional>
#include <string>

class QVImageEditor;

// A preference key, the editor tool it switches, and whether the tool is searched in the whole tool tree.
struct ToolTableRow {
    // Null: the row always switches its tool off.
    const char* key;
    const char* toolClass;
    bool recursive;
};

// The order in which tools are switched off; the custom-sticker tool is never offered.
inline constexpr ToolTableRow kToolTable[] = {
    { "FILTER", "QVFilterTool", false },
    { "ADJUSTMENT", "QVAdjustmentTool", true },
    { "EFFECT", "QVEffectTool", true },
    { "BLUR", "QVBlurTool", true },
    { "ROTATE", "QVRotateTool", true },
    { "CLIPPING", "QVClippingTool", true },
    { "RESIZE", "QVResizeTool", true },
    { "CURVE", "QVToneCurveTool", true },
    { "EMOTICON", "QVEmoticonTool", true },
    { "STICKER", "QVStickerTool", true },
    { "TEXT", "QVTextTool", true },
    { "BEMO", "QVBEmoTool", true },
    { "SPLASH", "QVSplashTool", true },
    { "DRAW", "QVDrawTool", true },
    { nullptr, "QVCustomStickersTool", true },
};

// Makes the tools whose switch is off unavailable in the editor's tool tree. Call after creating the editor and
// before it is shown, so its menu is built without them. A switch that is on leaves the tool as the editor made it.
void applyToolTable(QVImageEditor& editor, const std::function<bool(const std::string& key)>& switchIsOn);
