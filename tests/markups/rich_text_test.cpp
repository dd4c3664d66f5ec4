// The rich-text object: its checks, the editing commands, the editing session in a view, the
// caret and the hit tests.
#include "rich_text_fixture.h"

#include <cmath>
#include <vector>

namespace {

// The frames in these tests take their angle in radians, so 30 degrees is written as 30.0 * kPi /
// 180.0, about 0.5236.
constexpr double kPi = 3.14159265358979323846;

// The object is created with a null outer unknown, so it stands alone, while the fixture's rich_
// is aggregated. The working slots are expected to fail with E_FAIL when alone, even with good
// arguments; the unused slots answer E_NOTIMPL in both situations, which the last check shows on
// rich_.
TEST_F(RichTextTest, NotAggregatedEverySlotRefusesAndUnusedSlotsAreNotImplemented)
{
    ComHolder<IUnknown> object;
    ASSERT_EQ(MakeObject(CLSID_RichText, nullptr, object.put()), S_OK);
    ComHolder<IRichText> alone;
    ASSERT_EQ(object->QueryInterface(IID_IRichText, alone.put_void()), S_OK);
    LONG a = 0;
    LONG b = 0;
    SHORT flag = 0;
    DOUBLE x = 0;
    BSTR text = nullptr;
    EXPECT_EQ(alone->BeginEdit(static_cast<IEditView*>(view_)), E_FAIL);
    EXPECT_EQ(alone->EndEdit(), E_FAIL);
    EXPECT_EQ(alone->put_Text(W(u"abc")), E_FAIL);
    EXPECT_EQ(alone->get_Text(&text), E_FAIL);
    EXPECT_EQ(alone->GetSelection(&a, &b), E_FAIL);
    EXPECT_EQ(alone->SetSelection(0, 1, 0), E_FAIL);
    EXPECT_EQ(alone->get_IsEmpty(&flag), E_FAIL);
    EXPECT_EQ(alone->Clear(), E_FAIL);
    EXPECT_EQ(alone->Cut(), E_FAIL);
    EXPECT_EQ(alone->Undo(), E_FAIL);
    EXPECT_EQ(alone->Char(u'a', 0), E_FAIL);
    EXPECT_EQ(alone->IndexAtPoint(0, 0, 0, &a), E_FAIL);
    EXPECT_EQ(alone->GetCaretPosition(0, &x, &x, &x), E_FAIL);
    EXPECT_EQ(alone->put_Modified(1), E_FAIL);
    EXPECT_EQ(alone->Unused3(0), E_NOTIMPL);
    EXPECT_EQ(alone->Unused50(0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(alone->Unused58(), E_NOTIMPL);
    EXPECT_EQ(rich_->Unused44(0), E_NOTIMPL) << "also when aggregated";
}

// Readiness is a state of its own: Cut, KeyDown and Char fail on a new object although it is
// aggregated, while put_Text already works.
TEST_F(RichTextTest, NewObjectIsNotReadyUntilClearedOrEdited)
{
    EXPECT_EQ(rich_->Cut(), E_FAIL);
    EXPECT_EQ(rich_->KeyDown(VK_LEFT, 0), E_FAIL);
    EXPECT_EQ(rich_->Char(u'a', 0), E_FAIL);
    EXPECT_EQ(rich_->put_Text(W(u"abc")), S_OK) << "text put needs no session";
    EXPECT_EQ(Text(), u"abc");
    // Clear empties the text, sets the modified flag and makes the object ready for Char, which
    // was refused above. Tests that type without a view therefore call Clear first, and put
    // Modified back to 0 when they want to watch the flag.
    ASSERT_EQ(rich_->Clear(), S_OK);
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Modified(), 1);
    EXPECT_EQ(rich_->Char(u'z', 0), S_OK);
    EXPECT_EQ(Text(), u"z");
}

TEST_F(RichTextTest, TextPutPlacesTheCaretAfterTheInsertedText)
{
    ASSERT_EQ(rich_->put_Text(W(u"abcdef")), S_OK);
    EXPECT_EQ(Selection(), std::make_pair(LONG{6}, LONG{6})) << "appended: caret at the end";
    // The caret goes into the middle because at the end of an empty text the start plus the length
    // equals the length. Here the insertion starts at 3 and is 2 long, so the caret must be at 5;
    // a caret set from the length alone would be at 2.
    ASSERT_EQ(rich_->SetSelection(3, 3, 0), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"XY")), S_OK);
    EXPECT_EQ(Text(), u"abcXYdef");
    EXPECT_EQ(Selection(), std::make_pair(LONG{5}, LONG{5})) << "start + length, not the length";
    // The range 1 to 4 of "abcXYdef" holds "bcX". The single "-" takes its place, which leaves
    // "a-Ydef" with the caret at 1 + 1 = 2.
    ASSERT_EQ(rich_->SetSelection(1, 4, 0), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"-")), S_OK);
    EXPECT_EQ(Text(), u"a-Ydef");
    EXPECT_EQ(Selection(), std::make_pair(LONG{2}, LONG{2}));
    EXPECT_EQ(rich_->put_Text(nullptr), E_INVALIDARG);
}

TEST_F(RichTextTest, TextGetReplacesTheCallersStringOnlyForText)
{
    // The variable goes in holding a string that the caller owns. With empty text the getter
    // succeeds and leaves it readable as "keep"; once there is text the variable comes back with
    // "new". The one SysFreeString below frees whatever the variable holds at the end.
    BSTR text = SysAllocString(W(u"keep"));
    EXPECT_EQ(rich_->get_Text(&text), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"keep") << "empty text leaves it";
    ASSERT_EQ(rich_->put_Text(W(u"new")), S_OK);
    EXPECT_EQ(rich_->get_Text(&text), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"new");
    SysFreeString(text);
    EXPECT_EQ(rich_->get_Text(nullptr), E_INVALIDARG);
}

