// What the module sees of the language VM: the VM's own interface, and the names of the
// calculation entry points that the module takes from it.
#pragma once
#include "platform/vm/interface_vm.h"

// Names of the VM's calculation entry points, in the order they are looked up.
constexpr int kNbCalculsVM = 30;
extern const char* const gapszCalculsVM[kNbCalculsVM];
