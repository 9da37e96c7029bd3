/*
 * Keeps photos as image files in numbered folders, with an SQLite database that names them and
 * groups them into albums. Opening prepares the schema and clears leftovers before a library
 * object exists; a save then writes its file and its row inside one write transaction, and lookups
 * turn rows back into plain values. Methods that touch the database take m_mutex themselves,
 * because one object has one connection, while BEGIN IMMEDIATE orders writers across processes.
 * Longer operations set the status to the failure of the coming stage first, so an early return
 * already carries its reason.
 */
#include "platform/services/PhotoLibrary.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/ImageCodecs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string_view>

namespace qv {

namespace {

// How long SQLite waits on a lock held by another connection before the statement fails as busy.
constexpr int kBusyTimeoutMs = 5000;
// The highest number that fits the four digits of a media file name; the next one opens a new
// folder.
constexpr int64_t kFilesPerFolder = 9999;
// Leftover files from a crashed writer are skipped; this many in a row means something else is wrong.
constexpr int kMaxNameAttempts = 1000;
constexpr const char* kSavedPhotosName = "Camera Roll";

// sqlite3_close_v2 accepts a connection that still has statements and finishes closing when the
// last of them is finalized.
struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// One prepared statement with its parameters bound by position; the SQL text is always a constant of this file.
class Query {
public:
    // A failed prepare is remembered, not reported here: later binds do nothing, step answers
    // false, and run or failed tells the caller.
    Query(sqlite3* database, const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK)
            m_statement.reset(statement);
        else
            m_failed = true;
    }
    Query& bind(int64_t value)
    {
        // SQLite counts parameters from 1, hence the increment before use. Calls to bind must
        // follow the order of the placeholders.
        if (m_statement && sqlite3_bind_int64(m_statement.get(), ++m_index, value) != SQLITE_OK)
            m_failed = true;
        return *this;
    }
    Query& bind(double value)
    {
        if (m_statement && sqlite3_bind_double(m_statement.get(), ++m_index, value) != SQLITE_OK)
            m_failed = true;
        return *this;
    }
    Query& bind(const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers bind temporaries
        // such as a fresh UUID, which are gone before the statement runs.
        if (m_statement
            && sqlite3_bind_text(m_statement.get(), ++m_index, value.data(), int(value.size()), SQLITE_TRANSIENT)
                != SQLITE_OK)
            m_failed = true;
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        if (m_failed || !m_statement)
            return false;
        const int result = sqlite3_step(m_statement.get());
        if (result == SQLITE_ROW)
            return true;
        // Both the end of the rows and an error answer false, so a caller that must tell them
        // apart asks failed() afterwards.
        if (result != SQLITE_DONE)
            m_failed = true;
        return false;
    }
    // Runs a statement without rows; true when it succeeded.
    bool run()
    {
        while (step()) { }
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    // The column readers count from 0 and need a current row, so they belong after a step that
    // answered true.
    int64_t integer(int column) const { return sqlite3_column_int64(m_statement.get(), column); }
    double real(int column) const { return sqlite3_column_double(m_statement.get(), column); }
    std::string text(int column) const
    {
        // A NULL column becomes an empty string. The length is asked for after the text, since
        // fetching the text may convert the value, and it keeps zero bytes inside the text.
        const auto* bytes = sqlite3_column_text(m_statement.get(), column);
        return bytes
            ? std::string(reinterpret_cast<const char*>(bytes), size_t(sqlite3_column_bytes(m_statement.get(), column)))
            : std::string();
    }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_statement;
    int m_index { 0 };
    bool m_failed { false };
};

// Constant statements only.
bool execute(sqlite3* database, const char* sql)
{
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A write transaction that rolls back when it leaves scope uncommitted, so early returns need no
// cleanup in the database. BEGIN IMMEDIATE takes the write lock at once, so what is read inside
// cannot be changed by another writer before the writes that depend on it.
class Transaction {
public:
    explicit Transaction(sqlite3* database)
        : m_database(database)
        , m_open(execute(database, "BEGIN IMMEDIATE"))
    {
    }
    ~Transaction()
    {
        if (m_open)
            execute(m_database, "ROLLBACK");
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        // Cleared first so that the destructor does not roll back a second time. A COMMIT that
        // fails can leave the transaction open, which is why it is rolled back here.
        m_open = false;
        if (execute(m_database, "COMMIT"))
            return true;
        execute(m_database, "ROLLBACK");
        return false;
    }

private:
    sqlite3* m_database;
    bool m_open { false };
};

// Seconds since the Unix epoch, with a fraction; the form the created columns store.
double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

void setStatus(PhotoLibraryStatus* status, PhotoLibraryStatus value)
{
    if (status)
        *status = value;
}

// Run inside the transaction of openAt, so the tables and the version number appear together or
// not at all. AUTOINCREMENT keeps the id of a deleted row from being given out again, and the key
// of memberships allows an asset once per album. The file counter holds the last number used, so
// from 0 the first file gets 1.
constexpr const char* kSchema = R"sql(
CREATE TABLE assets(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    file TEXT NOT NULL UNIQUE,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    orientation INTEGER NOT NULL,
    created REAL NOT NULL,
    saved INTEGER NOT NULL DEFAULT 1);
CREATE TABLE albums(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    type INTEGER NOT NULL,
    editable INTEGER NOT NULL,
    created REAL NOT NULL);
CREATE TABLE memberships(
    album INTEGER NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
    asset INTEGER NOT NULL REFERENCES assets(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY(album, asset));
CREATE TABLE counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO counters(name, value) VALUES('file', 0);
PRAGMA user_version = 1;
)sql";

// Reads by position, so a SELECT passed to assetsWhere must list id, uuid, file, width, height,
// orientation, created and saved in this order.
PhotoAsset assetFromRow(const Query& query)
{
    PhotoAsset asset;
    asset.id = query.integer(0);
    asset.uuid = query.text(1);
    asset.file = query.text(2);
    asset.pixelWidth = query.integer(3);
    asset.pixelHeight = query.integer(4);
    asset.orientation = int(query.integer(5));
    asset.creationDate = query.real(6);
    asset.inSavedPhotos = query.integer(7) != 0;
    return asset;
}

std::string upper(std::string text)
{
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Numbers start at 1. Number 9999 gives 100APPLE/IMG_9999, and 10000 gives 101APPLE/IMG_0001,
// because (10000 - 1) / 9999 is 1 and the remainder is 0.
std::string mediaFileName(const std::string& mediaFolder, int64_t number, const char* extension)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%03lldAPPLE/IMG_%04lld.%s",
        static_cast<long long>(100 + (number - 1) / kFilesPerFolder),
        static_cast<long long>((number - 1) % kFilesPerFolder + 1), extension);
    return mediaFolder + name;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "100APPLE"
bool isMediaFolderName(std::string_view name)
{
    return name.size() > 5 && name.ends_with("APPLE") && isDigits(name.substr(0, name.size() - 5));
}

// "IMG_0001.JPG" or "IMG_0001.PNG", as mediaFileName makes them.
bool isMediaFileName(std::string_view name)
{
    return name.size() == 12 && name.starts_with("IMG_") && isDigits(name.substr(4, 4))
        && (name.substr(8) == ".JPG" || name.substr(8) == ".PNG");
}

// ".IMG_0001.JPG.<suffix>": the temporary file an atomic write makes beside its target before it renames it.
bool isTemporaryMediaFileName(std::string_view name)
{
    // A dot, twelve characters of name and another dot make 14, so a longer name has at least one
    // character of suffix.
    return name.size() > 14 && name.front() == '.' && isMediaFileName(name.substr(1, 12)) && name[13] == '.';
}

// The files of the media folders that may be halves of an unfinished save: temporary files, and media files that no
// row names.
std::vector<std::string> unfinishedSaveFiles(sqlite3* database, const std::string& mediaFolder)
{
    std::vector<std::string> found;
    std::vector<std::string> media;
    for (const auto& folder : contentsOfDirectory(mediaFolder)) {
        if (!isMediaFolderName(folder))
            continue;
        for (const auto& name : contentsOfDirectory(mediaFolder + "/" + folder)) {
            if (isTemporaryMediaFileName(name))
                found.push_back(mediaFolder + "/" + folder + "/" + name);
            else if (isMediaFileName(name))
                media.push_back(mediaFolder + "/" + folder + "/" + name);
        }
    }
    // Temporary files need no look at the database; only finished media files are compared with
    // the rows.
    if (media.empty())
        return found;
    std::set<std::string> named;
    Query rows(database, "SELECT file FROM assets");
    while (rows.step())
        named.insert(rows.text(0));
    // A list of rows cut short by an error would make files that do have rows look abandoned, and
    // the caller deletes what it gets. So nothing is answered, not even the temporary files.
    if (rows.failed())
        return {};
    for (auto& file : media) {
        // Paths are compared as text, which works because they are joined above in the same way as
        // in mediaFileName.
        if (!named.count(file))
            found.push_back(std::move(file));
    }
    return found;
}

// A save writes its file (temporary file, fsync, rename) and then its row, all inside one write transaction, so a
// file that no row names, or a temporary file, is the half of a save whose process ended before it committed. The
// files are looked for without a lock first and removed only under the write lock, when no save of any process can
// be half done.
void removeUnfinishedSaves(sqlite3* database, const std::string& mediaFolder)
{
    if (unfinishedSaveFiles(database, mediaFolder).empty())
        return;
    Transaction transaction(database);
    if (!transaction.isOpen())
        return;
    // The search is repeated under the lock, because a file seen the first time may have gained
    // its row since. No rows change here, so the transaction is left to roll back, which releases
    // the lock.
    for (const auto& file : unfinishedSaveFiles(database, mediaFolder)) {
        if (removeItem(file))
            NSLog("Photo library: removed %s, left by a save that did not finish", file.c_str());
    }
}

} // namespace

struct PhotoLibrary::Connection {
    std::unique_ptr<sqlite3, DatabaseCloser> database;
    sqlite3* get() const { return database.get(); }
};

const char* describe(PhotoLibraryStatus status)
{
    switch (status) {
    case PhotoLibraryStatus::Ok:
        return "ok";
    case PhotoLibraryStatus::InvalidData:
        return "the data is not a JPEG or PNG image";
    case PhotoLibraryStatus::TooLarge: {
        // Static, so the text is built once and the returned pointer stays valid after the call.
        static const std::string text = std::string("the image is larger than the limit of ") + describeImageBudget();
        return text.c_str();
    }
    case PhotoLibraryStatus::WriteFailed:
        return "the photo could not be written";
    case PhotoLibraryStatus::NotFound:
        return "no such photo or album";
    case PhotoLibraryStatus::AlbumExists:
        return "an album of that name exists";
    case PhotoLibraryStatus::NotEditable:
        return "the album cannot be changed";
    case PhotoLibraryStatus::Unavailable:
        return "the photo library is unavailable";
    }
    return "unknown";
}

std::string PhotoAsset::extension() const { return upper(pathExtension(file)); }

// The id parameter is the one assetForURL reads back; the extension appears twice but plays no
// part in that lookup.
std::string PhotoAsset::url() const
{
    const std::string ext = extension();
    return "assets-library://asset/asset." + ext + "?id=" + uuid + "&ext=" + ext;
}

std::string PhotoAlbum::url() const { return "assets-library://group/?id=" + uuid; }

// Makes a random UUID of version 4 in upper case, from four 32-bit words of random_device.
std::string makeUUIDString()
{
    std::random_device device;
    uint8_t bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        const uint32_t word = device();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = uint8_t(word >> (8 * j));
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. So 0xAB in byte 6 turns into 0x4B, and 0xFF in byte 8 into 0xBF.
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Answers the first parameter of that exact name, as written, without percent decoding. A name
// with no equals sign gives an empty string, an absent one gives nothing. For "?id=A&ext=JPG" and
// "ext", the first pair "id=A" does not match, the search goes on at offset 5, and "JPG" is the
// answer.
std::optional<std::string> queryParameter(const std::string& url, const std::string& name)
{
    const auto question = url.find('?');
    if (question == std::string::npos || name.empty())
        return std::nullopt;
    // A fragment is cut off first, or it would become part of the last value.
    const auto fragment = url.find('#', question);
    const std::string query
        = url.substr(question + 1, fragment == std::string::npos ? std::string::npos : fragment - question - 1);
    size_t start = 0;
    // The last pair sets end to the size, so start becomes size + 1 and the loop ends.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        start = end + 1;
    }
    return std::nullopt;
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::open(PhotoLibraryStatus* status)
{
    return openAt(std::string(kDatabasePath), std::string(kMediaFolder), status);
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::openAt(
    const std::string& databasePath, const std::string& mediaFolder, PhotoLibraryStatus* status)
{
    // Stands for the early returns below, until the library is ready.
    setStatus(status, PhotoLibraryStatus::Unavailable);
    const auto real = DevicePaths::resolve(databasePath);
    // The media folder only has to resolve here; its numbered folders are made when a photo is
    // saved. The folder of the database must exist now, since SQLite creates the file but not its
    // directory.
    if (!real || !DevicePaths::resolve(mediaFolder)
        || !createDirectory(stringByDeletingLastPathComponent(databasePath), true))
        return nullptr;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        real->c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    auto connection = std::make_unique<Connection>();
    // SQLite can hand back a handle even when opening fails. It is owned before the result is
    // tested, so it gets closed, and its error message can still be read.
    connection->database.reset(raw);
    if (opened != SQLITE_OK) {
        NSLog("Photo library: cannot open the database (%s)", raw ? sqlite3_errmsg(raw) : "out of memory");
        return nullptr;
    }
    sqlite3* database = connection->get();
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    // Readers in other processes keep reading while one process writes.
    execute(database, "PRAGMA journal_mode=WAL");
    // The setting belongs to the connection and has no effect inside a transaction, so it comes
    // before the one below. The ON DELETE CASCADE clauses depend on it.
    execute(database, "PRAGMA foreign_keys=ON");
    {
        // The version is read under the write lock, so two processes that open a new database
        // together cannot both create the tables: the second waits and then finds the version set.
        Transaction transaction(database);
        if (!transaction.isOpen()) {
            NSLog("Photo library: the database is unreadable (%s)", sqlite3_errmsg(database));
            return nullptr;
        }
        Query version(database, "PRAGMA user_version");
        if (!version.step())
            return nullptr;
        const int64_t found = version.integer(0);
        if (found > kSchemaVersion) {
            NSLog("Photo library: the database has the newer schema %lld", static_cast<long long>(found));
            return nullptr;
        }
        // SQLite reports 0 for a database whose version was never set, which means a new one. A
        // version from 1 up to kSchemaVersion is used as it is.
        if (found == 0) {
            if (!execute(database, kSchema))
                return nullptr;
            // Inserted with editable 0, so addAssetToAlbum refuses this album. It commits together
            // with the schema, so a database with tables also has it.
            Query cameraRoll(database, "INSERT INTO albums(uuid, name, type, editable, created) VALUES(?, ?, ?, 0, ?)");
            if (!cameraRoll.bind(makeUUIDString())
                     .bind(std::string(kSavedPhotosName))
                     .bind(static_cast<int64_t>(PhotoAlbumType::SavedPhotos))
                     .bind(now())
                     .run())
                return nullptr;
        }
        if (!transaction.commit())
            return nullptr;
    }
    // Needs the assets table and begins a transaction of its own, which SQLite does not nest, so
    // it runs after the commit above.
    removeUnfinishedSaves(database, mediaFolder);
    setStatus(status, PhotoLibraryStatus::Ok);
    return std::shared_ptr<PhotoLibrary>(new PhotoLibrary(std::move(connection), databasePath, mediaFolder));
}

PhotoLibrary::PhotoLibrary(std::unique_ptr<Connection> connection, std::string databasePath, std::string mediaFolder)
    : m_connection(std::move(connection))
    , m_databasePath(std::move(databasePath))
    , m_mediaFolder(std::move(mediaFolder))
{
}

// Defaulted here, where Connection is a complete type; the unique_ptr cannot delete it otherwise.
PhotoLibrary::~PhotoLibrary() = default;

// Decodes the whole image before it is stored, so a file with a good header but undecodable pixels
// is refused.
std::optional<PhotoAsset> PhotoLibrary::addImageData(std::span<const uint8_t> bytes, PhotoLibraryStatus* status)
{
    return addChecked(bytes, true, status);
}

// Relies on the header alone and skips the cost of decoding.
std::optional<PhotoAsset> PhotoLibrary::addEncodedImage(std::span<const uint8_t> bytes, PhotoLibraryStatus* status)
{
    return addChecked(bytes, false, status);
}

std::optional<PhotoAsset> PhotoLibrary::addChecked(
    std::span<const uint8_t> bytes, bool decodeWhole, PhotoLibraryStatus* status)
{
    setStatus(status, PhotoLibraryStatus::InvalidData);
    const ImageFileType type = sniffImageType(bytes);
    if (type == ImageFileType::Unknown || bytes.size() > kMaxFileBytes)
        return std::nullopt;
    auto info = readImageInfo(bytes);
    // The header's size is checked before decoding, so an image with huge dimensions is turned
    // away before its pixels take up memory. A header that cannot be read is left to the decoder
    // or, without one, to the check for missing info below.
    if (info && !imageSizeIsSane(info->width, info->height)) {
        setStatus(status, PhotoLibraryStatus::TooLarge);
        return std::nullopt;
    }
    if (decodeWhole) {
        const auto decoded = decodeImage(bytes);
        if (!decoded || !decoded->image)
            return std::nullopt;
        // The decoder's own measurements replace those of the header.
        info = ImageInfo { type, decoded->image->width(), decoded->image->height(), decoded->exifOrientation };
    }
    if (!info)
        return std::nullopt;
    PhotoAsset asset;
    asset.uuid = makeUUIDString();
    asset.pixelWidth = int64_t(info->width);
    asset.pixelHeight = int64_t(info->height);
    asset.orientation = static_cast<int>(orientationFromExif(info->exifOrientation));
    asset.creationDate = now();
    const char* extension = type == ImageFileType::JPEG ? "JPG" : "PNG";

    setStatus(status, PhotoLibraryStatus::Unavailable);
    // Taken only now, so that the slow decoding above holds up neither other threads nor other
    // processes.
    std::lock_guard lock(m_mutex);
    sqlite3* database = m_connection->get();
    Transaction transaction(database);
    if (!transaction.isOpen())
        return std::nullopt;
    Query counter(database, "SELECT value FROM counters WHERE name = 'file'");
    if (!counter.step())
        return std::nullopt;
    int64_t number = counter.integer(0);
    int attempts = 0;
    // Steps past names already on disk, with the counter as the starting point. With the counter
    // at 41 and number 42 taken, the photo gets 43, and 43 is what is stored as the counter below.
    do {
        if (++attempts > kMaxNameAttempts)
            return std::nullopt;
        asset.file = mediaFileName(m_mediaFolder, ++number, extension);
    } while (fileExists(asset.file));

    setStatus(status, PhotoLibraryStatus::WriteFailed);
    // The file comes before the row, so a committed row names a file that was fully written. If
    // the process ends in between, the file has no row and the next open removes it.
    if (!createDirectory(stringByDeletingLastPathComponent(asset.file), true)
        || !writeFileAtomically(asset.file, std::vector<uint8_t>(bytes.begin(), bytes.end())))
        return std::nullopt;
    Query insert(database,
        "INSERT INTO assets(uuid, file, width, height, orientation, created, saved) VALUES(?, ?, ?, ?, ?, ?, 1)");
    insert.bind(asset.uuid).bind(asset.file).bind(asset.pixelWidth).bind(asset.pixelHeight);
    insert.bind(int64_t(asset.orientation)).bind(asset.creationDate);
    Query advance(database, "UPDATE counters SET value = ? WHERE name = 'file'");
    advance.bind(number);
    // The rollback undoes the rows but not the file, which must be removed by hand here and after
    // a failed commit.
    if (!insert.run() || !advance.run()) {
        removeItem(asset.file);
        return std::nullopt;
    }
    // Read while the lock is held, because the value belongs to the connection and another insert
    // would replace it. The counter's UPDATE does not alter it.
    asset.id = sqlite3_last_insert_rowid(database);
    if (!transaction.commit()) {
        removeItem(asset.file);
        return std::nullopt;
    }
    setStatus(status, PhotoLibraryStatus::Ok);
    return asset;
}

std::optional<PhotoAsset> PhotoLibrary::importFile(const std::string& realPath, PhotoLibraryStatus* status)
{
    setStatus(status, PhotoLibraryStatus::NotFound);
    // Opened at its end, so that tellg gives the size. Empty and oversized files are then refused
    // before a buffer is allocated.
    std::ifstream file(realPath, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    setStatus(status, PhotoLibraryStatus::InvalidData);
    if (size <= 0 || uint64_t(size) > kMaxFileBytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return addImageData(bytes, status);
}

// Runs a SELECT with its parameters bound as text, then adds the album names to the assets found.
// It takes m_mutex, so callers must not hold it.
std::vector<PhotoAsset> PhotoLibrary::assetsWhere(const char* sql, const std::vector<std::string>& parameters) const
{
    std::lock_guard lock(m_mutex);
    sqlite3* database = m_connection->get();
    std::vector<PhotoAsset> found;
    {
        // The inner scope finalizes this statement before the album queries begin.
        Query query(database, sql);
        for (const auto& parameter : parameters)
            query.bind(parameter);
        while (query.step())
            found.push_back(assetFromRow(query));
    }
    // One query per asset, names in order of album id; an asset in no album keeps an empty list.
    for (auto& asset : found) {
        Query albums(database,
            "SELECT albums.name FROM memberships JOIN albums ON albums.id = memberships.album "
            "WHERE memberships.asset = ? ORDER BY albums.id");
        albums.bind(asset.id);
        while (albums.step())
            asset.albums.push_back(albums.text(0));
    }
    return found;
}

std::optional<PhotoAsset> PhotoLibrary::assetWhere(const char* sql, const std::string& parameter) const
{
    auto found = assetsWhere(sql, { parameter });
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::vector<PhotoAsset> PhotoLibrary::assets() const
{
    return assetsWhere("SELECT id, uuid, file, width, height, orientation, created, saved FROM assets ORDER BY id", {});
}

std::optional<PhotoAsset> PhotoLibrary::asset(int64_t id) const
{
    // The id travels as text, like other parameters of assetsWhere, and CAST makes it a number
    // again.
    return assetWhere(
        "SELECT id, uuid, file, width, height, orientation, created, saved FROM assets WHERE id = CAST(? AS INTEGER)",
        std::to_string(id));
}

std::optional<PhotoAsset> PhotoLibrary::assetWithUUID(const std::string& uuid) const
{
    return assetWhere(
        "SELECT id, uuid, file, width, height, orientation, created, saved FROM assets WHERE uuid = ?", uuid);
}

std::optional<PhotoAsset> PhotoLibrary::assetForURL(const std::string& url) const
{
    if (!hasPrefix(url, "assets-library://asset/"))
        return std::nullopt;
    const auto id = queryParameter(url, "id");
    // An empty id is treated like a missing one, without asking the database.
    if (!id || id->empty())
        return std::nullopt;
    return assetWithUUID(*id);
}

std::optional<PhotoAsset> PhotoLibrary::newestAsset() const
{
    // Assets with the same creation time are settled by the higher id, the one added later.
    auto found = assetsWhere("SELECT id, uuid, file, width, height, orientation, created, saved FROM assets "
                             "ORDER BY created DESC, id DESC LIMIT 1",
        {});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::optional<std::string> PhotoLibrary::assetPath(int64_t id) const
{
    auto found = asset(id);
    if (!found)
        return std::nullopt;
    return found->file;
}

std::vector<PhotoAlbum> PhotoLibrary::albums(int64_t types) const
{
    std::lock_guard lock(m_mutex);
    // The argument is a bit mask: an album is listed when its type shares a bit with it, so 0
    // lists none. Type 16 sorts first, the rest follow by id.
    Query query(m_connection->get(),
        "SELECT id, uuid, name, type, editable FROM albums WHERE (type & ?) != 0 "
        "ORDER BY CASE type WHEN 16 THEN 0 ELSE 1 END, id");
    query.bind(types);
    std::vector<PhotoAlbum> found;
    while (query.step()) {
        PhotoAlbum album;
        album.id = query.integer(0);
        album.uuid = query.text(1);
        album.name = query.text(2);
        album.type = static_cast<PhotoAlbumType>(query.integer(3));
        album.editable = query.integer(4) != 0;
        found.push_back(std::move(album));
    }
    return found;
}

std::optional<PhotoAlbum> PhotoLibrary::albumForURL(const std::string& url) const
{
    if (!hasPrefix(url, "assets-library://group/"))
        return std::nullopt;
    const auto id = queryParameter(url, "id");
    if (!id)
        return std::nullopt;
    // Goes through the list from albums(), which does its own locking, and compares the UUID
    // exactly as written.
    for (auto& album : albums()) {
        if (album.uuid == *id)
            return album;
    }
    return std::nullopt;
}

std::optional<PhotoAlbum> PhotoLibrary::createAlbum(const std::string& name, PhotoLibraryStatus* status)
{
    setStatus(status, PhotoLibraryStatus::InvalidData);
    if (name.empty())
        return std::nullopt;
    setStatus(status, PhotoLibraryStatus::Unavailable);
    PhotoAlbum album;
    album.uuid = makeUUIDString();
    album.name = name;
    album.type = PhotoAlbumType::Album;
    album.editable = true;
    std::lock_guard lock(m_mutex);
    sqlite3* database = m_connection->get();
    Transaction transaction(database);
    if (!transaction.isOpen())
        return std::nullopt;
    // The schema does not make names unique, so this check does, and the write lock keeps another
    // process from adding the same name before the insert. Only albums of this type count, and
    // case matters: "Trip" and "trip" are two albums.
    Query existing(database, "SELECT 1 FROM albums WHERE type = ? AND name = ?");
    existing.bind(static_cast<int64_t>(PhotoAlbumType::Album)).bind(name);
    if (existing.step()) {
        setStatus(status, PhotoLibraryStatus::AlbumExists);
        return std::nullopt;
    }
    // No row and a failed query both end step with false; only the first may go on to the insert.
    if (existing.failed())
        return std::nullopt;
    Query insert(database, "INSERT INTO albums(uuid, name, type, editable, created) VALUES(?, ?, ?, 1, ?)");
    if (!insert.bind(album.uuid).bind(name).bind(static_cast<int64_t>(PhotoAlbumType::Album)).bind(now()).run())
        return std::nullopt;
    album.id = sqlite3_last_insert_rowid(database);
    if (!transaction.commit())
        return std::nullopt;
    setStatus(status, PhotoLibraryStatus::Ok);
    return album;
}

bool PhotoLibrary::addAssetToAlbum(int64_t assetId, int64_t albumId, PhotoLibraryStatus* status)
{
    setStatus(status, PhotoLibraryStatus::Unavailable);
    std::lock_guard lock(m_mutex);
    sqlite3* database = m_connection->get();
    Transaction transaction(database);
    if (!transaction.isOpen())
        return false;
    // Both lookups happen under the write lock, so neither the album nor the asset can be deleted
    // before the membership is added.
    Query album(database, "SELECT editable FROM albums WHERE id = ?");
    album.bind(albumId);
    Query asset(database, "SELECT 1 FROM assets WHERE id = ?");
    asset.bind(assetId);
    if (!album.step() || !asset.step()) {
        setStatus(status, PhotoLibraryStatus::NotFound);
        return false;
    }
    if (album.integer(0) == 0) {
        setStatus(status, PhotoLibraryStatus::NotEditable);
        return false;
    }
    // A new member goes to the end: after positions 1, 2 and 5 it gets 6, and in an empty album 1.
    // An asset already in the album is ignored, keeps its position and still counts as success. ?1
    // appears twice but is one parameter, so two binds are enough.
    Query insert(database,
        "INSERT OR IGNORE INTO memberships(album, asset, position) "
        "VALUES(?1, ?2, (SELECT COALESCE(MAX(position), 0) + 1 FROM memberships WHERE album = ?1))");
    insert.bind(albumId).bind(assetId);
    if (!insert.run() || !transaction.commit())
        return false;
    setStatus(status, PhotoLibraryStatus::Ok);
    return true;
}

std::vector<PhotoAsset> PhotoLibrary::assetsInAlbum(int64_t albumId) const
{
    const std::string id = std::to_string(albumId);
    // The first half gives the saved assets when the album has type 16, and no rows otherwise,
    // also for an unknown id. The second half gives the members recorded in memberships. ORDER BY
    // 1 sorts the joined result by asset id, not by position.
    return assetsWhere("SELECT assets.id, uuid, file, width, height, orientation, assets.created, saved FROM assets "
                       "WHERE (SELECT type FROM albums WHERE id = CAST(?1 AS INTEGER)) = 16 AND saved = 1 "
                       "UNION ALL "
                       "SELECT assets.id, assets.uuid, file, width, height, orientation, assets.created, saved "
                       "FROM memberships JOIN assets ON assets.id = memberships.asset "
                       "WHERE memberships.album = CAST(?1 AS INTEGER) ORDER BY 1",
        { id });
}

} // namespace qv