TEST_F(RichTextTest, SelectionByUnitAndClampedToTheText)
{
    struct Case {
        // The unit decides how the numbers are read: with 0 they are the two ends of a range, with
        // 1 and 2 the first one is a position whose word or paragraph is selected, and with 5 the
        // whole text is taken whatever they are.
        LONG first, second, unit;
        LONG start, end;
        const char* why;
    };
    // The blanks in "ab cd ef gh" are at 2, 5 and 8 and the length is 11. Position 4 is in "cd",
    // whose word with both blanks runs from 2 to 6; position 11 is past the last character and
    // still finds " gh", 8 to 11. The unknown unit succeeds as well, but collapses the selection
    // to 0 instead of keeping the 0 to 11 of the row before.
    const Case cases[] = {
        {1, 4, 0, 1, 4, "explicit range"},
        {4, 1, 0, 1, 4, "reported in order"},
        {-5, 100, 0, 0, 11, "clamped to the text"},
        {0, 0, 5, 0, 11, "everything"},
        {4, 0, 1, 2, 6, "the word with the blanks around it"},
        {11, 0, 1, 8, 11, "at the end: the last word with the blank before it"},
        {3, 0, 2, 0, 11, "the paragraph"},
        {3, 0, 6, 0, 0, "unknown unit: nothing"},
    };
    ASSERT_EQ(rich_->put_Text(W(u"ab cd ef gh")), S_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(rich_->SetSelection(c.first, c.second, c.unit), S_OK) << c.why;
        EXPECT_EQ(Selection(), std::make_pair(c.start, c.end)) << c.why;
    }
    // One null pointer is enough for the call to be refused, even though the other one is good.
    LONG start = 0;
    EXPECT_EQ(rich_->GetSelection(&start, nullptr), E_INVALIDARG);
}

TEST_F(RichTextTest, TogglesFormatTheSelectionAndTheNextTypedCharacter)
{
    ASSERT_EQ(rich_->Clear(), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"abcdef")), S_OK);
    ASSERT_EQ(rich_->SetSelection(1, 4, 0), S_OK);
    // The value put is -1, the COM form of true, yet get_Bold answers 1. The number that comes
    // back is therefore not the number that was put.
    ASSERT_EQ(rich_->put_Bold(-1), S_OK);
    SHORT on = 0;
    EXPECT_EQ(rich_->get_Bold(&on), S_OK);
    EXPECT_EQ(on, 1);
    ASSERT_EQ(rich_->put_Italic(0), S_OK);
    EXPECT_EQ(rich_->get_Italic(&on), S_OK);
    EXPECT_EQ(on, 0);
    // Undo takes the italic change and then the bold one back.
    ASSERT_EQ(rich_->Undo(), S_OK);
    ASSERT_EQ(rich_->Undo(), S_OK);
    // With an empty selection at the end there is nothing to format, so the underline waits for
    // the next character typed, the "g".
    ASSERT_EQ(rich_->SetSelection(6, 6, 0), S_OK);
    ASSERT_EQ(rich_->put_Underline(1), S_OK);
    Type(u"g");
    EXPECT_EQ(Text(), u"abcdefg");
    EXPECT_EQ(rich_->get_Underline(&on), S_OK);
    // Underline reads back as 4 after a put of 1, where bold reads back as 1. Code that asks
    // whether a toggle is on has to test for nonzero and not compare with one fixed value.
    EXPECT_EQ(on, 4);
    EXPECT_EQ(rich_->get_Bold(nullptr), E_INVALIDARG);
}

// A toggle formats the selection it is given and nothing of an earlier one: the format the
// toggles work on is the text's own at a selection the caller sets.
TEST_F(RichTextTest, ToggleOnANewSelectionKeepsNothingOfTheLastOne)
{
    ASSERT_EQ(rich_->Clear(), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"abcdef")), S_OK);
    ASSERT_EQ(rich_->SetSelection(0, 2, 0), S_OK);
    ASSERT_EQ(rich_->put_Bold(1), S_OK);
    ASSERT_EQ(rich_->SetSelection(3, 5, 0), S_OK);
    // Starting at -1 makes the 0 expected below prove that the getter wrote its answer.
    SHORT on = -1;
    EXPECT_EQ(rich_->get_Bold(&on), S_OK);
    EXPECT_EQ(on, 0) << "the new selection is not bold";
    ASSERT_EQ(rich_->put_Italic(1), S_OK);
    ASSERT_EQ(rich_->put_CaretIndex(1), S_OK);
    EXPECT_EQ(rich_->get_Bold(&on), S_OK);
    EXPECT_EQ(on, 1) << "the caret in the bold text";
    // A toggle for the next character survives the caret being asked where it stands.
    ASSERT_EQ(rich_->put_CaretIndex(6), S_OK);
    ASSERT_EQ(rich_->put_Underline(1), S_OK);
    DOUBLE x = 0, y = 0, z = 0;
    ASSERT_EQ(rich_->GetCaretPosition(6, &x, &y, &z), S_OK);
    Type(u"g");
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    // The runs the native box got: bold "ab", plain "c", italic "de", plain "f", underlined "g".
    ComHolder<ITextContent> content;
    // The runs are read from the native box and not from the rich-text object, so this has to come
    // after EndEdit, which hands the edited content over.
    ASSERT_EQ(native_->QueryInterface(IID_ITextContent, content.put_void()), S_OK);
    OLECHAR buffer[9] = {};
    ULONG length = 8;
    ComHolder<IEnumTextRecords> runs;
    ComHolder<IEnumTextRecords> formats;
    ASSERT_EQ(content->GetContent(buffer, &length, runs.put(), formats.put()), S_OK);
    ASSERT_TRUE(runs);
    std::vector<std::pair<int32_t, uint16_t>> got;
    // The enumerator is read one run at a time until it no longer delivers a full record. Only the
    // length and the toggles that are on are kept, so other fields of a run cannot make the
    // comparison fail.
    for (;;) {
        richtext::CharRun run;
        ULONG fetched = 0;
        if (runs->Next(1, &run, &fetched) != S_OK || fetched != 1)
            break;
        got.emplace_back(run.length, run.ToggledOn());
    }
    // The lengths 2 + 1 + 2 + 1 + 1 add up to the seven characters of "abcdefg". If the bold
    // toggle of the first selection had stayed in force, the third run would carry bold beside
    // italic.
    const std::vector<std::pair<int32_t, uint16_t>> expected = {
        {2, richtext::kToggleBold}, {1, 0}, {2, richtext::kToggleItalic}, {1, 0}, {1, richtext::kToggleUnderline}};
    EXPECT_EQ(got, expected);
}

