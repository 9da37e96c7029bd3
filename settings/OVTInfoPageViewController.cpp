/*
 * Shows a developer's products and contact pages from a JSON profile on the device, opens a link
 * or a mail form for a tapped row, and replaces the profile by download on request. create reads
 * the profile before the view exists and queues the header, which waits if the table is not there
 * yet. The table methods read m_infoDict at each call, so a reload is enough after it changes. A
 * refresh downloads and checks on a thread of its own, then returns to the main queue, where the
 * file is written and read back and the table and header are renewed.
 */
#include "settings/OVTInfoPageViewController.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/StretchableTableHeader.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/OVTDeveloperProfile.h"
#include "settings/OVTInfoPageSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kLogPrefix = "<oVantrex Profiel Page>";
constexpr CGFloat kCardInset = 10;
constexpr CGFloat kCardRadius = 5;

struct Model {
    const char* identifier;
    const char* name;
};

// Matched on the whole identifier, so the order of rows has no effect. An identifier not listed
// here falls back to its family name in descriptionForHardware.
constexpr Model kModels[] = {
    { "iPhone1,1", "iPhone 2G" },
    { "iPhone1,2", "iPhone 3G" },
    { "iPhone2,1", "iPhone 3GS" },
    { "iPhone3,1", "iPhone 4 (GSM)" },
    { "iPhone3,2", "iPhone 4 (GSM Rev. A)" },
    { "iPhone3,3", "iPhone 4 (CDMA)" },
    { "iPhone4,1", "iPhone 4S" },
    { "iPhone5,1", "iPhone 5 (GSM)" },
    { "iPhone5,2", "iPhone 5 (Global)" },
    { "iPhone5,3", "iPhone 5C (GSM)" },
    { "iPhone5,4", "iPhone 5C (Global)" },
    { "iPhone6,1", "iPhone 5S (GSM)" },
    { "iPhone6,2", "iPhone 5S (Global)" },
    { "iPhone7,1", "iPhone 6 Plus" },
    { "iPhone7,2", "iPhone 6" },
    { "iPod1,1", "iPod Touch (1 Gen)" },
    { "iPod2,1", "iPod Touch (2 Gen)" },
    { "iPod3,1", "iPod Touch (3 Gen)" },
    { "iPod4,1", "iPod Touch (4 Gen)" },
    { "iPod5,1", "iPod Touch (5 Gen)" },
    { "iPad1,1", "iPad (WiFi)" },
    { "iPad1,2", "iPad 3G" },
    { "iPad2,1", "iPad 2 (WiFi)" },
    { "iPad2,2", "iPad 2 (GSM)" },
    { "iPad2,3", "iPad 2 (CDMA)" },
    { "iPad2,4", "iPad 2 (WiFi Rev. A)" },
    { "iPad2,5", "iPad Mini (WiFi)" },
    { "iPad2,6", "iPad Mini (GSM)" },
    { "iPad2,7", "iPad Mini (CDMA)" },
    { "iPad3,1", "iPad 3 (WiFi)" },
    { "iPad3,2", "iPad 3 (CDMA)" },
    { "iPad3,3", "iPad 3 (Global)" },
    { "iPad3,4", "iPad 4 (WiFi)" },
    { "iPad3,5", "iPad 4 (CDMA)" },
    { "iPad3,6", "iPad 4 (Global)" },
    { "iPad4,1", "iPad Air (WiFi)" },
    { "iPad4,2", "iPad Air (WiFi+GSM)" },
    { "iPad4,3", "iPad Air (WiFi+CDMA)" },
    { "iPad4,4", "iPad Mini Retina (WiFi)" },
    { "iPad4,5", "iPad Mini Retina (WiFi+CDMA)" },
    { "iPad4,6", "iPad Mini Retina (Wi-Fi + Cellular CN)" },
    { "iPad4,7", "iPad Mini 3 (Wi-Fi)" },
    { "iPad4,8", "iPad Mini 3 (Wi-Fi + Cellular)" },
    { "iPad5,3", "iPad Air 2 (Wi-Fi)" },
    { "iPad5,4", "iPad Air 2 (Wi-Fi + Cellular)" },
    { "i386", "Simulator" },
    { "x86_64", "Simulator" },
};

