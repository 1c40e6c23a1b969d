// The processor cores this process may run on.
#pragma once

namespace kelvaris {

// The cores of the process's affinity where the system says (Linux,
// Windows), else those of the machine; at least 1.
int usableCores();

}  // namespace kelvaris
