/*
 * Appends RTF to one std::string that every helper shares, so the order of the calls is the order
 * of the output. WriteRtfDocument takes text, runs and formats out of the document, opens the
 * outer group, lets the style and body writers append to it and closes it. The body writer walks
 * paragraphs and runs side by side and passes the text on unit by unit. A helper that ends on a
 * bare keyword leaves the blank that ends it to its caller.
 */
#include "rtf_writer.h"

#include <cstdio>
#include <vector>

namespace richtext {

namespace {

void AppendNumber(std::string& out, const char* word, long value)
{
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%s%ld", word, value);
    out += buffer;
}

void AppendHexByte(std::string& out, unsigned value)
{
    static const char kHex[] = "0123456789abcdef";
    // Exactly two digits follow, so no blank is needed: 0xE9 gives \'e9.
    out += "\\'";
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
}

void WriteCharacter(std::string& out, TextChar c)
{
    if (c == u'\\' || c == u'{' || c == u'}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c == kParagraphSeparator) {
        // CR and line feed lie below 0x20, so both are tested before the hex branch, which would
        // otherwise take them.
        out += "\\par ";
    } else if (c == u'\n') {
        out += "\\line ";
    } else if (c < 0x20 || c == 0x7F || (c >= 0xA0 && c <= 0xFF)) {
        AppendHexByte(out, c);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        // The signed 16-bit value, with one fallback character for readers without Unicode.
        AppendNumber(out, "\\u", static_cast<int16_t>(c));
        out += '?';
    }
}

}  // namespace

int WriteRtfCharProps(std::string& out, uint16_t values, uint16_t mask)
{
    static const struct {
        uint16_t bit;
        const char* word;
    } kOrder[] = {{kToggleItalic, "\\i"},  {kToggleBold, "\\b"},          {kToggleStrike, "\\strike"},
                  {kToggleCaps, "\\caps"}, {kToggleSmallCaps, "\\scaps"}, {kToggleUnderline, "\\ul"}};
    for (const auto& toggle : kOrder) {
        if ((mask & toggle.bit) == 0)
            continue;
        // With italic and bold in the mask and only bold in the values, the result is \i0\b.
        out += toggle.word;
        if ((values & toggle.bit) == 0)
            out += '0';
    }
    return 1;
}

void WriteRtfParaProps(std::string& out, const RtfParaFormat& format)
{
    switch (format.alignment) {
    case kAlignLeft:
        out += "\\ql";
        break;
    case kAlignRight:
        out += "\\qr";
        break;
    case kAlignCentre:
        out += "\\qc";
        break;
    default:
        break;
    }
    const struct {
        double value;
        const char* word;
    } kLengths[] = {{format.rightIndent, "\\ri"}, {format.leftIndent, "\\li"},  {format.firstIndent, "\\fi"},
                    {format.lineSpacing, "\\sl"}, {format.spaceBefore, "\\sb"}, {format.spaceAfter, "\\sa"}};
    for (const auto& length : kLengths)
        if (length.value != 0)
            AppendNumber(out, length.word, static_cast<long>(length.value));
    for (const RtfTabStop& tab : format.tabs) {
        if (tab.kind == kTabNone)
            break;
        long position = static_cast<long>(tab.position);
        // A bar tab is complete in one keyword; for the other kinds the kind comes first and
        // applies to the \tx after it.
        if (tab.kind == kTabBar) {
            AppendNumber(out, "\\tb", position);
            continue;
        }
        out += tab.kind == kTabRight ? "\\tqr" : (tab.kind == kTabCentre ? "\\tqc" : "\\tqdec");
        if (position != 0)
            AppendNumber(out, "\\tx", position);
    }
}

void WriteRtfStyles(std::string& out, const std::vector<RtfStyleRecord>& styles)
{
    // Sizes are compared because a paragraph style with nothing set writes nothing, and a blank
    // would then be read as body text.
    std::size_t before = out.size();
    for (const RtfStyleRecord& style : styles)
        if (style.kind == kStyleParagraph)
            WriteRtfParaProps(out, style.paragraph);
    // The body's first word or letter must not run into the last keyword.
    if (out.size() != before)
        out += ' ';
}

void WriteRtfBody(std::string& out, const TextChar* text, int32_t length, const CharRun* runs, int32_t runCount,
                  const ParagraphFormatRef* formats, int32_t paragraphCount)
{
    int32_t index = 0;
    int32_t run = 0;
    int32_t runLeft = runCount > 0 ? runs[0].length : 0;
    for (int32_t p = 0; p < paragraphCount && index < length; ++p) {
        int32_t end = index + formats[p].length;
        // The last paragraph takes whatever text is left, even if the format lengths add up to
        // less.
        if (end > length || p == paragraphCount - 1)
            end = length;
        while (index < end) {
            // Steps over empty runs; once the last run is used up, the remaining text is written
            // plain.
            while (runLeft <= 0 && run + 1 < runCount)
                runLeft = runs[++run].length;
            int32_t count = end - index;
            uint16_t on = 0;
            uint16_t mask = 0;
            if (runLeft > 0) {
                // A run of 10 over paragraphs of 4 and 6 units becomes two groups.
                if (runLeft < count)
                    count = runLeft;
                on = runs[run].ToggledOn();
                mask = runs[run].mask;
                runLeft -= count;
            }
            // The separator stays outside the braces, and a stretch holding nothing else opens no
            // empty group.
            bool endsParagraph = text[index + count - 1] == kParagraphSeparator;
            int32_t written = endsParagraph ? count - 1 : count;
            if (on != 0 && written > 0) {
                out += '{';
                WriteRtfCharProps(out, runs[run].values, mask);
                out += ' ';
            }
            for (int32_t i = 0; i < written; ++i)
                WriteCharacter(out, text[index + i]);
            if (on != 0 && written > 0)
                out += '}';
            if (endsParagraph)
                out += "\n\\par ";
            index += count;
        }
    }
}

std::string WriteRtfDocument(CTextDocument& document, const std::vector<RtfStyleRecord>& styles)
{
    int32_t length = 0;
    document.GetText(nullptr, &length, nullptr, nullptr);
    // One unit more than the length, for the 0 that GetText puts after the text.
    std::vector<TextChar> text(static_cast<std::size_t>(length) + 1);
    CharRunArray runs;
    FormatArray formats;
    document.GetText(text.data(), &length, &runs, &formats);
    std::string out = "{\\rtf1\\ansi ";
    out.reserve(static_cast<std::size_t>(length) + 64);
    WriteRtfStyles(out, styles);
    WriteRtfBody(out, text.data(), length, runs.Data(), runs.Count(), formats.Data(), formats.Count());
    out += '}';
    return out;
}

}  // namespace richtext
