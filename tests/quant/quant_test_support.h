// Helpers of the quant tests: texts in and out of GUserText, the user's locale for a test,
// and a fresh catalogue.
#pragma once

#include "classlib.h"
#include "localekit.h"
#include "quant.h"

#include <gtest/gtest.h>

#include <string>

namespace quanttest {

// UTF-8 of a GUserText.
inline std::string Utf8(const GUserText& text)
{
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        unsigned c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A GUserText of ASCII text.
inline GUserText Text(const char* ascii)
{
    return GUserText(ascii, 0, 0);
}
inline GUserText Text(const std::u16string& wide)
{
    GUserText text;
    text = wide.c_str();
    return text;
}

// A GUserText of UTF-8 text (characters of the basic plane).
inline GUserText FromUtf8(const char* utf8)
{
    std::u16string wide;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            wide += static_cast<char16_t>(*p++);
        } else if ((*p & 0xE0) == 0xC0 && p[1]) {
            wide += static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((*p & 0xF0) == 0xE0 && p[1] && p[2]) {
            wide += static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            wide += u'?';
            ++p;
        }
    }
    return Text(wide);
}

inline std::string NameOf(unsigned id)
{
    GUserText name;
    GetUnitName(id, name);
    return Utf8(name);
}

// Stops and starts the library's module: the catalogue is built anew from the user's locale.
inline void RestartCatalogue()
{
    COleControlModule* module = AfxFindModule("quant");
    ASSERT_NE(module, nullptr);
    module->ExitInstance();
    module->InitInstance();
    ASSERT_EQ(GetNumUnitTypes(), 58);
}

#if defined(_WIN32)
// The LCID of a POSIX locale name ("de_DE.UTF-8" is de-DE), 0 for one Windows does not know.
inline LCID LcidOfPosixName(const char* name)
{
    wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {0};
    for (int i = 0; name[i] != '\0' && name[i] != '.' && name[i] != '@' && i + 1 < LOCALE_NAME_MAX_LENGTH; ++i)
        wide[i] = name[i] == '_' ? L'-' : static_cast<wchar_t>(name[i]);
    return wide[0] == L'\0' ? 0 : LocaleNameToLCID(wide, 0);
}

// Whether the process already runs in the user's locale of these names: its numbers in the
// numeric locale's, its measurement system that of the measurement locale.  Windows reads the
// user's locale from the profile, and Wine from the Unix environment it starts in, so the
// Windows leg starts the tests of the decimal comma in a Wine process of de_DE.UTF-8.
inline bool RunsInUserLocale(const char* numeric, const char* measurement)
{
    const LCID numbers = LcidOfPosixName(numeric);
    const LCID measures = LcidOfPosixName(measurement);
    if (numbers == 0 || measures == 0 || GetUserDefaultLCID() != numbers)
        return false;
    char have[4] = {0}, want[4] = {0};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, have, sizeof have);
    GetLocaleInfoA(measures, LOCALE_IMEASURE, want, sizeof want);
    return std::string(have) == want;
}
#else
inline bool RunsInUserLocale(const char*, const char*)
{
    return false;
}
#endif

// The user's locale for the life of the object, the catalogue rebuilt from it on the way in
// and on the way out.  Where the locale cannot be chosen (the Windows target reads the user's
// profile) the test runs only in a process that already runs in it; elsewhere `Active()` is
// false and the test skips.
class UserLocale {
public:
    UserLocale(const char* numeric, const char* measurement)
        : overridden_(LocaleKitOverrideUserLocale(numeric, measurement) != FALSE),
          active_(overridden_ || RunsInUserLocale(numeric, measurement))
    {
        if (active_)
            RestartCatalogue();
    }
    ~UserLocale()
    {
        if (overridden_)
            LocaleKitOverrideUserLocale(nullptr, nullptr);
        if (active_)
            RestartCatalogue();
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;
    bool Active() const { return active_; }

private:
    bool overridden_;
    bool active_;
};

#define QUANT_REQUIRE_LOCALE(scope)                                                                                    \
  do {                                                                                                                 \
    if (!(scope).Active())                                                                                             \
      GTEST_SKIP() << "the user's locale cannot be chosen on this target, and the process does not run in it";         \
  } while (0)

// The user's decimal separator as the library reads it.
inline char UserSeparator()
{
    char buffer[8] = {0};
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, sizeof buffer);
    return buffer[0] ? buffer[0] : '.';
}

// Tests whose expected texts are written with '.' and metric defaults: a C locale where it
// can be chosen, else the test runs only when the user's separator is '.'.
class PointLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!locale_.Active() && UserSeparator() != '.')
            GTEST_SKIP() << "the user's decimal separator is not '.'";
    }

private:
    UserLocale locale_{"C", "C"};
};

}  // namespace quanttest
