// ParseUnit: the text a user typed for a quantity, read into the type's database unit.
//
// A scanner cuts the text into tokens (end, sign, whole number, fraction, real number, word);
// a state machine over the phases of the quantity checks their order and adds up the
// components.  Characters are classed here, the same for every locale, and number texts are
// read without the C runtime's locale: the user's decimal separator is recognised by the
// scanner and turned into the '.' of the conversion.
#include "number_text.h"
#include "unit_model.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quant {
namespace {

constexpr int kMaxText = 1023;
constexpr int kMaxWord = 128;

enum TokenKind {
    kEnd = 0,
    kSign = 1,
    kWhole = 2,
    kFraction = 3,
    kReal = 4,
    kWord = 5
};

struct UnitToken {
    TokenKind kind = kEnd;
    double value = 0.0;
    char16_t word[kMaxWord + 1] = {0};
    bool wordTooLong = false;
};

enum CharClass {
    kLetter,
    kDigit,
    kEndChar,
    kSignChar,
    kSeparator,
    kPunctuation,
    kOther
};

bool IsSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsAsciiPunctuation(char16_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool IsPunctuation(char16_t c)
{
    if (c < 0x80)
        return IsAsciiPunctuation(c);
    if (c >= 0xA1 && c <= 0xBF)
        return c != 0xAA && c != 0xB5 && c != 0xBA;
    return c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x205E) || (c >= 0x3001 && c <= 0x303F);
}

bool IsLetter(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (c < 0x100)
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return !IsSpace(c) && !IsPunctuation(c);
}

CharClass Classify(char16_t c, char16_t separator)
{
    if (IsLetter(c))
        return kLetter;
    if (c >= u'0' && c <= u'9')
        return kDigit;
    if (c == 0 || IsSpace(c))
        return kEndChar;
    if (c == u'+' || c == u'-')
        return kSignChar;
    if (c == separator)
        return kSeparator;
    if (IsPunctuation(c))
        return kPunctuation;
    return kOther;
}

// The value of a number text that the conversion cannot hold: infinite when it is too large,
// 0 when too small.
double OutOfRange(const std::string& text)
{
    int exponent = 0;
    size_t i = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0')
                seenNonZero = true;
            if (seenNonZero && !afterPoint)
                ++exponent;
            else if (!seenNonZero && afterPoint)
                --exponent;
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        long long e = 0;
        size_t start = i + 1;
        if (start < text.size() && text[start] == '+')
            ++start;
        const char* first = text.data() + start;
        const char* last = text.data() + text.size();
        if (std::from_chars(first, last, e).ec == std::errc::result_out_of_range)
            e = (first < last && *first == '-') ? -1000000 : 1000000;
        if (e > 1000000)
            e = 1000000;
        if (e < -1000000)
            e = -1000000;
        exponent += static_cast<int>(e);
    }
    return exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The leading number of a text written with '.', as "%lg" reads one.
double ReadNumber(const std::string& text)
{
    double value = 0.0;
    std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc::result_out_of_range)
        return OutOfRange(text);
    return value;
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The states of the token scanner: what it has read of the token so far.
enum ScanState {
    kScanStart,             // nothing
    kScanDigits,            // digits
    kScanSlash,             // digits and '/'
    kScanFraction,          // digits, '/' and digits
    kScanLeadingSeparator,  // a decimal separator before any digit
    kScanDecimals,          // digits with a decimal separator
    kScanExponentLetter,    // a number and its exponent letter
    kScanExponentDigits,    // the exponent's digits
    kScanWord,              // a word
};

class Scanner {
public:
    // Answers false for a text longer than the buffer holds.
    bool SetParseText(const char16_t* text)
    {
        length_ = 0;
        while (text[length_]) {
            if (length_ == kMaxText)
                return false;
            buffer_[length_] = text[length_];
            ++length_;
        }
        buffer_[length_] = 0;
        cursor_ = 0;
        return true;
    }

