/*
 * Hangs an action on a window and, each time it fires, builds a new dialog that reads the notices
 * file during construction. Nothing is cached, so a changed file shows at the next opening, and a
 * missing or unreadable one only replaces the text with the reason. The widgets and the action
 * belong to their Qt parents.
 */
#include "app/about_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/shown_path.h"
#include "common/program_paths.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

// The notices file's text (UTF-8, a byte-order mark dropped), or why there is none.
QString NoticesText() {
  const std::filesystem::path path = LicenceNoticesPath();
  if (path.empty()) return QStringLiteral("ライセンス情報のファイルが見つかりません。");
  QFile file(QString::fromStdString(platform::PathToUtf8(path)));
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("ライセンス情報のファイルを読めません: ") + ShownPath(path);
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the Windows file's line ends
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("コルベル ") + QStringLiteral(KORVEL_VERSION) + QLatin1Char('\n') +
                               QStringLiteral(KORVEL_COPYRIGHT),
                           this);
  title->setObjectName(QStringLiteral("versionLabel"));
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(title);
  layout->addWidget(new QLabel(QStringLiteral("同梱ソフトウェアのライセンス:"), this));
  noticesText = new QPlainTextEdit(this);
  noticesText->setObjectName(QStringLiteral("noticesText"));
  noticesText->setReadOnly(true);
  noticesText->setLineWrapMode(QPlainTextEdit::NoWrap);
  noticesText->setPlainText(NoticesText());
  layout->addWidget(noticesText);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 480);
}

void AddAboutAction(QWidget* window) {
  auto* action = new QAction(QStringLiteral("バージョン情報とライセンス (&A)..."), window);
  action->setObjectName(QStringLiteral("aboutAction"));
  action->setShortcut(QKeySequence::HelpContents);
  action->setShortcutContext(Qt::WindowShortcut);
  window->addAction(action);
  // This policy lists all of the window's actions in its context menu, so an action added to it
  // elsewhere appears there too.
  window->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The window is also the connection's context, so the lambda cannot run with a dangling pointer
  // once the window is gone.
  QObject::connect(action, &QAction::triggered, window, [window] {
    auto* dialog = new AboutDialog(window);
    // open() returns at once, so the dialog must outlive this call; without this attribute each
    // closed one would stay a child of the window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
}

}  // namespace korvel::app
