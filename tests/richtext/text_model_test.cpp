/*
 * Exercises the text string, the run record and the document through their public calls, going
 * from storage rules up to random edits. Most tests build a document with the fixtures' SetText,
 * edit it, then compare Text, paragraph lengths or toggles per character, and ask HoldsInvariants
 * whether the inner structure still fits. Document positions are counted over all paragraphs with
 * each CR taken as a character, and the ranges of DeleteText, ReplaceText and Extract include both
 * ends. Tables of cases carry a reason that is printed when a case fails.
 */
#include "text_fixtures.h"

#include <random>
#include <string>
#include <vector>

using namespace richtext;
using namespace richtext_test;

namespace {

// A counted object standing in for the host's run and format objects: an object of the
// platform's COM, as the host's are, which the runs hold and give back without any cast.
struct CountedObject : IUnknown {
    // The one reference counted from the start belongs to the test, so a count of 1 at the end
    // means that the runs hold nothing any more. Release only counts down and never deletes, which
    // lets the objects live on the stack.
    int references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

// A text as short as a paragraph end is kept in place of the buffer pointer; a longer one takes
// a small buffer that doubles up to one block of 256, and from there grows in blocks of 256 (at
// least an eighth at a time).  The capacity always exceeds the need, the NUL included.
TEST(TextString, GrowsGeometricallyThenInBlocksOf256)
{
    constexpr int32_t kInline = CTextString::kInlineCapacity;
    struct Case {
        int32_t length;
        int32_t capacity;
        const char* why;
    };
    // The limits follow from comparing length plus NUL with a capacity and demanding strictly
    // less. With 14 characters the need is 15, below 16; with 15 it is 16, which no longer fits
    // and doubles to 32.
    const Case cases[] = {
        {0, kInline, "an empty text takes no buffer"},
        {kInline - 2, kInline, "a paragraph end and its NUL need no buffer"},
        {kInline - 1, 16, "a need of the place's size takes the first block"},
        {14, 16, "14 characters and the NUL fit in the first block"},
        {15, 32, "a need of 16 is not below the first block: it doubles"},
        {100, 128, "doubling below one block"},
        {254, 256, "254 characters and the NUL fit in one block"},
        {255, 512, "a need of 256 is not below one block: two"},
        {299, 512, "a need of 300 rounds down to 256, plus one block"},
        {600, 768, "past one block the growth stays in blocks of 256"},
    };
    for (const Case& c : cases) {
        std::u16string text(static_cast<std::size_t>(c.length), u'x');
        CTextString s(text.c_str());
        EXPECT_EQ(s.Length(), c.length) << c.why;
        EXPECT_EQ(s.Capacity(), c.capacity) << c.why;
        EXPECT_EQ(std::u16string(s.Buffer()), text) << c.why;
        // The move is checked for every length because a text kept in place has no buffer to hand
        // over, while a longer one does; both must arrive whole.
        CTextString moved(std::move(s));
        EXPECT_EQ(std::u16string(moved.Buffer()), text) << c.why << " (moved)";
    }

    // Appending one character at a time passes through exactly these capacities; a long text
    // grows by an eighth at least, so that filling it is linear.
    std::vector<int32_t> expected = {16, 32, 64, 128, 256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304, 2560};
    // One character needs 2 units with its NUL. The in-place capacity shows up in the sequence
    // only if it exceeds 2; otherwise the first append already takes the block of 16.
    if (kInline > 2)
        expected.insert(expected.begin(), kInline);
    std::vector<int32_t> seen;
    CTextString s;
    for (int i = 0; i < 2400; ++i) {
        s.Append(u"y", 1);
        // Only a change of capacity is noted, so the list shows each step once, whatever the
        // number of appends between two growths.
        if (seen.empty() || seen.back() != s.Capacity())
            seen.push_back(s.Capacity());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.Length(), 2400);
    EXPECT_EQ(std::u16string(s.Buffer()), std::u16string(2400, u'y'));
    // Steps of 256 alone would need about 1560 growths for 400000 characters. Growing by an eighth
    // needs about 43 from 2560 on, since 1.125 to that power is roughly the factor of 157; the
    // limit of 60 tells the two apart.
    int growths = 0;
    for (int i = 0; i < 400000; ++i) {
        int32_t capacity = s.Capacity();
        s.Append(u"z", 1);
        growths += s.Capacity() != capacity ? 1 : 0;
    }
    EXPECT_LT(growths, 60) << "a long text grows geometrically";
}

TEST(TextString, RangesAreChecked)
{
    // One string passes through all the checks, so each result rests on the calls before it.
    // InsertAt and DeleteAt answer 1 for a change and 0 for a refusal, and the later comparison
    // with "abc" also shows that the refused calls left the text alone.
    CTextString s(u"abc");
    EXPECT_EQ(s.InsertAt(3, CTextString(u"de")), 1) << "at the end the text is appended";
    EXPECT_EQ(std::u16string(s.Buffer()), u"abcde");
    EXPECT_EQ(s.InsertAt(9, CTextString(u"z")), 0) << "past the end nothing happens";
    EXPECT_EQ(s.InsertAt(-1, CTextString(u"z")), 0);
    EXPECT_EQ(s.DeleteAt(5, 1), 0) << "no character at the length";
    EXPECT_EQ(s.DeleteAt(-1, 1), 0);
    EXPECT_EQ(s.DeleteAt(3, 100), 1) << "a count past the end stops at the end";
    EXPECT_EQ(std::u16string(s.Buffer()), u"abc");
    EXPECT_EQ(s.Find(u'c', 0), 2);
    // This search runs backwards from index 2 and includes it, so it passes c and b before it
    // finds the a at 0.
    EXPECT_EQ(s.FindLastUpTo(u'a', 2), 0);
    EXPECT_EQ(std::u16string(s.Mid(1, 10).Buffer()), u"bc");
    EXPECT_EQ(std::u16string(s.Right(2).Buffer()), u"bc");
}

TEST(TextString, FailedGrowthThrowsAndLeavesTheStringEmpty)
{
    CTextString s(u"abc");
    // The failure is armed only after "abc" is stored, so it hits the append of 600 characters,
    // which cannot do without a larger buffer.
    FailTextGrowth(0, 1);
    std::u16string longer(600, u'y');
    EXPECT_THROW(s.Append(longer.c_str(), static_cast<int32_t>(longer.size())), CTextMemoryException);
    FailTextGrowth(0, 0);
    // The old text is given up too: a caller that catches the exception finds neither "abc" nor a
    // part of the new text. Capacity 0 is a valid state, from which the next append starts afresh.
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    s.Append(u"ok", 2);
    EXPECT_EQ(std::u16string(s.Buffer()), u"ok");
}

TEST(CharRunRecord, CopiesKeepTheTargetTagAndCountReferences)
{
    // Declared outside the inner block so that it outlives the runs, whose destructors still call
    // Release on it.
    CountedObject object;
    {
        CharRun source = MakeRun(3, kToggleBold, kToggleBold);
        source.tag = 7;
        source.object1 = &object;
        // Storing the pointer in the field counts nothing, so the reference that the run will
        // release is added by hand. The count goes from 1 to 2 here, to 3 with the assignment,
        // stays at 3 through the move and falls back to 1 when the block ends.
        object.AddRef();
        CharRun target;
        target.tag = 9;
        target = source;
        EXPECT_EQ(target.tag, 9u) << "assignment keeps the target's tag";
        EXPECT_EQ(target.length, 3);
        EXPECT_EQ(object.references, 3);
        CharRun moved(std::move(target));
        EXPECT_EQ(object.references, 3) << "a move hands the reference on";
        // Unlike an assignment, a move into a new run takes the tag along: there is no earlier tag
        // to keep.
        EXPECT_EQ(moved.tag, 9u);
    }
    EXPECT_EQ(object.references, 1) << "every copy released its reference";
}

TEST(TextDocument, SetTextCutsParagraphsAtCr)
{
    struct Case {
        std::u16string text;
        std::vector<int32_t> lengths;
        const char* why;
    };
    // A paragraph's length includes its CR, so "ab\r" gives 3 and then 0 for the empty paragraph
    // behind it. The lengths of a case therefore add up to the length of its text.
    const Case cases[] = {
        {u"", {0}, "an empty text leaves one empty paragraph"},
        {u"ab", {2}, "one paragraph"},
        {u"ab\r", {3, 0}, "a final CR ends its paragraph and an empty one follows"},
        {u"a\r\rb", {2, 1, 1}, "an empty paragraph of just its CR"},
    };
    for (const Case& c : cases) {
        CTextDocument document;
        SetText(document, c.text);
        // The count must stop the test when it is wrong, because the loop below would otherwise
        // ask for paragraphs that do not exist.
        ASSERT_EQ(document.ParagraphCount(), static_cast<int32_t>(c.lengths.size())) << c.why;
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_EQ(document.Paragraph(static_cast<int32_t>(i)).Length(), c.lengths[i]) << c.why;
        EXPECT_TRUE(HoldsInvariants(document)) << c.why;
        EXPECT_EQ(Text(document), c.text) << c.why;
    }
}

TEST(TextDocument, RunsAndFormatsAreHandedOutPerParagraph)
{
    // These stand before the arrays and the document, and so are destroyed after them, when no one
    // can still release a reference to them.
    CountedObject f0, f1;
    FormatArray formats;
    ParagraphFormatRef ref;
    ref.format = &f0;
    f0.AddRef();
    formats.Append(ref);
    ref = ParagraphFormatRef();
    ref.format = &f1;
    f1.AddRef();
    formats.Append(ref);
    ref = ParagraphFormatRef();

    const std::u16string text = u"ab\rcd";
    CTextDocument document;
    // The runs of 3 and 2 meet exactly at the paragraph end, so each paragraph receives one run
    // unchanged and the format at its own index.
    CharRunArray runs = Runs({MakeRun(3), MakeRun(2)});
    document.SetText(text.data(), 5, &runs, &formats);
    ASSERT_EQ(document.ParagraphCount(), 2);
    EXPECT_EQ(document.Paragraph(0).RunCount(), 1);
    EXPECT_EQ(document.Paragraph(0).Runs()[0].length, 3);
    EXPECT_EQ(document.Paragraph(0).Format().format, &f0);
    EXPECT_EQ(document.Paragraph(1).Runs()[0].length, 2);
    EXPECT_EQ(document.Paragraph(1).Format().format, &f1);

    // Without formats and with a single run across the CR, the run has to be split into 3 and 2.
    // Both parts must carry the same toggles.
    CTextDocument single;
    CharRunArray one = Runs({MakeRun(5, kToggleItalic, kToggleItalic)});
    single.SetText(text.data(), 5, &one, nullptr);
    EXPECT_EQ(single.Paragraph(0).Runs()[0].length, 3) << "one run of 5 is cut at the paragraph end";
    EXPECT_EQ(single.Paragraph(1).Runs()[0].length, 2);
    EXPECT_EQ(single.Paragraph(1).Runs()[0].values, kToggleItalic);
}

TEST(TextDocument, GetTextThenSetTextReproducesTheDocument)
{
    CTextDocument document;
    // The first run ends inside "one" and the second crosses a CR, so run borders and paragraph
    // ends fall in different places and the runs must be joined up again correctly.
    SetText(document, u"one\rtwo\r\rthree\r", {MakeRun(2, 1, 1), MakeRun(6, 2, 2), MakeRun(1), MakeRun(7, 4, 0)});
    int32_t length = 0;
    // With no buffer the call only reports the length, which sizes the buffer for the second call.
    // With no place for the length either, there is nothing to deliver and it fails.
    ASSERT_EQ(document.GetText(nullptr, &length, nullptr, nullptr), TEXT_OK);
    EXPECT_EQ(document.GetText(nullptr, nullptr, nullptr, nullptr), TEXT_FAIL);
    std::vector<TextChar> buffer(static_cast<std::size_t>(length) + 1);
    CharRunArray runs;
    FormatArray formats;
    document.GetText(buffer.data(), &length, &runs, &formats);
    EXPECT_EQ(formats.Count(), document.ParagraphCount());
    CTextDocument again;
    again.SetText(buffer.data(), length, &runs, &formats);
    EXPECT_EQ(Text(again), Text(document));
    EXPECT_EQ(again.ParagraphCount(), document.ParagraphCount());
    // Toggles are compared character by character, so a run that comes back cut in two with equal
    // toggles still counts as the same formatting.
    EXPECT_EQ(TogglesPerCharacter(again), TogglesPerCharacter(document));
}

TEST(TextDocument, ApplyCharRunInsideOneRunLeavesThree)
{
    CTextDocument document;
    SetText(document, u"abcdef");
    // The run's own length says how far it reaches: from 2 over 2 characters. The run of 6 is
    // split at 2 and at 4, leaving 2, 2 and 2.
    document.ApplyCharRun(2, MakeRun(2, kToggleBold, kToggleBold));
    const auto& runs = document.Paragraph(0).Runs();
    ASSERT_EQ(runs.Count(), 3);
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[1].values, kToggleBold);
    EXPECT_EQ(runs[2].length, 2);
}

TEST(TextDocument, UnitExtents)
{
    CTextDocument document;
    SetText(document, u"ab cd ef");
    // The value -7 can be no valid position, so an output that still holds it was not written.
    int32_t first = -7, last = -7;
    // Index 4 is the d of "cd". The extent runs from the blank at 2 to the blank at 5, both ends
    // included.
    EXPECT_EQ(document.GetUnitExtent(4, kUnitWord, first, last), 1);
    EXPECT_EQ(first, 2) << "the blanks belong to the word's extent";
    EXPECT_EQ(last, 5);
    for (int32_t unit : {0, 5}) {
        first = last = -7;
        EXPECT_EQ(document.GetUnitExtent(4, unit, first, last), 0);
        EXPECT_EQ(first, -7) << "an unknown unit leaves the outputs alone";
    }
}

TEST(TextDocument, DeleteAcrossParagraphsNeverJoinsThem)
{
    CTextDocument document;
    SetText(document, u"abc\rdef\rghi");
    document.DeleteText(2, 8);  // c, CR, def, CR, g
    // The middle paragraph loses all its characters and goes; "ab" and "hi" stay two paragraphs
    // although no CR is left between them. The paragraph count can therefore not be worked out
    // from the text alone.
    ASSERT_EQ(document.ParagraphCount(), 2);
    EXPECT_EQ(Text(document), u"abhi");
    EXPECT_EQ(document.Paragraph(0).Length(), 2);
    EXPECT_EQ(document.Paragraph(1).Length(), 2);
    EXPECT_TRUE(HoldsInvariants(document));
}

TEST(TextDocument, LocateClampsAndRangesAreClipped)
{
    CTextDocument document;
    SetText(document, u"ab\rcd");
    struct Case {
        int32_t index;
        int result;
        int32_t paragraph;
        int32_t offset;
        const char* why;
    };
    // The result is 1 only if the index names a character. At the end or outside the text it is 0,
    // yet paragraph and offset are still set to the nearest place, so a caller can use them for an
    // insertion.
    const Case cases[] = {
        {0, 1, 0, 0, "the first character"},
        {3, 1, 1, 0, "just after a CR"},
        {5, 0, 1, 2, "the end: the end of the last paragraph"},
        {40, 0, 1, 2, "past the end clamps to the end"},
        {-3, 0, 0, 0, "before the start clamps to the start"},
    };
    for (const Case& c : cases) {
        int32_t p = -1, o = -1;
        EXPECT_EQ(document.Locate(c.index, p, o), c.result) << c.why;
        EXPECT_EQ(p, c.paragraph) << c.why;
        EXPECT_EQ(o, c.offset) << c.why;
    }
    // The edits build on each other. Here 4 to 99 is cut to the single d at 4, and below -5 to 0
    // is cut to the a at 0.
    document.DeleteText(4, 99);
    EXPECT_EQ(Text(document), u"ab\rc");
    document.InsertText(99, u"xy", 2, nullptr, nullptr);
    EXPECT_EQ(Text(document), u"ab\rcxy") << "an insert past the end appends";
    document.DeleteText(-5, 0);
    EXPECT_EQ(Text(document), u"b\rcxy");
    EXPECT_TRUE(HoldsInvariants(document));
}

TEST(TextDocument, AppendAfterAFinalCrStartsANewParagraph)
{
    CTextDocument document;
    SetText(document, u"ab\rc");
    document.DeleteText(3, 3);  // the last paragraph goes; "ab\r" stays
    // The remaining paragraph already ends in its CR, which has to stay its last character, so z
    // cannot be added to it and opens a second paragraph.
    document.AppendText(u"z", 1, nullptr, nullptr);
    EXPECT_EQ(Text(document), u"ab\rz");
    EXPECT_EQ(document.ParagraphCount(), 2);
    EXPECT_TRUE(HoldsInvariants(document));
}

// Random edits against a plain string model: the text matches and the invariants hold.
TEST(TextDocument, RandomEditsKeepTheInvariants)
{
    // The seed is fixed and the generator's sequence is set by the standard, so the round and step
    // in a failure message lead to the same edits again.
    std::mt19937 random(20261226);
    const std::u16string alphabet = u"ab \r\x00e9\x20ac";
    for (int round = 0; round < 40; ++round) {
        CTextDocument document;
        std::u16string model;
        for (int step = 0; step < 60; ++step) {
            int32_t length = static_cast<int32_t>(model.size());
            int action = static_cast<int>(random() % 5);
            // Two of five actions insert, so the text tends to grow. On an empty text the other
            // three do nothing, as they need a character to start from.
            if (action <= 1) {
                std::u16string piece;
                int n = 1 + static_cast<int>(random() % 6);
                for (int i = 0; i < n; ++i)
                    piece += alphabet[random() % alphabet.size()];
                int32_t at = static_cast<int32_t>(random() % (length + 1));
                std::vector<CharRun> runs;
                // Half of the inserts bring runs whose lengths add up to n. With n of 1 the first
                // run has length 0, so the document must also cope with empty runs.
                if (random() % 2 == 0)
                    runs = {MakeRun(n / 2, kToggleBold, kToggleBold), MakeRun(n - n / 2, kToggleItalic, 0)};
                CharRunArray array = Runs(runs);
                document.InsertText(at, piece.data(), n, runs.empty() ? nullptr : &array, nullptr);
                model.insert(static_cast<std::size_t>(at), piece);
            } else if (action == 2 && length > 0) {
                int32_t first = static_cast<int32_t>(random() % length);
                // The range may reach past the end on purpose. With length 5 and first 4, last can
                // be 7; the document clips it itself, and the model does so with min and erases
                // one character.
                int32_t last = first + static_cast<int32_t>(random() % 4);
                document.DeleteText(first, last);
                model.erase(static_cast<std::size_t>(first),
                            static_cast<std::size_t>(std::min(last, length - 1) - first + 1));
            } else if (action == 3 && length > 0) {
                // The model knows no formatting, so this step checks that the text is untouched
                // and the runs still fit, even where the run is longer than the rest of the text.
                int32_t at = static_cast<int32_t>(random() % length);
                document.ApplyCharRun(
                    at, MakeRun(1 + static_cast<int32_t>(random() % 5), kToggleUnderline, kToggleUnderline));
            } else if (length > 0) {
                int32_t first = static_cast<int32_t>(random() % length);
                int32_t last = first + static_cast<int32_t>(random() % 3);
                document.ReplaceText(first, last, u"Q\r", 2, nullptr, nullptr);
                model.replace(static_cast<std::size_t>(first),
                              static_cast<std::size_t>(std::min(last, length - 1) - first + 1), u"Q\r");
            }
            ASSERT_EQ(Text(document), model) << "round " << round << " step " << step;
            ASSERT_TRUE(HoldsInvariants(document)) << "round " << round << " step " << step;
        }
        // Reading the text and setting it again gives the same text and toggles.
        int32_t n = document.Length();
        std::vector<TextChar> buffer(static_cast<std::size_t>(n) + 1);
        CharRunArray runs;
        FormatArray formats;
        document.GetText(buffer.data(), &n, &runs, &formats);
        CTextDocument again;
        again.SetText(buffer.data(), n, &runs, &formats);
        // Text and toggles are compared but not the number of paragraphs: remains that a deletion
        // left apart have no CR between them, so the plain text cannot tell where one ended.
        EXPECT_EQ(Text(again), model);
        EXPECT_EQ(TogglesPerCharacter(again), TogglesPerCharacter(document));
    }
}

TEST(TextDocument, ExtractAndReplaceWithDocument)
{
    CTextDocument document;
    SetText(document, u"hello\rworld", {MakeRun(6, 1, 1), MakeRun(5)});
    // Both ends count, so 3 to 7 gives five characters: l, o, CR, w, o. The first three lie in the
    // run of 6 and keep its toggle.
    CTextDocument part = document.Extract(3, 7);
    EXPECT_EQ(Text(part), u"lo\rwo");
    EXPECT_EQ(TogglesPerCharacter(part), (std::vector<uint16_t>{1, 1, 1, 0, 0}));
    struct Case {
        int32_t first;
        int32_t last;
        std::u16string expected;
        const char* why;
    };
    // Here (i, i) is an insertion point, whereas for ReplaceText and DeleteText it means the one
    // character i. That is why replacing a single character needs the otherwise empty pair (i, i -
    // 1).
    const Case cases[] = {
        {0, 0, u"XYhello\rworld", "(i, i) inserts"},
        {1, 0, u"hXYllo\rworld", "(i, i - 1) replaces the one character i"},
        {1, 3, u"hXYo\rworld", "any other pair replaces the range"},
        {11, 11, u"hello\rworldXY", "the end appends"},
    };
    for (const Case& c : cases) {
        CTextDocument target;
        SetText(target, u"hello\rworld");
        CTextDocument source;
        SetText(source, u"XY");
        target.ReplaceWithDocument(source, c.first, c.last);
        EXPECT_EQ(Text(target), c.expected) << c.why;
        EXPECT_TRUE(HoldsInvariants(target)) << c.why;
    }
}

}  // namespace
