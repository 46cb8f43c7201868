// The program's icon (data/icons), built into the window.
#pragma once

#include <QIcon>

namespace korvel::app {

QIcon ProgramIcon();

}  // namespace korvel::app
