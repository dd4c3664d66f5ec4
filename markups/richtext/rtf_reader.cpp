// Reading RTF into a text document: the group stack, the destinations that give text (the
// body, field results, list numbers), the font table's code pages and the style sheet.  The
// handlers select control words by their class and by their id within it (rtf_keywords.cpp).
#include "rtf_reader.h"

#include <cstring>

namespace richtext {

namespace {

// Destination ids of the vocabulary.
enum RtfDestinationId : int32_t {
    kDestinationField = 23,
    kDestinationFontTable = 28,
    kDestinationListNumber = 56,  // pntext
    kDestinationBody = 63,        // rtf
    kDestinationStyleSheet = 65,
};

// Ids of the character class (0).
enum RtfCharacterWord : int32_t {
    kWordBold = 19,
    kWordCaps = 20,
    kWordCharStyle = 24,  // cs
    kWordDown = 26,       // dn
    kWordExpand = 27,     // expnd
    kWordFont = 29,       // f
    kWordFontSize = 30,   // fs
    kWordItalic = 31,
    kWordLanguage = 33,
    kWordPlain = 38,
    kWordSmallCaps = 44,
    kWordStrike = 46,
    kWordUnderline = 49,
    kWordUnderlineNone = 52,
    kWordUp = 54,
    kCharacterWordCount = 57,
};

// Ids of the paragraph class (1).
enum RtfParagraphWord : int32_t {
    kWordFirstIndent = 0,  // fi
    kWordLeftIndent = 6,   // li
    kWordNoLine = 8,
    kWordCentred = 12,       // qc
    kWordJustified = 13,     // qj
    kWordLeftAligned = 14,   // ql
    kWordRightAligned = 15,  // qr
    kWordRightIndent = 16,   // ri
    kWordStyle = 18,         // s
    kWordSpaceAfter = 19,    // sa
    kWordSpaceBefore = 20,   // sb
    kWordLineSpacing = 22,   // sl
    kParagraphWordCount = 81,
};

// Ids of the special-character class (25).
enum RtfSpecialWord : int32_t {
    kWordBullet = 0,
    kWordCell = 1,
    kWordEmDash = 12,
    kWordEmSpace = 13,
    kWordEnDash = 14,
    kWordEnSpace = 15,
    kWordLeftDoubleQuote = 16,
    kWordLine = 17,
    kWordLeftQuote = 18,
    kWordPar = 20,
    kWordRightDoubleQuote = 21,
    kWordRow = 22,
    kWordRightQuote = 23,
    kWordTab = 30,
    kWordZeroWidthJoiner = 31,
    kWordZeroWidthNonJoiner = 32,
};

// Ids of the tab class (23).
enum RtfTabWord : int32_t {
    kWordTabBar = 0,  // tb
    kWordTabCentre = 6,
    kWordTabDecimal = 7,
    kWordTabRight = 8,
    kWordTabPosition = 9,  // tx
};

// Ids shared across classes.
enum RtfSharedWord : int32_t {
    kWordCodePage = 814,     // cpg (font embedding class)
    kWordDefaultFont = 815,  // deff (font embedding class)
    kWordFontCharset = 827,  // fcharset (font table class)
    kWordFieldResult = 841,  // fldrslt (field class)
};

constexpr int32_t kWordBinary = 0;  // bin, of the picture class

// Character ids of the toggles, in the order of the CharToggle bits.
constexpr int32_t kToggleIds[6] = {kWordBold, kWordItalic, kWordUnderline, kWordStrike, kWordCaps, kWordSmallCaps};

// Text handed to the target once this many units are pending, so that the pending text stays
// small whatever the document's shape.
constexpr std::size_t kPendingFlush = 4096;

// Characters of the special-character class by id; 0 for those giving none.
TextChar SpecialCharacter(int32_t id)
{
    switch (id) {
    case kWordBullet:
        return u'\u2022';
    case kWordEmDash:
        return u'\u2014';
    case kWordEmSpace:
        return u'\u2003';
    case kWordEnDash:
        return u'\u2013';
    case kWordEnSpace:
        return u'\u2002';
    case kWordLeftDoubleQuote:
        return u'\u201C';
    case kWordLine:
        return u'\n';
    case kWordLeftQuote:
        return u'\u2018';
    case kWordRightDoubleQuote:
        return u'\u201D';
    case kWordRightQuote:
        return u'\u2019';
    case kWordTab:
        return u'\t';
    case kWordZeroWidthJoiner:
        return u'\u200D';
    case kWordZeroWidthNonJoiner:
        return u'\u200C';
    default:
        return 0;
    }
}

bool IsToken(const RtfToken& token, int32_t klass, int32_t id)
{
    return token.keyword >= 0 && token.klass == klass && token.id == id;
}

}  // namespace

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
        if (IsToken(token, kRtfClassPicture, kWordBinary) && token.hasParameter != 0 && token.parameter > 0) {
            // \binN: N bytes of binary data follow, which may hold any byte, braces too.
            lexer.SkipBytes(static_cast<std::size_t>(token.parameter));
            continue;
        }
        switch (token.id) {
        case kRtfEnd:
            FlushPending();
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
            Report();
            FlushPending();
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
            bool inBody = current_.hasBlock && current_.destination == kDestinationBody;
            if (inBody && (token.id == kDestinationField || token.id == kDestinationListNumber)) {
                // Body text in the format around it: a list number at once, a field from its
                // result on.
                current_.destination = token.id == kDestinationField ? kDestinationField : kDestinationBody;
                current_.bodyField = token.id == kDestinationField;
            } else {
                current_ = GroupState();
                current_.destination = token.id;
                current_.hasBlock = true;
            }
        }
        Dispatch(token);
    }
}

