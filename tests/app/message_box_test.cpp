// The boxes themselves, as the program shows them: wide enough for a whole
// line of Japanese, and a question withdrawn as its No would close it.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/desktop.h"

using namespace korvel::app;

namespace {

// Runs act on the box once it is open.
void WhenBoxOpen(std::function<void(QMessageBox&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) qFatal("no box is open");
    act(*box);
  });
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // The longest line of the end boxes stays one line: never 「取得し」 / 「ていない」.
  void aLineOfAnEndBoxIsNotBroken() {
    const QString line = QStringLiteral("一覧ページを取得できなかったため、取得していない施設：27件");
    Desktop desktop;
    int label_width = 0, line_width = 0;
    WhenBoxOpen([&](QMessageBox& box) {
      auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label != nullptr);
      label_width = label->contentsRect().width();
      line_width = label->fontMetrics().horizontalAdvance(line);
      box.done(QMessageBox::Ok);
    });
    desktop.showMessage(nullptr, {line + QStringLiteral("\n保存した件数：71件"), QString(), MsgIcon::Information});
    QVERIFY2(label_width >= line_width, qPrintable(QStringLiteral("%1 < %2").arg(label_width).arg(line_width)));
  }

  // A question about a run that has ended is closed as No would close it.
  void aWithdrawnQuestionIsAnsweredNo() {
    Desktop desktop;
    WhenBoxOpen([&](QMessageBox&) { desktop.withdrawQuestion(); });
    const MsgResult answer = desktop.showMessage(
        nullptr, {QStringLiteral("取得処理を中断します。\nよろしいですか？"), QStringLiteral("中断確認"), MsgIcon::Question,
                  MsgButtons::YesNo, MsgResult::Yes, true});
    QCOMPARE(answer, MsgResult::No);
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