// Takes an unsigned char because isalnum is undefined for the negative values a plain char may
// hold for non-ASCII bytes.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)); }

std::string percentEncoded(unsigned char c)
{
    // Room for the percent sign, two digits and the closing NUL: a space becomes "%20".
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", c);
    return escape;
}

// One part of a path or query: everything but the unreserved characters is escaped.
std::string encodeComponent(const std::string& value)
{
    std::string out;
    // Works byte by byte, so a two-byte UTF-8 character becomes two escapes. A percent sign is
    // escaped too: "a/b%20" turns into "a%2Fb%2520".
    for (unsigned char c : value)
        out += isUnreserved(c) ? std::string(1, char(c)) : percentEncoded(c);
    return out;
}

// A web address without its scheme: its structure (host, path, query) stays, anything that is not a URL character
// (spaces, quotes, angle brackets, backslashes, controls, non-ASCII bytes, a "%" that starts no escape) is escaped.
std::string encodeWebAddress(const std::string& value)
{
    static constexpr std::string_view kStructure = ":/?#[]@!$&'()*+,;=";
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // An escape already present is kept, so "%20" is not encoded twice, while the sign in
        // "100%" becomes "%25". The bound on i keeps the look-ahead inside the string.
        const bool escape = c == '%' && i + 2 < value.size() && isHexDigit(value[i + 1]) && isHexDigit(value[i + 2]);
        if (isUnreserved(c) || kStructure.find(char(c)) != std::string_view::npos || escape)
            out.push_back(char(c));
        else
            out += percentEncoded(c);
    }
    return out;
}

// Reads the part before the first colon and lowers its case, so callers can compare schemes
// directly: "HTTPS:" gives "https". A missing or leading colon, a first character that is no
// letter, or a character not allowed in a scheme gives nothing.
std::optional<std::string> schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::nullopt;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        scheme.push_back(char(std::tolower(c)));
    }
    return scheme;
}

// Which of the section's rows: only, first, middle or last. The card rounds its outer corners.
CGPathRef cardPath(CGRect r, bool roundTop, bool roundBottom)
{
    auto path = CGPathCreateMutable();
    // A radius of 0 makes a square corner: its arc is skipped and the straight lines meet there.
    const CGFloat top = roundTop ? kCardRadius : 0, bottom = roundBottom ? kCardRadius : 0;
    const CGFloat minX = CGRectGetMinX(r), maxX = CGRectGetMaxX(r), minY = CGRectGetMinY(r), maxY = CGRectGetMaxY(r);
    // Starts below the upper left corner and runs clockwise on the screen. For a card from (0, 0)
    // to (300, 44) with a round top, it goes from (0, 5) by an arc to (5, 0), along to (295, 0)
    // and by an arc to (300, 5).
    CGPathMoveToPoint(path, nullptr, minX, minY + top);
    if (top > 0)
        CGPathAddArcToPoint(path, nullptr, minX, minY, minX + top, minY, top);
    CGPathAddLineToPoint(path, nullptr, maxX - top, minY);
    if (top > 0)
        CGPathAddArcToPoint(path, nullptr, maxX, minY, maxX, minY + top, top);
    CGPathAddLineToPoint(path, nullptr, maxX, maxY - bottom);
    if (bottom > 0)
        CGPathAddArcToPoint(path, nullptr, maxX, maxY, maxX - bottom, maxY, bottom);
    CGPathAddLineToPoint(path, nullptr, minX + bottom, maxY);
    if (bottom > 0)
        CGPathAddArcToPoint(path, nullptr, minX, maxY, minX, maxY - bottom, bottom);
    CGPathCloseSubpath(path);
    return path;
}

} // namespace

