/*
 * Compares interface ids by value, field by field, and supplies the IUnknown id the enumerators
 * accept.
 */
#include "text_enumerators.h"

#include <cstring>

namespace richtext {

const InterfaceId& UnknownInterfaceId()
{
    return IID_IUnknown;
}

bool SameInterfaceId(const InterfaceId& a, const InterfaceId& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

}  // namespace richtext
