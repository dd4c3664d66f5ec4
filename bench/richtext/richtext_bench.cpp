// The RTF reader and writer on a document of about 1 MB of RTF: paragraphs of a line or two,
// with bold and italic words, escapes and a few characters beyond ASCII, as a text box's
// notes look.  The throughput is the RTF's bytes per second (bytes_per_second, in MB/s), beside
// the floor of copying those bytes once.
#include "richtext.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

const std::string& SampleRtf()
{
    static const std::string rtf = [] {
        // The estimate runs high: grow until the RTF itself reaches 1 MB.
        for (std::size_t bytes = 1 << 20;; bytes += bytes / 4) {
            CTextDocument document = MakeDocument(bytes);
            std::string rtf = richtext::WriteRtfDocument(document);
            if (rtf.size() >= (1u << 20))
                return rtf;
        }
    }();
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
