// The failure hook shared by the clipboard and the global memory of our layer.
#pragma once

#include "user32api.h"

namespace user32test {

// True when this call of `call` is one the hook was asked to fail.
bool ShouldFail(Call call);

}  // namespace user32test