void RtfReader::Report()
{
    ++reported_;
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
            Report();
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
    if (hasCurrent_ && current_.hasBlock && current_.destination == kDestinationStyleSheet)
        entry_ = StyleEntry();  // an entry not ended by ';' is dropped with its group
    if (hasCurrent_ && current_.hasBlock && current_.destination == kDestinationFontTable)
        EndFontEntry();  // a font's group ends its entry, ';' or not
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
        Report();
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
    switch (current_.destination) {
    case kDestinationBody:
        Body(token);
        return;
    case kDestinationField:
        // The instruction is dropped; the result of a field of the body is body text.
        if (current_.bodyField && IsToken(token, kRtfClassField, kWordFieldResult))
            current_.destination = kDestinationBody;
        return;
    case kDestinationFontTable:
        FontTable(token);
        return;
    case kDestinationStyleSheet:
        StyleSheet(token);
        return;
    default:
        // Every other destination is read and dropped.
        return;
    }
}

void RtfReader::FontTable(const RtfToken& token)
{
    if (token.id == kRtfSemicolon) {
        EndFontEntry();
        return;
    }
    if (IsToken(token, kRtfClassCharacter, kWordFont)) {
        // A font without ';' before the next one (TextEdit writes them so) ends here.
        EndFontEntry();
        fontEntry_.number = token.parameter;
    } else if (IsToken(token, kRtfClassFontTable, kWordFontCharset)) {
        fontEntry_.charset = token.parameter;
    } else if (IsToken(token, kRtfClassFontEmbedding, kWordCodePage)) {
        fontEntry_.codePage = token.parameter;
    }
    // The name, the family and the rest are not kept.
}

void RtfReader::EndFontEntry()
{
    FontEntry entry = fontEntry_;
    fontEntry_ = FontEntry();
    if (entry.number < 0)
        return;
    uint16_t page = CodePageOfCharset(entry.charset);
    if (entry.codePage >= 0 && IsRtfCodePage(entry.codePage) && page != kRtfSymbolCodePage)
        page = static_cast<uint16_t>(entry.codePage);
    if (fontPages_.size() < static_cast<std::size_t>(kRtfMaxFonts) || fontPages_.count(entry.number) != 0)
        fontPages_[entry.number] = page;
    else
        Report();
}

