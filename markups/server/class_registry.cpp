// The class registry: the rows that every kind's folder registers, composed here at the top of
// the server, the one layer that knows all the kinds.  A new kind adds its folder's rows below.
#include "HBALOONS/balloons.h"
#include "HCLINES/center_lines.h"
#include "HCMARKS/center_marks.h"
#include "HDATFRMS/datum_frames.h"
#include "HDATTRGS/datum_targets.h"
#include "HFEACTRS/feature_control_frames.h"
#include "HLEADERS/leaders.h"
#include "HSURFINS/surface_finishes.h"
#include "HTXTBOXS/text_boxes.h"
#include "HUTILS/graphic_objects.h"
#include "HWLDSYMS/weld_symbols.h"
#include "annotation_collections/annotation_collections.h"
#include "dimensions/dimension_collection.h"
#include "polylines/polylines.h"
#include "styles/styles.h"

RowSpan<AutoClassRows> RegisteredKinds()
{
    static const AutoClassRows kKinds[] = {
        DimensionClasses(),     StyleClasses(),
        GraphicClasses(),       LeaderClasses(),
        PolylineClasses(),      DatumFrameClasses(),
        DatumTargetClasses(),   FeatureControlFrameClasses(),
        SurfaceFinishClasses(), WeldSymbolClasses(),
        BalloonClasses(),       CenterLineClasses(),
        CenterMarkClasses(),    AnnotationCollectionClasses(),
        TextBoxClasses(),
    };
    return RowsOf(kKinds);
}
