/*
 * Feeds thousands of repeatable corruptions of valid property lists and strings tables to the two
 * parsers. Mutator turns a seed document into a damaged copy, and plistSeeds supplies one document
 * in XML and in binary form. The property list test mutates both forms and writes whatever still
 * parses back out, so the writer meets odd values too. The strings test mutates its own text in
 * several encodings plus the XML seed.
 */
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsTable.h"

#include <gtest/gtest.h>

namespace {

// Deterministic mutations of valid inputs: byte flips, truncations, insertions of bytes that matter to the
// formats, and duplicated spans. Passing means no crash and no sanitizer report.
class Mutator {
public:
    // The low bit is forced on because an xorshift state of zero would stay zero. Seeds 4 and 5
    // therefore give the same sequence.
    explicit Mutator(uint64_t seed)
        : m_state(seed | 1)
    {
    }

    std::vector<uint8_t> mutate(std::vector<uint8_t> input)
    {
        const int rounds = 1 + static_cast<int>(next() % 4);
        // Truncation can empty the input, and the modulo by its size below would then divide by
        // zero.
        for (int i = 0; i < rounds && !input.empty(); ++i) {
            const size_t at = next() % input.size();
            switch (next() % 5) {
            case 0:
                input[at] ^= static_cast<uint8_t>(1u << (next() % 8));
                break;
            case 1:
                input.resize(at);
                break;
            case 2: {
                static const uint8_t interesting[] = { 0, 0xFF, 0x7F, 0x80, '"', '\\', '<', '>', '/', '*', ';', '=',
                    'U', 0xD8, 0xDF, 0xFE, 0x0F, 0x1F, 0xAF };
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), interesting[next() % sizeof interesting]);
                break;
            }
            case 3:
                input[at] = static_cast<uint8_t>(next());
                break;
            default: {
                // Clipped to what is left: at 8 in 10 bytes, at most 2 are copied. A length of 0
                // leaves this round without effect.
                const size_t length = std::min<size_t>(next() % 16, input.size() - at);
                // The span is copied out first, because a vector must not be given a range of
                // itself to insert.
                std::vector<uint8_t> span(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at + length));
                input.insert(
                    input.begin() + static_cast<std::ptrdiff_t>(next() % input.size()), span.begin(), span.end());
            }
            }
        }
        return input;
    }

private:
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    uint64_t m_state;
};

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The XML form must stay first, since the strings test takes front().
std::vector<std::vector<uint8_t>> plistSeeds()
{
    Value root = Value::dictionary();
    root.set("flag", true);
    root.set("n", -7);
    root.set("big", int64_t(1) << 50);
    root.set("r", 2.5);
    root.set("s", "t\xc3\xa9xt");
    root.set("d", Value::Data { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    root.set("date", Value::date(1000));
    Value list = Value::array();
    list.append(1);
    list.append("two");
    Value inner = Value::dictionary();
    inner.set("x", list);
    list.append(inner);
    root.set("list", list);
    return { *qv::dataFromPropertyList(root, qv::PropertyListFormat::Xml),
        *qv::dataFromPropertyList(root, qv::PropertyListFormat::Binary) };
}

TEST(Fuzz, PropertyListReaderSurvivesMutations)
{
    qv::LogCapture quiet(true);
    Mutator mutator(0x5eed);
    for (const auto& seed : plistSeeds()) {
        // A seed that did not parse would let the mutations test little beyond early rejection.
        ASSERT_TRUE(qv::propertyListFromData(seed));
        for (int i = 0; i < 3000; ++i) {
            auto result = qv::propertyListFromData(mutator.mutate(seed));
            if (result)
                (void)qv::dataFromPropertyList(*result, qv::PropertyListFormat::Binary);
        }
    }
}

TEST(Fuzz, StringsParserSurvivesMutations)
{
    const std::string text = "/* c */ \"a\" = \"b\\n\\\"\\U00e9\\UD83D\\UDE00\"; // x\n key_1 = v.2; \"k\";\n"
                             "\"\xd9\x85\" = \"\\101\";";
    std::vector<std::vector<uint8_t>> seeds = { bytes(text), bytes("{ " + text + " }") };
    std::vector<uint8_t> utf16 = { 0xFF, 0xFE };
    // Widens each byte to a little-endian unit behind the byte order mark. The two-byte letter in
    // the text becomes two separate characters, which is still valid UTF-16.
    for (char c : text) {
        utf16.push_back(static_cast<uint8_t>(c));
        utf16.push_back(0);
    }
    seeds.push_back(utf16);
    seeds.push_back(plistSeeds().front());
    qv::LogCapture quiet(true);
    Mutator mutator(0xfeed);
    for (const auto& seed : seeds)
        for (int i = 0; i < 2000; ++i)
            (void)qv::parseStringsTable(mutator.mutate(seed), "fuzz.strings");
}

} // namespace
