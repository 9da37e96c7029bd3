#pragma once

#include "platform/uikit/UINavigationController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MFMailComposeViewController;
class UIBarButtonItem;
class UILabel;
class UITextView;

// The device's numbers.
enum class MFMailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    // The composer stays on screen until the delegate dismisses it. `error` describes a failed send.
    virtual void mailComposeControllerDidFinishWithResult(
        MFMailComposeViewController& controller, MFMailComposeResult result, const std::optional<std::string>& error)
        = 0;
};

// The device's mail composer: a screen with the recipients, the subject and an editable body, Cancel and Send.
// The device has a mail account when its accounts file names one with a valid address; Send writes the message,
// from that account, atomically into the device's outbox as an Internet message file (see MailMessage), where the
// device's mail service would pick it up.
class MFMailComposeViewController : public UINavigationController {
    QV_OBJECT(MFMailComposeViewController, UINavigationController)
public:
    // {"Accounts": [{"EmailAddress": "...", "FullName": "..."}]}; the first account with a valid address sends.
    static constexpr const char* kAccountsPath = "/var/mobile/Library/Mail/Accounts.plist";
    static constexpr const char* kOutboxPath = "/var/mobile/Library/Mail/Outbox";

    static bool canSendMail();
    static std::shared_ptr<MFMailComposeViewController> create();
    MFMailComposeViewController();
    ~MFMailComposeViewController() override;

    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const
    {
        return m_mailComposeDelegate.lock();
    }
    void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate)
    {
        m_mailComposeDelegate = std::move(delegate);
    }

    const std::vector<std::string>& toRecipients() const { return m_toRecipients; }
    void setToRecipients(std::vector<std::string> recipients);
    const std::string& subject() const { return m_subject; }
    void setSubject(std::string subject);
    // The body as the person left it (the text view's text once it shows).
    std::string messageBody() const;
    bool isBodyHTML() const { return m_bodyIsHTML; }
    // An HTML body is sent as its text: the composer writes plain-text mail only.
    void setMessageBody(std::string body, bool isHTML);

    // The bar buttons' actions.
    void send();
    void cancel();
    // The device path of the last message Send wrote.
    const std::optional<std::string>& sentMessagePath() const { return m_sentMessagePath; }

    void viewDidLoad() override;

private:
    void sendTapped(UIBarButtonItem* sender);
    void cancelTapped(UIBarButtonItem* sender);
    void finish(MFMailComposeResult result, std::optional<std::string> error);
    void refreshFields();

    std::weak_ptr<MFMailComposeViewControllerDelegate> m_mailComposeDelegate;
    std::vector<std::string> m_toRecipients;
    std::string m_subject;
    std::string m_body;
    bool m_bodyIsHTML { false };
    std::optional<std::string> m_sentMessagePath;
    std::shared_ptr<UIViewController> m_screen;
    std::shared_ptr<UILabel> m_toLabel;
    std::shared_ptr<UILabel> m_subjectLabel;
    std::shared_ptr<UITextView> m_bodyView;
};
