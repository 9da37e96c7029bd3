/*
 * Decodes a binary property list into a Value tree. read() checks the header and the 32-byte
 * trailer, then object() follows the top reference through the offset table and recurses through
 * array() and dictionary(), which call object() for their members. Any failure below makes the
 * whole read return nothing, so no partial tree comes out. The trailer fields must be set before
 * the first object() call, since each lookup and bounds check depends on them.
 */
#include "platform/foundation/BinaryPropertyList.h"

#include "platform/foundation/NSString.h"

#include <cstdint>
#include <cstring>

namespace qv {
namespace {

constexpr size_t kTrailerSize = 32;
// object() recurses once per nesting level, so this bounds the stack use. The top object is at
// depth 0 and depth 256 is still accepted.
constexpr int kMaxDepth = 256;
// A file of a few kilobytes can reference one array from another many times over; these cap what it can expand to.
constexpr size_t kMaxNodes = 1 << 20;
constexpr size_t kMaxBytes = 64u << 20;

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<Value> read()
    {
        const size_t size = m_bytes.size();
        if (size < 8 + kTrailerSize || std::memcmp(m_bytes.data(), "bplist00", 8) != 0)
            return std::nullopt;
        // The checks below run before any table access: both widths must be 1 to 8 bytes, the top
        // index must be below the count, and the table must start after the 8-byte header and
        // before the trailer.
        const size_t trailer = size - kTrailerSize;
        m_offsetSize = m_bytes[trailer + 6];
        m_refSize = m_bytes[trailer + 7];
        const uint64_t count = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        const uint64_t tableOffset = bigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return std::nullopt;
        if (count == 0 || count > size || top >= count || tableOffset < 8 || tableOffset >= trailer)
            return std::nullopt;
        // Dividing the space instead of multiplying the count avoids overflow. With 10 bytes of
        // table space and 2-byte offsets, 5 objects fit and a count of 6 is refused.
        if ((trailer - tableOffset) / m_offsetSize < count)
            return std::nullopt;
        m_count = count;
        m_tableOffset = static_cast<size_t>(tableOffset);
        // Objects must end where the offset table begins, so fits() refuses payloads that run into
        // the table or trailer.
        m_objectsEnd = m_tableOffset;
        m_visiting.assign(static_cast<size_t>(count), false);
        return object(top, 0);
    }

private:
    // Does no bounds check: callers must have established that the range is inside the file. The
    // bytes 01 02 give 0x0102, which is 258.
    uint64_t bigEndian(size_t at, size_t length) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < length; ++i)
            value = (value << 8) | m_bytes[at + i];
        return value;
    }

    // Checks that [at, at + length) lies in the object area.
    bool fits(size_t at, uint64_t length) const { return at <= m_objectsEnd && length <= m_objectsEnd - at; }

    // An accepted offset leaves at least the marker byte readable. What follows the marker still
    // needs fits().
    std::optional<size_t> offsetOf(uint64_t index) const
    {
        if (index >= m_count)
            return std::nullopt;
        uint64_t offset = bigEndian(m_tableOffset + static_cast<size_t>(index) * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_objectsEnd)
            return std::nullopt;
        return static_cast<size_t>(offset);
    }

    // The element count in a marker's low nibble, or in the integer object that follows when it is 0xF.
    std::optional<uint64_t> length(size_t& at, uint8_t info)
    {
        // Advances `at` past the integer object so that it ends on the payload. For 5F 10 14 the
        // nibble is F, 10 announces a one-byte integer and 14 makes the length 20.
        if (info != 0xF)
            return info;
        if (!fits(at, 1))
            return std::nullopt;
        uint8_t marker = m_bytes[at++];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return std::nullopt;
        size_t bytes = size_t(1) << (marker & 0x0F);
        if (!fits(at, bytes))
            return std::nullopt;
        uint64_t value = bigEndian(at, bytes);
        at += bytes;
        return value;
    }

    // Counts one node per call and adds the bytes to the running total. That total never exceeds
    // kMaxBytes, so the subtraction cannot wrap.
    bool spend(size_t bytes)
    {
        if (++m_nodes > kMaxNodes || bytes > kMaxBytes - m_bytesUsed)
            return false;
        m_bytesUsed += bytes;
        return true;
    }

    std::optional<Value> object(uint64_t index, int depth)
    {
        // offsetOf() must come first, because it proves that index is within m_visiting. A set
        // flag means this object is an ancestor of itself. spend(0) charges every visit, so a
        // shared object costs again at each reference.
        auto start = offsetOf(index);
        if (!start || depth > kMaxDepth || m_visiting[static_cast<size_t>(index)] || !spend(0))
            return std::nullopt;
        size_t at = *start;
        const uint8_t marker = m_bytes[at++];
        const uint8_t type = marker >> 4;
        const uint8_t info = marker & 0x0F;
        switch (type) {
        case 0x0:
            if (info == 0x8 || info == 0x9)
                return Value(info == 0x9);
            return std::nullopt; // null and fill have no place in a property list
        case 0x1: {
            if (info > 4)
                return std::nullopt;
            size_t bytes = size_t(1) << info;
            if (!fits(at, bytes))
                return std::nullopt;
            // Short integers are zero-extended: 10 FF is 255, not -1. Eight bytes of FF, in
            // contrast, give -1.
            if (bytes < 8)
                return Value(static_cast<int64_t>(bigEndian(at, bytes))); // unsigned
            if (bytes == 8)
                return Value(static_cast<int64_t>(bigEndian(at, 8))); // signed
            // 16 bytes: a 128-bit signed integer, written for unsigned values beyond 2^63. Only what 64 bits hold
            // is read; a larger value is refused rather than read as another.
            const uint64_t high = bigEndian(at, 8), low = bigEndian(at + 8, 8);
            // The high half must be pure sign extension of the low half. For -1 both halves are
            // all ones and the second case accepts it.
            const bool fits
                = (high == 0 && low <= uint64_t(INT64_MAX)) || (high == UINT64_MAX && low > uint64_t(INT64_MAX));
            if (!fits)
                return std::nullopt;
            return Value(static_cast<int64_t>(low));
        }
        case 0x2: {
            if (info != 2 && info != 3)
                return std::nullopt;
            size_t bytes = size_t(1) << info;
            if (!fits(at, bytes))
                return std::nullopt;
            uint64_t raw = bigEndian(at, bytes);
            if (bytes == 4) {
                // The bits are copied, not converted: a numeric cast of the raw integer would give
                // a different number.
                auto bits = static_cast<uint32_t>(raw);
                float value;
                std::memcpy(&value, &bits, sizeof value);
                return Value(static_cast<double>(value));
            }
            double value;
            std::memcpy(&value, &raw, sizeof value);
            return Value(value);
        }
        case 0x3: {
            if (info != 3 || !fits(at, 8))
                return std::nullopt;
            uint64_t raw = bigEndian(at, 8);
            double seconds;
            std::memcpy(&seconds, &raw, sizeof seconds);
            // Dates libplist cannot hold could never be written back: refused, as the XML reader refuses them.
            if (!(seconds >= double(INT32_MIN) && seconds < double(INT32_MAX) + 1))
                return std::nullopt;
            return Value::date(seconds);
        }
        case 0x4: {
            auto count = length(at, info);
            if (!count || !fits(at, *count) || !spend(static_cast<size_t>(*count)))
                return std::nullopt;
            auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(at);
            return Value(Value::Data(first, first + static_cast<std::ptrdiff_t>(*count)));
        }
        case 0x5: {
            auto count = length(at, info);
            // Charges two bytes per character, the UTF-8 size of a Latin-1 character above 0x7F.
            if (!count || !fits(at, *count) || !spend(static_cast<size_t>(*count) * 2))
                return std::nullopt;
            std::string text;
            text.reserve(static_cast<size_t>(*count));
            for (size_t i = 0; i < *count; ++i)
                appendUtf8(text, m_bytes[at + i]); // bytes above 0x7F read as Latin-1
            return Value(std::move(text));
        }
        case 0x6: {
            auto count = length(at, info);
            // The count is bounded before it is doubled; otherwise 2^63 units would wrap to a
            // length of 0 and pass fits(). A UTF-16 unit needs at most three bytes of UTF-8, hence
            // the factor 3.
            if (!count || *count > m_objectsEnd / 2 || !fits(at, *count * 2) || !spend(static_cast<size_t>(*count) * 3))
                return std::nullopt;
            std::u16string units;
            units.reserve(static_cast<size_t>(*count));
            for (size_t i = 0; i < *count; ++i)
                units += static_cast<char16_t>(bigEndian(at + 2 * i, 2));
            return Value(utf16ToUtf8(units));
        }
        case 0x8: {
            // The nibble stores the width less one, so 81 is followed by two bytes. The number
            // comes back as a plain integer.
            size_t bytes = size_t(info) + 1;
            if (bytes > 8 || !fits(at, bytes))
                return std::nullopt;
            return Value(static_cast<int64_t>(bigEndian(at, bytes)));
        }
        case 0xA:
        case 0xC:
        case 0xD: {
            // Types A and C both become arrays. A dictionary holds two references per entry.
            // Bounding the count by the object area first keeps the product in fits() from
            // wrapping.
            auto count = length(at, info);
            const uint64_t refs = type == 0xD ? 2 : 1;
            if (!count || *count > m_objectsEnd || !fits(at, *count * refs * m_refSize))
                return std::nullopt;
            m_visiting[static_cast<size_t>(index)] = true;
            std::optional<Value> result = type == 0xD ? dictionary(at, static_cast<size_t>(*count), depth)
                                                      : array(at, static_cast<size_t>(*count), depth);
            // Cleared on failure as well as success, so siblings may refer to the same container.
            // Only a reference back to one still being read is a cycle.
            m_visiting[static_cast<size_t>(index)] = false;
            return result;
        }
        default:
            return std::nullopt;
        }
    }

    std::optional<Value> array(size_t at, size_t count, int depth)
    {
        Value::Array items;
        // The count comes from the file, so the up-front allocation is capped; larger arrays grow
        // as their items are decoded.
        items.reserve(std::min<size_t>(count, 4096));
        for (size_t i = 0; i < count; ++i) {
            auto item = object(bigEndian(at + i * m_refSize, m_refSize), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }

    std::optional<Value> dictionary(size_t at, size_t count, int depth)
    {
        Value::Dictionary entries;
        for (size_t i = 0; i < count; ++i) {
            auto key = object(bigEndian(at + i * m_refSize, m_refSize), depth + 1);
            if (!key || !key->isString())
                return std::nullopt;
            // All key references come first, then all values. With 2 entries and one-byte
            // references, the keys are at offsets 0 and 1 and their values at 2 and 3.
            auto value = object(bigEndian(at + (count + i) * m_refSize, m_refSize), depth + 1);
            if (!value)
                return std::nullopt;
            // A repeated key takes the later value.
            entries[*key->stringPointer()] = std::move(*value);
        }
        return Value(std::move(entries));
    }

    // Held by reference, so the vector must outlive the reader.
    const std::vector<uint8_t>& m_bytes;
    size_t m_offsetSize { 0 };
    size_t m_refSize { 0 };
    uint64_t m_count { 0 };
    size_t m_tableOffset { 0 };
    size_t m_objectsEnd { 0 };
    std::vector<bool> m_visiting;
    // Both totals run over the whole read and are not given back when an object is finished.
    size_t m_nodes { 0 };
    size_t m_bytesUsed { 0 };
};

} // namespace

std::optional<Value> parseBinaryPropertyList(const std::vector<uint8_t>& bytes) { return Reader(bytes).read(); }

} // namespace qv