TEST_F(RichTextTest, TypingUndoRedoAndTheModifiedFlag)
{
    ASSERT_EQ(rich_->Clear(), S_OK);
    // Clear has just set the flag, so it is reset here; otherwise the Backspace below could not
    // show that it leaves the flag alone.
    ASSERT_EQ(rich_->put_Modified(0), S_OK);
    // Backspace in an empty text succeeds and changes nothing.
    EXPECT_EQ(rich_->Char(VK_BACK, 0), S_OK);
    EXPECT_EQ(Modified(), 0) << "nothing typed leaves the text unmodified";
    Type(u"abc");
    EXPECT_EQ(Modified(), 1);
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"") << "three characters typed are one step";
    ASSERT_EQ(rich_->Redo(), S_OK);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(Selection(), std::make_pair(LONG{3}, LONG{3}));
    // Two characters replaced by one: one replace step.
    ASSERT_EQ(rich_->SetSelection(0, 2, 0), S_OK);
    Type(u"X");
    EXPECT_EQ(Text(), u"Xc");
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"abc");
    // Overwrite mode: each character is its own step.
    ASSERT_EQ(rich_->KeyDown(VK_INSERT, 0), S_OK);
    ASSERT_EQ(rich_->SetSelection(0, 0, 0), S_OK);
    Type(u"xy");
    EXPECT_EQ(Text(), u"xyc");
    // Typing went from "abc" to "xbc" to "xyc". One Undo gives back only the "b" under the "y", in
    // contrast to the "abc" typed in insert mode above, which went as a whole.
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"xbc");
    // Backspace and Delete.
    ASSERT_EQ(rich_->KeyDown(VK_INSERT, 0), S_OK);
    ASSERT_EQ(rich_->SetSelection(3, 3, 0), S_OK);
    ASSERT_EQ(rich_->Char(VK_BACK, 0), S_OK);
    EXPECT_EQ(Text(), u"xb");
    ASSERT_EQ(rich_->SetSelection(0, 0, 0), S_OK);
    ASSERT_EQ(rich_->KeyDown(VK_DELETE, 0), S_OK);
    EXPECT_EQ(Text(), u"b");
    // Backspace and Delete are two steps: the first Undo brings back the "x" and the second the
    // "c". Had they been joined into one step, the second Undo would have gone on to the overwrite
    // before them and produced "abc".
    ASSERT_EQ(rich_->Undo(), S_OK);
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"xbc");
}

#if !defined(_WIN32)
TEST_F(RichTextTest, WhatCannotHappenBeeps)
{
    ASSERT_EQ(rich_->Clear(), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"ab")), S_OK);
    struct Case {
        LONG caret;
        bool key;
        LONG code;
        const char* why;
    };
    // Undo has nothing to take back although the text was just put, so put_Text on its own leaves
    // no undo step. The key codes 0x73 and 0x74 are the undo and redo keys of KeyDown.
    const Case cases[] = {
        {2, true, VK_DELETE, "delete at the end"},
        {0, false, VK_BACK, "backspace at the start"},
        {0, true, 0x73, "undo with nothing to undo"},
        {0, true, 0x74, "redo with nothing to redo"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rich_->put_CaretIndex(c.caret), S_OK);
        // The count is read after the caret has been moved, so that only the key itself can
        // account for the one extra beep.
        const long before = user32test::BeepCount();
        // A command that cannot do anything still returns S_OK; the beep is its only signal, and
        // the text has to stay as it was.
        EXPECT_EQ(c.key ? rich_->KeyDown(c.code, 0) : rich_->Char(static_cast<WCHAR>(c.code), 0), S_OK) << c.why;
        EXPECT_EQ(user32test::BeepCount(), before + 1) << c.why;
        EXPECT_EQ(user32test::LastBeep(), 0xFFFFFFFFu) << c.why;
        EXPECT_EQ(Text(), u"ab") << c.why;
    }
}
#endif

