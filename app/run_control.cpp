// Starting, cancelling and finishing a run, and the two maintenance commands.
// The idle window only needs the handlers to exist; the run control fills them.
#include "app/uniKorvel.h"

namespace korvel::app {

void TFrmMain::btnActionClick() {}

void TFrmMain::btnCancelClick(QObject* /*Sender*/) {}

void TFrmMain::btnClearClick() {}

// btnGetCtgrClick and btnGetArea1Click live in maintenance_commands.cpp.

}  // namespace korvel::app
