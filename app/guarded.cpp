#include "app/guarded.h"

#include "app/desktop.h"
#include "app/product_title.h"
#include "app/shown_path.h"
#include "refdb/refdb.h"

namespace korvel::app {

void ShowError(Desktop& desktop, QWidget* window, const std::exception& error) {
  // A damaged, cut-short or foreign database file fails its first statement:
  // the user needs the file, not the statement.
  if (const auto* db_error = dynamic_cast<const DbError*>(&error); db_error && !db_error->file().empty()) {
    desktop.showMessage(window, {QStringLiteral("DBファイルが壊れているか、正しいDBファイルではありません。\n") +
                                     ShownPath(db_error->file()) +
                                     QStringLiteral("\n管理者に確認してください。"),
                                 ProductTitle(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, false});
    return;
  }
  desktop.showMessage(window, {QString::fromStdString(error.what()), ProductTitle(), MsgIcon::Error, MsgButtons::Ok,
                               MsgResult::Ok, false});
}

}  // namespace korvel::app
