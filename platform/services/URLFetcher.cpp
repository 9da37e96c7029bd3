/*
 * Downloads one URL into memory with libcurl, within limits of time and size. An address is parsed
 * and checked once, and the same parsed handle then drives the request. While curl_easy_perform
 * blocks the caller, receive collects the body and progress polls the cancel flag, both through
 * one Transfer on the stack of fetch. The curl code and the HTTP status are then folded into a
 * single Failure value, which describe turns into words.
 */
#include "platform/services/URLFetcher.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct URLDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using ParsedURL = std::unique_ptr<CURLU, URLDeleter>;
using CurlText = std::unique_ptr<char, TextDeleter>;

// Keeps the parsed handle beside the verdict, so that the request uses what was checked and not a
// second reading of the text.
struct Address {
    ParsedURL url;
    bool loopback { false };
};

std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || !raw)
        return std::nullopt;
    // Owns the curl buffer before the copy is made, so it is released even if building the string
    // throws.
    CurlText text(raw);
    return std::string(text.get());
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// 127.x.y.z written as four decimal parts; other spellings of an address are not taken for the loopback.
bool isLoopbackIPv4(const std::string& host)
{
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        const size_t end = std::min(host.find('.', at), host.size());
        const std::string digits = host.substr(at, end - at);
        // The length and digit tests come first because std::stoi throws on text that is not a
        // number or does not fit an int.
        if (digits.empty() || digits.size() > 3
            || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })
            || std::stoi(digits) > 255 || (parts == 0 && digits != "127"))
            return false;
        ++parts;
        at = end + 1;
    }
    return parts == 4;
}

bool isLoopbackHost(const std::string& host)
{
    const std::string name = lowercase(host);
    return name == "localhost" || name == "[::1]" || name == "::1" || isLoopbackIPv4(name);
}

std::optional<Address> parseAddress(const std::string& text)
{
    if (text.empty() || text.size() > 4096)
        return std::nullopt;
    ParsedURL url(curl_url());
    // With no flags curl does not guess a scheme, so text without one is refused.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = part(url.get(), CURLUPART_SCHEME);
    const auto host = part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    const bool loopback = isLoopbackHost(*host);
    const std::string name = lowercase(*scheme);
    // Plain http passes for the loopback only; every other host needs https.
    if (name != "https" && !(name == "http" && loopback))
        return std::nullopt;
    return Address { std::move(url), loopback };
}

void initialiseOnce()
{
    // Threads that arrive together wait here until the global setup has finished, so each caller
    // runs this before touching curl.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::vector<uint8_t> data;
    size_t maximumBytes { 0 };
    bool tooLarge { false };
    const std::atomic<bool>* cancel { nullptr };
};

size_t receive(char* bytes, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    // The data never exceeds the maximum, so the subtraction cannot wrap. With a maximum of 10 and
    // 8 bytes held, a chunk of 2 is taken and one of 3 ends the transfer.
    if (length > transfer.maximumBytes - transfer.data.size()) {
        transfer.tooLarge = true;
        // Returning less than the chunk's length makes curl stop with CURLE_WRITE_ERROR; the flag
        // tells fetch why.
        return 0;
    }
    transfer.data.insert(transfer.data.end(), bytes, bytes + length);
    return length;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<Transfer*>(context)->cancel;
    // A nonzero result aborts the transfer, which fetch reports as Cancelled. Without a flag
    // nothing is ever cancelled.
    return cancel && cancel->load() ? 1 : 0;
}

} // namespace

bool URLFetcher::isAllowedAddress(const std::string& url)
{
    initialiseOnce();
    return parseAddress(url).has_value();
}

// Blocks until the transfer ends. The body is handed over only for a 2xx status; a partial or
// refused one is dropped with the Transfer.
URLFetcher::Result URLFetcher::fetch(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel)
{
    initialiseOnce();
    Result result;
    auto address = parseAddress(url);
    if (!address) {
        result.failure = Failure::RefusedAddress;
        return result;
    }
    Easy easy(curl_easy_init());
    if (!easy)
        return result;
    Transfer transfer;
    transfer.maximumBytes = limits.maximumBytes;
    transfer.cancel = cancel;
    // NaN and infinity become 15 seconds. Zero and negative values become one millisecond, because
    // curl reads a timeout of 0 as no limit.
    const double seconds = std::isfinite(limits.timeoutSeconds) ? std::clamp(limits.timeoutSeconds, 0.001, 3600.0) : 15;
    const long timeout = std::lround(seconds * 1000);

    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_CURLU, address->url.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address that parseAddress never saw, so a 3xx answer ends as
    // HTTPStatus.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Stops early when the server announces too long a body; receive still counts the bytes that
    // arrive, and also holds for a maximum of 0, which curl takes as unlimited.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maximumBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress function only while this option is off.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // The device itself is never reached through a proxy.
    if (address->loopback)
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.statusCode);
    switch (code) {
    case CURLE_OK:
        if (result.statusCode >= 200 && result.statusCode < 300) {
            result.failure = Failure::None;
            result.data = std::move(transfer.data);
        } else {
            result.failure = Failure::HTTPStatus;
        }
        return result;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        // A write error without the flag did not come from the size limit.
        result.failure = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? Failure::TooLarge : Failure::Other;
        return result;
    case CURLE_ABORTED_BY_CALLBACK:
        result.failure = Failure::Cancelled;
        return result;
    case CURLE_OPERATION_TIMEDOUT:
        result.failure = Failure::TimedOut;
        return result;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        result.failure = Failure::Unreachable;
        return result;
    default:
        result.failure = Failure::Other;
        return result;
    }
}

std::string URLFetcher::describe(const Result& result)
{
    switch (result.failure) {
    case Failure::None:
        return "the download succeeded";
    case Failure::RefusedAddress:
        return "the address is not an https address";
    case Failure::Unreachable:
        return "the server cannot be reached";
    case Failure::TimedOut:
        return "the server took too long to answer";
    case Failure::TooLarge:
        return "the answer is too large";
    case Failure::HTTPStatus:
        return "the server answered " + std::to_string(result.statusCode);
    case Failure::Cancelled:
        return "the download was cancelled";
    case Failure::Other:
        break;
    }
    // Reached for Other, which has no more exact wording.
    return "the download failed";
}
