/*
 * Picks the first installed family of a list in order of preference and makes fonts of it in pixel
 * sizes.
 */
#include "app/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvel::app {

QString WindowFontFamily() {
  // Looked up once, at the first call, which must come after the application object exists, as
  // QFontDatabase needs it.
  static const QString family = [] {
    const QStringList candidates = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                    QStringLiteral("IPA Pゴシック")};
    for (const QString& candidate : candidates) {
      if (QFontDatabase::hasFamily(candidate)) return candidate;
    }
    return QStringLiteral("Noto Sans CJK JP");
  }();
  return family;
}

QFont WindowFont(int pixel_height) {
  QFont font(WindowFontFamily());
  font.setPixelSize(pixel_height);
  return font;
}

}  // namespace korvel::app