uint16_t RtfReader::CodePageInForce() const
{
    int32_t font = current_.font >= 0 ? current_.font : defaultFont_;
    if (font >= 0) {
        auto found = fontPages_.find(font);
        if (found != fontPages_.end() && found->second != 0)
            return found->second;
    }
    return documentPage_ != 0 ? documentPage_ : kRtfDefaultCodePage;
}

void RtfReader::FlushPending()
{
    if (pending_.empty())
        return;
    const TextChar* text = pending_.data();
    int32_t count = static_cast<int32_t>(pending_.size());
    if (pendingWithoutRun_) {
        target_.AppendText(text, count, nullptr, nullptr);
        pending_.clear();
        extendable_ = false;
        return;
    }
    if (extendable_ && extendMask_ == pendingMask_ && extendValues_ == pendingValues_) {
        // The target's last run is the one this text goes on: it grows (up to and with the
        // first paragraph end), rather than a second run of the same format beside it.
        int32_t head = 0;
        while (head < count && text[head] != kParagraphSeparator)
            ++head;
        head += head < count ? 1 : 0;
        target_.AppendText(text, head, nullptr, nullptr);
        text += head;
        count -= head;
    }
    if (count > 0) {
        // One run list for every flush, its storage kept.
        if (flushRuns_.Empty())
            flushRuns_.AppendMoved(CharRun());
        CharRun& run = flushRuns_[0];
        run.length = count;
        run.mask = pendingMask_;
        run.values = pendingValues_;
        target_.AppendText(text, count, &flushRuns_, nullptr);
    }
    extendable_ = pending_.back() != kParagraphSeparator;
    extendMask_ = pendingMask_;
    extendValues_ = pendingValues_;
    pending_.clear();
}

void RtfReader::FlushCellEnd()
{
    if (!cellEnded_)
        return;
    cellEnded_ = false;
    TextChar tab = u'\t';
    EmitUnits(&tab, 1);
}

void RtfReader::EmitUnits(const TextChar* units, int32_t count)
{
    if (count <= 0)
        return;
    FlushCellEnd();
    uint16_t mask = 0;
    uint16_t values = 0;
    for (int i = 0; i < 6; ++i) {
        int32_t slot = current_.toggles[i];
        if (slot != -1) {
            mask = static_cast<uint16_t>(mask | (1u << i));
            if (slot != 0)
                values = static_cast<uint16_t>(values | (1u << i));
        }
    }
    // Adjacent text of one format is one run.
    if (!pending_.empty() && (pendingWithoutRun_ || mask != pendingMask_ || values != pendingValues_))
        FlushPending();
    pendingWithoutRun_ = false;
    pendingMask_ = mask;
    pendingValues_ = values;
    pending_.insert(pending_.end(), units, units + count);
    if (pending_.size() > kPendingFlush)
        FlushPending();
}

void RtfReader::EmitParagraphEnd()
{
    FlushCellEnd();
    // A paragraph end takes the format of the text before it (that run grows).  With no text
    // pending, the paragraph it ends holds no text of this input: the end goes on without a
    // run of its own, as the target's paragraphs take it.
    if (pending_.empty())
        pendingWithoutRun_ = true;
    pending_.push_back(kParagraphSeparator);
    if (pending_.size() > kPendingFlush)
        FlushPending();
}

void RtfReader::EmitCellEnd()
{
    // A cell ends with a tab, written once text follows: the row's end takes the place of its
    // last cell's tab.
    FlushCellEnd();
    cellEnded_ = true;
}

