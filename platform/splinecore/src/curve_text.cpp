// The library's text form of a curve record.
//
//   splinecore-curve 1
//   order periodic nonUniform rational planar closed
//   numPoles numKnots
//   x y z                (numPoles lines, the poles as stored: weighted when rational)
//   knot                 (numKnots lines)
//   weight               (numPoles lines, rational only)
//   splinecore-end
//
// Doubles are "%.17g" with '.' as the decimal mark whatever the locale, so every value reads back
// bit for bit.  The text sits inside the keyed sections of the libraries above, whose readers skip
// tokens until the key they wait for: no token here is a field name, none holds a brace, and the
// two words are ours alone.  The reader faces outside input: every token is bounded, every count
// is checked before it sizes an allocation, and a failed read leaves nothing allocated.
#include "numeric/number_text.h"
#include "splinecore_internal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace splinecore;

namespace {

const char kOpening[] = "splinecore-curve";
const char kClosing[] = "splinecore-end";
const long kVersion = 1;
constexpr int kTokenMax = 63;

// The reader parses through strtod, which follows the locale's decimal mark.
const char* LocaleDecimalPoint()
{
    const std::lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && *lc->decimal_point) ? lc->decimal_point : ".";
}

// "%.17g" in the C locale's spelling.
bool FormatDouble(double v, char* out, std::size_t size)
{
    const numeric::NumberText n = numeric::FormatNumber(v, numeric::NumberForm::kGeneral, 17);
    if (n.length == 0 || static_cast<std::size_t>(n.length) >= size)
        return false;
    std::memcpy(out, n.text, static_cast<std::size_t>(n.length) + 1);
    return true;
}

bool WriteDoubles(std::FILE* f, const double* v, int count)
{
    char text[3][64];
    for (int i = 0; i < count; ++i)
        if (!FormatDouble(v[i], text[i], sizeof text[i]))
            return false;
    int r = count == 3 ? std::fprintf(f, "%s %s %s\n", text[0], text[1], text[2]) : std::fprintf(f, "%s\n", text[0]);
    return r > 0;
}

bool Flag(int16_t v)
{
    return v == 0 || v == 1;
}

class Reader {
public:
    explicit Reader(std::FILE* f) : f_(f) {}

    // The next run of non-blank characters; false at end of input or for an over-long token.
    bool Token(char* out)
    {
        int ch;
        do {
            ch = std::fgetc(f_);
        } while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v');
        if (ch == EOF)
            return false;
        int n = 0;
        while (ch != EOF && !(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v')) {
            if (n == kTokenMax)
                return false;
            out[n++] = static_cast<char>(ch);
            ch = std::fgetc(f_);
        }
        out[n] = '\0';
        if (ch != EOF)
            std::ungetc(ch, f_);
        return true;
    }

    bool Word(const char* expected)
    {
        char t[kTokenMax + 1];
        return Token(t) && std::strcmp(t, expected) == 0;
    }

    bool Integer(long lo, long hi, long& value)
    {
        char t[kTokenMax + 1];
        if (!Token(t))
            return false;
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(t, &end, 10);
        if (errno != 0 || end == t || *end != '\0' || v < lo || v > hi)
            return false;
        value = v;
        return true;
    }

    bool Double(double& value)
    {
        char t[kTokenMax + 1];
        if (!Token(t))
            return false;
        // Only the characters "%.17g" writes for a finite value.
        for (const char* p = t; *p; ++p)
            if (!std::strchr("0123456789+-.eE", *p))
                return false;
        char local[2 * kTokenMax + 8];
        const char* dp = LocaleDecimalPoint();
        std::size_t o = 0, dpLen = std::strlen(dp);
        for (const char* p = t; *p; ++p) {
            if (*p == '.') {
                std::memcpy(local + o, dp, dpLen);
                o += dpLen;
            } else {
                local[o++] = *p;
            }
        }
        local[o] = '\0';
        char* end = nullptr;
        double v = std::strtod(local, &end);
        if (end == local || *end != '\0' || !std::isfinite(v))
            return false;
        value = v;
        return true;
    }

private:
    std::FILE* f_;
};

// The numbers of a record as they arrive, in library scratch that doubles as it fills (up to the
// count the header gives), so that a header promising millions of poles over a few bytes of
// input costs no more than the numbers the input really holds.
class Numbers {
public:
    explicit Numbers(long total) : total_(total) {}
    ~Numbers()
    {
        if (data_ != nullptr)
            BSFreeTemp(data_);
    }
    Numbers(const Numbers&) = delete;
    Numbers& operator=(const Numbers&) = delete;

