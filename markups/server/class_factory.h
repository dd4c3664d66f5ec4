// A new class factory for one class, with one reference; null when it can not be allocated.
#pragma once

#include "automation/automation.h"

IClassFactory* NewClassFactory(const AutoClass& cls);
