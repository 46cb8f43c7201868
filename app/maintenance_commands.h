// Whether the window shows its two maintenance buttons.
#pragma once

namespace korvel::app {

// True when the environment variable KORVEL_MAINTENANCE is "1": the window then
// shows and enables the two buttons, which are hidden and disabled otherwise.
bool MaintenanceModeRequested();

}  // namespace korvel::app