    // One token into `token`; false when the text is rejected (status 1, or 8 for a whole
    // number beyond the range of a double).
    bool NextToken(UnitToken& token, unsigned& status)
    {
        status = QUANT_PARSE_REJECTED;
        separator_ = UserDecimalSeparator();
        SkipSpaces();
        start_ = cursor_;
        if (PeekChar() == 0) {
            token.kind = kEnd;
            return true;
        }
        ScanState state = kScanStart;
        for (;;) {
            char16_t c = NextChar();
            CharClass k = Classify(c, separator_);
            bool isE = c == u'E' || c == u'e';
            switch (state) {
            case kScanStart:
                switch (k) {
                case kLetter:
                case kPunctuation:
                    state = kScanWord;
                    break;
                case kDigit:
                    state = kScanDigits;
                    break;
                case kSignChar:
                    token.kind = kSign;
                    token.value = c == u'-' ? -1.0 : 1.0;
                    return true;
                case kSeparator:
                    state = kScanLeadingSeparator;
                    break;
                default:
                    return false;
                }
                break;
            case kScanDigits:
            case kScanDecimals:
                if (k == kLetter) {
                    if (isE && ExponentFollows())
                        state = kScanExponentLetter;
                    else if (!isE) {
                        UngetChar();
                        return Number(token, state == kScanDigits ? kWhole : kReal, status);
                    }
                    // A lone E or e is skipped: it belongs to neither the number nor a word.
                } else if (k == kDigit) {
                } else if (k == kEndChar) {
                    EndStep(c);
                    return Number(token, state == kScanDigits ? kWhole : kReal, status);
                } else if (k == kSeparator && state == kScanDigits) {
                    state = kScanDecimals;
                } else if (k == kPunctuation) {
                    if (state == kScanDigits && c == u'/') {
                        state = kScanSlash;
                    } else {
                        UngetChar();
                        return Number(token, state == kScanDigits ? kWhole : kReal, status);
                    }
                } else {
                    return false;
                }
                break;
            case kScanSlash:
                if (k != kDigit)
                    return false;
                state = kScanFraction;
                break;
            case kScanFraction:
                if (k == kDigit)
                    break;
                if (k == kLetter || k == kEndChar || k == kPunctuation) {
                    UngetChar();
                    return Fraction(token);
                }
                return false;
            case kScanLeadingSeparator:
                if (k != kDigit)
                    return false;
                state = kScanDecimals;
                break;
            case kScanExponentLetter:
                if (k != kDigit && k != kSignChar)
                    return false;
                state = kScanExponentDigits;
                break;
            case kScanExponentDigits:
                if (k == kDigit)
                    break;
                if (k == kLetter || k == kPunctuation) {
                    UngetChar();
                    return Number(token, kReal, status);
                }
                if (k == kEndChar) {
                    EndStep(c);
                    return Number(token, kReal, status);
                }
                return false;
            case kScanWord:
                if (k == kLetter || k == kDigit || k == kPunctuation || (k == kSignChar && c == u'-'))
                    break;
                if (k == kEndChar) {
                    EndStep(c);
                    return Word(token);
                }
                return false;
            }
        }
    }

private:
    char16_t NextChar() { return cursor_ < length_ ? buffer_[cursor_++] : (++cursor_, u'\0'); }
    void UngetChar() { --cursor_; }
    char16_t PeekChar() const { return cursor_ < length_ ? buffer_[cursor_] : u'\0'; }
    void SkipSpaces()
    {
        while (cursor_ < length_ && IsSpace(buffer_[cursor_]))
            ++cursor_;
    }
    bool ExponentFollows() const
    {
        char16_t c = PeekChar();
        return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
    }
    // The end of the text stays to be seen by the next call.
    void EndStep(char16_t c)
    {
        if (c == 0)
            UngetChar();
    }

    // The token's characters from its start to the cursor, the separator as '.'.
    std::string TokenText() const
    {
        std::string text;
        for (int i = start_; i < cursor_ && i < length_; ++i) {
            char16_t c = buffer_[i];
            text.push_back(c == separator_ ? '.' : c < 0x80 ? static_cast<char>(c) : '?');
        }
        return text;
    }

    bool Number(UnitToken& token, TokenKind kind, unsigned& status)
    {
        token.kind = kind;
        token.value = ReadNumber(TokenText());
        if (kind == kWhole && !std::isfinite(token.value)) {
            status = QUANT_PARSE_NOT_FINITE;
            return false;
        }
        return true;
    }

    bool Fraction(UnitToken& token)
    {
        std::string text = TokenText();
        size_t bar = text.find('/');
        if (bar == std::string::npos)
            return false;
        std::string numerator = text.substr(0, bar), denominator = text.substr(bar + 1);
        if (!AllDigits(numerator) || !AllDigits(denominator))
            return false;
        double n = ReadNumber(numerator), d = ReadNumber(denominator);
        if (d == 0.0)
            return false;
        token.kind = kFraction;
        token.value = n / d;
        return true;
    }

    bool Word(UnitToken& token)
    {
        token.kind = kWord;
        int n = 0;
        token.wordTooLong = false;
        for (int i = start_; i < length_ && buffer_[i] && !IsSpace(buffer_[i]); ++i) {
            if (n == kMaxWord) {
                token.wordTooLong = true;
                break;
            }
            token.word[n++] = buffer_[i];
        }
        token.word[n] = 0;
        return true;
    }

    char16_t buffer_[kMaxText + 1] = {0};
    int length_ = 0;
    int cursor_ = 0;
    int start_ = 0;
    char16_t separator_ = u'.';
};

// Where a quantity stands after its tokens so far: what may come next.
enum Phase {
    kStart,          // nothing yet: a sign or a number
    kAfterSign,      // a sign: a number
    kAfterWhole,     // a whole number: a fraction, a unit word, another number or the end
    kAfterWord,      // a component's unit word: the next component or the end
    kAfterPart,      // a fraction or a decimal number: its unit word or the end
    kAfterLastWord,  // the unit word of a fraction or decimal: only the end
};
enum Style {
    kNoStyle,
    kBareNumbers,
    kWords
};

class Quantity {
public:
    Quantity(unsigned type, int caseSensitive) : type_(type), caseSensitive_(caseSensitive)
    {
        GetDefaultUnits(type, &defaults_[0], &defaults_[1], &defaults_[2]);
    }

