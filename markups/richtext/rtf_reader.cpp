#include "rtf_reader.h"

#include <cstdio>
#include <cstring>

namespace richtext {

namespace {

constexpr int32_t kBodyDestination = 63;
constexpr int32_t kStyleSheetDestination = 65;

// Character ids of the toggles, in the order of the CharToggle bits.
constexpr int32_t kToggleIds[6] = {19, 31, 49, 46, 20, 44};
constexpr int32_t kPlainId = 38;
constexpr int32_t kUnderlineNoneId = 52;
constexpr int32_t kBinId = 0;  // \bin, of the picture class

// Characters of the special-character class (class 25) by id; 0 for those giving none.
TextChar SpecialCharacter(int32_t id)
{
    switch (id) {
    case 0:
        return u'\u2022';  // bullet
    case 12:
        return u'\u2014';  // emdash
    case 13:
        return u'\u2003';  // emspace
    case 14:
        return u'\u2013';  // endash
    case 15:
        return u'\u2002';  // enspace
    case 16:
        return u'\u201C';  // ldblquote
    case 17:
        return u'\n';  // line
    case 18:
        return u'\u2018';  // lquote
    case 20:
        return u'\r';  // par
    case 21:
        return u'\u201D';  // rdblquote
    case 23:
        return u'\u2019';  // rquote
    case 30:
        return u'\t';  // tab
    case 31:
        return u'\u200D';  // zwj
    case 32:
        return u'\u200C';  // zwnj
    default:
        return 0;
    }
}

}  // namespace

TextChar RtfAnsiToUnicode(unsigned char byte)
{
    static const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return static_cast<TextChar>(byte);
}

RtfReader::StyleEntry::StyleEntry()
{
    std::memset(character, 0xFF, sizeof(character));
    std::memset(paragraph, 0xFF, sizeof(paragraph));
}

RtfReader::RtfReader(CTextDocument& target) : target_(target) {}

int ReadRtfIntoDocument(const char* data, std::size_t size, CTextDocument& target)
{
    RtfReader reader(target);
    return reader.Parse(data, size);
}

int RtfReader::Parse(const char* data, std::size_t size)
{
    RtfLexer lexer(data, size);
    RtfToken token;
    for (;;) {
        lexer.ReadToken(token);
        if (token.keyword >= 0 && token.klass == kRtfClassPicture && token.id == kBinId && token.hasParameter != 0 &&
            token.parameter > 0) {
            // \binN: N bytes of binary data follow, which may hold any byte, braces too.
            lexer.SkipBytes(static_cast<std::size_t>(token.parameter));
            continue;
        }
        switch (token.id) {
        case kRtfEnd:
            return kRtfParsedToEnd;
        case kRtfOpenGroup:
            OpenGroup();
            continue;
        case kRtfCloseGroup:
            CloseGroup();
            continue;
        default:
            break;
        }
        if (!hasCurrent_) {
            ++reported_;
            return kRtfTokenOutsideGroup;
        }
        if (current_.skip)
            continue;
        bool known = token.keyword >= 0;
        // \* before a word outside the vocabulary: the group is dropped whole.  A word the
        // reader knows is read as it would be without the mark (\*\cs opens a character style).
        bool dropsGroup = token.ignorable && !known;
        bool startsDestination = !dropsGroup && known && token.kind == kRtfDestination;
        if ((dropsGroup || startsDestination) && overflowDepth_ > 0 && restoreDepth_ == 0) {
            // A group past the stack has no frame of its own: the state it changes is kept
            // here, so that its brace still ends the change.
            restoreDepth_ = overflowDepth_;
            restoreState_ = current_;
        }
        if (dropsGroup) {
            current_.skip = true;
            continue;
        }
        if (startsDestination) {
            current_ = GroupState();
            current_.destination = token.id;
            current_.hasBlock = true;
        }
        Dispatch(token);
    }
}

void RtfReader::OpenGroup()
{
    pendingFallback_ = 0;
    if (!hasCurrent_) {
        current_ = GroupState();
        hasCurrent_ = true;
        stack_.push_back(Frame{false, GroupState()});
        return;
    }
    if (overflowDepth_ > 0 || stack_.size() >= static_cast<std::size_t>(kRtfMaxGroupDepth)) {
        // Too deep: the group goes on in the state around it.
        if (!overflowReported_)
            std::fputs("Error: stack overflow\n", stderr);
        overflowReported_ = true;
        if (overflowDepth_ == 0)
            overflowState_ = current_;
        ++overflowDepth_;
        return;
    }
    stack_.push_back(Frame{true, current_});
}

void RtfReader::CloseGroup()
{
    pendingFallback_ = 0;
    if (hasCurrent_ && current_.destination == kStyleSheetDestination)
        entry_ = StyleEntry();  // an entry not ended by ';' is dropped with its group
    if (overflowDepth_ > 0) {
        if (overflowDepth_ == restoreDepth_) {
            current_ = restoreState_;
            restoreDepth_ = 0;
        }
        // The outermost group past the stack gives back the state it began in.
        if (--overflowDepth_ == 0)
            current_ = overflowState_;
        return;
    }
    if (stack_.empty()) {
        std::fputs("Error: stack underflow\n", stderr);
        hasCurrent_ = false;
        return;
    }
    Frame frame = stack_.back();
    stack_.pop_back();
    hasCurrent_ = frame.hasState;
    current_ = frame.state;
}

void RtfReader::Dispatch(const RtfToken& token)
{
    if (!current_.hasBlock)
        return;
    if (current_.destination == kBodyDestination)
        Body(token);
    else if (current_.destination == kStyleSheetDestination)
        StyleSheet(token);
    // Every other destination is read and dropped.
}

void RtfReader::EmitUnits(const TextChar* units, int32_t count)
{
    if (count <= 0)
        return;
    CharRun run;
    run.length = count;
    for (int i = 0; i < 6; ++i) {
        int32_t slot = current_.toggles[i];
        if (slot != -1) {
            run.mask = static_cast<uint16_t>(run.mask | (1u << i));
            if (slot != 0)
                run.values = static_cast<uint16_t>(run.values | (1u << i));
        }
    }
    CharRunArray runs;
    runs.AppendMoved(std::move(run));
    target_.AppendText(units, count, &runs, nullptr);
}

void RtfReader::EmitText(const char* bytes, int32_t count)
{
    // The fallback characters of the last \uN are skipped.
    int32_t skip = pendingFallback_ < count ? pendingFallback_ : count;
    pendingFallback_ -= skip;
    TextChar units[kRtfMaxText];
    int32_t n = 0;
    for (int32_t i = skip; i < count; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte != 0)
            units[n++] = RtfAnsiToUnicode(byte);
    }
    EmitUnits(units, n);
}