void RtfReader::EmitText(const char* bytes, int32_t count)
{
    // The fallback bytes of the last \uN are skipped.
    int32_t skip = pendingFallback_ < count ? pendingFallback_ : count;
    pendingFallback_ -= skip;
    const unsigned char* from = reinterpret_cast<const unsigned char*>(bytes) + skip;
    count -= skip;
    if (count <= 0)
        return;
    uint16_t page = CodePageInForce();
    unsigned char text[kRtfMaxText + 1];
    int32_t n = 0;
    if (leadByte_ >= 0)
        text[n++] = static_cast<unsigned char>(leadByte_);
    leadByte_ = -1;
    // \'00 gives no character.
    for (int32_t i = 0; i < count; ++i) {
        text[n] = from[i];
        n += from[i] != 0 ? 1 : 0;
    }
    // A two-byte character cut by the end of the token goes on with the next text.
    if (IsRtfLeadByte(page, 0x81)) {
        for (int32_t i = 0; i < n; ++i) {
            if (!IsRtfLeadByte(page, text[i]))
                continue;
            if (i + 1 == n) {
                leadByte_ = text[--n];
                break;
            }
            ++i;
        }
    }
    TextChar units[kRtfMaxText + 1];
    EmitUnits(units, DecodeRtfBytes(page, text, n, units));
}