std::shared_ptr<OVTInfoPageViewController> OVTInfoPageViewController::create()
{
    auto page = std::make_shared<OVTInfoPageViewController>();
    page->loadProfile();
    // Without a readable profile no header is queued; a later successful refresh installs one.
    if (page->m_infoDict) {
        page->m_headerQueued = true;
        std::weak_ptr<OVTInfoPageViewController> weak = page;
        // The weak pointer lets a page dropped before this runs go away. If viewDidLoad has
        // already installed the header by then, installHeader simply replaces it.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto strong = weak.lock())
                strong->installHeader();
        });
    }
    return page;
}

OVTInfoPageViewController::~OVTInfoPageViewController()
{
    // Cancelling comes before the join, which would otherwise wait for the download to run its
    // course. The join itself is needed because destroying a joinable std::thread ends the
    // program. The worker holds only a weak pointer that it does not lock on its own thread, so
    // this destructor does not run there and wait for itself.
    if (m_cancelRefresh)
        *m_cancelRefresh = true;
    if (m_refreshThread.joinable())
        m_refreshThread.join();
}

void OVTInfoPageViewController::loadProfile()
{
    auto bundle = NSBundle::bundleWithPath(kBundlePath);
    const auto path = bundle ? bundle->pathForResource("oVTProfile/info", "json") : std::nullopt;
    // A missing bundle, a missing resource and an unreadable file all end in the same empty
    // result.
    const auto bytes = path ? qv::readFile(*path) : std::nullopt;
    // On failure both the profile and the avatar are cleared, so the page shows no rows instead of
    // pairing an old picture with no data.
    if (!bytes) {
        NSLog("%s Something wrong with json file", kLogPrefix);
        m_infoDict.reset();
        m_avatar.reset();
        return;
    }
    auto read = OVTDeveloperProfile::read(*bytes);
    if (!read.profile) {
        NSLog("%s %s", kLogPrefix, read.error.c_str());
        m_infoDict.reset();
        m_avatar.reset();
        return;
    }
    m_infoDict = std::move(read.profile);
    // Follows the assignment above because the avatar's name is read from the new profile.
    m_avatar = profileImage(OVTDeveloperProfile::text(*m_infoDict, "avatarHeader"));
}

std::shared_ptr<UIImage> OVTInfoPageViewController::profileImage(const std::optional<std::string>& name) const
{
    // A name with a separator could lead out of the profile folder, so it gives no picture, just
    // as a missing name does.
    if (!name || !OVTDeveloperProfile::isPlainFileName(*name))
        return nullptr;
    auto image = UIImage::imageWithContentsOfFile(std::string(kProfileFolder) + *name);
    if (!image)
        return nullptr;
    // Profile pictures are drawn at twice their size in points.
    return UIImage::imageWithCGImage(image->CGImage(), 2.0, image->imageOrientation());
}

void OVTInfoPageViewController::installHeader()
{
    // Cleared first and set again below if the table is still missing; viewDidLoad looks at this
    // flag once it has made the table.
    m_headerQueued = false;
    // Before the table exists the header waits for it, so it never depends on which comes first.
    if (!m_infoTableView) {
        m_headerQueued = true;
        return;
    }
    // This runs again after each successful refresh, so the earlier header has to go before a new
    // one is added.
    if (m_header)
        m_header->removeFromSuperview();
    m_imageViewHeader = std::make_shared<UIImageView>(m_avatar);
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    // A third as high as wide: a screen 360 points wide gives a header of 360 by 120.
    CGRect frame = CGRectMake(0, 0, screenWidth, screenWidth / 3);
    // On an iPad the header is 300 points narrower than the screen, so 1024 gives 724, and its
    // height follows the width of the page's own view, not the screen's.
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad)
        frame = CGRectMake(0, 0, screenWidth - 300, view()->frame().size.width / 3);
    m_header = std::make_shared<UIView>(frame);
    m_imageViewHeader->setFrame(m_header->bounds());
    m_imageViewHeader->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_header->addSubview(m_imageViewHeader);
    m_header->setBackgroundColor(UIColor::clearColor());
    // Not kept: the header scrolls with the rows rather than stretching.
    StretchableTableHeader().stretchHeaderForTableView(m_infoTableView, m_header);
}

