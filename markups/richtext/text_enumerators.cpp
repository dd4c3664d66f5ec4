#include "text_enumerators.h"

#include <cstring>

namespace richtext {

const InterfaceId& UnknownInterfaceId()
{
#if defined(_WIN32)
    return IID_IUnknown;
#else
    static const InterfaceId kUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    return kUnknown;
#endif
}

bool SameInterfaceId(const InterfaceId& a, const InterfaceId& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

}  // namespace richtext
