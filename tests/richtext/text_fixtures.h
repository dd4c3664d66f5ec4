// Helpers shared by the rich-text tests: documents from plain strings and runs, and the
// model's invariants.
#pragma once

#include "richtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace richtext_test {

using richtext::CharRun;
using richtext::CharRunArray;
using richtext::CTextDocument;
using richtext::FormatArray;
using richtext::TextChar;

inline std::u16string Text(const CTextDocument& document)
{
    richtext::CTextString text = document.Text();
    return std::u16string(text.Buffer(), static_cast<std::size_t>(text.Length()));
}

inline CharRun MakeRun(int32_t length, uint16_t mask = 0, uint16_t values = 0)
{
    CharRun run;
    run.length = length;
    run.mask = mask;
    run.values = values;
    return run;
}

inline CharRunArray Runs(const std::vector<CharRun>& runs)
{
    CharRunArray array;
    for (const CharRun& run : runs)
        array.Append(run);
    return array;
}

inline void SetText(CTextDocument& document, const std::u16string& text, const std::vector<CharRun>& runs = {})
{
    CharRunArray array = Runs(runs);
    document.SetText(text.data(), static_cast<int32_t>(text.size()), runs.empty() ? nullptr : &array, nullptr);
}

// The toggles on at each character, in order.
inline std::vector<uint16_t> TogglesPerCharacter(const CTextDocument& document)
{
    std::vector<uint16_t> toggles;
    for (int32_t p = 0; p < document.ParagraphCount(); ++p)
        for (const CharRun& run : document.Paragraph(p).Runs())
            toggles.insert(toggles.end(), static_cast<std::size_t>(run.length), run.ToggledOn());
    return toggles;
}

// The toggles of every character but the paragraph ends, whose format RTF does not carry (a
// \par takes the format of the text before it).
inline std::vector<uint16_t> TogglesOfCharacters(const CTextDocument& document)
{
    std::vector<uint16_t> all = TogglesPerCharacter(document);
    richtext::CTextString text = document.Text();
    std::vector<uint16_t> kept;
    for (int32_t i = 0; i < text.Length() && i < static_cast<int32_t>(all.size()); ++i)
        if (text[i] != richtext::kParagraphSeparator)
            kept.push_back(all[static_cast<std::size_t>(i)]);
    return kept;
}

// Runs cover each paragraph exactly; CR only ends a paragraph.
inline ::testing::AssertionResult HoldsInvariants(const CTextDocument& document)
{
    for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
        const auto& paragraph = document.Paragraph(p);
        int32_t sum = 0;
        for (const CharRun& run : paragraph.Runs()) {
            if (run.length < 0)
                return ::testing::AssertionFailure() << "negative run in paragraph " << p;
            sum += run.length;
        }
        if (sum != paragraph.Length())
            return ::testing::AssertionFailure()
                   << "paragraph " << p << ": runs cover " << sum << " of " << paragraph.Length();
        for (int32_t i = 0; i + 1 < paragraph.Length(); ++i)
            if (paragraph.TextBuffer()[i] == richtext::kParagraphSeparator)
                return ::testing::AssertionFailure() << "CR inside paragraph " << p << " at " << i;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace richtext_test
