// The unit catalogue, type by type and unit by unit, against the table of the catalogue:
// dimensions, metric and US primary units, units in list order with their factors and
// offsets, and the default format from the user's locale.
#include "quant_test_support.h"

#include <set>
#include <vector>

using namespace quanttest;

namespace {

// Compares the unit library with one hand-written table, which the loops below walk type by type.
// Each type is asked for its dimensions, unit list, default units and format, and each unit for
// its conversion and its name, which is then parsed back. The locale tests install a user locale
// first and then check the default units that follow from it. Default formats are kept by the
// library between calls, so the test that changes one puts it back.
struct UnitCase {
    unsigned id;
    // Multiplies a value on the way to the type's base: in type 1 unit 64 has 0.0254, so 2 of it
    // are 0.0508. Units may share a factor, as 64 and 361 do.
    double factor;
    // Added after the factor, in base units. In type 5 unit 104 turns 32 into 32 *
    // 0.5555555555555556 + 255.37222222222223, about 273.15, which is also what unit 105 gives for
    // 0.
    double offset;
};

struct TypeCase {
    unsigned id;
    // Signed exponents, one for each of nine base quantities. Types 1 to 4 have a single 1 in
    // slots 0 to 3; type 6 has it in slot 4 and type 5 in slot 5. Type 37 with {1, 0, 0, -1} is
    // therefore type 1 divided by type 4, and its unit 242 has the factor 1000 / 3600 =
    // 0.2777777777777778.
    int dimensions[9];
    // Default unit where the locale measures in metric. Like the US one it has to be an id from
    // this type's own list.
    unsigned metric;
    // Default unit under US measurement; for some types, such as type 2 with 78, it is the same as
    // the metric one.
    unsigned us;
    // The order counts, as it is compared position by position with what the library lists. It
    // does not follow the ids: type 1 begins 59, 62, 64, 361.
    std::vector<UnitCase> units;
};

// Registration order; factors and offsets as written in the catalogue.
const std::vector<TypeCase> kCatalogue = {
    {1,
     {1, 0, 0, 0, 0, 0, 0, 0, 0},
     61,
     64,
     {{59, 1.0, 0.0},
      {62, 0.01, 0.0},
      {64, 0.0254, 0.0},
      {361, 0.0254, 0.0},
      {63, 1000.0, 0.0},
      {360, 0.3048, 0.0},
      {65, 0.3048, 0.0},
      {66, 0.9144, 0.0},
      {61, 0.001, 0.0},
      {67, 1609.344, 0.0},
      {60, 1e-09, 0.0},
      {70, 2.54e-05, 0.0},
      {69, 0.000254, 0.0},
      {68, 0.00254, 0.0},
      {71, 5.0292, 0.0},
      {72, 5.0292, 0.0},
      {73, 0.201168, 0.0},
      {74, 20.1168, 0.0},
      {75, 0.00035277777777777776, 0.0},
      {76, 201.168, 0.0}}},
    {2,
     {0, 1, 0, 0, 0, 0, 0, 0, 0},
     78,
     78,
     {{77, 1.0, 0.0},
      {78, 0.017453292519943295, 0.0},
      {79, 0.0002908882086657216, 0.0},
      {80, 4.84813681109536e-06, 0.0},
      {357, 0.017453292519943295, 0.0},
      {358, 0.0002908882086657216, 0.0},
      {359, 4.84813681109536e-06, 0.0},
      {81, 0.015707963267948967, 0.0},
      {82, 6.283185307179586, 0.0}}},
    {3,
     {0, 0, 1, 0, 0, 0, 0, 0, 0},
     83,
     89,
     {{83, 1.0, 0.0},
      {84, 0.001, 0.0},
      {85, 1e-06, 0.0},
      {86, 1000.0, 0.0},
      {87, 6.479891e-05, 0.0},
      {88, 14.593902937206364, 0.0},
      {89, 0.45359237, 0.0},
      {90, 175.1268352464764, 0.0},
      {91, 0.028349523125, 0.0},
      {92, 1000.0, 0.0},
      {93, 1016.0469088, 0.0},
      {94, 907.18474, 0.0}}},
    {4,
     {0, 0, 0, 1, 0, 0, 0, 0, 0},
     95,
     95,
     {{95, 1.0, 0.0},
      {96, 60.0, 0.0},
      {97, 3600.0, 0.0},
      {98, 86400.0, 0.0},
      {99, 31556926.08, 0.0},
      {100, 31556952.0, 0.0},
      {101, 0.001, 0.0},
      {102, 1e-09, 0.0}}},
    {6, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 107, 107, {{107, 1.0, 0.0}}},
    {5,
     {0, 0, 0, 0, 0, 1, 0, 0, 0},
     105,
     104,
     {{103, 1.0, 0.0},
      {104, 0.5555555555555556, 255.37222222222223},
      {105, 1.0, 273.15},
      {106, 0.5555555555555556, 0.0}}},
    {7, {0, 0, 0, 0, 0, 0, 1, 0, 0}, 108, 108, {{108, 1.0, 0.0}}},
    {8, {0, 0, 0, 0, 0, 0, 0, 1, 0}, 109, 109, {{109, 1.0, 0.0}}},
    {9, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 110, 110, {{110, 1.0, 0.0}}},
    {10,
     {0, 1, 0, -2, 0, 0, 0, 0, 0},
     112,
     112,
     {{111, 1.0, 0.0}, {112, 0.017453292519943295, 0.0}, {113, 6.283185307179586, 0.0}}},
    {11, {1, 0, 2, -1, 0, 0, 0, 0, 0}, 114, 114, {{114, 1.0, 0.0}}},
    {12,
     {0, 1, 0, -1, 0, 0, 0, 0, 0},
     121,
     121,
     {{115, 1.0, 0.0},
      {116, 0.016666666666666666, 0.0},
      {117, 0.0002777777777777778, 0.0},
      {118, 0.017453292519943295, 0.0},
      {119, 0.0002908882086657216, 0.0},
      {120, 4.84813681109536e-06, 0.0},
      {121, 6.283185307179586, 0.0},
      {122, 0.10471975511965978, 0.0},
      {123, 0.0017453292519943296, 0.0}}},
    {13,
     {0, 2, 0, 0, 0, 0, 0, 0, 0},
     125,
     128,
     {{124, 1.0, 0.0},
      {125, 1e-06, 0.0},
      {126, 0.0001, 0.0},
      {127, 1000000.0, 0.0},
      {128, 0.00064516, 0.0},
      {129, 0.09290304, 0.0},
      {130, 0.83612736, 0.0},
      {131, 2589988.110336, 0.0},
      {132, 4046.8564224, 0.0},
      {362, 10000.0, 0.0}}},
    {14,
     {-2, 0, 1, -2, 0, 0, 0, 0, 0},
     134,
     137,
     {{133, 1.0, 0.0},
      {134, 1000000.0, 0.0},
      {135, 1000000000.0, 0.0},
      {136, 1000.0, 0.0},
      {137, 271447.1375263134, 0.0},
      {138, 157.0874638462462, 0.0}}},
    {15, {0, 0, 0, 0, 0, -1, 0, 0, 0}, 140, 141, {{139, 1.0, 0.0}, {140, 1.0, 0.0}, {141, 1.8, 0.0}, {142, 1.8, 0.0}}},
    {16,
     {-3, 0, 1, 0, 0, 0, 0, 0, 0},
     145,
     147,
     {{143, 1.0, 0.0},
      {144, 1000000000.0, 0.0},
      {145, 1000000.0, 0.0},
      {146, 16.018463373960138, 0.0},
      {147, 27679.90471020312, 0.0},
      {148, 515.3788183931962, 0.0},
      {149, 10686895.178201316, 0.0}}},
    {17, {-2, 0, -1, 4, 2, 0, 0, 0, 0}, 150, 150, {{150, 1.0, 0.0}}},
    {18, {-2, 0, -1, 3, 2, 0, 0, 0, 0}, 151, 151, {{151, 1.0, 0.0}}},
    {19, {1, 0, 1, -3, -1, 0, 0, 0, 0}, 152, 152, {{152, 1.0, 0.0}}},
    {20, {2, 0, 1, -2, -2, 0, 0, 0, 0}, 356, 356, {{356, 1.0, 0.0}}},
    {21, {2, 0, 1, -3, -1, 0, 0, 0, 0}, 153, 153, {{153, 1.0, 0.0}}},
    {22, {2, 0, 1, -3, -2, 0, 0, 0, 0}, 154, 154, {{154, 1.0, 0.0}}},
    {23,
     {2, 0, 1, -2, 0, 0, 0, 0, 0},
     159,
     163,
     {{155, 1.0, 0.0},
      {156, 1e-06, 0.0},
      {157, 1000.0, 0.0},
      {158, 1.0, 0.0},
      {159, 3600.0, 0.0},
      {160, 3600000.0, 0.0},
      {161, 0.1129848290276167, 0.0},
      {162, 1.3558179483314003, 0.0},
      {163, 1055.05585262, 0.0},
      {164, 1e-07, 0.0},
      {165, 1.6021773349e-19, 0.0}}},
    {24, {2, 0, 1, -2, 0, -1, 0, 0, 0}, 166, 166, {{166, 1.0, 0.0}}},
    {25,
     {0, 0, 1, -3, 0, -1, 0, 0, 0},
     167,
     168,
     {{167, 1.0, 0.0}, {168, 5.678263341113488, 0.0}, {169, 26.269025286971456, 0.0}, {170, 315.22830344365747, 0.0}}},
    {26,
     {1, 0, 1, -2, 0, 0, 0, 0, 0},
     173,
     175,
     {{172, 1e-09, 0.0},
      {173, 0.001, 0.0},
      {171, 1.0, 0.0},
      {174, 1000.0, 0.0},
      {175, 4.4482216152605, 0.0},
      {176, 1e-05, 0.0},
      {177, 4448.2216152605, 0.0}}},
    {27,
     {-1, 0, 1, -2, 0, 0, 0, 0, 0},
     179,
     184,
     {{178, 1.0, 0.0},
      {179, 0.001, 0.0},
      {180, 1000.0, 0.0},
      {181, 1000000.0, 0.0},
      {182, 6894.757293168362, 0.0},
      {183, 6894757.293168361, 0.0},
      {184, 47.880258980335846, 0.0},
      {185, 47880.25898033584, 0.0},
      {186, 100000.0, 0.0},
      {187, 100.0, 0.0},
      {188, 101325.0, 0.0},
      {363, 1e-06, 0.0}}},
    {28,
     {0, 0, 1, -2, 0, 0, 0, 0, 0},
     189,
     193,
     {{189, 1.0, 0.0},
      {190, 1000.0, 0.0},
      {191, 100.0, 0.0},
      {192, 1000.0, 0.0},
      {193, 175.1268352464764, 0.0},
      {194, 14.593902937206364, 0.0},
      {195, 175126.83524647637, 0.0},
      {196, 14593.902937206365, 0.0},
      {197, 1e-05, 0.0},
      {198, 0.01, 0.0}}},
    {29,
     {0, 0, 0, -1, 0, 0, 0, 0, 0},
     199,
     199,
     {{199, 1.0, 0.0}, {200, 0.016666666666666666, 0.0}, {201, 0.0002777777777777778, 0.0}}},
    {30, {2, 0, 0, -2, 0, -1, 0, 0, 0}, 202, 203, {{202, 1.0, 0.0}, {203, 4186.8, 0.0}}},
    {31,
     {0, 0, 1, -3, 0, 0, 0, 0, 0},
     204,
     208,
     {{204, 1.0, 0.0},
      {205, 1000.0, 0.0},
      {206, 175.1268352464764, 0.0},
      {207, 14.593902937206364, 0.0},
      {208, 3.154590745063049, 0.0},
      {209, 8026.646615463501, 0.0}}},
    {32,
     {1, 0, 1, -3, 0, 0, 0, 0, 0},
     210,
     215,
     {{210, 1.0, 0.0},
      {211, 1000.0, 0.0},
      {212, 1e-06, 0.0},
      {213, 1e-06, 0.0},
      {214, 4.4482216152605, 0.0},
      {215, 0.9615192590952173, 0.0},
      {216, 2446.521888393275, 0.0}}},
    {33,
     {-1, 0, 1, -3, 0, 0, 0, 0, 0},
     217,
     221,
     {{217, 1.0, 0.0},
      {218, 1000.0, 0.0},
      {219, 6894.757293168362, 0.0},
      {220, 47.880258980335846, 0.0},
      {221, 10.349707168842023, 0.0},
      {222, 26334.142439184714, 0.0}}},
    {34, {-2, 0, 0, 0, 0, 0, 1, 0, 1}, 223, 223, {{223, 1.0, 0.0}}},
    {35,
     {1, 0, 0, -2, 0, 0, 0, 0, 0},
     224,
     229,
     {{224, 1.0, 0.0},
      {225, 1000.0, 0.0},
      {226, 0.001, 0.0},
      {227, 0.01, 0.0},
      {228, 0.0254, 0.0},
      {229, 0.3048, 0.0},
      {230, 1609.344, 0.0},
      {231, 0.00012417777777777778, 0.0}}},
    {36,
     {1, -1, 0, 0, 0, 0, 0, 0, 0},
     234,
     236,
     {{233, 1.0, 0.0},
      {234, 0.15915494309189535, 0.0},
      {235, 0.00015915494309189532, 0.0},
      {236, 0.004042535554534142, 0.0},
      {237, 0.048510426654409695, 0.0}}},
    {37,
     {1, 0, 0, -1, 0, 0, 0, 0, 0},
     240,
     243,
     {{238, 1.0, 0.0},
      {239, 0.001, 0.0},
      {240, 0.01, 0.0},
      {241, 1000.0, 0.0},
      {242, 0.2777777777777778, 0.0},
      {243, 0.0254, 0.0},
      {244, 0.3048, 0.0},
      {245, 1609.344, 0.0},
      {246, 0.44704, 0.0}}},
    {38, {0, 0, 0, 0, 0, 0, 1, 0, 1}, 247, 247, {{247, 1.0, 0.0}}},
    {39, {-1, 0, 0, 0, 1, 0, 0, 0, 0}, 248, 248, {{248, 1.0, 0.0}}},
    {40, {2, 0, 1, -2, -1, 0, 0, 0, 0}, 249, 249, {{249, 1.0, 0.0}}},
    {41, {0, 0, 1, -2, -1, 0, 0, 0, 0}, 250, 250, {{250, 1.0, 0.0}}},
    {42,
     {0, 0, 1, -1, 0, 0, 0, 0, 0},
     251,
     254,
     {{251, 1.0, 0.0},
      {252, 0.001, 0.0},
      {253, 1000.0, 0.0},
      {254, 0.45359237, 0.0},
      {255, 14.593902937206364, 0.0},
      {256, 175.1268352464764, 0.0}}},
    {43,
     {2, 0, 1, 0, 0, 0, 0, 0, 0},
     257,
     265,
     {{257, 1.0, 0.0},
      {258, 1e-06, 0.0},
      {259, 1e-09, 0.0},
      {260, 1e-07, 0.0},
      {261, 1.3558179483314003, 0.0},
      {262, 0.009415402418968058, 0.0},
      {263, 0.1129848290276167, 0.0},
      {264, 0.0002926396534292, 0.0},
      {265, 0.0421401100938048, 0.0}}},
    {44,
     {-2, 0, 1, 0, 0, 0, 0, 0, 0},
     266,
     274,
     {{266, 1.0, 0.0},
      {267, 1000000.0, 0.0},
      {268, 1000.0, 0.0},
      {269, 10.0, 0.0},
      {270, 22620.594793859455, 0.0},
      {271, 157.0874638462462, 0.0},
      {272, 271447.1375263134, 0.0},
      {273, 703.0695796391593, 0.0},
      {274, 4.88242763638305, 0.0}}},
    {45,
     {-1, 0, 1, 0, 0, 0, 0, 0, 0},
     275,
     283,
     {{275, 1.0, 0.0},
      {276, 1000.0, 0.0},
      {277, 1.0, 0.0},
      {278, 0.1, 0.0},
      {279, 574.5631077640301, 0.0},
      {280, 47.880258980335846, 0.0},
      {281, 6894.757293168362, 0.0},
      {282, 17.857967322834646, 0.0},
      {283, 1.4881639435695537, 0.0}}},
    {46, {1, 0, 1, -1, 0, 0, 0, 0, 0}, 284, 284, {{284, 1.0, 0.0}}},
    {47,
     {-1, 0, 0, 0, 0, 0, 0, 0, 0},
     288,
     290,
     {{285, 1.0, 0.0},
      {286, 1000000000.0, 0.0},
      {287, 1000.0, 0.0},
      {288, 100.0, 0.0},
      {289, 0.001, 0.0},
      {290, 39.37007874015748, 0.0},
      {291, 3.2808398950131235, 0.0},
      {292, 1.0936132983377078, 0.0},
      {293, 0.0006213711922373339, 0.0},
      {294, 393.7007874015748, 0.0},
      {295, 3937.0078740157483, 0.0},
      {296, 39370.07874015748, 0.0}}},
    {48,
     {2, 0, 1, -3, 0, 0, 0, 0, 0},
     297,
     297,
     {{297, 1.0, 0.0},
      {298, 1000.0, 0.0},
      {299, 1e-06, 0.0},
      {300, 0.1129848290276167, 0.0},
      {301, 1.3558179483314003, 0.0},
      {302, 0.2930710701722222, 0.0},
      {303, 745.6998715822702, 0.0}}},
    {49, {0, 0, 0, 1, 1, 0, 0, 0, 0}, 304, 304, {{304, 1.0, 0.0}}},
    {50, {2, 0, 1, -3, 0, 0, 0, 0, -1}, 305, 305, {{305, 1.0, 0.0}}},
    {51,
     {2, -1, 1, -2, 0, 0, 0, 0, 0},
     307,
     315,
     {{306, 1.0, 0.0},
      {307, 57.29577951308232, 0.0},
      {308, 0.001, 0.0},
      {309, 0.05729577951308232, 0.0},
      {310, 1000.0, 0.0},
      {311, 57295.77951308232, 0.0},
      {312, 0.1129848290276167, 0.0},
      {313, 6.47355385228963, 0.0},
      {314, 1.3558179483314003, 0.0},
      {315, 77.68264622747556, 0.0}}},
    {52,
     {4, 0, 0, 0, 0, 0, 0, 0, 0},
     318,
     319,
     {{316, 1.0, 0.0},
      {317, 1e-12, 0.0},
      {318, 1e-08, 0.0},
      {319, 4.162314256e-07, 0.0},
      {320, 0.0086309748412416, 0.0}}},
    {53,
     {1, 0, 1, -3, 0, -1, 0, 0, 0},
     321,
     323,
     {{321, 1.0, 0.0}, {322, 1000.0, 0.0}, {323, 1.7307346663713912, 0.0}, {324, 8.0067989074689, 0.0}}},
    {54,
     {-1, 0, 1, -1, 0, 0, 0, 0, 0},
     325,
     328,
     {{325, 1.0, 0.0},
      {326, 1000.0, 0.0},
      {327, 1000000.0, 0.0},
      {364, 0.1, 0.0},
      {365, 0.001, 0.0},
      {328, 6894.757293168362, 0.0}}},
    {55,
     {2, 0, 0, -1, 0, 0, 0, 0, 0},
     331,
     332,
     {{329, 1.0, 0.0}, {330, 1e-06, 0.0}, {331, 0.0001, 0.0}, {332, 0.00064516, 0.0}, {333, 0.09290304, 0.0}}},
    {56,
     {3, 0, 0, 0, 0, 0, 0, 0, 0},
     337,
     338,
     {{334, 1.0, 0.0},
      {335, 1e-09, 0.0},
      {336, 0.001, 0.0},
      {337, 1e-06, 0.0},
      {338, 1.6387064e-05, 0.0},
      {339, 0.028316846592, 0.0},
      {340, 0.764554857984, 0.0},
      {341, 0.003785411784, 0.0},
      {342, 0.000946352946, 0.0},
      {343, 0.000473176473, 0.0},
      {344, 2.95735295625e-05, 0.0}}},
    {57,
     {3, 0, 0, -1, 0, 0, 0, 0, 0},
     347,
     352,
     {{347, 1.0, 0.0},
      {348, 1e-09, 0.0},
      {349, 0.001, 0.0},
      {350, 1e-06, 0.0},
      {351, 1.6387064e-05, 0.0},
      {352, 0.028316846592, 0.0},
      {353, 0.764554857984, 0.0},
      {354, 0.003785411784, 0.0},
      {355, 6.30901964e-05, 0.0}}},
    {58, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 346, 346, {{346, 1.0, 0.0}}},
};

// Labels a failure inside a loop with the type it belongs to.
std::string Where(const TypeCase& type)
{
    return "type " + std::to_string(type.id);
}

TEST(UnitCatalogue, ListsTheTypesInRegistrationOrder)
{
    // Stops here on a different count, because the buffer and the positions below are sized for
    // 58.
    ASSERT_EQ(GetNumUnitTypes(), 58);
    // Two slots more than there are types, zeroed, so that a write past the 58th id would be seen.
    // No type has the id 0.
    std::vector<unsigned> ids(60, 0);
    EXPECT_EQ(GetAllUnitTypes(ids.data(), 58), 1);
    // The position is compared, not just the presence: type 6 is registered before type 5, so a
    // list sorted by id would fail here.
    for (size_t i = 0; i < kCatalogue.size(); ++i)
        EXPECT_EQ(ids[i], kCatalogue[i].id) << "position " << i;
    EXPECT_EQ(ids[58], 0u) << "nothing is written past the types";

    // Four slots with a count of 3: the last one must stay 0. The answer 0 therefore means an
    // incomplete list, not that nothing was written.
    std::vector<unsigned> few(4, 0);
    EXPECT_EQ(GetAllUnitTypes(few.data(), 3), 0) << "a short count answers 0";
    EXPECT_EQ(few, (std::vector<unsigned>{1, 2, 3, 0})) << "and writes only count ids";
    // A negative count has to be refused rather than taken as a huge unsigned one.
    EXPECT_EQ(GetAllUnitTypes(few.data(), -1), 0);
}

TEST(UnitCatalogue, EveryTypeHasItsDimensionsAndUnitsInListOrder)
{
    // Gathers the ids of all types, so the checks after the loop can speak about the whole
    // catalogue.
    std::set<unsigned> seen;
    for (const TypeCase& type : kCatalogue) {
        SCOPED_TRACE(Where(type));
        char dimensions[9] = {0};
        // The call is given no length, so the caller has to provide room for all nine exponents.
        ASSERT_EQ(GetUnitDimensions(type.id, dimensions), 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(dimensions[i], type.dimensions[i]) << "exponent " << i;

        // An ASSERT, because the loop below reads the ids at the table's positions and a different
        // count would make every later message misleading.
        ASSERT_EQ(GetNumUnits(type.id), static_cast<int>(type.units.size()));
        // One slot more than needed, and that larger size is passed as the count: room to spare is
        // accepted and answers 1, unlike a count that is too short.
        std::vector<unsigned> ids(type.units.size() + 1, 0);
        EXPECT_EQ(GetAllUnits(type.id, ids.data(), static_cast<int>(ids.size())), 1);
        for (size_t i = 0; i < type.units.size(); ++i) {
            const UnitCase& unit = type.units[i];
            EXPECT_EQ(ids[i], unit.id) << "position " << i;
            // insert reports false for an id that is already in the set, so a unit listed twice,
            // in one type or in two, fails here.
            EXPECT_TRUE(seen.insert(unit.id).second) << "unit " << unit.id << " stands in two lists";
            // ToBase of v is v * factor + offset: 0 gives the offset, 1 the factor plus it.
            unsigned id = unit.id;
            // Neither result can be -1 for any unit in the table, so a call that leaves its output
            // unwritten is noticed.
            double zero = -1.0, one = -1.0;
            EXPECT_EQ(ConvertUnitToDbu(type.id, 0.0, &zero, &id), 1);
            EXPECT_EQ(ConvertUnitToDbu(type.id, 1.0, &one, &id), 1);
            // Exact comparison is possible because 0 times the factor is 0 and adding it to the
            // offset rounds nothing.
            EXPECT_EQ(zero, unit.offset) << "unit " << unit.id;
            // The expected value is computed in the same order as the conversion, so both round
            // alike. Taking the offset from the result instead would not return the factor exactly
            // for unit 104, where 0.5555555555555556 is added to 255.37222222222223.
            EXPECT_EQ(one, 1.0 * unit.factor + unit.offset) << "unit " << unit.id;
        }
        // Looks for a unit that converts to itself. The offset has to be tested too: in type 5
        // unit 105 has factor 1 but offset 273.15, and only 103 qualifies. Its place in the list
        // is not fixed, as type 26 has it third, and type 23 has two such units.
        bool hasDatabaseUnit = false;
        for (const UnitCase& unit : type.units)
            hasDatabaseUnit |= unit.factor == 1.0 && unit.offset == 0.0;
        EXPECT_TRUE(hasDatabaseUnit) << "every type has a unit of factor 1";
    }
    // The table's ids lie between 59 and 365, which is 307 numbers; 232 and 345 are not used,
    // which leaves 305. A unit added to the catalogue changes this total as well as its row.
    EXPECT_EQ(seen.size(), 305u);
    EXPECT_EQ(seen.count(232), 0u);
    // NoUnitId marks an unset default unit, so it must not be the id of a real one.
    EXPECT_EQ(seen.count(NoUnitId), 0u);
}

TEST(UnitCatalogue, TheOddLookingExponentsAreKeptAsStored)
{
    char area[9], type11[9];
    ASSERT_EQ(GetUnitDimensions(13, area), 1);
    ASSERT_EQ(GetUnitDimensions(11, type11), 1);
    // The length 9 is given because the bytes contain zeros; built from a plain C string, this
    // text would end before its first byte. Type 13 holds its 2 in the second slot, the one type 2
    // uses, and client code that compares dimensions sees exactly that.
    EXPECT_EQ(std::string(area, 9), std::string("\0\2\0\0\0\0\0\0\0", 9));
    // The byte ff is the exponent -1 in a signed char, so the slots read 1, 0, 2, -1.
    EXPECT_EQ(std::string(type11, 9), std::string("\1\0\2\xff\0\0\0\0\0", 9));
}

// Takes the locale as it stands, so the caller must have installed one that matches the flag. A
// failing ASSERT leaves only this helper; the calling test goes on with its own checks.
void ExpectPrimaries(bool metric)
{
    for (const TypeCase& type : kCatalogue) {
        unsigned primary = 0, secondary = 0, tertiary = 0;
        ASSERT_EQ(GetDefaultUnits(type.id, &primary, &secondary, &tertiary), 1);
        EXPECT_EQ(primary, metric ? type.metric : type.us) << Where(type);
        // Only the primary unit follows from the locale. The other two start at 0 here, so the
        // call has to write NoUnitId into them itself.
        EXPECT_EQ(secondary, NoUnitId) << Where(type);
        EXPECT_EQ(tertiary, NoUnitId) << Where(type);
    }
}

TEST(UnitCatalogue, MetricLocaleSelectsTheMetricPrimaries)
{
    // The second argument sets the measurement category, as the test with two different locales
    // below shows. The object stays in scope for the whole test because the checks read the locale
    // while they run.
    UserLocale locale("de_DE.UTF-8", "de_DE.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    ExpectPrimaries(true);
    unsigned primary = 0;
    // Null stands for the outputs that are not wanted.
    GetDefaultUnits(1, &primary, nullptr, nullptr);
    // Written out rather than taken from the table, so that an edit to the table's primaries for
    // types 1 and 5 does not pass unnoticed.
    EXPECT_EQ(primary, 61u);
    GetDefaultUnits(5, &primary, nullptr, nullptr);
    EXPECT_EQ(primary, 105u);
}

TEST(UnitCatalogue, UsLocaleSelectsTheUsPrimaries)
{
    UserLocale locale("en_US.UTF-8", "en_US.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    ExpectPrimaries(false);
    unsigned primary = 0;
    GetDefaultUnits(1, &primary, nullptr, nullptr);
    // Type 1 moves from unit 61, factor 0.001, to unit 64, factor 0.0254, and type 5 below from
    // 105 to 104.
    EXPECT_EQ(primary, 64u);
    GetDefaultUnits(5, &primary, nullptr, nullptr);
    EXPECT_EQ(primary, 104u);
}

TEST(UnitCatalogue, TheMeasurementSystemFollowsItsOwnCategory)
{
    // Numbers written the US way, measured in metric: the measurement category decides.
    UserLocale locale("en_US.UTF-8", "en_GB.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    // Following the number category instead would give the US primaries, for example 64 in place
    // of 61 for type 1.
    ExpectPrimaries(true);
}

TEST(UnitCatalogue, EveryTypeStartsWithTheLocaleFormat)
{
    // Windows answers these queries as text. Three characters hold a one- or two-digit number with
    // its terminating zero.
    char digits[3] = {0}, zero[3] = {0};
    // The expected values come from the locale in force, not from constants, so the test holds
    // whatever settings the machine has.
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IDIGITS, digits, 3);
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_ILZERO, zero, 3);
    for (const TypeCase& type : kCatalogue) {
        // Zeroed first, so the fields expected to be 16 or 1 show that the call really filled the
        // record; the fields expected to be 0 could not show it alone.
        tagQuantFormat format{};
        ASSERT_EQ(GetDefaultUnitFormat(type.id, &format), 1);
        EXPECT_EQ(format.style, 0) << Where(type);
        // The locale's answer is digits in text form, so it is converted before it is compared
        // with the number in the format.
        EXPECT_EQ(format.precision, std::atoi(digits)) << Where(type);
        EXPECT_EQ(format.denominator, 16) << Where(type);
        EXPECT_EQ(format.reduceFraction, 0) << Where(type);
        EXPECT_EQ(format.leadingZero, std::atoi(zero)) << Where(type);
        EXPECT_EQ(format.trailingZeros, 1) << Where(type);
        EXPECT_EQ(format.showUnitName, 1) << Where(type);
    }
}

TEST(UnitCatalogue, EachTypeOwnsItsFormatRecord)
{
    // Fixes the locale for the test, so the formats do not depend on the user's own settings.
    UserLocale fresh("C", "C");
    tagQuantFormat changed{};
    ASSERT_EQ(GetDefaultUnitFormat(1, &changed), 1);
    // Copied before the changes below, because it serves both as the expected value for the other
    // type and as the record to put back.
    tagQuantFormat original = changed;
    changed.precision = 7;
    changed.style = 1;
    ASSERT_EQ(SetDefaultUnitFormat(1, changed), 1);
    // Both are read back from the library after the change. A single record shared by all types
    // would show the 7 in type 2 as well.
    tagQuantFormat length{}, angle{};
    GetDefaultUnitFormat(1, &length);
    GetDefaultUnitFormat(2, &angle);
    EXPECT_EQ(length.precision, 7);
    EXPECT_EQ(length.style, 1);
    // Type 1's old precision can stand for type 2's because every type starts with the same locale
    // format.
    EXPECT_EQ(angle.precision, original.precision) << "another type's format is untouched";
    // The library keeps the format after the test ends, and the test of the starting formats would
    // fail if it ran later and found 7 decimals in type 1.
    SetDefaultUnitFormat(1, original);
}

TEST(UnitCatalogue, EveryUnitAndTypeHasANameThatParsesBack)
{
    for (const TypeCase& type : kCatalogue) {
        EXPECT_FALSE(NameOf(type.id).empty()) << Where(type);
        for (const UnitCase& unit : type.units) {
            GUserText name;
            GetUnitName(unit.id, name);
            ASSERT_FALSE(Utf8(name).empty()) << "unit " << unit.id;
            unsigned found = 0;
            // Looks the name up within its own type, so only the spellings inside one type have to
            // differ.
            EXPECT_EQ(GetUnitId(1, type.id, name, &found), 1) << Utf8(name);
            // Units with equal factors still need different names: if 64 and 361 in type 1 were
            // spelled alike, the lookup could return only one of them and the other would fail
            // here.
            EXPECT_EQ(found, unit.id) << Utf8(name) << " names the first unit of its spelling";
            // "2 <name>" is two of that unit whatever the name's characters.
            std::u16string typed = u"2 ";
            typed += static_cast<const char16_t*>(name);
            GUserText text = Text(typed);
            // Starts at 0, which is not the expected result for any unit, since every factor is
            // above 0 and no offset is negative.
            double value = 0.0;
            unsigned status = 0;
            EXPECT_EQ(ParseUnit(type.id, 1, text, &value, &status), 1) << Utf8(text);
            // The result is in base units and the offset is added once, not once per unit: 2 of
            // unit 105 gives 2 + 273.15 = 275.15, and 2 of unit 61 gives 0.002.
            EXPECT_EQ(value, 2.0 * unit.factor + unit.offset) << Utf8(text);
        }
    }
}

}  // namespace
