// A path as the window shows it to a person: whole, with the system's own
// separator (C:\work\tokyo.csv on Windows, whatever form it was kept in).
#pragma once

#include <QDir>
#include <QString>
#include <filesystem>
#include <string>

#include "platform/path_text.h"

namespace korvel::app {

inline QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }
inline QString ShownPath(const std::string& utf8) { return ShownPath(QString::fromStdString(utf8)); }
inline QString ShownPath(const std::filesystem::path& path) { return ShownPath(platform::PathToUtf8(path)); }

}  // namespace korvel::app
