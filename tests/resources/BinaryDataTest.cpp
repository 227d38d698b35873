/*
 * Checks the resources compiled into the program through their lookup functions: getNamedResource
 * turns a name into bytes and a size, and getNamedResourceOriginalFilename gives the file name it
 * came from. namedResourceList and originalFilenames run in parallel, so one index must mean the
 * same resource in both. The tests compare the embedded bytes with files on disk, with known sizes
 * and with leading bytes, and try names that must not be found.
 */
#include "resources/BinaryData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

namespace bd = ravu::BinaryData;

TEST (BinaryDataTest, EveryNameFindsItsBytes)
{
    // Adding or removing a resource changes this count, and with it the fixed indices 4 and 24
    // used below may need to move.
    ASSERT_EQ (bd::namedResourceListSize, 25);
    for (int i = 0; i < bd::namedResourceListSize; ++i)
    {
        int size = -1;
        const char* bytes = bd::getNamedResource (bd::namedResourceList[i], size);
        ASSERT_NE (bytes, nullptr) << bd::namedResourceList[i];
        EXPECT_GT (size, 0) << bd::namedResourceList[i];
        EXPECT_STREQ (bd::getNamedResourceOriginalFilename (bd::namedResourceList[i]), bd::originalFilenames[i]);
    }
}

TEST (BinaryDataTest, DrawnFilesAreEmbeddedWhole)
{
    // A redrawn picture must reach the build with its new size, or its text is cut or overrun.
    const char* root = std::getenv ("RAVU_TEST_SOURCE_DIR");
    // Building a std::string from a null pointer is undefined, so an unset variable has to end the
    // test here.
    ASSERT_NE (root, nullptr);
    // Entries from index 4 to the last are looked up in resources/art, ThirdPartyNotices.txt at 24
    // among them; the fonts have a test of their own.
    for (int i = 4; i < bd::namedResourceListSize; ++i)
    {
        std::ifstream file (std::string (root) + "/resources/art/" + bd::originalFilenames[i], std::ios::binary);
        ASSERT_TRUE (file.good()) << bd::originalFilenames[i];
        const std::string onDisk ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        int size = 0;
        const char* bytes = bd::getNamedResource (bd::namedResourceList[i], size);
        // The length is passed because pictures may hold NUL bytes, at which a plain C string
        // would end.
        EXPECT_EQ (std::string (bytes, (size_t) size), onDisk) << bd::originalFilenames[i];
    }
}

TEST (BinaryDataTest, FontsAreThePublishedFiles)
{
    const struct { const char* name; int size; } fonts[] = {
        { "PretendardRegular_ttf", 2725828 }, { "PretendardMedium_ttf", 2701192 },
        { "PretendardSemiBold_ttf", 2671468 }, { "PretendardBold_ttf", 2661752 },
    };
    for (const auto& font : fonts)
    {
        int size = 0;
        const char* bytes = bd::getNamedResource (font.name, size);
        ASSERT_NE (bytes, nullptr) << font.name;
        EXPECT_EQ (size, font.size) << font.name;
        // memcmp and not a string comparison, since the first byte is already zero.
        EXPECT_EQ (std::memcmp (bytes, "\x00\x01\x00\x00", 4), 0) << font.name;
    }
    EXPECT_EQ (bd::PretendardBold_ttfSize, 2661752);
}

TEST (BinaryDataTest, NamesOutsideTheListFindNothing)
{
    // "qBrtbass_svg" has the hash of "partbass_svg" (one step up in the first byte is 31 down in
    // the second), so only the comparison of the name tells them apart.
    for (const char* name : { "", "nothing_here", "part-vocal-thin.svg", "qBrtbass_svg", "partbass_sv" })
    {
        // The size starts at 7 so that the 0 expected below must have been written by the failed
        // lookup.
        int size = 7;
        EXPECT_EQ (bd::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
        EXPECT_EQ (bd::getNamedResourceOriginalFilename (name), nullptr) << name;
    }
    int size = 7;
    EXPECT_EQ (bd::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BinaryDataTest, SourceNamesMapAsGenerated)
{
    EXPECT_STREQ (bd::getNamedResourceOriginalFilename ("partvocalthin_svg"), "part-vocal-thin.svg");
    EXPECT_STREQ (bd::getNamedResourceOriginalFilename ("ThirdPartyNotices_txt"), "ThirdPartyNotices.txt");
    EXPECT_STREQ (bd::namedResourceList[0], "PretendardRegular_ttf");
    EXPECT_STREQ (bd::namedResourceList[24], "ThirdPartyNotices_txt");

    int size = 0;
    // Takes just the first 8 bytes, the length of the PNG signature.
    const std::string png (bd::getNamedResource ("avatardefault_png", size), 8);
    EXPECT_EQ (png, "\x89PNG\r\n\x1a\n");
}

} // namespace
