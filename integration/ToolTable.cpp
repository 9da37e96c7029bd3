/*
 * Walks the tool table against the editor's tool tree and switches off what the preferences do not
 * allow.
 */
#include "integration/ToolTable.h"

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageToolInfo.h"

void applyToolTable(QVImageEditor& editor, const std::function<bool(const std::string& key)>& switchIsOn)
{
    auto root = editor.toolInfo();
    if (!root)
        return;
    for (const auto& row : kToolTable) {
        // An empty function counts as every switch being off.
        if (row.key && switchIsOn && switchIsOn(row.key))
            continue;
        if (auto node = root->subToolInfoWithToolName(row.toolClass, row.recursive))
            node->setAvailable(false);
    }
}
