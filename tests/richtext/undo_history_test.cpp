/*
 * Drives the undo history through a small editor that keeps the order the history relies on: close
 * the typing run, record what is about to be lost, then change the document. Undo and redo get the
 * document and the selection handed in and move through the records, which stay in place until a
 * new change drops those not redone. The tests compare text, toggles, paragraphs and formats
 * before and after, and also check the case where memory for a record runs out.
 */
#include "failing_allocation.h"
#include "text_fixtures.h"

#include <random>

using namespace richtext;
using namespace richtext_test;

namespace {

// The editing commands that feed the history, as the rich-text object runs them.
struct Editor {
    CTextDocument document;
    UndoHistory history;
    // The selection is a pair of positions between characters, so its end is excluded. The
    // document's ranges include their last character, hence the end - 1 in the calls below.
    TextSelection selection;
    bool insertMode = true;

    // The anchor may lie behind the caret when a selection was made backwards, so the order is
    // worked out each time.
    int32_t Start() const { return std::min(selection.anchorIndex, selection.caretIndex); }
    int32_t End() const { return std::max(selection.anchorIndex, selection.caretIndex); }
    // Moving the caret (keys or a click) closes the typing run first.
    void Select(int32_t anchor, int32_t caret)
    {
        // The run is closed with the caret where typing stopped, so this must come before the
        // selection is overwritten.
        history.CloseTypingRun(selection.caretIndex);
        selection = {anchor, caret};
    }

    // Enters one character at the caret or over the selection. The history is told first, then
    // receives the text that is replaced, and only then does the document change; the other way
    // round the old text would be gone before it was saved.
    void Type(TextChar ch)
    {
        // In overwrite mode each character closes the run before it, and so gets a record of its
        // own. In insert mode the run stays open and characters gather in one record.
        if (!insertMode)
            history.CloseTypingRun(selection.caretIndex);
        int32_t start = Start();
        int32_t end = End();
        history.NoteTypedCharacter(true, start);
        if (start == end) {
            // At the end there is nothing to overwrite, so both modes append and no replaced text
            // is recorded.
            if (start >= document.Length()) {
                document.AppendText(&ch, 1, nullptr, nullptr);
            } else if (insertMode) {
                document.InsertText(start, &ch, 1, nullptr, nullptr);
            } else {
                CTextDocument old = document.Extract(start, start);
                AppendDocument(history.ReplacedText(), old);
                document.ReplaceText(start, start, &ch, 1, nullptr, nullptr);
            }
        } else {
            // With anchor 1 and caret 3 in "hello" this takes 1 to 2, the "el", which the new
            // character then replaces.
            CTextDocument old = document.Extract(start, end - 1);
            AppendDocument(history.ReplacedText(), old);
            document.ReplaceText(start, end - 1, &ch, 1, nullptr, nullptr);
        }
        // The selection collapses behind the new character, so the next one is a plain insertion
        // that continues the same typing run.
        selection = {start + 1, start + 1};
    }

    void Type(const std::u16string& text)
    {
        for (TextChar ch : text)
            Type(ch);
    }

    void Delete(int32_t first, int32_t last)
    {
        history.CloseTypingRun(selection.caretIndex);
        // The history takes a copy of the range with its runs and paragraphs, so it must be
        // extracted while the document still has it. Both ends of the range are included.
        history.PushDelete(first, document.Extract(first, last));
        document.DeleteText(first, last);
        selection = {first, first};
    }

    void Bold(int32_t start, int32_t end)
    {
        history.CloseTypingRun(selection.caretIndex);
        CharRunArray before;
        // The old runs are read before the new one is applied, as they are all that undo has to go
        // by. The push takes them over and leaves the array empty. The range must not be empty:
        // start lies below end.
        document.GetRangeRuns(start, end - 1, before);
        history.PushFormat(start, end - 1, before);
        document.ApplyCharRun(start, MakeRun(end - start, kToggleBold, kToggleBold));
    }

