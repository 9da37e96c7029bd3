/*
 * Shows a mail composition screen and turns what it holds into a message file in the outbox.
 * create() wires the bar buttons to the composer and sets up the inner screen, viewDidLoad()
 * builds the fields, and the setters store their values and pass them on to whichever views exist,
 * so they can run before or after loading. send() looks up the account, has MailMessage format the
 * text and writes the file. Both send() and cancel() end in finish(), which hands the outcome to
 * the delegate.
 */
#include "platform/services/MFMailComposeViewController.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/services/MailMessage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITextView.h"

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace {

constexpr CGFloat kFieldHeight = 44;

struct Account {
    std::string address;
    std::string name;
};

// Reads the accounts file afresh on each call and takes the first entry whose address passes
// MailMessage::isValidAddress(), skipping entries before it that fail. A missing full name becomes
// an empty string, which MailMessage leaves out of the From header.
std::optional<Account> sendingAccount()
{
    const auto accounts = qv::dictionaryWithContentsOfFile(MFMailComposeViewController::kAccountsPath);
    if (!accounts)
        return std::nullopt;
    const Value& list = (*accounts)["Accounts"];
    for (size_t i = 0; i < list.count(); ++i) {
        const auto address = list[i]["EmailAddress"].asString();
        if (address && MailMessage::isValidAddress(*address))
            return Account { *address, list[i]["FullName"].asString().value_or("") };
    }
    return std::nullopt;
}

std::string join(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const auto& text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// Unique within the outbox: the time, this process and a counter.
std::string messageFileName(double now)
{
    // The counter separates messages made within the same millisecond and, being atomic, gives
    // concurrent callers different numbers. With now = 12.5 the first name is 12500, the process
    // id and 1, joined by hyphens.
    static std::atomic<unsigned> counter { 0 };
    return std::to_string(static_cast<long long>(now * 1000)) + "-" + std::to_string(::getpid()) + "-"
        + std::to_string(++counter) + ".eml";
}

std::shared_ptr<UILabel> fieldLabel(CGFloat top, CGFloat width)
{
    auto label = std::make_shared<UILabel>(CGRectMake(15, top, width - 30, kFieldHeight));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::darkGrayColor());
    return label;
}

} // namespace

// send() repeats this lookup, since the accounts file can change after the check.
bool MFMailComposeViewController::canSendMail() { return sendingAccount().has_value(); }

MFMailComposeViewController::MFMailComposeViewController() = default;
MFMailComposeViewController::~MFMailComposeViewController() = default;

// The button targets take a shared pointer to the composer, which does not exist yet inside a
// constructor. A composer made without this call has no m_screen, and viewDidLoad() then builds no
// fields.
std::shared_ptr<MFMailComposeViewController> MFMailComposeViewController::create()
{
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->m_screen = std::make_shared<UIViewController>();
    auto item = composer->m_screen->navigationItem();
    auto cancel = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel);
    cancel->setTarget(composer, &MFMailComposeViewController::cancelTapped);
    item->setLeftBarButtonItem(cancel);
    auto send = UIBarButtonItem::initWithTitle("Send", UIBarButtonItemStyle::Done);
    send->setTarget(composer, &MFMailComposeViewController::sendTapped);
    item->setRightBarButtonItem(send);
    item->setTitle("New Message");
    composer->setViewControllers({ composer->m_screen });
    return composer;
}

