// Where a run looks: the select-all box, the prefecture box, the ticks per
// prefecture and the area list (the prefectures, or the municipalities of the
// prefecture in the box). Each row keeps its code, so ticks survive a change
// of prefecture and a rebuilt municipality table; the ticks of every
// prefecture make the selection.
#pragma once

#include <QStringList>
#include <QWidget>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "refdb/readers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace korvel {
class Database;
}

namespace korvel::app {

struct WindowSettings;

class AreaPicker : public QWidget {
  Q_OBJECT

 public:
  // The municipalities are read from database, which outlives the picker.
  explicit AreaPicker(korvel::Database& database, QWidget* parent = nullptr);

  // The selection as the engine reads it: the whole prefectures ticked in the
  // prefecture list and the municipalities ticked in every prefecture.
  korvel::AreaSelection selection() const;
  // The prefectures the selection names, for the result file's name; none for whole prefectures.
  QStringList prefectureNames() const;

  // The selection kept in settings, and the selection into settings.
  void restore(const WindowSettings& settings);
  void store(WindowSettings& settings);
  // Nothing ticked, the prefecture list shown, its first row highlighted and focused.
  void clear();
  void highlightFirstRow();
  // The controls take input or not; the ticks summary stays readable either way.
  void setEditable(bool editable);

 signals:
  // A tick, the select-all box or the prefecture shown changed what selection() gives.
  void selectionChanged();
  // Reading the municipalities failed; the picker shows what it had.
  void failed(std::exception_ptr error);

 private:
  void createControls();
  void onPrefectureActivated();
  void onAllAreasToggled(bool checked);
  void loadAreaList();
  void keepShownChecks();
  void highlightRow(int row);
  std::vector<std::string> checkedCodes() const;
  // The prefectures ticked in the prefecture list, by number, shown or not.
  std::vector<int> tickedPrefectures() const;
  // The ticked municipalities of each prefecture (number) that has any.
  std::map<int, std::vector<std::string>> tickedMunicipalities() const;
  void showCounts();

  korvel::Database& database_;
  QCheckBox* allAreasBox_ = nullptr;
  QComboBox* prefectureBox_ = nullptr;
  QLabel* areaCountLabel_ = nullptr;
  QListWidget* areaList_ = nullptr;
  // Each prefecture's checked rows, by code, while the window lives (0: all prefectures).
  std::map<int, std::set<std::string>> kept_checks_;
  int shown_prefecture_ = 0;
  // The prefectures (0: all prefectures) whose select-all box is ticked.
  std::set<int> all_ticked_;
};

}  // namespace korvel::app
