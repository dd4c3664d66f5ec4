// The registry rows of the text boxes: the second class table's four classes.  The provider's
// dispatch object is built but never handed out.
#include "HTXTBOXS/rich_text.h"
#include "HTXTBOXS/text_boxes.h"

AutoClassRows TextBoxClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_TextBoxAuto, &IID_ITextBoxAuto, &DIID_TextBoxAuto, L::Item, nullptr, T::Text, MakeTextBoxFace},
        {&CLSID_TextBoxesAuto, &IID_ITextBoxesAuto, &DIID_TextBoxesAuto, L::OwnedCollection, &CLSID_TextBox, T::Text,
         MakeTextBoxesFace},
        {&CLSID_RichText, &IID_IRichText, &DIID_RichText, L::Item, nullptr, T::Text, MakeRichTextFace},
        {&CLSID_TextBoxesProviderAuto, &IID_ITextBoxesProviderAuto, &DIID_TextBoxesProviderAuto, L::ItemHidden, nullptr,
         T::Text, MakeTextBoxesProviderFace},
    };
    return RowsOf(kRows);
}
