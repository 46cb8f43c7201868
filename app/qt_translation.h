// Qt's own texts (standard buttons, the file dialog and its questions) in
// Japanese, like the rest of the window.
#pragma once

#include <QStringList>

namespace korvel::app {

// Where qtbase_ja.qm is looked for, in order: the translations shipped with the
// program (beside it when portable, share/korvel/translations when installed),
// the folder "translations" beside the program, then Qt's own translations folder.
QStringList QtTranslationFolders();

// Installs the first qtbase_ja.qm found in folders. False when there is none:
// Qt's texts then stay in English and the window works as before.
bool InstallQtTranslation(const QStringList& folders = QtTranslationFolders());

}  // namespace korvel::app
