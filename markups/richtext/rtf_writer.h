// The RTF writer: a text document as a flat RTF body.  Each run with toggles on becomes a
// braced group with its character keywords, each paragraph end becomes \par, and nothing else
// (fonts, colours, sizes) is written.  Only '\', '{' and '}' are escaped with a backslash;
// characters outside printable ASCII are written as \'hh (U+00A0 to U+00FF and the control
// characters) or as \uN? (everything else), a line feed as \line.  The reader reads the
// output back to the same text and toggles.
#pragma once

#include "rtf_formats.h"
#include "text_document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

// For each bit of `mask`, in the order italic, bold, strike-through, capitals, small
// capitals, underline: its keyword, followed by 0 when the bit of `values` is clear.  1.
int WriteRtfCharProps(std::string& out, uint16_t values, uint16_t mask);

// Alignment, indents, spacing and up to 14 tab stops of one paragraph format.
void WriteRtfParaProps(std::string& out, const RtfParaFormat& format);

// The paragraph styles of `styles` (kind 2) as paragraph properties, followed by a blank when
// anything was written; records of other kinds contribute nothing.
void WriteRtfStyles(std::string& out, const std::vector<RtfStyleRecord>& styles);

// The body of `text` (`length` units), its runs and one format per paragraph (their `length`
// fields give the paragraph lengths, as GetText hands them out).
void WriteRtfBody(std::string& out, const TextChar* text, int32_t length, const CharRun* runs, int32_t runCount,
                  const ParagraphFormatRef* formats, int32_t paragraphCount);

// "{\rtf1\ansi ", the styles, the body of the document and "}".
std::string WriteRtfDocument(CTextDocument& document, const std::vector<RtfStyleRecord>& styles = {});

}  // namespace richtext
