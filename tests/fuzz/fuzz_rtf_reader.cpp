// The RTF reader on any clipboard text.
//
// Input: the RTF bytes, read within their size.
//
// Checked on every input: the document read keeps the model's invariants (runs cover each
// paragraph, CR only at a paragraph's end), holds no more characters than the input has bytes,
// has no two neighbouring runs of one format, and the writer's RTF of it reads back to the same
// text and the same toggles on every character but the paragraph ends.  The seeds and the
// dictionary reach the paths of binary data, code pages (single- and double-byte, per font),
// the Symbol font, fields, list numbers and tables.
#include "fuzz_support.h"

#include "richtext.h"

#include <vector>

namespace {

using richtext::CTextDocument;

void CheckInvariants(const CTextDocument& document)
{
    for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
        const auto& paragraph = document.Paragraph(p);
        int32_t sum = 0;
        for (const auto& run : paragraph.Runs()) {
            FUZZ_CHECK(run.length >= 0);
            sum += run.length;
        }
        FUZZ_CHECK(sum == paragraph.Length());
        const auto& runs = paragraph.Runs();
        for (int32_t r = 1; r < runs.Count(); ++r)
            FUZZ_CHECK(runs[r].mask != runs[r - 1].mask || runs[r].values != runs[r - 1].values);
        for (int32_t i = 0; i + 1 < paragraph.Length(); ++i)
            FUZZ_CHECK(paragraph.TextBuffer()[i] != richtext::kParagraphSeparator);
    }
}

std::vector<uint16_t> Toggles(const CTextDocument& document)
{
    std::vector<uint16_t> toggles;
    for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
        const auto& paragraph = document.Paragraph(p);
        int32_t offset = 0;
        for (const auto& run : paragraph.Runs()) {
            for (int32_t i = 0; i < run.length; ++i, ++offset)
                if (paragraph.TextBuffer()[offset] != richtext::kParagraphSeparator)
                    toggles.push_back(run.ToggledOn());
        }
    }
    return toggles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTextDocument document;
    richtext::RtfReader reader(document);
    int result = reader.Parse(reinterpret_cast<const char*>(data), size);
    fuzz::Trace("ParseRtf", result);
    FUZZ_CHECK(result == richtext::kRtfParsedToEnd || result == richtext::kRtfTokenOutsideGroup);
    CheckInvariants(document);
    FUZZ_CHECK(static_cast<size_t>(document.Length()) <= size);

    std::string rtf = richtext::WriteRtfDocument(document);
    CTextDocument back;
    FUZZ_CHECK(richtext::ReadRtfIntoDocument(rtf.data(), rtf.size(), back) == richtext::kRtfParsedToEnd);
    CheckInvariants(back);
    FUZZ_CHECK(back.Text() == document.Text());
    FUZZ_CHECK(Toggles(back) == Toggles(document));
    return 0;
}
