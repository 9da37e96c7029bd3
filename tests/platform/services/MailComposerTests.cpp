/*
 * Checks that a mail becomes message text whose header no subject, name or address can break, and
 * that the composer sends from the stored account into the outbox. The helpers at the top are a
 * small mail reader of their own: they split the text at CRLF, join folded header lines and undo
 * base64 and quoted-printable, so most tests compare meaning and not the exact encoding. The
 * composer tests run on top of the services fixture; the account file has to be written before a
 * send can succeed. Outcomes arrive through one recorder shared by the composers of a test, so a
 * test clears it between sends.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/services/MailMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits at CRLF pairs only, so a lone "\r" or "\n" stays inside its line. What follows the last
// pair is kept as well: "a\r\n" gives "a" and an empty string, and an empty text gives one empty
// line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        result.push_back(text.substr(at, end - at));
    result.push_back(text.substr(at));
    return result;
}

// Ends before the first empty line. Without one, find answers npos and the whole message counts as
// header.
std::string headerBlock(const std::string& message) { return message.substr(0, message.find("\r\n\r\n")); }

// The header fields, continuation lines unfolded.
std::vector<std::string> fields(const std::string& message)
{
    std::vector<std::string> result;
    for (const auto& line : lines(headerBlock(message))) {
        // The leading space of a continuation stays in the joined value, so a folded plain value
        // does not read back the same as an unfolded one. Only a space marks a continuation here,
        // not a tab.
        if (!line.empty() && line[0] == ' ' && !result.empty())
            result.back() += line;
        else
            result.push_back(line);
    }
    return result;
}

// Answers the value of the first field with this exact, case-sensitive name. The marker for a
// missing field differs from an empty value, so a comparison can't mistake one for the other.
std::string field(const std::string& message, const std::string& name)
{
    for (const auto& line : fields(message))
        if (line.rfind(name + ": ", 0) == 0)
            return line.substr(name.size() + 2);
    return "<absent>";
}

// Collects six bits per digit and emits a byte whenever eight are ready. "TWE=" gives 19, 22, 4:
// after 12 bits the top eight are 77 ('M'), four stay behind, six more make ten and yield 97
// ('a'), and the last two bits are dropped.
std::string decodeBase64(const std::string& text)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const size_t value = digits.find(c);
        // Padding, spaces and line breaks are no digits and are passed over without touching the
        // bit count.
        if (value == std::string::npos)
            continue;
        group = (group << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The group is never cleared: old bits move up and out of the unsigned value, and the
            // mask cuts off those already emitted.
            out.push_back(char((group >> bits) & 0xFF));
        }
    }
    return out;
}

// The words' text of a header value made of encoded words.
std::string decodeWords(const std::string& value)
{
    std::string out;
    for (size_t at = 0; (at = value.find("=?utf-8?B?", at)) != std::string::npos;) {
        // The opening mark is 10 characters long, so the search for the closing one starts after
        // it. Text between two words, such as the space left by folding, is dropped.
        const size_t end = value.find("?=", at + 10);
        out += decodeBase64(value.substr(at + 10, end - at - 10));
        at = end + 2;
    }
    return out;
}

// Undoes the three forms in turn: a "=" at a line end joins two lines, "=3D" becomes the byte
// 0x3D, and a CRLF becomes "\n". Other bytes pass through.
std::string decodeQuotedPrintable(const std::string& body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // This has to be tested before the hex form, since both begin with "=" and stoi would
        // throw on "\r\n".
        if (body.compare(i, 3, "=\r\n") == 0) {
            // With the loop's own step this passes over all three characters.
            i += 2;
        } else if (body[i] == '=' && i + 2 < body.size()) {
            out.push_back(char(std::stoi(body.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else if (body.compare(i, 2, "\r\n") == 0) {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(body[i]);
        }
    }
    return out;
}

// Every line ends CRLF, is at most 998 bytes, and each header line is a field or a continuation.
void expectWellFormed(const std::string& message, const std::string& what)
{
    // The two checks together mean that CR and LF occur only as a pair, in that order.
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n') {
            EXPECT_TRUE(i > 0 && message[i - 1] == '\r') << what << ": bare line feed at " << i;
        }
        if (message[i] == '\r') {
            EXPECT_TRUE(i + 1 < message.size() && message[i + 1] == '\n') << what << ": bare return at " << i;
        }
    }
    for (const auto& line : lines(message)) {
        EXPECT_LE(line.size(), 998u) << what;
    }
    // A value that broke out of its field would show up here as a name such as "Bcc". A line
    // without a colon is taken whole as its name, so it fails too.
    const std::vector<std::string> known = { "From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
        "Content-Type", "Content-Transfer-Encoding" };
    for (const auto& line : fields(message)) {
        const std::string name = line.substr(0, line.find(':'));
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << what << ": unexpected header " << line;
    }
}

// Builds a mail that is valid as it stands, so a test changes just the part it is about. The fixed
// time lets the body test compare the whole Date field.
MailMessage message(std::string subject, std::string body = "Hello")
{
    MailMessage mail;
    mail.fromAddress = "me@device.example";
    mail.fromName = "Device Owner";
    mail.toAddresses = { "support@ovantrex.example" };
    mail.subject = std::move(subject);
    mail.body = std::move(body);
    mail.date = 1400000000;
    return mail;
}

TEST(MailMessage, HeaderValuesNeverStartAnotherHeader)
{
    struct Case {
        const char* what;
        std::string subject;
        std::string expected;
    };
    // Each CR and each LF turns into one space, so "\r\n" leaves two and a lone "\r" leaves one.
    // The 3000-letter subject can't fit in a line of 998 bytes, and the last case puts one
    // two-byte character in the middle of plain letters.
    const Case cases[] = {
        { "plain", "Info Page Prefs [Quillora8Prefs]", "Info Page Prefs [Quillora8Prefs]" },
        { "injected header", "Hi\r\nBcc: evil@example.org", "Hi  Bcc: evil@example.org" },
        { "injected body", "Hi\n\nGotcha", "Hi  Gotcha" },
        { "bare return", "Hi\rX-Spam: yes", "Hi X-Spam: yes" },
        { "Arabic", "معلومات الجهاز", "معلومات الجهاز" },
        { "very long", std::string(3000, 'x'), std::string(3000, 'x') },
        { "long Arabic", std::string(200, 'a') + "\xD9\x85" + std::string(200, 'b'),
            std::string(200, 'a') + "\xD9\x85" + std::string(200, 'b') },
    };
    for (const auto& c : cases) {
        auto mail = message(c.subject);
        // The sender's name gets the same treatment in every case, and its quotes must come out
        // escaped with a backslash.
        mail.fromName = "Owner\r\nBcc: evil@example.org \"quoted\"";
        const auto text = mail.text();
        ASSERT_TRUE(text) << c.what;
        expectWellFormed(*text, c.what);
        const std::string subject = field(*text, "Subject");
        // Both a plain and an encoded subject are accepted. The very long one can only pass
        // encoded: plain, it would exceed the line limit, or folding would leave spaces in the
        // joined value.
        EXPECT_EQ(subject.find("=?utf-8?B?") == 0 ? decodeWords(subject) : subject, c.expected) << c.what;
        EXPECT_EQ(field(*text, "From"), "\"Owner  Bcc: evil@example.org \\\"quoted\\\"\" <me@device.example>");
    }
}

TEST(MailMessage, OnlyPlainAddressesAreRecipients)
{
    struct Case {
        std::string address;
        bool valid;
    };
    // Just the bare form passes: one "@", something on both sides, no empty part between dots, and
    // no display name, list, quotes or line break.
    const Case cases[] = { { "support@ovantrex.example", true }, { "first.last+tag@mail.example.org", true },
        { "support@ovantrex.example\r\nBcc: evil@example.org", false }, { "Name <support@ovantrex.example>", false },
        { "a@b, c@d", false }, { "@ovantrex.example", false }, { "support@", false }, { "no-at-sign", false },
        { "a..b@ovantrex.example", false }, { "a@ovantrex..example", false }, { "\"quoted\"@ovantrex.example", false },
        { "", false } };
    for (const auto& c : cases) {
        EXPECT_EQ(MailMessage::isValidAddress(c.address), c.valid) << c.address;
        auto mail = message("Subject");
        mail.toAddresses = { c.address };
        // The message must refuse exactly what the address check refuses, so no bad address
        // reaches the To field.
        EXPECT_EQ(mail.text().has_value(), c.valid) << c.address;
    }
    auto nobody = message("Subject");
    nobody.toAddresses.clear();
    EXPECT_FALSE(nobody.text());
}

TEST(MailMessage, TheBodyComesBackWhateverItHolds)
{
    // The bodies cover lines too long to send unbroken, a row of "=" that each need escaping,
    // spaces and tabs before a line end, text outside ASCII, a line with a single dot, and no text
    // at all.
    const std::string bodies[] = {
        "Don't delete any information here\n---------------------------------\niPhone OS: 8.1\nDevice Type: iPhone 5S "
        "(GSM)\n\n[Write your message here]",
        std::string(2500, 'y') + "\n" + std::string(80, '='),
        "trailing spaces   \nand tabs\t\nعربي ✓\n.\nFrom the start",
        "",
    };
    for (const auto& body : bodies) {
        const auto text = message("Subject", body).text();
        ASSERT_TRUE(text);
        expectWellFormed(*text, body.substr(0, 20));
        // Skips the four bytes of the empty line that ends the header.
        const std::string encoded = text->substr(text->find("\r\n\r\n") + 4);
        // The message closes the body with a line break of its own, so even an empty body decodes
        // to "\n".
        EXPECT_EQ(decodeQuotedPrintable(encoded), body + "\n");
        EXPECT_EQ(field(*text, "Content-Transfer-Encoding"), "quoted-printable");
    }
    EXPECT_EQ(field(*message("Subject").text(), "Date"), "Tue, 13 May 2014 16:53:20 +0000");
}

// Appends each result, so comparing the whole vector also catches a result that is reported twice.
// The error is that of the latest report, and empty if that had none.
struct ResultRecorder : MFMailComposeViewControllerDelegate {
    void mailComposeControllerDidFinishWithResult(
        MFMailComposeViewController&, MFMailComposeResult result, const std::optional<std::string>& error) override
    {
        results.push_back(result);
        lastError = error;
    }
    std::vector<MFMailComposeResult> results;
    std::optional<std::string> lastError;
};

class MailComposerTest : public ServicesTest {
protected:
    // Writes the whole accounts file, so a second call replaces the account of the first. The
    // folder is created first because the file is written into it.
    void addAccount(const std::string& address)
    {
        Value account = Value::dictionary();
        account.set("EmailAddress", address);
        account.set("FullName", "Device Owner");
        Value accounts = Value::dictionary();
        accounts.set("Accounts", Value(Value::Array { account }));
        ASSERT_TRUE(qv::createDirectory("/var/mobile/Library/Mail", true));
        ASSERT_TRUE(qv::writeToFile(accounts, MFMailComposeViewController::kAccountsPath));
    }
    // Answers a composer that is filled in but not sent. Every composer reports to the same
    // recorder.
    std::shared_ptr<MFMailComposeViewController> composer()
    {
        auto mail = MFMailComposeViewController::create();
        mail->setMailComposeDelegate(recorder);
        mail->setToRecipients({ "support@ovantrex.example" });
        mail->setSubject("Info Page Prefs [Quillora8Prefs]");
        mail->setMessageBody("Line one\nLine two", false);
        return mail;
    }

    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
    // These references point into the recorder, so it has to stay declared before them: members
    // are initialised in the order of declaration.
    std::vector<MFMailComposeResult>& results = recorder->results;
    std::optional<std::string>& lastError = recorder->lastError;
};

TEST_F(MailComposerTest, SendingNeedsAnAccountAndWritesTheMessageToTheOutbox)
{
    // No accounts file exists yet. Sending must then report a failure and leave the outbox empty.
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    auto without = composer();
    without->send();
    EXPECT_EQ(results, std::vector { MFMailComposeResult::Failed });
    EXPECT_TRUE(qv::contentsOfDirectory(MFMailComposeViewController::kOutboxPath).empty());

    // An account entry alone is not enough; its address must be a usable one.
    addAccount("not an address");
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    addAccount("owner@device.example");
    ASSERT_TRUE(MFMailComposeViewController::canSendMail());
    results.clear();
    auto mail = composer();
    // Once the view is loaded the body must still read back unchanged, line break included.
    mail->loadViewIfNeeded();
    EXPECT_EQ(mail->messageBody(), "Line one\nLine two");
    mail->send();
    EXPECT_EQ(results, std::vector { MFMailComposeResult::Sent });
    ASSERT_TRUE(mail->sentMessagePath());
    const auto written = qv::readTextFile(*mail->sentMessagePath());
    ASSERT_TRUE(written);
    expectWellFormed(*written, "sent");
    EXPECT_EQ(field(*written, "From"), "\"Device Owner\" <owner@device.example>");
    EXPECT_EQ(field(*written, "To"), "support@ovantrex.example");
    EXPECT_EQ(field(*written, "Subject"), "Info Page Prefs [Quillora8Prefs]");
    // The earlier failed send must have added nothing either, so the one entry is this message.
    EXPECT_EQ(qv::contentsOfDirectory(MFMailComposeViewController::kOutboxPath).size(), 1u) << "no temporary file left";

    results.clear();
    composer()->cancel();
    EXPECT_EQ(results, std::vector { MFMailComposeResult::Cancelled });
}

TEST_F(MailComposerTest, ABadRecipientOrAnOutboxThatCannotBeWrittenFails)
{
    addAccount("owner@device.example");
    auto bad = composer();
    // The composer takes the recipient as given, and the refusal comes as a result with an error
    // when it is sent.
    bad->setToRecipients({ "support@ovantrex.example\r\nBcc: evil@example.org" });
    bad->send();
    ASSERT_EQ(results, std::vector { MFMailComposeResult::Failed });
    EXPECT_TRUE(lastError);

    results.clear();
    // With a plain file at the outbox's path the folder can't exist, so the message has nowhere to
    // go even though the mail itself is valid.
    m_root.put(MFMailComposeViewController::kOutboxPath, "a file where the folder should be");
    auto blocked = composer();
    blocked->send();
    EXPECT_EQ(results, std::vector { MFMailComposeResult::Failed });
    EXPECT_FALSE(blocked->sentMessagePath());
}

} // namespace