void RtfReader::AppendSpecial(TextChar ch)
{
    // A paragraph end takes the format of the run before it (that run grows); any other
    // character is text in the toggles in force.
    if (ch == kParagraphSeparator)
        target_.AppendText(&ch, 1, nullptr, nullptr);
    else
        EmitUnits(&ch, 1);
}

void RtfReader::Body(const RtfToken& token)
{
    switch (token.id) {
    case kRtfText:
        EmitText(token.text, token.textLength);
        return;
    case kRtfSemicolon:
        EmitText(";", 1);
        return;
    case kRtfUnicodeChar: {
        int32_t value = token.parameter < 0 ? token.parameter + 65536 : token.parameter;
        if (value > 0 && value <= 0xFFFF) {
            TextChar unit = static_cast<TextChar>(value);
            EmitUnits(&unit, 1);
        }
        pendingFallback_ = current_.fallback;
        return;
    }
    case kRtfUnicodeSkip:
        current_.fallback = token.parameter < 0 ? 0 : (token.parameter > 16 ? 16 : token.parameter);
        return;
    case kRtfUnknownWord:
        return;
    default:
        break;
    }
    pendingFallback_ = 0;
    switch (token.klass) {
    case kRtfClassSpecial: {
        TextChar ch = SpecialCharacter(token.id);
        if (ch != 0)
            AppendSpecial(ch);
        return;
    }
    case kRtfClassCharacter:
        if (token.id == kPlainId) {
            for (int32_t& slot : current_.toggles)
                slot = -1;
            return;
        }
        if (token.id == kUnderlineNoneId) {
            current_.toggles[2] = 0;
            return;
        }
        for (int i = 0; i < 6; ++i)
            if (kToggleIds[i] == token.id)
                current_.toggles[i] = token.parameter;
        return;
    case kRtfClassCharset:
    case kRtfClassRtf:
    case kRtfClassFontEmbedding:  // \deff
    case kRtfClassParagraph:
    case kRtfClassDocument:
    case kRtfClassSection:
    case kRtfClassTable:
    case kRtfClassTab:
    case kRtfClassFrame:
    case kRtfClassShading:
    case kRtfClassBorder:
    case kRtfClassNumbering:
        // Properties the text model has no place for.
        return;
    default:
        ++reported_;
        return;
    }
}