void OVTInfoPageViewController::viewDidLoad()
{
    PSViewController::viewDidLoad();
    m_refreshButton = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Refresh);
    m_refreshButton->setTarget(
        sharedAs<OVTInfoPageViewController>(), &OVTInfoPageViewController::refreshTapped, SEL("updateProfilesInfo"));
    navigationItem()->setRightBarButtonItem(m_refreshButton);
    setTitle("oVantrex Profile");
    // The device pushed the rows below a see-through bar by itself; here the page starts below it, so the table
    // fills the page rather than the whole screen.
    setEdgesForExtendedLayout(UIRectEdgeBottom);
    auto page = view();
    m_infoTableView = std::make_shared<UITableView>(page->bounds(), UITableViewStyle::Grouped);
    m_infoTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_infoTableView->setEditing(false);
    // Needs the page to be owned by a shared pointer already, as it is when made through create.
    auto self = sharedAs<OVTInfoPageViewController>();
    m_infoTableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    m_infoTableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    m_infoTableView->setSeparatorColor(UIColor::clearColor());
    page->addSubview(m_infoTableView);
    m_infoTableView->reloadData();
    // Has to come after the table is made, or installHeader would only queue itself again. It
    // covers the case where the block queued by create ran before the view was loaded.
    if (m_headerQueued)
        installHeader();
}

// Table

std::optional<std::string> OVTInfoPageViewController::tableViewTitleForHeaderInSection(UITableView&, long section)
{
    return section == 1 ? "Contact Me" : "Work";
}

long OVTInfoPageViewController::tableViewNumberOfRowsInSection(UITableView&, long section)
{
    // Without a profile the sections have no rows, so the table can be shown before or after a
    // failed read.
    return m_infoDict ? long(OVTDeveloperProfile::rowCount(*m_infoDict, section)) : 0;
}

std::shared_ptr<UITableViewCell> OVTInfoPageViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath)
{
    // Section and row are both in the identifier, so section 1, row 2 asks for "Cell12". A contact
    // row therefore does not get a cell used for a product, whose detail text it would not clear.
    const std::string identifier = "Cell" + std::to_string(indexPath.section()) + std::to_string(indexPath.row());
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, identifier);
    // With no profile the entry is the null value, from which the lookups below read no texts.
    const Value& entry = m_infoDict
        ? OVTDeveloperProfile::entry(*m_infoDict, indexPath.section(), size_t(indexPath.row()))
        : Value::null();
    // An absent name is written as an empty text, so a reused cell does not keep the name it
    // showed before a refresh.
    cell->textLabel()->setText(OVTDeveloperProfile::text(entry, "name").value_or(""));
    if (indexPath.section() == 1) {
        cell->imageView()->setImage(profileImage(OVTDeveloperProfile::text(entry, "contact_image_path")));
        cell->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
    } else {
        cell->detailTextLabel()->setText(OVTDeveloperProfile::text(entry, "description").value_or(""));
        cell->imageView()->setImage(profileImage(OVTDeveloperProfile::text(entry, "icon")));
    }
    return cell;
}

