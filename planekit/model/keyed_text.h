// Shared by the keyed text writer and reader: the section names and the number format, written
// and parsed without the C locale's help so that a file reads the same wherever it was written.
#pragma once

#include "stream_format.h"

#include <cstdio>

namespace planekit {
namespace keyed {

// A double as "%20.15le" prints it in the C locale: 15 digits after the point, an exponent of at
// least two digits, right-aligned in 20 columns.  `out` holds at least 40 bytes; the length is
// returned.
int FormatDouble(double v, char* out);

// The longest token the reader keeps (the rest of a longer run is read and refused).
constexpr int kMaxToken = 251;

}  // namespace keyed
}  // namespace planekit