    // False when the scratch allocator refuses more room.
    bool Push(double v)
    {
        if (size_ == room_) {
            const long grown = std::min(total_, room_ == 0 ? kFirstRoom : 2 * room_);
            auto* d = static_cast<double*>(BSAllocTemp(grown * static_cast<long>(sizeof(double))));
            if (d == nullptr)
                return false;
            if (size_ != 0)
                std::memcpy(d, data_, static_cast<std::size_t>(size_) * sizeof(double));
            if (data_ != nullptr)
                BSFreeTemp(data_);
            data_ = d;
            room_ = grown;
        }
        data_[size_++] = v;
        return true;
    }
    const double* data() const { return data_; }

private:
    static constexpr long kFirstRoom = 4096;
    long total_;
    long size_ = 0;
    long room_ = 0;
    double* data_ = nullptr;
};

}  // namespace

extern "C" {

long BSprintbspc(FILE* stream, char* /*scratch*/, const ZDLbsp_curve* curve, long /*reserved*/)
{
    // Every refusal comes before the first byte, so a refused record leaves nothing in the stream.
    if (!stream || CheckCurve(curve) != BSSUCC)
        return 0;
    const ZDLbsp_curve& c = *curve;
    if (!Flag(c.periodic) || !Flag(c.nonUniform) || !Flag(c.rational) || !Flag(c.planar) || !Flag(c.closed))
        return 0;
    if (std::fprintf(stream, "%s %ld\n%d %d %d %d %d %d\n%ld %ld\n", kOpening, kVersion, c.order, c.periodic,
                     c.nonUniform, c.rational, c.planar, c.closed, static_cast<long>(c.numPoles),
                     static_cast<long>(c.numKnots)) <= 0)
        return 0;
    for (long i = 0; i < c.numPoles; ++i)
        if (!WriteDoubles(stream, c.poles + 3 * i, 3))
            return 0;
    for (long i = 0; i < c.numKnots; ++i)
        if (!WriteDoubles(stream, c.knots + i, 1))
            return 0;
    if (c.rational) {
        for (long i = 0; i < c.numPoles; ++i)
            if (!WriteDoubles(stream, c.weights + i, 1))
                return 0;
    }
    if (std::fprintf(stream, "%s\n", kClosing) <= 0)
        return 0;
    return std::ferror(stream) ? 0 : 1;
}

void BSReadCurve(FILE* stream, ZDLbsp_curve** curve, long* rc)
{
    if (!rc)
        return;
    if (!stream || !curve) {
        *rc = BSINARG;
        return;
    }
    *curve = nullptr;
    Reader in(stream);
    long version = 0, order = 0, periodic = 0, nonUniform = 0, rational = 0, planar = 0, closed = 0;
    long numPoles = 0, numKnots = 0;
    bool header = in.Word(kOpening) && in.Integer(kVersion, kVersion, version) && in.Integer(2, BS_MAX_ORDER, order) &&
                  in.Integer(0, 1, periodic) && in.Integer(0, 1, nonUniform) && in.Integer(0, 1, rational) &&
                  in.Integer(0, 1, planar) && in.Integer(0, 1, closed) && in.Integer(order, BS_MAX_POLES, numPoles) &&
                  in.Integer(0, BS_MAX_POLES + BS_MAX_ORDER, numKnots);
    if (!header || numKnots != numPoles + order) {
        *rc = BSBADFORMAT;
        return;
    }

    // Every number is read before the record is allocated: the record then costs only what the
    // input held.
    const long total = 3 * numPoles + numKnots + (rational ? numPoles : 0);
    Numbers numbers(total);
    bool ok = true;
    for (long i = 0; ok && i < total; ++i) {
        double v = 0.0;
        ok = in.Double(v);
        if (ok && !numbers.Push(v)) {
            *rc = BSNOMEMORY;
            return;
        }
    }
    if (!ok || !in.Word(kClosing)) {
        *rc = BSBADFORMAT;
        return;
    }
    ZDLbsp_curve* c = nullptr;
    long r = BSSUCC;
    BSAllocCurve(order, numPoles, rational, 0, &c, &r);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    const double* v = numbers.data();
    std::memcpy(c->poles, v, static_cast<std::size_t>(3 * numPoles) * sizeof(double));
    std::memcpy(c->knots, v + 3 * numPoles, static_cast<std::size_t>(numKnots) * sizeof(double));
    if (rational)
        std::memcpy(c->weights, v + 3 * numPoles + numKnots, static_cast<std::size_t>(numPoles) * sizeof(double));
    if (CheckCurve(c) != BSSUCC) {
        long ignored = 0;
        BSfreecv(&ignored, c);
        *rc = BSBADFORMAT;
        return;
    }
    c->periodic = static_cast<int16_t>(periodic);
    c->nonUniform = static_cast<int16_t>(nonUniform);
    c->planar = static_cast<int16_t>(planar);
    c->closed = static_cast<int16_t>(closed);
    *curve = c;
    *rc = BSSUCC;
}

}  // extern "C"
