// The RTF reader and writer.  The realistic document is about 1 MB of RTF: paragraphs of a line
// or two, with bold and italic words, escapes and a few characters beyond ASCII, as a text box's
// notes look.  Beside it, the reader on each shape of document at 0.1, 1 and 10 MB, so that its
// growth with the input is on record: notes, paragraph ends only, a format toggle on every
// character, nested groups, one long paragraph, and text in a double-byte code page.  The
// throughput is the RTF's bytes per second (bytes_per_second, in MB/s), beside the floor of
// copying those bytes once.  No peer reads RTF, so there is no other library's row.
#include "richtext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using richtext::CharRun;
using richtext::CharRunArray;
using richtext::CTextDocument;

CharRun MakeRun(int32_t length, uint16_t on)
{
    CharRun run;
    run.length = length;
    run.mask = on;
    run.values = on;
    return run;
}

// A document whose RTF is at least `bytes` long.
CTextDocument MakeDocument(std::size_t bytes)
{
    const std::u16string words[] = {u"Section ", u"A-A ",    u"{see note} ", u"\u00d8 25 H7 ", u"\u2264 0.05 ",
                                    u"surface ", u"finish ", u"per ",        u"drawing ",      u"C:\\parts; "};
    std::u16string text;
    CharRunArray runs;
    std::size_t estimate = 0;
    unsigned i = 0;
    while (estimate < bytes) {
        const std::u16string& word = words[i % 10];
        text += word;
        uint16_t on = i % 7 == 0 ? richtext::kToggleBold : (i % 11 == 0 ? richtext::kToggleItalic : 0);
        runs.Append(MakeRun(static_cast<int32_t>(word.size()), on));
        estimate += word.size() + (on != 0 ? 6 : 0) + 4;
        if (++i % 12 == 0) {
            text += u'\r';
            runs.Append(MakeRun(1, 0));
            estimate += 6;
        }
    }
    CTextDocument document;
    document.SetText(text.data(), static_cast<int32_t>(text.size()), &runs, nullptr);
    return document;
}

// The notes document as the writer gives it, at least `bytes` long.
std::string NotesRtf(std::size_t bytes)
{
    // The estimate runs high: grow until the RTF itself reaches the size.
    for (std::size_t size = bytes;; size += size / 4) {
        CTextDocument document = MakeDocument(size);
        std::string rtf = richtext::WriteRtfDocument(document);
        if (rtf.size() >= bytes)
            return rtf;
    }
}

const std::string& SampleRtf()
{
    static const std::string rtf = NotesRtf(1 << 20);
    return rtf;
}

// `unit` repeated inside one rtf group until the RTF is `bytes` long.
std::string Repeated(const std::string& head, const std::string& unit, std::size_t bytes)
{
    std::string rtf = "{\\rtf1\\ansi" + head + " ";
    rtf.reserve(bytes + unit.size() + 2);
    while (rtf.size() < bytes)
        rtf += unit;
    return rtf + "}";
}

enum Shape : int {
    kNotes,
    kParagraphEnds,
    kTogglePerCharacter,
    kNestedGroups,
    kOneParagraph,
    kDoubleByte,
};

const std::string& ShapeRtf(int shape, std::size_t bytes)
{
    static std::map<std::pair<int, std::size_t>, std::string> made;
    std::string& rtf = made[{shape, bytes}];
    if (!rtf.empty())
        return rtf;
    switch (shape) {
    case kNotes:
        rtf = NotesRtf(bytes);
        break;
    case kParagraphEnds:
        rtf = Repeated("", "\\par", bytes);
        break;
    case kTogglePerCharacter:
        rtf = Repeated("", "{\\b a}{\\i b}", bytes);
        break;
    case kNestedGroups: {
        // Groups a hundred deep, each level with its own toggle and a word.
        std::string unit;
        for (int i = 0; i < 100; ++i)
            unit += i % 2 == 0 ? "{\\b x" : "{\\i y";
        unit += std::string(100, '}');
        rtf = Repeated("", unit, bytes);
        break;
    }
    case kOneParagraph:
        rtf = Repeated("", "words of one long paragraph ", bytes);
        break;
    case kDoubleByte:
        rtf = Repeated("\\ansicpg932", "\\'93\\'fa\\'96\\'7b\\'8c\\'ea text ", bytes);
        break;
    }
    return rtf;
}

void BM_CopyBytes(benchmark::State& state)
{
    const std::string& rtf = SampleRtf();
    std::string copy(rtf.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&copy[0], rtf.data(), rtf.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_CopyBytes);

void BM_ReadRtf(benchmark::State& state)
{
    const std::string& rtf = SampleRtf();
    for (auto _ : state) {
        CTextDocument document;
        richtext::ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
        benchmark::DoNotOptimize(document.ParagraphCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

// Arguments: the shape, then the size in units of 100 kB (1, 10, 100).
void BM_ReadRtfShape(benchmark::State& state)
{
    const std::string& rtf =
        ShapeRtf(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)) * 100000);
    for (auto _ : state) {
        CTextDocument document;
        richtext::ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
        benchmark::DoNotOptimize(document.ParagraphCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadRtfShape)
    ->ArgNames({"shape", "x100kB"})
    ->ArgsProduct({{kNotes, kParagraphEnds, kTogglePerCharacter, kNestedGroups, kOneParagraph, kDoubleByte},
                   {1, 10, 100}})
    ->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state)
{
    CTextDocument document;
    const std::string& rtf = SampleRtf();
    richtext::ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
    std::size_t written = 0;
    for (auto _ : state) {
        std::string out = richtext::WriteRtfDocument(document);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(written));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

}  // namespace
