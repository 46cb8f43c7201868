// The prefectures in the national order (JIS X 0401): index + 1 is the code.
#pragma once

#include <QString>
#include <QStringList>

namespace korvel::app {

inline constexpr int kPrefectureCount = 47;

const QStringList& PrefectureNames();

// Item 0 of the prefecture box: all prefectures.
QString AllPrefecturesItem();

}  // namespace korvel::app
