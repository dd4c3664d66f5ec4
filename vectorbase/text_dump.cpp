// The labelled text dump of the value types.
//
// Numbers are formatted by the numeric layer rather than left to the runtime's printf, so that a
// dump reads the same byte for byte on every runtime and in every locale: C99 exponent form with
// at least two exponent digits (some Windows runtimes print three) and "inf", "-inf", "nan" for
// the values that are not finite.
#include "numeric/number_text.h"
#include "vectorbase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using numeric::FormatNumber;
using numeric::NumberForm;
using numeric::NumberText;

// "%20.15le"
NumberText Exp(double v)
{
    // A finite double takes at least 21 characters in this form: 1.0 is 1.000000000000000e+00 and
    // -1.0 is one longer. The width of 20 therefore matters for inf, -inf and nan alone, and a
    // minus sign shifts the columns after it by one.
    return FormatNumber(v, NumberForm::kExponent, 15, 20);
}

// "%15.15lf"
NumberText Fixed(double v)
{
    // With 15 decimals a finite value takes at least 17 characters, as in 0.500000000000000, so
    // the width of 15 does not pad it.
    return FormatNumber(v, NumberForm::kFixed, 15, 15);
}

void Line3(std::FILE* f, const char* label, double x, double y, double z)
{
    // The Exp results are temporaries that live until the end of this statement, so their text can
    // go straight to fprintf but must not be kept past it.
    std::fprintf(f, "%s %s %s %s\n", label, Exp(x).text, Exp(y).text, Exp(z).text);
}

void Line2(std::FILE* f, const char* label, double x, double y)
{
    std::fprintf(f, "%s %s %s\n", label, Exp(x).text, Exp(y).text);
}

void Line1(std::FILE* f, const char* label, double x)
{
    std::fprintf(f, "%s %s\n", label, Exp(x).text);
}

void Flags(std::FILE* f, unsigned char hasRot, unsigned char hasRef, unsigned char hasShe)
{
    // The casts match %u, since an unsigned char passed as a variable argument would arrive as
    // int. The stored byte is printed as it is: a flag of 255 shows as 255, not as 1.
    std::fprintf(f, " hasRot: %u\n hasRef: %u\n hasShe: %u\n", static_cast<unsigned>(hasRot),
                 static_cast<unsigned>(hasRef), static_cast<unsigned>(hasShe));
}

void Points(std::FILE* f, unsigned long count, const tagGPosition* points)
{
    // The count line comes out even for zero points, and the loop then leaves the pointer alone.
    // For a larger count the caller must pass an array of at least that many entries, because
    // nothing here checks it.
    std::fprintf(f, " number of points: %lu\n", count);
    for (unsigned long i = 0; i < count; ++i) {
        const tagGPosition& p = points[i];
        std::fprintf(f, " [%lu] %s %s %s\n", i, Exp(p.x).text, Exp(p.y).text, Exp(p.z).text);
    }
}

// Every entry point writes its status first and refuses a null stream.
bool Begin(std::FILE* stream, long*& status, long& spare)
{
    // status is a reference to the entry point's own pointer, so redirecting it here lets that
    // function write *status later without a null test. The spare long is the entry point's local
    // because it has to outlive this call.
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    if (stream == nullptr) {
        *status = G_INVALID;
        return false;
    }
    return true;
}

void DumpMatrix(std::FILE* f, const tagGMatrix& v)
{
    std::fputs("GMatrix (in rows):\n", f);
    for (const auto& row : v.m)
        Line3(f, "", row[0], row[1], row[2]);
}

void DumpMatrix2d(std::FILE* f, const tagGMatrix2d& v)
{
    std::fputs("GMatrix2d (in rows):\n", f);
    for (const auto& row : v.m)
        Line2(f, "", row[0], row[1]);
}

void DumpTransf(std::FILE* f, const tagGTransf& v)
{
    std::fputs("GTransf:\n", f);
    DumpMatrix(f, v.matrix);
    Line3(f, " translation:", v.translation.x, v.translation.y, v.translation.z);
    Line1(f, " scaling:", v.scaling);
    Flags(f, v.hasRot, v.hasRef, v.hasShe);
}

