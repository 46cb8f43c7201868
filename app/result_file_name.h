// The name proposed for the result file and the extension rule for the name chosen.
#pragma once

#include <QString>
#include <string>

namespace korvel::app {

// "コルベル一覧.csv" for all prefectures (index 0), else "コルベル一覧_<prefecture>.csv".
QString DefaultResultFileName(int prefecture_index, const QString& prefecture_text);

// The path with ".csv" appended unless its extension already is ".csv" in any
// letter case; another extension stays in front of the added one.
QString WithCsvExtension(const QString& path);

// Where the save dialog opens: the folder used last, or the user's Documents before any was used
// (never the working folder, which a shortcut may leave in the program's own).
QString ProposedFolder(const std::string& last_folder);

}  // namespace korvel::app