TEST_F(RichTextTest, CutCopyAndPasteGoThroughTheClipboard)
{
    ASSERT_EQ(rich_->Clear(), S_OK);
    ASSERT_EQ(rich_->put_Text(W(u"hello world")), S_OK);
    ASSERT_EQ(rich_->put_Modified(0), S_OK);
    ASSERT_EQ(rich_->SetSelection(0, 5, 0), S_OK);
    ASSERT_EQ(rich_->Copy(), S_OK);
    EXPECT_EQ(Modified(), 0);
    ASSERT_EQ(rich_->SetSelection(11, 11, 0), S_OK);
    ASSERT_EQ(rich_->Paste(), S_OK);
    EXPECT_EQ(Text(), u"hello worldhello");
    EXPECT_EQ(Selection(), std::make_pair(LONG{16}, LONG{16}));
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"hello world");
    // The paste and its Undo may have touched the flag, so it is reset to make the 1 below come
    // from the cut alone.
    ASSERT_EQ(rich_->put_Modified(0), S_OK);
    // The range 5 to 11 is " world" with its leading blank. It stays on the clipboard, so the
    // paste below over the "h" of "hello" gives " world" + "ello".
    ASSERT_EQ(rich_->SetSelection(5, 11, 0), S_OK);
    ASSERT_EQ(rich_->Cut(), S_OK);
    EXPECT_EQ(Text(), u"hello");
    EXPECT_EQ(Modified(), 1) << "a cut modifies the text";
    // A paste over a selection replaces it in one step.
    ASSERT_EQ(rich_->SetSelection(0, 1, 0), S_OK);
    ASSERT_EQ(rich_->Paste(), S_OK);
    EXPECT_EQ(Text(), u" worldello");
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"hello");
    ASSERT_EQ(rich_->Undo(), S_OK);
    EXPECT_EQ(Text(), u"hello world") << "the cut taken back";
    // The keys: Shift+F2 cuts (and modifies), F3 pastes.
    ASSERT_EQ(rich_->put_Modified(0), S_OK);
    ASSERT_EQ(rich_->SetSelection(0, 6, 0), S_OK);
    // KeyDown takes Shift from the keyboard state and not from its arguments, so the key is held
    // down just around the call. If it stayed down, the paste with 0x72 would run as a shifted
    // key.
    PressShift(true);
    ASSERT_EQ(rich_->KeyDown(0x71, 0), S_OK);
    PressShift(false);
    EXPECT_EQ(Text(), u"world");
    EXPECT_EQ(Modified(), 1);
    // The cut of "hello " left the caret at 0, so pasting there without setting a selection
    // restores the whole text.
    ASSERT_EQ(rich_->KeyDown(0x72, 0), S_OK);
    EXPECT_EQ(Text(), u"hello world");
}

// ---- the editing session ----

TEST_F(RichTextTest, FailedBeginEditLeavesTheObjectNotReady)
{
    EXPECT_EQ(rich_->BeginEdit(nullptr), E_INVALIDARG);
    EXPECT_EQ(rich_->BeginEdit(native_), E_NOINTERFACE) << "the native box is no edit view";
    EXPECT_EQ(rich_->Cut(), E_FAIL);
    EXPECT_EQ(rich_->EndEdit(), E_FAIL);
    // The checks above need no window; only the injected failure does, so this part is made
    // conditional and the rest of the test runs everywhere.
    if (CanEdit()) {
        // The first GetContent call is made to fail, which stops BeginEdit when it loads the text.
        // The caller must get that very error code, the object must stay not ready, and no device
        // context may remain lent.
        host::FailCall("ITextContent::GetContent", 1, E_ACCESSDENIED);
        EXPECT_EQ(Begin(), E_ACCESSDENIED);
        EXPECT_EQ(rich_->Char(u'a', 0), E_FAIL);
        EXPECT_EQ(device_->LentContexts(), 0) << "the device context went back";
    }
}

TEST_F(RichTextTest, SessionLoadsWrapsAndGivesTheTextBack)
{
    REQUIRE_WINDOW();
    // The frame is given by its top left corner, and y grows upwards, so line n has its top at 300
    // minus n line heights. The height is two lines while the text wraps to three, which lets
    // EndEdit show that the box grows.
    SetFrame(20.0, 300.0, WrapWidth(), 2 * lineHeight_);
    SetNativeText(u"MMM MMM MMMMM MMMM");
    ASSERT_EQ(Begin(), S_OK);
    EXPECT_EQ(Modified(), 0);
    EXPECT_EQ(Text(), u"MMM MMM MMMMM MMMM");
    // Word wrap: "MMM MMM " | "MMMMM " | "MMMM" (the word that reaches the width moves on).
    const struct {
        LONG index;
        double x, y;
    } carets[] = {
        {0, 20.0, 300.0},
        {4, 20.0 + Width(u"MMM "), 300.0},
        {8, 20.0, 300.0 - lineHeight_},
        {14, 20.0, 300.0 - 2 * lineHeight_},
        {18, 20.0 + Width(u"MMMM"), 300.0 - 2 * lineHeight_},
    };
    for (const auto& c : carets) {
        // z starts at 1 so that the 0 expected below proves it was written.
        DOUBLE x = 0, y = 0, z = 1;
        ASSERT_EQ(rich_->GetCaretPosition(c.index, &x, &y, &z), S_OK);
        EXPECT_NEAR(x, c.x, 1e-9) << c.index;
        EXPECT_NEAR(y, c.y, 1e-9) << c.index;
        EXPECT_EQ(z, 0.0);
    }
    // Typing at the end; EndEdit hands text and height back and gives the device context back.
    Type(u" M");
    // One device context is on loan for the whole session, however much is typed; EndEdit has to
    // bring the count back to 0.
    EXPECT_EQ(device_->LentContexts(), 1);
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    EXPECT_EQ(NativeText(), u"MMM MMM MMMMM MMMM M");
    EXPECT_NEAR(NativeFrame().height, 3 * lineHeight_, 1e-9) << "the box grew to its text";
    EXPECT_EQ(device_->LentContexts(), 0);
#if !defined(_WIN32)
    EXPECT_FALSE(user32test::Caret().exists);
#endif
    // Between sessions the commands still work and draw nothing.
    const COLORREF before = GetPixel(device_->Image(), 25, 5);
    EXPECT_EQ(rich_->put_Text(W(u"XXXXXXXX")), S_OK);
    EXPECT_EQ(GetPixel(device_->Image(), 25, 5), before);
    EXPECT_EQ(device_->LentContexts(), 0);
}

