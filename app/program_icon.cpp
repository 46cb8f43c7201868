/*
 * Gathers six square PNG sizes from Qt's resources into one icon for Qt to choose from.
 */
#include "app/program_icon.h"

#include <QSize>

namespace korvel::app {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/korvel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace korvel::app
