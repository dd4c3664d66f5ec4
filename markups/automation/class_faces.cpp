// The classes whose main interface is their own rather than the collection surface.
#include "automation/auto_wrapper.h"

#include "HTXTBOXS/rich_text.h"
#include "HTXTBOXS/text_boxes.h"
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_collection.h"
#include "styles/styles.h"
// Leaders, polylines, generic and forwarding objects, center lines and marks, collections.
#include "HLEADERS/leaders.h"
#include "polylines/polylines.h"
#include "HUTILS/graphic_objects.h"
#include "HCLINES/center_lines.h"
#include "HCMARKS/center_marks.h"
#include "annotation_collections/annotation_collections.h"

#include "HBALOONS/balloons.h"
#include "HDATFRMS/datum_frames.h"
#include "HDATTRGS/datum_targets.h"
#include "HFEACTRS/feature_control_frames.h"
#include "HSURFINS/surface_finishes.h"
#include "HWLDSYMS/weld_symbols.h"

// Chooses how a wrapper's main interface is made: it compares the wrapper's class id with a fixed
// run of ids and passes the wrapper and the out face to the maker of the first match. The maker's
// HRESULT is returned unchanged, so its failure is the caller's failure. The face is emptied
// before the first test, so a maker starts from a blank one and a class matched by no test keeps
// it blank. The out pointer must not be null, since it is written before anything is checked.
HRESULT MakeClassFace(CAutoWrapper& wrapper, ClassFace* out)
{
    *out = ClassFace{};
    // This refers to the id the class row points at, so the row's id pointer must not be null.
    const CLSID& cls = *wrapper.Class().clsid;
    // Whole ids are compared, so an item and its collection never share a branch:
    // CLSID_DimensionsAuto fails this test and is taken by the next one.
    if (IsEqualCLSID(cls, CLSID_DimensionAuto))
        return MakeDimensionFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DimensionsAuto))
        return MakeDimensionsFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_StyleAuto))
        return MakeStyleFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_StylesAuto))
        return MakeStylesFace(wrapper, out);
    // An object style has an id of its own: it fails the four tests above, both style ones
    // included, and is matched here as the fifth.
    if (IsEqualCLSID(cls, CLSID_ObjectStyleAuto))
        return MakeObjectStyleFace(wrapper, out);
    // The symbol annotations.
    if (IsEqualCLSID(cls, CLSID_FeatureControlFrameAuto))
        return MakeFeatureControlFrameFace(wrapper, out);
    // Item and collection each need their own test; without this one the collection would run on
    // to the end and come back as a success with a blank face.
    if (IsEqualCLSID(cls, CLSID_FeatureControlFramesAuto))
        return MakeFeatureControlFramesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DatumFrameAuto))
        return MakeDatumFrameFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DatumFramesAuto))
        return MakeDatumFramesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DatumTargetAuto))
        return MakeDatumTargetFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DatumTargetsAuto))
        return MakeDatumTargetsFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_SurfaceFinishAuto))
        return MakeSurfaceFinishFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_SurfaceFinishesAuto))
        return MakeSurfaceFinishesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_WeldSymbolAuto))
        return MakeWeldSymbolFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_WeldSymbolsAuto))
        return MakeWeldSymbolsFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_BalloonAuto))
        return MakeBalloonFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_BalloonsAuto))
        return MakeBalloonsFace(wrapper, out);
    // Leaders, polylines, generic and forwarding objects, center lines and marks, collections.
    if (IsEqualCLSID(cls, CLSID_LeaderAuto))
        return MakeLeaderFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_LeadersAuto))
        return MakeLeadersFace(wrapper, out);
    // Polylines, graphics and the forwarding class have a single test each, with no collection id
    // beside them.
    if (IsEqualCLSID(cls, CLSID_PolylineAuto))
        return MakePolylineFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_GraphicAuto))
        return MakeGraphicFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_ForwardingAuto))
        return MakeForwardingFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_CenterLineAuto))
        return MakeCenterLineFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_CenterLinesAuto))
        return MakeCenterLinesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_CenterMarkAuto))
        return MakeCenterMarkFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_CenterMarksAuto))
        return MakeCenterMarksFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_AnnotationCollectionsAuto))
        return MakeAnnotationCollectionsFace(wrapper, out);
    // The text boxes.
    if (IsEqualCLSID(cls, CLSID_TextBoxAuto))
        return MakeTextBoxFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_TextBoxesAuto))
        return MakeTextBoxesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_RichText))
        return MakeRichTextFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_TextBoxesProviderAuto))
        return MakeTextBoxesProviderFace(wrapper, out);
    // No match is not an error. The caller gets S_OK here as well as from a maker that succeeded,
    // so only the face's content tells the two apart.
    return S_OK;
}