void MFMailComposeViewController::viewDidLoad()
{
    UINavigationController::viewDidLoad();
    if (!m_screen)
        return;
    auto page = m_screen->view();
    page->setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = page->bounds().size.width;
    const CGFloat top = 64;
    m_toLabel = fieldLabel(top, width);
    m_subjectLabel = fieldLabel(top + kFieldHeight, width);
    for (const auto& label : { m_toLabel, m_subjectLabel }) {
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        page->addSubview(label);
        // The hairline sits on the label's bottom edge: the first label starts at 64, so its rule
        // is at 64 + 44 - 0.5 = 107.5, and the second one's is at 151.5.
        auto rule
            = std::make_shared<UIView>(CGRectMake(15, label->frame().origin.y + kFieldHeight - 0.5, width - 15, 0.5));
        rule->setBackgroundColor(UIColor::lightGrayColor());
        rule->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        page->addSubview(rule);
    }
    // 64 + 2 * 44 + 4 puts the body at 156. The height below is clamped, so a page shorter than
    // that gives a text view of height 0 rather than a negative one.
    const CGFloat bodyTop = top + 2 * kFieldHeight + 4;
    m_bodyView = std::make_shared<UITextView>(
        CGRectMake(10, bodyTop, width - 20, std::max<CGFloat>(0, page->bounds().size.height - bodyTop)));
    m_bodyView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_bodyView->setFont(UIFont::systemFontOfSize(15));
    page->addSubview(m_bodyView);
    // Values set before the views existed reach them here.
    refreshFields();
}

// Each view is tested on its own because the setters may run before viewDidLoad() has made it.
void MFMailComposeViewController::refreshFields()
{
    if (m_screen)
        m_screen->navigationItem()->setTitle(m_subject.empty() ? "New Message" : m_subject);
    if (m_toLabel)
        m_toLabel->setText("To: " + join(m_toRecipients));
    if (m_subjectLabel)
        m_subjectLabel->setText("Subject: " + m_subject);
    if (m_bodyView)
        m_bodyView->setText(m_body);
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    m_toRecipients = std::move(recipients);
    refreshFields();
}

void MFMailComposeViewController::setSubject(std::string subject)
{
    m_subject = std::move(subject);
    refreshFields();
}

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML)
{
    m_body = std::move(body);
    m_bodyIsHTML = isHTML;
    refreshFields();
}

std::string MFMailComposeViewController::messageBody() const { return m_bodyView ? m_bodyView->text() : m_body; }

void MFMailComposeViewController::sendTapped(UIBarButtonItem*) { send(); }
void MFMailComposeViewController::cancelTapped(UIBarButtonItem*) { cancel(); }

void MFMailComposeViewController::send()
{
    const auto account = sendingAccount();
    if (!account) {
        finish(MFMailComposeResult::Failed, "The device has no mail account.");
        return;
    }
    // One reading of the clock serves both the Date header and the file name.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    MailMessage message;
    message.fromAddress = account->address;
    message.fromName = account->name;
    message.toAddresses = m_toRecipients;
    message.subject = m_subject;
    message.body = messageBody();
    message.date = now;
    // sendingAccount() has already checked the sender, so an empty result here comes from the
    // recipients: there are none, or one of them fails isValidAddress().
    const auto text = message.text();
    if (!text) {
        finish(MFMailComposeResult::Failed, "A recipient is not a valid address.");
        return;
    }
    const std::string path = std::string(kOutboxPath) + "/" + messageFileName(now);
    if (!qv::createDirectory(kOutboxPath, true) || !qv::writeFileAtomically(path, *text)) {
        NSLog("Mail: the message could not be written to the outbox");
        finish(MFMailComposeResult::Failed, "The message could not be written to the outbox.");
        return;
    }
    // Stored before finish(), so the delegate can already read sentMessagePath() in its callback.
    // A failed or cancelled attempt leaves an earlier path in place.
    m_sentMessagePath = path;
    finish(MFMailComposeResult::Sent, std::nullopt);
}

void MFMailComposeViewController::cancel() { finish(MFMailComposeResult::Cancelled, std::nullopt); }

// The delegate is held weakly and may be gone by now; the locked pointer keeps it alive for the
// length of the callback.
void MFMailComposeViewController::finish(MFMailComposeResult result, std::optional<std::string> error)
{
    auto delegate = m_mailComposeDelegate.lock();
    if (!delegate) {
        // Nobody would ever take the composer away.
        dismissViewControllerAnimated(true);
        return;
    }
    delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}
