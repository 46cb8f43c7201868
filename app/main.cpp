// Program entry: one instance at a time, then the window and its message loop.
#include <QApplication>
#include <exception>
#include <optional>

#include "app/desktop.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/qt_translation.h"
#include "app/start_checks.h"
#include "app/window_activation.h"
#include "common/download.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  korvel::InitDownloads();  // before any thread
  korvel::platform::SingleInstanceLock instance("Korvel_Search");
  if (!instance.Acquire()) {
    // A second launch brings the running window to the front and ends.
    QCoreApplication application(argc, argv);
    korvel::app::AskRunningWindowToShow();
    return 1;
  }

  {
    QApplication application(argc, argv);
    QApplication::setApplicationName(korvel::app::ProductTitle());
    QApplication::setWindowIcon(korvel::app::ProgramIcon());
    // Without the file Qt's dialogs stay in English; the window works all the same.
    korvel::app::InstallQtTranslation();
    korvel::app::Desktop desktop;
    // Settings that cannot work are refused before the window appears.
    if (const std::optional<int> refused = korvel::app::RefuseInvalidBuildSettings(desktop)) {
      instance.Release();
      return *refused;
    }
    try {
      korvel::app::MainWindow window(desktop);
      korvel::app::ActivationListener activation;
      QObject::connect(&activation, &korvel::app::ActivationListener::showRequested, &window,
                       &korvel::app::MainWindow::bringToFront);
      // Ends the message loop without asking the window to close again.
      QObject::connect(
          &window, &korvel::app::MainWindow::terminateRequested, &application, [] { QApplication::exit(0); },
          Qt::QueuedConnection);
      window.show();
      QApplication::exec();
    } catch (const std::exception& error) {
      desktop.showMessage(nullptr, {QString::fromStdString(error.what()), korvel::app::ProductTitle(),
                                    korvel::app::MsgIcon::Error, korvel::app::MsgButtons::Ok,
                                    korvel::app::MsgResult::Ok, false});
    }
  }

  instance.Release();
  return 0;
}