    int Undo()
    {
        // Typing that is still open has to become a finished record first; otherwise the step back
        // would not start from the last characters typed.
        history.CloseTypingRun(selection.caretIndex);
        return history.Undo(document, selection);
    }
    int Redo()
    {
        history.CloseTypingRun(selection.caretIndex);
        return history.Redo(document, selection);
    }

    static void AppendDocument(CTextDocument& target, CTextDocument& source)
    {
        // Equal positions mean insertion for this call, and the length as position means the end,
        // so nothing in the target is replaced, even when it is empty.
        target.ReplaceWithDocument(source, target.Length(), target.Length());
    }
};

TEST(UndoHistory, TypingIsOneRecordUndoneAtOnce)
{
    Editor editor;
    editor.Type(u"abc");
    EXPECT_EQ(editor.Undo(), 1);
    EXPECT_EQ(Text(editor.document), u"");
    // Top counts the records kept, including undone ones, so it stays at 1 after the undo and the
    // redo below still has its record.
    EXPECT_EQ(editor.history.Top(), 1) << "three characters, one record";
    EXPECT_EQ(editor.Redo(), 1);
    EXPECT_EQ(Text(editor.document), u"abc");
    EXPECT_EQ(editor.selection.caretIndex, 3) << "the caret after the characters";
}

TEST(UndoHistory, TypingOverASelectionIsOneReplace)
{
    Editor editor;
    SetText(editor.document, u"hello");
    editor.Select(1, 3);
    editor.Type(u'X');
    EXPECT_EQ(Text(editor.document), u"hXlo");
    EXPECT_EQ(editor.Undo(), 1);
    EXPECT_EQ(Text(editor.document), u"hello");
    // The record is looked at after its undo: it remains at index 0 and holds both the typed X and
    // the "el" that it replaced.
    EXPECT_EQ(editor.history.Record(0).kind, kUndoReplace);
    EXPECT_EQ(editor.Redo(), 1);
    EXPECT_EQ(Text(editor.document), u"hXlo");
}

TEST(UndoHistory, OverwriteRecordsEachCharacter)
{
    Editor editor;
    SetText(editor.document, u"abcd");
    editor.insertMode = false;
    editor.Select(1, 1);
    editor.Type(u"XY");
    EXPECT_EQ(Text(editor.document), u"aXYd");
    EXPECT_EQ(editor.Undo(), 1);
    EXPECT_EQ(Text(editor.document), u"aXcd") << "one undo restores one overwritten character";
    EXPECT_EQ(editor.Undo(), 1);
    EXPECT_EQ(Text(editor.document), u"abcd");
    // Both records are undone by now and still count, one for each overwritten character.
    EXPECT_EQ(editor.history.Top(), 2);
}

TEST(UndoHistory, FormatUndoRestoresEveryRun)
{
    Editor editor;
    SetText(editor.document, u"abcdef", {MakeRun(3, kToggleItalic, kToggleItalic), MakeRun(3)});
    const std::vector<uint16_t> before = TogglesPerCharacter(editor.document);
    // The range 1 to 4 crosses the border between the runs at 3, so undo must bring back two
    // different pieces: two italic characters and two plain ones. Bold replaces the italic toggle
    // rather than joining it, which makes the loss visible.
    editor.Bold(1, 5);
    EXPECT_EQ(TogglesPerCharacter(editor.document), (std::vector<uint16_t>{2, 1, 1, 1, 1, 0}));
    EXPECT_EQ(editor.Undo(), 1);
    EXPECT_EQ(TogglesPerCharacter(editor.document), before);
    EXPECT_EQ(editor.Redo(), 1);
    EXPECT_EQ(TogglesPerCharacter(editor.document), (std::vector<uint16_t>{2, 1, 1, 1, 1, 0}));
}

TEST(UndoHistory, ANewChangeDropsTheRedoRecords)
{
    Editor editor;
    editor.Type(u"ab");
    editor.history.CloseTypingRun(editor.selection.caretIndex);
    editor.Delete(0, 0);
    EXPECT_EQ(editor.Undo(), 1);
    // Typing first drops the undone deletion and then adds its own record, so the count is 2
    // again: the first typing and this one.
    editor.Type(u"z");
    EXPECT_EQ(editor.Redo(), 0) << "nothing to redo after a new change";
    EXPECT_EQ(editor.history.Top(), 2);
    EXPECT_EQ(UndoHistory().ApplyRecord(editor.document, editor.selection), 0) << "nothing to apply";
}

// A format object of the host; the model only counts its references.
struct HostFormat : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed numbers and nothing is ever freed, so these tests can tell objects
    // apart by address but say nothing about balanced references.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Each paragraph's text and format object, in order.
std::vector<std::pair<std::u16string, const IRunObject*>> Paragraphs(const CTextDocument& document)
{
    std::vector<std::pair<std::u16string, const IRunObject*>> paragraphs;
    for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
        const CTextParagraph& paragraph = document.Paragraph(p);
        // The text is taken by length and includes the CR, so a paragraph that lost its end
        // differs from one that kept it. The format pointer is only borrowed for comparison.
        paragraphs.emplace_back(std::u16string(paragraph.TextBuffer(), static_cast<std::size_t>(paragraph.Length())),
                                paragraph.Format().format);
    }
    return paragraphs;
}

