#pragma once

#include <optional>
#include <string>
#include <vector>

// One plain-text mail as an Internet message (RFC 5322 with MIME): CRLF line ends, header values that can never
// start another header line (line breaks and other control characters become spaces, non-ASCII text goes into
// encoded words, long values are folded), and a quoted-printable UTF-8 body, so no line is longer than the
// format allows whatever the texts hold.
class MailMessage {
public:
    // A plain address, local@domain, without a name, comments, quotes, spaces or angle brackets: what a
    // recipient field may hold without changing the header's meaning.
    static bool isValidAddress(const std::string& address);

    std::string fromAddress;
    std::string fromName;
    std::vector<std::string> toAddresses;
    std::string subject;
    std::string body;
    // Seconds since 1970 for the Date header.
    double date { 0 };
    // Without the angle brackets; made from the time and a random number when empty.
    std::string messageID;

    // Nothing when the sender or any recipient is not a valid address, or there is no recipient.
    std::optional<std::string> text() const;
};