TEST_F(RichTextTest, ABoxThatStaysLowKeepsItsSize)
{
    REQUIRE_WINDOW();
    // One line of text in a box four lines high: the box grows with its text but does not shrink
    // to it. The values are compared exactly, because an upright box that did not grow must come
    // back with the same numbers.
    SetFrame(10.0, 200.0, 30 * charWidth_, 4 * lineHeight_);
    SetNativeText(u"short");
    ASSERT_EQ(Begin(), S_OK);
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    const Frame f = NativeFrame();
    EXPECT_EQ(f.height, 4 * lineHeight_);
    EXPECT_EQ(f.x, 10.0);
    EXPECT_EQ(f.y, 200.0);
}

TEST_F(RichTextTest, TurnedBoxIsEditedUprightAndTurnedBack)
{
    REQUIRE_WINDOW();
    const double angle = 30.0 * kPi / 180.0;
    const double width = 12 * charWidth_;
    const double height = lineHeight_;
    SetFrame(150.0, 200.0, width, height, angle);
    SetNativeText(u"turned text");
    ASSERT_EQ(Begin(), S_OK);
    // The upright origin is the turned one turned back about the box's centre.
    const double c = std::cos(angle), s = std::sin(angle);
    // From the top left corner the box runs along (c, s) and down along (s, -c). Half the width in
    // the first direction and half the height in the second lead to the centre, the one point that
    // stays in place when the box is turned.
    const double cx = 150.0 + (width * c + height * s) / 2.0;
    const double cy = 200.0 + (width * s - height * c) / 2.0;
    DOUBLE x = 0, y = 0, z = 0;
    ASSERT_EQ(rich_->GetCaretPosition(0, &x, &y, &z), S_OK);
    EXPECT_NEAR(x, cx - width / 2.0, 1e-9);
    EXPECT_NEAR(y, cy + height / 2.0, 1e-9);
    SHORT inside = 0;
    ASSERT_EQ(rich_->PointInText(cx, cy, 0, &inside), S_OK);
    EXPECT_EQ(inside, 1);
    // The right edge is half a width from the centre, so a point a full width away is well
    // outside.
    ASSERT_EQ(rich_->PointInText(cx + width, cy, 0, &inside), S_OK);
    EXPECT_EQ(inside, 0);
    // Typing a second and a third line grows the box while it is edited.
    ASSERT_EQ(rich_->put_CaretIndex(11), S_OK);
    Type(u"\rmore\rlines");
    ASSERT_EQ(rich_->GetCaretPosition(22, &x, &y, &z), S_OK);
    EXPECT_NEAR(y, cy + height / 2.0 - 2 * lineHeight_, 1e-9) << "the upright box grows downwards";
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    const Frame f = NativeFrame();
    EXPECT_EQ(f.angle, angle);
    EXPECT_NEAR(f.height, 3 * lineHeight_, 1e-9);
    EXPECT_EQ(NativeText(), u"turned text\rmore\rlines");
}

TEST_F(RichTextTest, TurnedBoxLeftAloneComesBackWhereItWas)
{
    REQUIRE_WINDOW();
    SetFrame(150.0, 200.0, 12 * charWidth_, lineHeight_, 30.0 * kPi / 180.0);
    SetNativeText(u"turned");
    ASSERT_EQ(Begin(), S_OK);
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    const Frame f = NativeFrame();
    // The position is turned upright and back again, so it may differ in the last digits; the
    // tolerance allows for that rounding and nothing more.
    EXPECT_NEAR(f.x, 150.0, 1e-9);
    EXPECT_NEAR(f.y, 200.0, 1e-9);
    EXPECT_NEAR(f.angle, 30.0 * kPi / 180.0, 1e-15);
}

// An anchored turned box whose text is lower than the box is drawn turned back at its anchor:
// every pixel of ink lies inside the turned frame, on its bottom line for the bottom anchor and
// on its middle line for the centre anchor.
TEST_F(RichTextTest, AnchoredTurnedBoxIsDrawnInsideItsFrame)
{
    REQUIRE_WINDOW();
    struct Case {
        BYTE anchor;
        double lineFrom;  // where the ink's line may start below the top, in lines
        const char* why;
    };
    // The box is four lines high and the text takes one, so three lines are free. The bottom
    // anchor puts all three above the text, the centre anchor half of them, 1.5 lines.
    const Case cases[] = {
        {0x00, 0.0, "no anchor: the text at the top"},
        {0x08, 3.0, "bottom anchor: the one line at the bottom"},
        {0x01, 1.5, "centre anchor: the one line in the middle"},
    };
    const double angle = 30.0 * kPi / 180.0;
    const double width = 12 * charWidth_;
    const double height = 4 * lineHeight_;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const Case& k : cases) {
        // The cases share one image, so it is painted over in the paper colour before each of
        // them; ink from the case before would otherwise be counted as astray. The pen needs the
        // paper colour too, because Polygon draws its outline with it.
        HDC image = device_->Image();
        const COLORREF paper = GetSysColor(COLOR_WINDOW);
        HBRUSH brush = CreateSolidBrush(paper);
        HPEN pen = CreatePen(PS_SOLID, 0, paper);
        HGDIOBJ oldBrush = SelectObject(image, brush);
        HGDIOBJ oldPen = SelectObject(image, pen);
        const POINT all[4] = {{0, 0}, {kImageWidth, 0}, {kImageWidth, kImageHeight}, {0, kImageHeight}};
        Polygon(image, all, 4);
        // The old brush and pen go back into the device context first, since a GDI object must not
        // be deleted while it is selected.
        SelectObject(image, oldBrush);
        SelectObject(image, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        SetFrame(150.0, 200.0, width, height, angle, k.anchor);
        SetNativeText(u"turned");
        ASSERT_EQ(Begin(), S_OK) << k.why;
        ASSERT_EQ(rich_->EndEdit(), S_OK) << k.why;
        int ink = 0;
        int astray = 0;
        for (int py = 0; py < kImageHeight; ++py) {
            for (int px = 0; px < kImageWidth; ++px) {
                if (GetPixel(image, px, py) == paper)
                    continue;
                ++ink;
                // The pixel's centre in the frame: along the turned direction and down from the top.
                const double dx = px + 0.5 - 150.0;
                // Image rows count downwards and the frame's y upwards, so the row is flipped
                // before the origin is taken off.
                const double dy = (kImageHeight - py - 0.5) - 200.0;
                // These are the projections on the box's own directions, (c, s) along the text and
                // (s, -c) down from its top. In these terms the turned line is a plain rectangle,
                // and the test for astray ink needs only four comparisons.
                const double along = dx * c + dy * s;
                const double down = dx * s - dy * c;
                const double margin = 1.5;
                if (along < -margin || along > width + margin || down < k.lineFrom * lineHeight_ - margin ||
                    down > (k.lineFrom + 1.0) * lineHeight_ + margin)
                    ++astray;
            }
        }
        // Without this check an image with no text at all would pass, as it has no astray pixels
        // either.
        EXPECT_GT(ink, 0) << k.why << ": the text is drawn";
        EXPECT_EQ(astray, 0) << k.why << ": ink outside the text's line in the turned frame";
    }
}

