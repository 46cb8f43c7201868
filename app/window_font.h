// The window's Japanese font: the classic Windows one where installed,
// otherwise a Japanese sans-serif that is.
#pragma once

#include <QFont>
#include <QString>

namespace korvel::app {

QString WindowFontFamily();
QFont WindowFont(int pixel_height);

}  // namespace korvel::app
