#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Copies a font file and renames its faces by replacing every occurrence of `from` (ASCII and UTF-16BE, as the
// naming table stores it) by `to`, which must have the same length. The glyphs stay those of the source.
inline bool writeRenamedFont(
    const std::string& source, const std::filesystem::path& target, const std::string& from, const std::string& to)
{
    if (from.size() != to.size())
        return false;
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    auto replaceAll = [&](const std::string& a, const std::string& b) {
        for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), a.begin(), a.end())) != bytes.end();)
            it = std::copy(b.begin(), b.end(), it);
    };
    replaceAll(from, to);
    std::string wideFrom, wideTo;
    for (size_t i = 0; i < from.size(); ++i) {
        wideFrom += '\0';
        wideFrom += from[i];
        wideTo += '\0';
        wideTo += to[i];
    }
    replaceAll(wideFrom, wideTo);
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
