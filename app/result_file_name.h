// The name proposed for the result file and the extension rule for the name chosen.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace korvel::app {

// "コルベル一覧.csv" for whole prefectures (no names), "コルベル一覧_<prefecture>.csv"
// for municipalities of one prefecture, "コルベル一覧_<first prefecture>ほか.csv" for several.
QString DefaultResultFileName(const QStringList& prefectures);

// The path with ".csv" appended unless its extension already is ".csv" in any
// letter case; another extension stays in front of the added one.
QString WithCsvExtension(const QString& path);

// Where the save dialog opens: the folder used last, or the user's Documents before any was used
// (never the working folder, which a shortcut may leave in the program's own).
QString ProposedFolder(const std::string& last_folder);

}  // namespace korvel::app
