/*
 * Forwards the facade's creators to the view controller that does the editing, so a caller needs
 * only the public type to make an editor. The theme getter hands out the process-wide theme, the
 * same object for each editor.
 */
#include "editor/framework/QVImageEditor.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"

std::shared_ptr<QVImageEditor> QVImageEditor::create() { return QVImageEditorViewController::create(); }

std::shared_ptr<QVImageEditor> QVImageEditor::initWithImage(
    const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate)
{
    return QVImageEditorViewController::createWithImage(image, std::move(delegate));
}

std::shared_ptr<QVImageEditor> QVImageEditor::initWithDelegate(std::weak_ptr<QVImageEditorDelegate> delegate)
{
    return QVImageEditorViewController::createWithDelegate(std::move(delegate));
}

std::shared_ptr<QVImageEditorTheme> QVImageEditor::theme() const { return QVImageEditorTheme::theme(); }
