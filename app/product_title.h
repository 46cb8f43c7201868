// The product title: application title and window caption.
#pragma once

#include <QString>

namespace korvel::app {

inline QString ProductTitle() { return QStringLiteral("コルベル 情報取得"); }

}  // namespace korvel::app
