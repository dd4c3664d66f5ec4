// The classes whose main interface is their own rather than the collection surface.
#include "automation/auto_wrapper.h"

#include "HTXTBOXS/rich_text.h"
#include "HTXTBOXS/text_boxes.h"
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_collection.h"
#include "styles/styles.h"

#include "HDATFRMS/datum_frames.h"
#include "HDATTRGS/datum_targets.h"
#include "HFEACTRS/feature_control_frames.h"

HRESULT MakeClassFace(CAutoWrapper& wrapper, ClassFace* out)
{
    *out = ClassFace{};
    const CLSID& cls = *wrapper.Class().clsid;
    if (IsEqualCLSID(cls, CLSID_DimensionAuto))
        return MakeDimensionFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_DimensionsAuto))
        return MakeDimensionsFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_StyleAuto))
        return MakeStyleFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_StylesAuto))
        return MakeStylesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_ObjectStyleAuto))
        return MakeObjectStyleFace(wrapper, out);
    // The symbol annotations.
    if (IsEqualCLSID(cls, CLSID_FeatureControlFrameAuto))
        return MakeFeatureControlFrameFace(wrapper, out);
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
    // The text boxes.
    if (IsEqualCLSID(cls, CLSID_TextBoxAuto))
        return MakeTextBoxFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_TextBoxesAuto))
        return MakeTextBoxesFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_RichText))
        return MakeRichTextFace(wrapper, out);
    if (IsEqualCLSID(cls, CLSID_TextBoxesProviderAuto))
        return MakeTextBoxesProviderFace(wrapper, out);
    return S_OK;
}
