#pragma once

namespace platform {

// The machine's monotonic clock in seconds, which waits on the disk and the
// network count however fast the game's frames go.
double MachineSeconds();

}  // namespace platform
