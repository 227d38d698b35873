#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

namespace ravu::test
{

/** The process locales whose wide-character tables differ: text rules must not notice. */
inline const char* const locales[] = { "C", "C.UTF-8" };

/** A fixture whose tests run once under each locale of `locales`; it restores the locale after
    each test. Instantiate with INSTANTIATE_TEST_SUITE_P (Locales, Suite,
    ::testing::ValuesIn (ravu::test::locales), ravu::test::localeName). */
class LocaleTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        saved = std::setlocale (LC_ALL, nullptr);
        ASSERT_NE (std::setlocale (LC_ALL, GetParam()), nullptr) << "locale " << GetParam() << " is not installed";
    }

    void TearDown() override { std::setlocale (LC_ALL, saved.c_str()); }

private:
    std::string saved;
};

inline std::string localeName (const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* c = info.param; *c != 0; ++c)
        if (std::isalnum (static_cast<unsigned char> (*c)))
            name += *c;
    return name;
}

} // namespace ravu::test
