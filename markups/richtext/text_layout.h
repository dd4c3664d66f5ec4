// Layout and drawing of a text box's document: paragraphs broken into lines at forced line
// breaks (LF) and, when the box has a width, wrapped at that width (words that do not fit
// move to the next line; a word wider than the box is broken before the first character that
// would reach the width), measured in model units and drawn into the device context of the
// view device.  Every character is measured and drawn in one font (the device's default size
// of "Courier New"), so the formats of the text do not take part.  The draw pass repeats the
// decisions of the measure pass, so the lines it reports are the lines it draws, also for a
// turned box.
#pragma once

#include "text_array.h"
#include "text_document.h"
#include "view_device.h"

#include <cstdint>

namespace richtext {

// The results of the layout (the COM codes of the same values).
enum LayoutStatus : int32_t {
    LAYOUT_OK = 0,
    LAYOUT_FAIL = static_cast<int32_t>(0x80004005u),
    LAYOUT_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000Eu),
};

// Anchor flags of TextBoxFrame::anchor; bottom wins when both are set.
enum TextAnchor : uint8_t {
    kAnchorCentre = 0x01,
    kAnchorBottom = 0x08,
};

// The frame of a text box: the top-left corner of the text, its size in model units and its
// angle (radians, counter-clockwise from the x axis).  `frameByte` is the native box's and is
// carried.
struct TextBoxFrame {
    tagGPosition2d origin{0.0, 0.0};
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    uint8_t frameByte = 0;
    uint8_t anchor = 0;
};

// One laid-out line: its height in model units and the document indexes of its first and
// last character (a paragraph's CR belongs to its last line, an LF to the line it ends).
struct TextLine {
    double lineHeight = 0.0;
    int32_t first = 0;
    int32_t last = 0;
};

using TextLineArray = GrowableArray<TextLine>;

// The unit direction of a text at `angle` and the direction a quarter turn counter-clockwise
// from it (towards the top of the text).  Returns 0.
int32_t RotateUnitVector(double angle, tagGUnitVector2d& direction, tagGUnitVector2d& up);

// Model units per device unit of a view: the length of the first column of its device-to-model
// matrix (elements d[0], d[4], d[8]).  The layout and the editor measure with the same scale.
double ModelUnitsPerDeviceUnit(const tagG4x4& deviceToModel);

// The device point of a model position (z = 0): its device coordinates truncated to integers,
// held within the range a device coordinate can take.
POINT ModelToDevicePoint(const tagG4x4& modelToDevice, double x, double y);

// Lays the document out in `frame` on the view device that `viewObject` answers
// (QueryInterface of ViewDeviceInterfaceId()), appending one TextLine per line to `lines`
// (the caller empties it first) and writing the total height to *height when given.  With
// `draw` set the lines are also drawn, moved for the frame's anchor: a bottom-anchored text
// ends at the frame's bottom edge, a centred one sits in its middle.  Results: LAYOUT_OK;
// LAYOUT_FAIL without a view object; the failing result of the view device's QueryInterface,
// device context or matrices (the pass stops at that paragraph, lines laid out before it
// stay); LAYOUT_OUT_OF_MEMORY when the text cannot be converted for the device.
int32_t LayoutAndDraw(const CTextDocument& document, IRunObject* viewObject, const TextBoxFrame& frame, bool draw,
                      double* height, TextLineArray& lines);

// The width in model units of the characters first..last of the document: the sum over the
// paragraphs they cover (a range ending before it starts measures 0).  *width is written on
// LAYOUT_OK only; failures as for LayoutAndDraw.
int32_t MeasureRange(const CTextDocument& document, int32_t first, int32_t last, IRunObject* viewObject, double* width);

// The width in model units of `count` characters of `text` in the layout font, measured as one
// piece.  Failures as above.
int32_t TextWidth(IRunObject* viewObject, const TextChar* text, int32_t count, double* width);

}  // namespace richtext
