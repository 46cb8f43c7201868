// The window's edge between engine text (cp932 bytes) and Qt text.
#pragma once

#include <QString>
#include <string>

#include "common/encoding.h"

namespace korvel::app {

inline QString FromCp932(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}

inline std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

}  // namespace korvel::app