TEST_F(RichTextTest, BottomAnchoredBoxGrowsUpwards)
{
    REQUIRE_WINDOW();
    // The box reaches from 200 down to three line heights below it. One line of text at the bottom
    // has its top at 200 minus two line heights. With four lines the bottom stays and the top
    // rises to one line height above 200, which is also the y that the native box gets.
    SetFrame(10.0, 200.0, 0.0, 3 * lineHeight_, 0.0, 0x08);
    SetNativeText(u"one");
    ASSERT_EQ(Begin(), S_OK);
    DOUBLE x = 0, y = 0, z = 0;
    ASSERT_EQ(rich_->GetCaretPosition(0, &x, &y, &z), S_OK);
    EXPECT_NEAR(y, 200.0 - 2 * lineHeight_, 1e-9) << "the one line sits at the bottom";
    ASSERT_EQ(rich_->put_CaretIndex(3), S_OK);
    Type(u"\rtwo\rthree\rfour");
    ASSERT_EQ(rich_->GetCaretPosition(0, &x, &y, &z), S_OK);
    EXPECT_NEAR(y, 200.0 - 3 * lineHeight_ + 4 * lineHeight_, 1e-9) << "the bottom stays";
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    const Frame f = NativeFrame();
    EXPECT_NEAR(f.height, 4 * lineHeight_, 1e-9);
    EXPECT_NEAR(f.y, 200.0 + lineHeight_, 1e-9) << "the origin moved up";
}

TEST_F(RichTextTest, CaretMovesWithAndWithoutShift)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, WrapWidth(), lineHeight_);
    SetNativeText(u"MMM MMM MMMMM MMMM");
    ASSERT_EQ(Begin(), S_OK);
    ASSERT_EQ(rich_->put_CaretIndex(0), S_OK);
    struct Step {
        LONG key;
        bool shift;
        LONG start, end;
        const char* why;
    };
    // Each step starts from the selection the one before it left, so the rows cannot be reordered.
    // The lines start at 0, 8 and 14. Selection() reports its ends in order and does not show
    // which one moves: after shift+left it is 7, so Home goes to 0. Up from 18, the fourth place
    // on its line, gives 8 + 4 = 12.
    const Step steps[] = {
        {VK_RIGHT, false, 1, 1, "right"},
        {VK_END, false, 8, 8, "end of the first line"},
        {VK_LEFT, true, 7, 8, "shift+left selects"},
        {VK_HOME, false, 0, 0, "home: the line start"},
        {VK_RIGHT, false, 1, 1, "right"},
        {VK_RIGHT, false, 2, 2, "right"},
        {VK_DOWN, false, 10, 10, "down: the same x on the next line"},
        {VK_DOWN, true, 10, 16, "shift+down selects to the last line"},
        {VK_DOWN, true, 10, 18, "shift+down on the last line selects to its end"},
        {VK_UP, false, 12, 12, "up from the end of the last line"},
        {VK_UP, true, 4, 12, "shift+up selects"},
        {VK_UP, true, 0, 12, "shift+up on the first line: to its start"},
        {VK_END, false, 8, 8, "end without shift collapses"},
    };
    for (const Step& s : steps) {
        PressShift(s.shift);
        ASSERT_EQ(rich_->KeyDown(s.key, 0), S_OK) << s.why;
        PressShift(false);
        EXPECT_EQ(Selection(), std::make_pair(s.start, s.end)) << s.why;
    }
#if !defined(_WIN32)
    ASSERT_EQ(rich_->put_CaretIndex(0), S_OK);
    const long beeps = user32test::BeepCount();
    ASSERT_EQ(rich_->KeyDown(VK_LEFT, 0), S_OK);
    EXPECT_EQ(user32test::BeepCount(), beeps + 1) << "left at the start beeps";
    // The system caret is in image pixels, with rows counted from the top, so the frame's corner
    // at 20, 300 appears as 20, 20.
    const user32test::CaretState caret = user32test::Caret();
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.position.x, 20);
    EXPECT_EQ(caret.position.y, 20);
#endif
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