void OVTInfoPageViewController::tableViewWillDisplayCell(
    UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath)
{
    // The card is drawn for this page's own table only, while the rounding of the picture further
    // down applies to whichever table calls.
    if (&tableView == m_infoTableView.get()) {
        cell.setBackgroundColor(UIColor::clearColor());
        // A cell 320 points wide gets a card 300 wide, starting 10 points in.
        const CGRect card = CGRectInset(cell.bounds(), kCardInset, 0);
        const long rows = tableView.numberOfRowsInSection(indexPath.section());
        // A section with a single row is both first and last, so its card is round at all four
        // corners.
        const bool first = indexPath.row() == 0, last = indexPath.row() == rows - 1;
        auto shape = CAShapeLayer::layer();
        shape->setPath(cardPath(card, first, last));
        shape->setFillColor(UIColor::colorWithWhite(1, 0.8));
        if (!last) {
            const CGFloat line = 1 / UIScreen::mainScreen()->scale();
            auto separator = std::make_shared<CALayer>();
            separator->setFrame(
                CGRectMake(CGRectGetMinX(card) + 10, card.size.height - line, card.size.width - 10, line));
            separator->setBackgroundColor(tableView.separatorColor());
            shape->addSublayer(separator);
        }
        // A new background replaces the previous one at each display, so a reused cell gathers no
        // layers and its corners fit the current number of rows.
        auto background = std::make_shared<UIView>(card);
        background->layer()->insertSublayer(shape, 0);
        background->setBackgroundColor(UIColor::clearColor());
        cell.setBackgroundView(background);
    }
    if (auto image = cell.imageView()) {
        image->layer()->setCornerRadius(7);
        image->layer()->setMasksToBounds(true);
        image->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
}

void OVTInfoPageViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    if (tableView.isEditing())
        return;
    // Deselected before anything opens, so the row is not left highlighted when the person comes
    // back.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (!m_infoDict)
        return;
    const Value& entry = OVTDeveloperProfile::entry(*m_infoDict, indexPath.section(), size_t(indexPath.row()));
    if (indexPath.section() == 1) {
        const auto page = OVTDeveloperProfile::text(entry, "contact_page");
        // The name "Send Email" leads to the mail form even when the entry has a page, and so does
        // an entry without a page. An entry with a page but no name opens the page, since an empty
        // optional differs from the text.
        if (page && OVTDeveloperProfile::text(entry, "name") != "Send Email")
            openURL(*page, false, false, false);
        else
            sendEmailToMe();
        return;
    }
    // A package identifier wins when the entry has both keys; with neither, the tap does nothing
    // more.
    if (auto package = OVTDeveloperProfile::text(entry, "package_id"))
        openURL(*package, true, false, false);
    else if (auto author = OVTDeveloperProfile::text(entry, "more_id"))
        openURL(*author, false, true, false);
}

// Links

std::optional<std::string> OVTInfoPageViewController::addressFor(
    const std::string& value, bool cydia, bool more, bool mail, const OVTInfoPageSettings& settings)
{
    // At most one of cydia, more and mail may be set; none means a web address, and two together
    // give nothing. A web value keeps its structure because it carries host and path, while the
    // other kinds are encoded as a single piece: package "a/b" is appended to the prefix as
    // "a%2Fb".
    std::string address;
    std::string prefix;
    if (!cydia && !more && !mail)
        address = "https://" + encodeWebAddress(value);
    else if (cydia && !more && !mail)
        address = (prefix = settings.packageManagerScheme) + encodeComponent(value);
    else if (!cydia && more && !mail)
        address = (prefix = settings.authorPagePrefix) + encodeComponent(value);
    else if (!cydia && !more && mail)
        address = "mailto:" + encodeComponent(value);
    else
        return std::nullopt;
    // The known schemes: the web, mail and the package manager's own. An encoded value cannot bring another one;
    // a prefix setting without a scheme opens nothing.
    const auto scheme = schemeOf(address);
    const auto managerScheme = schemeOf(settings.packageManagerScheme);
    // The prefix is tested by itself as well, so that its scheme is known to come from the setting
    // and not from a colon elsewhere in the address.
    if (!scheme || (!prefix.empty() && !schemeOf(prefix)))
        return std::nullopt;
    // The package manager's scheme is taken from the setting, so changing the prefix also changes
    // what is accepted. If that setting has no scheme it matches nothing here, because scheme is
    // known to hold a value.
    if (*scheme != "https" && *scheme != "http" && *scheme != "mailto" && scheme != managerScheme)
        return std::nullopt;
    return address;
}

