// An outside program that includes each library's one public header and calls into it.
#include "planekit.h"
#include "quant.h"
#include "vectorbase.h"

#include <cstdio>

int main()
{
    const tagGVector v = BuildVector(BuildPosition(1, 2, 3), BuildPosition(4, 6, 3));
    if (v.GetLength() != 5.0) {
        std::fprintf(stderr, "vectorbase answered %g\n", v.GetLength());
        return 1;
    }
    void* block = ZKAlloc(64);
    if (block == nullptr)
        return 1;
    ZKFree(block);
    if (GetNumUnitTypes() == 0) {
        std::fprintf(stderr, "quant has no unit types\n");
        return 1;
    }
    std::puts("consumer linked vectorbase, planekit and quant");
    return 0;
}