// A deletion that takes a paragraph end leaves the remains apart; its undo gives back the
// paragraphs as they were, each with its own format, and its redo the remains again.
TEST(UndoHistory, UndoOfADeletionRestoresItsParagraphsAndFormats)
{
    struct Case {
        int32_t first;
        int32_t last;
        const char* why;
    };
    const Case cases[] = {
        {2, 2, "only the first paragraph end"},
        {1, 3, "across one paragraph end"},
        {1, 6, "across two paragraph ends"},
        {0, 2, "the whole first paragraph"},
        {3, 5, "the whole middle paragraph"},
        {5, 7, "from a paragraph end to the end"},
        {0, 7, "everything"},
    };
    HostFormat formats[3];
    for (const Case& c : cases) {
        Editor editor;
        FormatArray refs;
        for (HostFormat& format : formats) {
            ParagraphFormatRef ref;
            ref.format = &format;
            format.AddRef();
            // The moved entry hands its reference to the array, so the one added above is not
            // counted twice.
            refs.AppendMoved(std::move(ref));
        }
        const std::u16string text = u"ab\rcd\ref";
        editor.document.SetText(text.data(), static_cast<int32_t>(text.size()), nullptr, &refs);
        const auto before = Paragraphs(editor.document);
        ASSERT_EQ(before.size(), 3u);
        editor.Delete(c.first, c.last);
        // The state after the deletion is kept as the measure for the redo. Text alone would not
        // do: deleting only the CR at 2 leaves "ab" and "cd\r" as separate paragraphs.
        const auto deleted = Paragraphs(editor.document);
        EXPECT_EQ(editor.Undo(), 1) << c.why;
        EXPECT_EQ(Paragraphs(editor.document), before) << c.why;
        EXPECT_TRUE(HoldsInvariants(editor.document)) << c.why;
        EXPECT_EQ(editor.Redo(), 1) << c.why;
        EXPECT_EQ(Paragraphs(editor.document), deleted) << c.why;
    }
}