bool OVTInfoPageViewController::openURL(const std::string& value, bool cydia, bool more, bool mail)
{
    const auto address = addressFor(value, cydia, more, mail, OVTInfoPageSettings::load());
    // A refused address is logged and reported as false, and nothing is opened.
    if (!address) {
        NSLog("Something wrong");
        return false;
    }
    return UIApplication::sharedApplication()->openURL(*address);
}

// Mail

std::string OVTInfoPageViewController::reportBody(
    const std::string& systemName, const std::string& systemVersion, const std::optional<std::string>& device)
{
    // An unknown device is written as "(null)", so the line is present in each report.
    return "Don't delete any information here\n---------------------------------\n" + systemName + ": " + systemVersion
        + "\nDevice Type: " + device.value_or("(null)") + "\n\n[Write your message here]";
}

void OVTInfoPageViewController::sendEmailToMe()
{
    auto device = UIDevice::currentDevice();
    const std::string body = reportBody(device->systemName(), device->systemVersion(), hardwareDescription());
    // Asked first because the mail form cannot be used on a device without a mail account; the
    // person gets an alert instead.
    if (!MFMailComposeViewController::canSendMail()) {
        showAlert("oVantrex Info Page", "There is no Email Account Available in your device", true);
        return;
    }
    // Held in a member while the form is open and released in
    // mailComposeControllerDidFinishWithResult.
    m_mailComposer = MFMailComposeViewController::create();
    m_mailComposer->setMailComposeDelegate(
        std::static_pointer_cast<MFMailComposeViewControllerDelegate>(sharedAs<OVTInfoPageViewController>()));
    m_mailComposer->setToRecipients({ OVTInfoPageSettings::load().supportMailAddress });
    m_mailComposer->setSubject("Info Page Prefs [Quillora8Prefs]");
    m_mailComposer->setMessageBody(body, false);
    if (auto navigation = navigationController())
        navigation->presentViewController(m_mailComposer, true);
}

void OVTInfoPageViewController::mailComposeControllerDidFinishWithResult(
    MFMailComposeViewController& controller, MFMailComposeResult result, const std::optional<std::string>&)
{
    // Only sending and failing bring up an alert; a cancelled or saved draft closes the form
    // silently.
    if (result == MFMailComposeResult::Sent)
        showAlert("Sucess", "Mail Sent [Thanks] @oVantrex!", false);
    if (result == MFMailComposeResult::Failed)
        showAlert("Error", "Failed to send Email!", false);
    // The member may hold the last reference to this controller, so it is dismissed before the
    // pointer is dropped.
    controller.dismissViewControllerAnimated(true);
    m_mailComposer.reset();
}

void OVTInfoPageViewController::showAlert(const std::string& title, const std::string& message, bool delegated)
{
    // Left empty, it gives the alert no one to report its button to. The alert about a missing
    // mail account is the one here that names the page as its delegate.
    std::weak_ptr<UIAlertViewDelegate> delegate;
    if (delegated)
        delegate = std::static_pointer_cast<UIAlertViewDelegate>(sharedAs<OVTInfoPageViewController>());
    UIAlertView::initWithTitle(title, message, delegate, "OK", {})->show();
}

// Device report

std::string OVTInfoPageViewController::hardwareString() { return DeviceSettings::shared().machine(); }

std::optional<std::string> OVTInfoPageViewController::descriptionForHardware(const std::string& identifier)
{
    for (const auto& model : kModels)
        if (identifier == model.identifier)
            return model.name;
    NSLog("This is a device which is not listed in this category");
    NSLog("Your device hardware string is: %s", identifier.c_str());
    // An unlisted model still gets its family: "iPhone99,1" gives "iPhone". Anything else gives
    // nothing, which reportBody writes as "(null)".
    for (const char* family : { "iPhone", "iPod", "iPad" })
        if (identifier.starts_with(family))
            return family;
    return std::nullopt;
}