void RtfReader::StyleSheet(const RtfToken& token)
{
    switch (token.id) {
    case kRtfSemicolon:
        AppendStyle();
        return;
    case kRtfText:
    case kRtfUnknownWord:
    case kRtfUnicodeChar:
    case kRtfUnicodeSkip:
        return;  // the name, and what the entry does not keep
    default:
        break;
    }
    if (token.kind == kRtfDestination)
        return;
    switch (token.klass) {
    case kRtfClassCharacter:
        // Ids are checked against their own area, so no word reaches past it.
        if (token.id >= 0 && token.id < 57)
            entry_.character[token.id] = token.parameter;
        if (token.id == 24)
            entry_.charStyleNumber = token.parameter;
        return;
    case kRtfClassParagraph:
        if (token.id >= 0 && token.id < 81)
            entry_.paragraph[token.id] = token.parameter;
        if (token.id == 18)
            entry_.styleNumber = token.parameter;
        return;
    case kRtfClassTab: {
        if (token.id == 0 || token.id == 9) {  // tb, tx end a record
            if (entry_.tabCount >= kRtfMaxTabs) {
                ++reported_;
                entry_.pendingTab = TabRecord();
                return;
            }
            TabRecord record = entry_.pendingTab;
            record.position = token.parameter;
            record.bar = token.id == 0;
            entry_.tabs[entry_.tabCount++] = record;
            entry_.pendingTab = TabRecord();
        } else if (token.id == 8 || token.id == 6 || token.id == 7) {
            // Of several kinds the first of right, centre, decimal wins, whatever their order.
            int32_t kind = token.id == 8 ? kTabRight : (token.id == 6 ? kTabCentre : kTabDecimal);
            if (entry_.pendingTab.kind == -1 || kind < entry_.pendingTab.kind)
                entry_.pendingTab.kind = kind;
        }
        return;
    }
    case kRtfClassStyleSheet:
    case kRtfClassShading:
    case kRtfClassSection:
        return;
    default:
        ++reported_;
        return;
    }
}

void RtfReader::AppendStyle()
{
    if (styles_.size() >= static_cast<std::size_t>(kRtfMaxStyles)) {
        ++reported_;
        entry_ = StyleEntry();
        return;
    }
    RtfStyleRecord record;
    const int32_t* p = entry_.paragraph;
    const int32_t* c = entry_.character;
    if (entry_.styleNumber >= 0) {
        record.kind = kStyleParagraph;
        RtfParaFormat& f = record.paragraph;
        // ql, qr, qj, qc: the last one set wins.
        const struct {
            int32_t id;
            uint8_t alignment;
        } kAlign[] = {{14, kAlignLeft}, {15, kAlignRight}, {13, kAlignJustified}, {12, kAlignCentre}};
        for (const auto& a : kAlign) {
            if (p[a.id] != -1) {
                f.alignment = a.alignment;
                f.flags |= kParaAlignment;
            }
        }
        if (p[8] != -1) {
            f.noLine = static_cast<uint8_t>(p[8]);
            f.flags |= kParaNoLine;
        }
        const struct {
            int32_t id;
            uint32_t flag;
            double RtfParaFormat::*field;
        } kLengths[] = {
            {16, kParaRightIndent, &RtfParaFormat::rightIndent}, {6, kParaLeftIndent, &RtfParaFormat::leftIndent},
            {0, kParaFirstIndent, &RtfParaFormat::firstIndent},  {22, kParaLineSpacing, &RtfParaFormat::lineSpacing},
            {20, kParaSpaceBefore, &RtfParaFormat::spaceBefore}, {19, kParaSpaceAfter, &RtfParaFormat::spaceAfter}};
        for (const auto& l : kLengths) {
            if (p[l.id] != -1) {
                f.*(l.field) = p[l.id];
                f.flags |= l.flag;
            }
        }
        for (int32_t i = 0; i < entry_.tabCount; ++i) {
            const TabRecord& t = entry_.tabs[i];
            f.tabs[i].kind = static_cast<uint8_t>(t.bar ? int32_t{kTabBar} : (t.kind != -1 ? t.kind : 0));
            f.tabs[i].position = t.position;
            f.flags |= kParaTabs;
        }
    } else if (entry_.charStyleNumber >= 0) {
        record.kind = kStyleCharacter;
        RtfCharFormat& f = record.character;
        if (c[33] != -1) {
            f.language = c[33];
            f.flags |= kCharLanguage;
        }
        if (c[30] != -1) {
            f.size = c[30];
            f.flags |= kCharSize;
        }
        const struct {
            int32_t id;
            uint16_t bit;
        } kToggles[] = {
            {19, kToggleBold}, {31, kToggleItalic}, {46, kToggleStrike}, {20, kToggleCaps}, {44, kToggleSmallCaps}};
        for (const auto& t : kToggles) {
            if (c[t.id] != -1) {
                f.flags |= kCharToggles;
                if (c[t.id] != 0)
                    f.toggles = static_cast<uint16_t>(f.toggles | t.bit);
            }
        }
        if (c[49] != -1) {
            f.flags |= kCharUnderline;
            if (c[49] != 0) {
                f.toggles = static_cast<uint16_t>(f.toggles | kToggleUnderline);
                f.underlineStyle = 4;
            }
        }
        if (c[27] != -1) {
            f.expansion = c[27];
            f.flags |= kCharExpansion;
        }
        if (c[26] != -1 || c[54] != -1) {
            f.offset = c[26] != -1 ? c[26] : c[54];
            f.flags |= kCharOffset;
        }
        // \cf names an entry of the colour table, which the reader does not keep.
    }
    styles_.push_back(record);
    entry_ = StyleEntry();
}

}  // namespace richtext