    // Feeds one token; false with `status` on failure, `done` at the end of the quantity.
    bool Take(const UnitToken& token, unsigned& status, bool& done)
    {
        done = false;
        switch (phase_) {
        case kStart:
        case kAfterSign:
            if (token.kind == kSign && phase_ == kStart) {
                sign_ = token.value;
                phase_ = kAfterSign;
                return true;
            }
            if (token.kind == kWhole)
                return Pending(token.value, kAfterWhole);
            if (token.kind == kFraction || token.kind == kReal)
                return Pending(token.value, kAfterPart);
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        case kAfterWhole:
            switch (token.kind) {
            case kEnd:
                done = true;
                return style_ == kWords ? Fail(status, QUANT_PARSE_BAD_ORDER) : AddInDefault(status);
            case kWhole:
            case kReal:
                if (style_ == kWords)
                    return Fail(status, QUANT_PARSE_BAD_ORDER);
                style_ = kBareNumbers;
                if (!AddInDefault(status))
                    return false;
                ++count_;
                return Pending(token.value, token.kind == kWhole ? kAfterWhole : kAfterPart);
            case kFraction:
                pending_ += token.value;
                phase_ = kAfterPart;
                return true;
            case kWord:
                return AddInWord(token, status, kAfterWord);
            default:
                return Fail(status, QUANT_PARSE_BAD_ORDER);
            }
        case kAfterWord:
            if (token.kind == kEnd) {
                done = true;
                return true;
            }
            if (token.kind == kWhole)
                return Pending(token.value, kAfterWhole);
            if (token.kind == kFraction || token.kind == kReal)
                return Pending(token.value, kAfterPart);
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        case kAfterPart:
            if (token.kind == kEnd) {
                done = true;
                return style_ == kWords ? Fail(status, QUANT_PARSE_BAD_ORDER) : AddInDefault(status);
            }
            if (token.kind == kWord)
                return AddInWord(token, status, kAfterLastWord);
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        case kAfterLastWord:
            if (token.kind == kEnd) {
                done = true;
                return true;
            }
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        }
        return Fail(status, QUANT_PARSE_BAD_ORDER);
    }

    int Count() const { return count_; }
    double Sum() const { return sum_; }

private:
    bool Fail(unsigned& status, unsigned code)
    {
        status = code;
        return false;
    }

    bool Pending(double value, Phase next)
    {
        pending_ = value;
        phase_ = next;
        return true;
    }

    bool Add(unsigned unit, unsigned& status)
    {
        double base = 0.0;
        if (!ConvertUnitToDbu(type_, pending_ * sign_, &base, &unit))
            return Fail(status, QUANT_PARSE_REJECTED);
        sum_ += base;
        return true;
    }

    // The component in the default unit of its position: primary, secondary, tertiary.
    bool AddInDefault(unsigned& status)
    {
        if (count_ >= 3)
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        if (defaults_[count_] == NoUnitId)
            return Fail(status, QUANT_PARSE_NO_DEFAULT);
        return Add(defaults_[count_], status);
    }

    bool AddInWord(const UnitToken& token, unsigned& status, Phase next)
    {
        if (style_ == kBareNumbers)
            return Fail(status, QUANT_PARSE_BAD_ORDER);
        style_ = kWords;
        unsigned unit = 0;
        GUserText word;
        word = token.word;
        if (token.wordTooLong || !GetUnitId(caseSensitive_, type_, word, &unit))
            return Fail(status, QUANT_PARSE_REJECTED);
        if (!Add(unit, status))
            return false;
        ++count_;
        phase_ = next;
        return true;
    }

    unsigned type_;
    int caseSensitive_;
    unsigned defaults_[3] = {NoUnitId, NoUnitId, NoUnitId};
    double sign_ = 1.0;
    double sum_ = 0.0;
    double pending_ = 0.0;
    int count_ = 0;
    Style style_ = kNoStyle;
    Phase phase_ = kStart;
};

}  // namespace
}  // namespace quant

using namespace quant;

int ParseUnit(unsigned type, int caseSensitive, GUserText& text, double* out, unsigned* status)
{
    unsigned code = 0;
    auto finish = [&](int result) {
        if (status)
            *status = code;
        return result;
    };
    Scanner scanner;
    if (!scanner.SetParseText(text)) {
        code = 6;
        return finish(0);
    }
    Quantity quantity(type, caseSensitive);
    UnitToken token;
    bool done = false;
    while (!done) {
        if (quantity.Count() > 3) {
            code = 6;
            return finish(0);
        }
        if (!scanner.NextToken(token, code))
            return finish(0);
        if (!quantity.Take(token, code, done))
            return finish(0);
    }
    code = 1;
    double sum = quantity.Sum();
    if (out)
        *out = sum;
    if (!std::isfinite(sum)) {
        code = 8;
        return finish(0);
    }
    return finish(1);
}