void RtfReader::Body(const RtfToken& token)
{
    if (token.id != kRtfText)
        leadByte_ = -1;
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
    case kRtfCharacter: {
        TextChar unit = static_cast<TextChar>(token.parameter);
        pendingFallback_ = 0;
        EmitUnits(&unit, 1);
        return;
    }
    case kRtfAnsiCodePage:
        if (IsRtfCodePage(token.parameter) && token.parameter != kRtfSymbolCodePage)
            documentPage_ = static_cast<uint16_t>(token.parameter);
        return;
    case kRtfNestCell:
        EmitCellEnd();
        return;
    case kRtfNestRow:
        cellEnded_ = false;
        EmitParagraphEnd();
        return;
    case kRtfUnknownWord:
        return;
    default:
        break;
    }
    pendingFallback_ = 0;
    switch (token.klass) {
    case kRtfClassSpecial: {
        if (token.id == kWordPar) {
            EmitParagraphEnd();
        } else if (token.id == kWordCell) {
            EmitCellEnd();
        } else if (token.id == kWordRow) {
            cellEnded_ = false;
            EmitParagraphEnd();
        } else {
            TextChar ch = SpecialCharacter(token.id);
            if (ch != 0)
                EmitUnits(&ch, 1);
        }
        return;
    }
    case kRtfClassCharacter:
        if (token.id == kWordPlain) {
            for (int32_t& slot : current_.toggles)
                slot = -1;
            current_.font = -1;
            return;
        }
        if (token.id == kWordUnderlineNone) {
            current_.toggles[2] = 0;
            return;
        }
        if (token.id == kWordFont) {
            current_.font = token.parameter;
            return;
        }
        for (int i = 0; i < 6; ++i)
            if (kToggleIds[i] == token.id)
                current_.toggles[i] = token.parameter;
        return;
    case kRtfClassFontEmbedding:
        if (token.id == kWordDefaultFont)
            defaultFont_ = token.parameter;
        return;
    case kRtfClassCharset:
    case kRtfClassRtf:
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
        Report();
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
    case kRtfCharacter:
    case kRtfAnsiCodePage:
    case kRtfNestCell:
    case kRtfNestRow:
        return;  // the name, and what the entry does not keep
    default:
        break;
    }
    if (token.kind == kRtfDestination)
        return;
    switch (token.klass) {
    case kRtfClassCharacter:
        // Ids are checked against their own area, so no word reaches past it.
        if (token.id >= 0 && token.id < kCharacterWordCount)
            entry_.character[token.id] = token.parameter;
        if (token.id == kWordCharStyle)
            entry_.charStyleNumber = token.parameter;
        return;
    case kRtfClassParagraph:
        if (token.id >= 0 && token.id < kParagraphWordCount)
            entry_.paragraph[token.id] = token.parameter;
        if (token.id == kWordStyle)
            entry_.styleNumber = token.parameter;
        return;
    case kRtfClassTab: {
        if (token.id == kWordTabBar || token.id == kWordTabPosition) {  // a record ends with either
            if (entry_.tabCount >= kRtfMaxTabs) {
                Report();
                entry_.pendingTab = TabRecord();
                return;
            }
            TabRecord record = entry_.pendingTab;
            record.position = token.parameter;
            record.bar = token.id == kWordTabBar;
            entry_.tabs[entry_.tabCount++] = record;
            entry_.pendingTab = TabRecord();
        } else if (token.id == kWordTabRight || token.id == kWordTabCentre || token.id == kWordTabDecimal) {
            // Of several kinds the first of right, centre, decimal wins, whatever their order.
            int32_t kind =
                token.id == kWordTabRight ? kTabRight : (token.id == kWordTabCentre ? kTabCentre : kTabDecimal);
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
        Report();
        return;
    }
}

void RtfReader::AppendStyle()
{
    if (styles_.size() >= static_cast<std::size_t>(kRtfMaxStyles)) {
        Report();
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
        } kAlign[] = {{kWordLeftAligned, kAlignLeft},
                      {kWordRightAligned, kAlignRight},
                      {kWordJustified, kAlignJustified},
                      {kWordCentred, kAlignCentre}};
        for (const auto& a : kAlign) {
            if (p[a.id] != -1) {
                f.alignment = a.alignment;
                f.flags |= kParaAlignment;
            }
        }
        if (p[kWordNoLine] != -1) {
            f.noLine = static_cast<uint8_t>(p[kWordNoLine]);
            f.flags |= kParaNoLine;
        }
        const struct {
            int32_t id;
            uint32_t flag;
            double RtfParaFormat::*field;
        } kLengths[] = {{kWordRightIndent, kParaRightIndent, &RtfParaFormat::rightIndent},
                        {kWordLeftIndent, kParaLeftIndent, &RtfParaFormat::leftIndent},
                        {kWordFirstIndent, kParaFirstIndent, &RtfParaFormat::firstIndent},
                        {kWordLineSpacing, kParaLineSpacing, &RtfParaFormat::lineSpacing},
                        {kWordSpaceBefore, kParaSpaceBefore, &RtfParaFormat::spaceBefore},
                        {kWordSpaceAfter, kParaSpaceAfter, &RtfParaFormat::spaceAfter}};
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
        if (c[kWordLanguage] != -1) {
            f.language = c[kWordLanguage];
            f.flags |= kCharLanguage;
        }
        if (c[kWordFontSize] != -1) {
            f.size = c[kWordFontSize];
            f.flags |= kCharSize;
        }
        const struct {
            int32_t id;
            uint16_t bit;
        } kToggles[] = {{kWordBold, kToggleBold},
                        {kWordItalic, kToggleItalic},
                        {kWordStrike, kToggleStrike},
                        {kWordCaps, kToggleCaps},
                        {kWordSmallCaps, kToggleSmallCaps}};
        for (const auto& t : kToggles) {
            if (c[t.id] != -1) {
                f.flags |= kCharToggles;
                if (c[t.id] != 0)
                    f.toggles = static_cast<uint16_t>(f.toggles | t.bit);
            }
        }
        if (c[kWordUnderline] != -1) {
            f.flags |= kCharUnderline;
            if (c[kWordUnderline] != 0) {
                f.toggles = static_cast<uint16_t>(f.toggles | kToggleUnderline);
                f.underlineStyle = 4;
            }
        }
        if (c[kWordExpand] != -1) {
            f.expansion = c[kWordExpand];
            f.flags |= kCharExpansion;
        }
        if (c[kWordDown] != -1 || c[kWordUp] != -1) {
            f.offset = c[kWordDown] != -1 ? c[kWordDown] : c[kWordUp];
            f.flags |= kCharOffset;
        }
        // \cf names an entry of the colour table, which the reader does not keep.
    }
    styles_.push_back(record);
    entry_ = StyleEntry();
}

}  // namespace richtext
