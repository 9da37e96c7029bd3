#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>

class PSSpecifier;

// A settings screen: a plain view controller that a list pushes for a link row, told which row opened it.
class PSViewController : public UIViewController {
    QV_OBJECT(PSViewController, UIViewController)
public:
    PSViewController() = default;

    const std::shared_ptr<PSSpecifier>& specifier() const { return m_specifier; }
    virtual void setSpecifier(std::shared_ptr<PSSpecifier> specifier) { m_specifier = std::move(specifier); }
    // The list that pushed this screen; held weakly.
    std::shared_ptr<PSViewController> parentController() const { return m_parentController.lock(); }
    void setParentController(const std::shared_ptr<PSViewController>& parent) { m_parentController = parent; }

private:
    std::shared_ptr<PSSpecifier> m_specifier;
    std::weak_ptr<PSViewController> m_parentController;
};