std::optional<std::string> OVTInfoPageViewController::hardwareDescription()
{
    return descriptionForHardware(hardwareString());
}

// Refresh

void OVTInfoPageViewController::refreshTapped(UIBarButtonItem*) { updateProfilesInfo(); }

void OVTInfoPageViewController::updateProfilesInfo()
{
    // Set and cleared outside the worker, this flag allows one refresh at a time; a second request
    // meanwhile is dropped, not queued.
    if (m_refreshing)
        return;
    // The earlier worker has already posted its result when m_refreshing is false, so this wait is
    // short. It cannot be left out: assigning to a std::thread that is still joinable ends the
    // program.
    if (m_refreshThread.joinable())
        m_refreshThread.join();
    m_refreshing = true;
    if (m_refreshButton)
        m_refreshButton->setEnabled(false);
    // A new flag for each refresh, so an earlier cancellation cannot carry over. The worker's own
    // copy keeps it alive while fetch reads it through a raw pointer.
    m_cancelRefresh = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<OVTInfoPageViewController> weak = sharedAs<OVTInfoPageViewController>();
    // The address and limits are copied here, before the thread starts, so the worker touches no
    // member of the page.
    m_refreshThread = std::thread([weak, cancel = m_cancelRefresh, address = OVTInfoPageSettings::load().profileAddress,
                                      limits = m_downloadLimits] {
        Refresh refresh;
        refresh.download = URLFetcher::fetch(address, limits, cancel.get());
        // Parsing happens on the worker too, which keeps it off the main queue, and only for a
        // download that succeeded.
        if (refresh.download.ok())
            refresh.refusal = OVTDeveloperProfile::refusalOf(refresh.download.data);
        // The page is touched only on the main queue. If it has gone by then, the result is
        // dropped and nothing is saved.
        dispatch_async(dispatch_get_main_queue(), [weak, refresh = std::move(refresh)]() mutable {
            if (auto page = weak.lock())
                page->refreshFinished(std::move(refresh));
        });
    });
}

void OVTInfoPageViewController::refreshFinished(Refresh refresh)
{
    // Reset before the result is looked at, so that another attempt is possible whatever the
    // outcome.
    m_refreshing = false;
    if (m_refreshButton)
        m_refreshButton->setEnabled(true);
    // Stays empty only when the download succeeded and the profile was accepted; nothing is
    // written otherwise.
    std::optional<std::string> problem;
    if (!refresh.download.ok())
        problem = URLFetcher::describe(refresh.download);
    else if (refresh.refusal)
        problem = refresh.refusal;
    if (!problem) {
        auto bundle = NSBundle::bundleWithPath(kBundlePath);
        // Prefers the path that loadProfile will look up, and uses the fixed path when the bundle
        // or the resource does not exist yet.
        const std::string path = bundle ? bundle->pathForResource("oVTProfile/info", "json").value_or(kProfilePath)
                                        : std::string(kProfilePath);
        // The folder has to exist before the file can be written, and a failure there skips the
        // write. The atomic write replaces the file as a whole, so a failed one leaves the old
        // profile readable.
        if (!qv::createDirectory(kProfileFolder, true) || !qv::writeFileAtomically(path, refresh.download.data))
            problem = "the profile could not be saved";
    }
    if (problem) {
        // The rows and header already on show stay as they are after a failure.
        NSLog("%s The profile was not refreshed: %s", kLogPrefix, problem->c_str());
        showAlert("oVantrex Profile", "The profile could not be refreshed: " + *problem + ".", false);
        return;
    }
    // Read back from the disk, so the page shows what was really saved. It must come before the
    // reload, since the cells take their texts from m_infoDict.
    loadProfile();
    if (m_infoTableView)
        m_infoTableView->reloadData();
    // The new profile may name another avatar, so the header is rebuilt as well.
    installHeader();
}
