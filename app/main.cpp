// Program entry: one instance at a time, then the window and its message loop.
#include <QApplication>
#include <exception>

#include "app/message_box.h"
#include "app/text_edge.h"
#include "app/uniKorvel.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  // A second instance ends here, silently.
  korvel::platform::SingleInstanceLock instance("Korvel_Search");
  if (!instance.Acquire()) return 1;

  {
    QApplication application(argc, argv);
    QApplication::setApplicationName(korvel::app::ProductTitle());
    try {
      korvel::app::TFrmMain window;
      korvel::app::FrmMain = &window;
      QObject::connect(&window, &korvel::app::TFrmMain::terminateRequested, &application, &QApplication::quit,
                       Qt::QueuedConnection);
      window.show();
      QApplication::exec();
    } catch (const std::exception& error) {
      korvel::app::ShowMessageBox(nullptr, {korvel::app::FromCp932(error.what()), korvel::app::ProductTitle(),
                                            korvel::app::MsgIcon::Error, korvel::app::MsgButtons::Ok,
                                            korvel::app::MsgResult::Ok, false});
    }
  }

  instance.Release();
  return 0;
}
