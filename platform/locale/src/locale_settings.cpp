// The user's locale settings, from the POSIX locale names of the environment.  The answers
// never depend on the C runtime's current locale (setlocale): they are what the user chose,
// as Windows answers them from the user's profile.
#include "localekit.h"

#if defined(_WIN32)

BOOL LocaleKitOverrideUserLocale(const char*, const char*)
{
    // The real KERNEL32 answers from the user's profile; it cannot be overridden per process.
    return FALSE;
}

#else

#  include <cstdlib>
#  include <cstring>
#  include <string>

namespace {

// What one locale name says about numbers and measurement.
struct LocaleFacts {
    LCID lcid;
    char decimal;
    int measure;  // 0 metric, 1 US
};

struct KnownLocale {
    const char* language;   // ISO 639 code
    const char* territory;  // ISO 3166 code, or "" for the language's usual territory
    LCID lcid;
};

// The locales this layer can name by an LCID.  The first row of a language is its default.
const KnownLocale kKnownLocales[] = {
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009}, {"en", "NZ", 0x1409},
    {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "IN", 0x4009}, {"de", "DE", 0x0407}, {"de", "CH", 0x0807},
    {"de", "AT", 0x0C07}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "US", 0x540A}, {"it", "IT", 0x0410}, {"it", "CH", 0x0810},
    {"nl", "NL", 0x0413}, {"nl", "BE", 0x0813}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"ru", "RU", 0x0419},
    {"pl", "PL", 0x0415}, {"cs", "CZ", 0x0405}, {"sk", "SK", 0x041B}, {"sv", "SE", 0x041D}, {"da", "DK", 0x0406},
    {"nb", "NO", 0x0414}, {"fi", "FI", 0x040B}, {"tr", "TR", 0x041F}, {"el", "GR", 0x0408}, {"hu", "HU", 0x040E},
    {"ro", "RO", 0x0418}, {"uk", "UA", 0x0422}, {"ja", "JP", 0x0411}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404},
    {"ko", "KR", 0x0412}, {"he", "IL", 0x040D}, {"th", "TH", 0x041E}, {"my", "MM", 0x0455},
};

// Languages that write a comma before the decimals, and the territories where they do not.
const char* const kCommaLanguages[] = {"de", "fr", "es", "it", "nl", "pt", "ru", "pl", "cs", "sk", "sv", "da", "nb",
                                       "nn", "no", "fi", "tr", "el", "hu", "ro", "uk", "bg", "hr", "sl", "sr", "lt",
                                       "lv", "et", "id", "vi", "ca", "eu", "gl", "is", "be", "kk", "az"};
const char* const kPointTerritories[] = {"CH", "MX", "US", "PR", "GT", "HN", "NI", "PA", "SV", "DO", "PE"};
// The territories that measure in US customary units.
const char* const kUsTerritories[] = {"US", "LR", "MM"};

std::string g_numericOverride;
std::string g_measurementOverride;
bool g_overridden = false;

template <size_t N>
bool listed(const char* const (&list)[N], const std::string& code)
{
    for (const char* entry : list)
        if (code == entry)
            return true;
    return false;
}

// The locale name in force for one category: LC_ALL, then the category, then LANG.
std::string localeNameFor(const char* category, const std::string& overrideName)
{
    if (g_overridden && !overrideName.empty())
        return overrideName;
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

// language_TERRITORY[.codeset][@modifier]
void splitName(const std::string& name, std::string& language, std::string& territory)
{
    size_t end = name.find_first_of(".@");
    std::string head = name.substr(0, end);
    size_t underscore = head.find('_');
    language = head.substr(0, underscore);
    territory = underscore == std::string::npos ? std::string() : head.substr(underscore + 1);
}

LocaleFacts factsOf(const std::string& language, const std::string& territory)
{
    LocaleFacts facts{LOCALE_INVARIANT, '.', 0};
    if (language.empty() || language == "C" || language == "POSIX")
        return facts;
    const KnownLocale* languageDefault = nullptr;
    for (const KnownLocale& known : kKnownLocales) {
        if (language != known.language)
            continue;
        if (!languageDefault)
            languageDefault = &known;
        if (territory == known.territory) {
            languageDefault = &known;
            break;
        }
    }
    if (languageDefault)
        facts.lcid = languageDefault->lcid;
    if (listed(kCommaLanguages, language) && !listed(kPointTerritories, territory))
        facts.decimal = ',';
    facts.measure = listed(kUsTerritories, territory) ? 1 : 0;
    return facts;
}

LocaleFacts factsOfName(const std::string& name)
{
    std::string language, territory;
    splitName(name, language, territory);
    return factsOf(language, territory);
}

// The known locale of an LCID, as if the user had chosen it.
bool factsOfLcid(LCID lcid, LocaleFacts& facts)
{
    if (lcid == LOCALE_INVARIANT) {
        facts = LocaleFacts{LOCALE_INVARIANT, '.', 0};
        return true;
    }
    for (const KnownLocale& known : kKnownLocales)
        if (known.lcid == lcid) {
            facts = factsOf(known.language, known.territory);
            return true;
        }
    return false;
}

int answer(const std::string& value, LPSTR data, int cchData)
{
    int needed = static_cast<int>(value.size()) + 1;
    if (cchData == 0)
        return needed;
    if (!data || cchData < needed)
        return 0;
    std::memcpy(data, value.c_str(), static_cast<size_t>(needed));
    return needed;
}

// The user's settings are read from the environment once, as a Windows process reads its
// user's profile once; an override replaces them.
struct UserSettings {
    bool read = false;
    LocaleFacts numeric{};
    LocaleFacts measurement{};
};
UserSettings g_user;

const UserSettings& userSettings()
{
    if (!g_user.read) {
        g_user.numeric = factsOfName(localeNameFor("LC_NUMERIC", g_numericOverride));
        g_user.measurement = factsOfName(localeNameFor("LC_MEASUREMENT", g_measurementOverride));
        g_user.read = true;
    }
    return g_user;
}

}  // namespace

LCID WINAPI GetUserDefaultLCID(void)
{
    return userSettings().numeric.lcid;
}

int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cchData)
{
    LocaleFacts numeric, measurement;
    const UserSettings& user = userSettings();
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == user.numeric.lcid) {
        numeric = user.numeric;
        measurement = user.measurement;
    } else if (factsOfLcid(locale, numeric)) {
        measurement = numeric;
    } else {
        return 0;
    }
    switch (type) {
    case LOCALE_IMEASURE:
        return answer(measurement.measure ? "1" : "0", data, cchData);
    case LOCALE_SDECIMAL:
        return answer(std::string(1, numeric.decimal), data, cchData);
    case LOCALE_IDIGITS:
        return answer("2", data, cchData);
    case LOCALE_ILZERO:
        return answer("1", data, cchData);
    default:
        return 0;
    }
}

BOOL LocaleKitOverrideUserLocale(const char* numericLocale, const char* measurementLocale)
{
    g_numericOverride = numericLocale ? numericLocale : "";
    g_measurementOverride = measurementLocale ? measurementLocale : "";
    g_overridden = numericLocale || measurementLocale;
    g_user.read = false;
    return TRUE;
}

#endif
