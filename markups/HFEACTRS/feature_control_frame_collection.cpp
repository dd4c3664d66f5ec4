// CFeatureControlFramesAuto and the creator of the kind.
#include "HFEACTRS/feature_control_frames.h"

namespace {

// Supplies the creator of feature control frames, the face of their collection, and the registry
// rows for both item and collection. The constant carries the three class identities and the
// failure report label into CreateSymbolAnnotation, which does the creation. The collection
// reaches that path through the function pointer it is given.
const SymbolCreatorKind kFeatureControlFrame = {&CLSID_FeatureControlFrame, &CLSID_FeatureControlFrameAuto,
                                                &DIID_FeatureControlFrameAuto, "HFEACTRS", 291};

}  // namespace

HRESULT CreateFeatureControlFrame(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                                  const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kFeatureControlFrame, parent, style, placementParent, element, position, keyPoint,
                                  out);
}

HRESULT MakeFeatureControlFramesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeSymbolCollectionFace(wrapper, &CreateFeatureControlFrame, true, out);
}

AutoClassRows FeatureControlFrameClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // The item's face builder is defined apart from the collection's, but both classes are listed
    // in this one table, where the collection row also names the native class.
    static const AutoClass kRows[] = {
        {&CLSID_FeatureControlFrameAuto, &IID_IFeatureControlFrameAuto, &DIID_FeatureControlFrameAuto, L::Item, nullptr,
         T::Annotation, MakeFeatureControlFrameFace},
        {&CLSID_FeatureControlFramesAuto, &IID_IFeatureControlFramesAuto, &DIID_FeatureControlFramesAuto, L::Collection,
         &CLSID_FeatureControlFrame, T::Annotation, MakeFeatureControlFramesFace},
    };
    return RowsOf(kRows);
}
