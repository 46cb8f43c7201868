#include "app/start_checks.h"

#include <QString>
#include <string>

#include "app/desktop.h"
#include "common/build_settings.h"

namespace korvel::app {

std::optional<int> RefuseInvalidBuildSettings(Desktop& desktop) {
  const std::optional<std::string> error = CheckSettings();
  if (!error) return std::nullopt;
  const QString what = ValidateSiteRoot(SiteRoot()) ? QStringLiteral("サイトのアドレスの設定が正しくありません。")
                                                    : QStringLiteral("プログラムの設定が正しくありません。");
  // The reason names the value as it came from the build or the environment.
  desktop.showMessage(nullptr, {what + QLatin1Char('\n') + QString::fromLocal8Bit(*error), QStringLiteral("設定エラー"),
                                MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true});
  return kExitSettingsRefused;
}

}  // namespace korvel::app
