#pragma once

#include <cstdint>

namespace zv::transport::testing {

// Each block holds this many ports, from the number returned.
inline constexpr int kTestPortBlock = 16;

// A block of ports for one test's discovery and sessions, held by this process alone among every
// test process on the machine: a lock file per block (in the temporary folder) stays locked until
// the process ends, and a block whose UDP ports something else holds is passed over. Calls go
// round the process's few blocks, so that a session just closed is not met by the next test's.
// Ports from 20000 to 29999: below the kernel's own choices and away from the game's port.
std::uint16_t NextTestPorts();

}  // namespace zv::transport::testing