// Without memory for its record a format push changes nothing: the records that can be redone
// stay, and the caller keeps its runs with their objects.
TEST(UndoHistory, FormatPushWithoutMemoryChangesNothing)
{
    HostFormat object;
    // Lets the first allocation inside the push fail, then the second, and so on, until a push
    // gets through without meeting a failure. Each round builds a new editor, because a successful
    // push uses up the redo record.
    for (long k = 0;; ++k) {
        Editor editor;
        editor.Type(u"abc");
        editor.history.CloseTypingRun(editor.selection.caretIndex);
        editor.Delete(0, 0);
        ASSERT_EQ(editor.Undo(), 1);
        ASSERT_EQ(editor.history.Top(), 2);
        // Two records with position 1 mean that the typing is in effect and the deletion waits to
        // be redone. This is the state a failed push must leave as it was.
        ASSERT_EQ(editor.history.Position(), 1);
        CharRunArray runs;
        CharRun run = MakeRun(2, kToggleBold, kToggleBold);
        run.object1 = &object;
        runs.AppendMoved(std::move(run));
        FailAllocationAfter(k);
        int32_t status = editor.history.PushFormat(0, 1, runs);
        // The outcome is read before the failure is switched off, and that happens before any
        // check, so that the checks and the redo can allocate freely.
        bool failed = AllocationFailed();
        FailAllocationAfter(-1);
        if (status == UNDO_OK) {
            EXPECT_EQ(editor.history.Top(), 2) << "the redo record gave way to the format record";
            EXPECT_EQ(editor.history.Record(1).kind, kUndoFormat);
            EXPECT_EQ(runs.Count(), 0) << "the runs moved into the record";
            // A push may succeed although an allocation failed on the way. Then a later allocation
            // can still be tried, so the loop goes on and ends only when none failed.
            if (!failed)
                break;
            continue;
        }
        EXPECT_TRUE(failed) << "allocation " << k;
        EXPECT_EQ(status, UNDO_OUT_OF_MEMORY) << "allocation " << k;
        EXPECT_EQ(editor.history.Top(), 2) << "allocation " << k;
        EXPECT_EQ(editor.history.Position(), 1) << "allocation " << k;
        // A working redo proves that the waiting record itself survived, not just the count.
        EXPECT_EQ(editor.Redo(), 1) << "allocation " << k;
        ASSERT_EQ(runs.Count(), 1) << "allocation " << k;
        EXPECT_EQ(runs[0].length, 2) << "allocation " << k;
        EXPECT_EQ(runs[0].object1, &object) << "allocation " << k;
    }
}

// Random edits: undoing all restores the first state, redoing all the last.
TEST(UndoHistory, RandomEditsRoundTrip)
{
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        Editor editor;
        SetText(editor.document, u"start\rtext");
        const std::u16string first = Text(editor.document);
        const auto firstToggles = TogglesPerCharacter(editor.document);
        for (int step = 0; step < 30; ++step) {
            int32_t length = editor.document.Length();
            int action = static_cast<int>(random() % 4);
            // Both are positions between characters and may equal the length. A step whose
            // condition fails can fall through to the last branch: a deletion with a at the end
            // becomes a formatting step if b differs.
            int32_t a = static_cast<int32_t>(random() % (length + 1));
            int32_t b = static_cast<int32_t>(random() % (length + 1));
            if (action == 0 || length == 0) {
                editor.Select(a, a);
                editor.Type(random() % 5 == 0 ? u'\r' : u'k');
            } else if (action == 1 && a != b) {
                editor.Select(a, b);
                editor.Type(u'r');
            } else if (action == 2 && a < length) {
                // The last index is included, so up to three characters go, fewer near the end.
                editor.Delete(a, std::min(a + 2, length - 1));
            } else if (a != b) {
                editor.Bold(std::min(a, b), std::max(a, b));
            }
            ASSERT_TRUE(HoldsInvariants(editor.document));
        }
        editor.history.CloseTypingRun(editor.selection.caretIndex);
        const std::u16string last = Text(editor.document);
        const auto lastToggles = TogglesPerCharacter(editor.document);
        // Each step adds at most one record, and all of them must still be there to get back to
        // the start. The invariants are checked in every state between, not only at the two ends.
        while (editor.Undo() != 0)
            ASSERT_TRUE(HoldsInvariants(editor.document));
        EXPECT_EQ(Text(editor.document), first) << "round " << round;
        EXPECT_EQ(TogglesPerCharacter(editor.document), firstToggles) << "round " << round;
        while (editor.Redo() != 0)
            ASSERT_TRUE(HoldsInvariants(editor.document));
        EXPECT_EQ(Text(editor.document), last) << "round " << round;
        EXPECT_EQ(TogglesPerCharacter(editor.document), lastToggles) << "round " << round;
    }
}

}  // namespace
