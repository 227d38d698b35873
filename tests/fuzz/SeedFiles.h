/*
 * Stores fuzz seeds byte for byte, one folder per target: the text form copies its characters into
 * a byte vector and calls the byte form, which does all the file work.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace ravu::fuzz
{

/** Writes one seed file, <folder>/<target>/<name>, creating the folders; a failure ends the
    seed writer with a message. */
inline void writeSeed (const std::filesystem::path& folder, std::string_view target, std::string_view name,
                       const std::vector<uint8_t>& bytes)
{
    const auto dir = folder / target;
    // The error is not read here: without the folder the stream below cannot open, and the test
    // after the write reports that.
    std::error_code ignored;
    std::filesystem::create_directories (dir, ignored);
    std::ofstream file (dir / name, std::ios::binary);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    if (! file)
    {
        std::fprintf (stderr, "fuzz seeds: cannot write %s\n", (dir / name).c_str());
        std::exit (1);
    }
}

inline void writeSeed (const std::filesystem::path& folder, std::string_view target, std::string_view name, std::string_view text)
{
    writeSeed (folder, target, name, std::vector<uint8_t> (text.begin(), text.end()));
}

} // namespace ravu::fuzz