void DumpBoreLine(std::FILE* f, const tagGBoreLine& v)
{
    std::fputs("GBoreLine:\n", f);
    Line3(f, " point:", v.point.x, v.point.y, v.point.z);
    Line3(f, " direction:", v.direction.x, v.direction.y, v.direction.z);
    Line1(f, " front: ", v.front);
    Line1(f, " back:  ", v.back);
    // The radius is in fixed notation, while the other numbers of the record use the exponent
    // form.
    std::fprintf(f, " radius: %s\n", Fixed(v.radius).text);
}

void DumpFence(std::FILE* f, const tagGPtFence& v)
{
    std::fputs("GPtFence:\n", f);
    Points(f, v.pointCount, v.points);
    Line3(f, " direction:", v.direction.x, v.direction.y, v.direction.z);
    Line1(f, " front:", v.front);
    Line1(f, " back: ", v.back);
}

}  // namespace

void GPrint_to_File(FILE* stream, const tagGMatrix& v, long* status)
{
    long spare = 0;
    if (Begin(stream, status, spare))
        DumpMatrix(stream, v);
}

void GPrint_to_File(FILE* stream, const tagGMatrix2d& v, long* status)
{
    long spare = 0;
    if (Begin(stream, status, spare))
        DumpMatrix2d(stream, v);
}

void GPrint_to_File(FILE* stream, const tagGTransf& v, long* status)
{
    long spare = 0;
    if (Begin(stream, status, spare))
        DumpTransf(stream, v);
}

void GPrint_to_File(FILE* stream, const tagGTransf2d& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("GTransf2d:\n", stream);
    DumpMatrix2d(stream, v.matrix);
    Line2(stream, " translation:", v.translation.x, v.translation.y);
    Line1(stream, " scaling:", v.scaling);
    Flags(stream, v.hasRot, v.hasRef, v.hasShe);
}

void GPrint_to_File(FILE* stream, const tagG4x4& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("G4x4 (in columns):\n", stream);
    // The array is stored column by column, so stepping by 4 prints one row per line: the first
    // line shows d[0], d[4], d[8], d[12] and the last d[3], d[7], d[11], d[15].
    for (int i = 0; i < 4; ++i)
        std::fprintf(stream, " %s %s %s %s\n", Exp(v.d[i]).text, Exp(v.d[i + 4]).text, Exp(v.d[i + 8]).text,
                     Exp(v.d[i + 12]).text);
}

void GPrint_to_File(FILE* stream, const tagGBox& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("GBox:\n", stream);
    Line3(stream, " low: ", v.low.x, v.low.y, v.low.z);
    Line3(stream, " high:", v.high.x, v.high.y, v.high.z);
}

void GPrint_to_File(FILE* stream, const tagGBox2d& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("GBox2d:\n", stream);
    Line2(stream, " low: ", v.low.x, v.low.y);
    Line2(stream, " high:", v.high.x, v.high.y);
}

void GPrint_to_File(FILE* stream, const tagGBoreLine& v, long* status)
{
    long spare = 0;
    if (Begin(stream, status, spare))
        DumpBoreLine(stream, v);
}

void GPrint_to_File(FILE* stream, const tagGBoreCone& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("GBoreCone:\n", stream);
    DumpBoreLine(stream, v.line);
    Line3(stream, " eye point:", v.eyePoint.x, v.eyePoint.y, v.eyePoint.z);
}

void GPrint_to_File(FILE* stream, const tagGPtFence& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    // A null array is refused even when pointCount is 0, and ahead of the heading, so the stream
    // receives nothing.
    if (v.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    DumpFence(stream, v);
}

void GPrint_to_File(FILE* stream, const tagGPtFrustum& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    std::fputs("GPtFrustum:\n", stream);
    // Here the test follows the heading, so a frustum without an array leaves the "GPtFrustum:"
    // line in the stream along with G_INVALID.
    if (v.fence.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    DumpFence(stream, v.fence);
    Line3(stream, " eye point:", v.eyePoint.x, v.eyePoint.y, v.eyePoint.z);
}

void GPrint_to_File(FILE* stream, const tagGRtPrism& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    // Tested ahead of the heading: a refused prism writes nothing, not even its transform.
    if (v.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    std::fputs("GRtPrism:\n", stream);
    DumpTransf(stream, v.transf);
    Points(stream, v.pointCount, v.points);
    Line1(stream, " height:", v.height);
}
