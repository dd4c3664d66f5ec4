// The rich-text engine of the text boxes: the text model, its undo history, the RTF reader and
// writer, the clipboard transfer, and the layout that measures and draws a text box.
#pragma once

#include "char_run.h"
#include "clipboard_transfer.h"
#include "rtf_code_pages.h"
#include "rtf_formats.h"
#include "rtf_keywords.h"
#include "rtf_lexer.h"
#include "rtf_reader.h"
#include "rtf_writer.h"
#include "text_array.h"
#include "text_document.h"
#include "text_enumerators.h"
#include "text_heap.h"
#include "text_layout.h"
#include "text_string.h"
#include "undo_history.h"
#include "view_device.h"