// The end of a paragraph's line is before its paragraph mark: End, and Down or Up past the end
// of a shorter line, leave the caret on that line, where typing goes on with it.
TEST_F(RichTextTest, LineEndsBeforeTheParagraphMark)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, 0.0, lineHeight_);
    SetNativeText(u"ab\rlonger\rcd");
    ASSERT_EQ(Begin(), S_OK);
    struct Step {
        LONG caret;
        LONG key;
        LONG expected;
        const char* why;
    };
    // The marks are at 2 and 9 and the text ends at 12. Index 8 is the sixth place of "longer";
    // neither "ab" nor "cd" reaches that far, so Up stops at 2, before the mark, and Down at 12.
    // Index 11 is one character into "cd", so Up gives 3 + 1 = 4.
    const Step steps[] = {
        {1, VK_END, 2, "end of the first paragraph: before its mark"},
        {8, VK_UP, 2, "up from the end of a longer line: the end of the shorter one"},
        {8, VK_DOWN, 12, "down onto the last line: its end is the end of the text"},
        {11, VK_UP, 4, "up from the last line: the same place on the middle one"},
        {4, VK_END, 9, "end of the middle paragraph: before its mark"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(rich_->put_CaretIndex(s.caret), S_OK) << s.why;
        ASSERT_EQ(rich_->KeyDown(s.key, 0), S_OK) << s.why;
        EXPECT_EQ(Selection(), std::make_pair(s.expected, s.expected)) << s.why;
    }
    // A point right of a paragraph's text hits its end, not the next paragraph's start.
    const double farRight = 20.0 + 20 * charWidth_;
    LONG index = -1;
    EXPECT_EQ(rich_->IndexAtPoint(farRight, 300.0 - 0.5 * lineHeight_, 0.0, &index), S_FALSE) << "a box 0 wide";
    EXPECT_EQ(index, 2);
    EXPECT_EQ(rich_->IndexAtPoint(farRight, 300.0 - 2.5 * lineHeight_, 0.0, &index), S_FALSE);
    EXPECT_EQ(index, 12) << "the last line ends at the end of the text";
    ASSERT_EQ(rich_->put_CaretIndex(0), S_OK);
    ASSERT_EQ(rich_->KeyDown(VK_END, 0), S_OK);
    Type(u"X");
    EXPECT_EQ(Text(), u"abX\rlonger\rcd") << "typing at the end of a line extends that line";
    DOUBLE x = 0, y = 0, z = 0;
    ASSERT_EQ(rich_->GetCaretPosition(3, &x, &y, &z), S_OK);
    EXPECT_NEAR(y, 300.0, 1e-9) << "the caret stays on the first line";
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

TEST_F(RichTextTest, CaretCrossesRunsAndStopsBeforeAUnitRun)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, 0.0, lineHeight_);
    SetNativeText(u"abcdef");
    ASSERT_EQ(Begin(), S_OK);
    ASSERT_EQ(rich_->SetSelection(2, 4, 0), S_OK);
    ASSERT_EQ(rich_->put_Bold(1), S_OK);
    ASSERT_EQ(rich_->put_CaretIndex(1), S_OK);
    // The caret has to advance by exactly one index per key, also at 2 and 4 where the runs meet;
    // a run border must not cost an extra key press.
    for (LONG expected = 2; expected <= 6; ++expected) {
        ASSERT_EQ(rich_->KeyDown(VK_RIGHT, 0), S_OK);
        EXPECT_EQ(Selection(), std::make_pair(expected, expected)) << "through the bold run";
        SHORT bold = 0;
        rich_->get_Bold(&bold);
        // The format is that of the character before the caret. With "cd" bold, the caret at 2
        // follows the plain "b" and reads 0, at 3 and 4 it follows bold characters, and at 5 it
        // follows the plain "e".
        EXPECT_EQ(bold, expected >= 3 && expected <= 4 ? 1 : 0) << "the format follows the caret, " << expected;
    }
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

// The host's run enumerator over a list of character runs.
class RunList final : public IEnumTextRecords {
public:
    // The start position is there for Clone, whose copy has to go on from where the original
    // stands.
    explicit RunList(std::vector<richtext::CharRun> runs, std::size_t at = 0) : runs_(std::move(runs)), at_(at) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        // Only these two interfaces are answered. For others the out pointer is set to null, as
        // COM requires on failure; on success the caller receives a reference of its own to
        // release.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumCharRun)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IEnumTextRecords*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first, because refs_ cannot be read once the object has deleted
        // itself.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // S_OK means that the full count was delivered, S_FALSE that the list ran out first, with the
    // number actually written in fetched. Asking twice for two of three runs gives 2 with S_OK and
    // then 1 with S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, void* record, ULONG* fetched) override
    {
        ULONG n = 0;
        auto* out = static_cast<richtext::CharRun*>(record);
        for (; n < count && at_ < runs_.size(); ++n)
            out[n] = runs_[at_++];
        if (fetched != nullptr)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        // The position may go past the end, for instance to 5 in a list of three; Next then
        // delivers nothing, as it compares with the size before each copy, and Reset brings the
        // list back to its start.
        at_ += count;
        return at_ <= runs_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        at_ = 0;
        return S_OK;
    }
    // The clone has its own copy of the runs and starts with one reference, which belongs to the
    // caller.
    HRESULT STDMETHODCALLTYPE Clone(IEnumTextRecords** out) override
    {
        *out = new RunList(runs_, at_);
        return S_OK;
    }

private:
    // The destructor is private, so the object cannot be put on the stack or deleted from outside;
    // it ends through Release.
    ~RunList() = default;
    std::vector<richtext::CharRun> runs_;
    std::size_t at_;
    // The creator holds the first reference and has to give it up with Release.
    ULONG refs_ = 1;
};

