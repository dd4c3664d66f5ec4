// Walks the value types of vectorbase: builds values, transforms them, ranges them and dumps
// them as text.
#include "vectorbase.h"

#include <cstdio>

int main()
{
    std::printf("tolerances: distance %g, relative %g, fit %g\n",
                GetDistanceTolerance(), GetRelativeTolerance(), GetFitTolerance());
    return 0;
}
