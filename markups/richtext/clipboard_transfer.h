// Copy and paste of a text document over the clipboard, as RTF under the registered format
// "Rich Text Format" and as plain text (CF_UNICODETEXT).
#pragma once

#include "text_document.h"

namespace richtext {

// The name of the registered RTF clipboard format.
extern const char kRtfClipboardFormatName[];

// Puts the document on the clipboard as RTF and as Unicode text.  Both blocks are made before
// the clipboard is opened, and the clipboard is emptied only once they are ready, so a failure
// leaves what was there.  1 when both formats were set and the clipboard closed, else 0; the
// clipboard is never left open and no block is leaked.
int CopyRichTextToClipboard(CTextDocument& document);

enum PasteResult : int {
    kPasteNothing = 0,
    kPasteRtf = 1,
    kPasteUnicode = 2
};

// Takes the first of "Rich Text Format" and CF_UNICODETEXT in the clipboard's order: RTF is
// read and appended to `target`; Unicode text (CR LF pairs read as one CR) replaces the
// target's content.  Data is read within the size of its block.  kPasteNothing, the target
// unchanged, without a clipboard or a usable format; kPasteNothing too when memory runs out
// while reading (what was read so far stays in the target), and the clipboard is closed.
// `reports` (when given) receives the number of faults the RTF reader reported (words where
// they do not belong, unbalanced or too deeply nested groups), for the caller to log.
int PasteRichTextFromClipboard(CTextDocument& target, int* reports = nullptr);

}  // namespace richtext