// A run the caret treats as one unit is stepped over as a whole: moving right into it puts the
// caret back at its start, moving left into it puts the caret at its start.
TEST_F(RichTextTest, CaretDoesNotEnterAUnitRun)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, 0.0, lineHeight_);
    // The three runs of two characters cover "abXYcd" exactly, and the middle one, "XY" from 2 to
    // 4, is the unit.
    std::vector<richtext::CharRun> runs(3);
    runs[0].length = 2;
    runs[1].length = 2;
    runs[1].kind = richtext::kRunKindUnit;
    runs[2].length = 2;
    RunList* list = new RunList(runs);
    {
        ComHolder<ITextContent> content;
        ASSERT_EQ(native_->QueryInterface(IID_ITextContent, content.put_void()), S_OK);
        ASSERT_EQ(content->SetContent(W(u"abXYcd"), list, nullptr), S_OK);
    }
    // This gives up the reference from new. The list is not touched afterwards, as it may be gone
    // by now.
    list->Release();
    ASSERT_EQ(Begin(), S_OK);
    struct Step {
        LONG caret;
        LONG key;
        LONG expected;
        const char* why;
    };
    // Both borders of the unit, 2 and 4, are places where the caret may stand; only 3 is closed to
    // it. The last two rows show that steps which do not enter the unit are ordinary ones.
    const Step steps[] = {
        {2, VK_RIGHT, 2, "right into the unit: back at its start"},
        {4, VK_LEFT, 2, "left into the unit: at its start"},
        {4, VK_RIGHT, 5, "right after the unit: an ordinary step"},
        {1, VK_RIGHT, 2, "right up to the unit"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(rich_->put_CaretIndex(s.caret), S_OK) << s.why;
        ASSERT_EQ(rich_->KeyDown(s.key, 0), S_OK) << s.why;
        EXPECT_EQ(Selection(), std::make_pair(s.expected, s.expected)) << s.why;
    }
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

TEST_F(RichTextTest, IndexAtPointInsideAndOutsideTheBox)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, WrapWidth(), lineHeight_);
    SetNativeText(u"MMM MMM MMMMM MMMM");
    ASSERT_EQ(Begin(), S_OK);
    const double w = charWidth_;
    const double t = lineHeight_;
    struct Case {
        double x, y;
        HRESULT result;
        LONG index;
        const char* why;
    };
    // The points are half a character or half a line off the borders, so rounding cannot move them
    // to a neighbour. Outside the box the result is S_FALSE, but the index is still that of the
    // nearest line: above the box the third character of the first line, 2, and far below it 14 +
    // 2 = 16 on the last.
    const Case cases[] = {
        {20.0 + 1.5 * w, 300.0 - 0.5 * t, S_OK, 1, "inside the second character"},
        {20.0 + 0.5 * w, 300.0 - 1.5 * t, S_OK, 8, "first character of the second line"},
        {20.0 + 2.5 * w, 300.0 - 2.5 * t, S_OK, 16, "third line"},
        {5.0, 300.0 - 1.5 * t, S_FALSE, 8, "left of the box: the line's first index"},
        {20.0 + 2.5 * w, 330.0, S_FALSE, 2, "above the box: the first line"},
        {20.0 + 2.5 * w, 300.0 - 10 * t, S_FALSE, 16, "below the box: the last line"},
        {20.0 + 20 * w, 300.0 - 0.5 * t, S_FALSE, 8, "right of the box: after the line"},
    };
    for (const Case& c : cases) {
        LONG index = -1;
        EXPECT_EQ(rich_->IndexAtPoint(c.x, c.y, 0.0, &index), c.result) << c.why;
        EXPECT_EQ(index, c.index) << c.why;
    }
    EXPECT_EQ(rich_->IndexAtPoint(0, 0, 0, nullptr), E_INVALIDARG);
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

TEST_F(RichTextTest, KeptViewIsHeldWithAReference)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, 0.0, lineHeight_);
    ASSERT_EQ(Begin(), S_OK);
    // The test lets go of its own references: the object keeps the view device alive.
    view_->Release();
    view_ = nullptr;
    device_->Release();
    // This pointer holds no reference. It is good only while the session lasts, so LentContexts is
    // asked before EndEdit and the pointer is not used after it.
    richtext::ImageViewDevice* device = device_;
    device_ = nullptr;
    Type(u"still drawing");
    EXPECT_EQ(device->LentContexts(), 1);
    ASSERT_EQ(rich_->EndEdit(), S_OK);
    EXPECT_EQ(NativeText(), u"still drawing");
#if !defined(_WIN32)
    EXPECT_EQ(gdiimage::LiveObjects(), 0) << "the device and its image went with the last reference";
#endif
}

TEST_F(RichTextTest, SelectionIsDrawnInvertedAndRestored)
{
    REQUIRE_WINDOW();
    SetFrame(20.0, 300.0, 0.0, lineHeight_);
    SetNativeText(u"MMMMMM");
    ASSERT_EQ(Begin(), S_OK);
    // The point is in the middle of the fourth character, inside the selection 1 to 5, and in the
    // last pixel row of the first line. It is compared only with its own earlier colour, so it
    // does not matter whether it shows ink or paper.
    const int px = static_cast<int>(20.0 + 3.5 * charWidth_);
    const int py = static_cast<int>(kImageHeight - 300.0 + lineHeight_ - 1);
    const COLORREF plain = GetPixel(device_->Image(), px, py);
    ASSERT_EQ(rich_->SetSelection(1, 5, 0), S_OK);
    EXPECT_NE(GetPixel(device_->Image(), px, py), plain) << "the selection is inverted";
    ASSERT_EQ(rich_->SetSelection(0, 0, 0), S_OK);
    EXPECT_EQ(GetPixel(device_->Image(), px, py), plain) << "and restored";
    ASSERT_EQ(rich_->EndEdit(), S_OK);
}

}  // namespace
