// Where a run looks: the prefecture box, the area list and the select-all box.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "app/repaint_suspended.h"
#include "app/text_edge.h"
#include "app/main_window.h"
#include "refdb/readers.h"

namespace korvel::app {

void MainWindow::LoadAreaList() {
  // Prefecture mode below 1, else the municipalities of the prefecture in the box.
  const int index = cmbArea->currentIndex();
  lstArea->clear();
  RepaintSuspended suspended(lstArea);
  for (const std::string& name : index < 1 ? ReadPrefectureNames(DbQuery) : ReadMunicipalityNames(DbQuery, index)) {
    auto* row = new QListWidgetItem(FromCp932(name), lstArea);
    row->setCheckState(Qt::Unchecked);
  }
}

void MainWindow::cmbAreaClick() {
  LoadAreaList();
  if (lstArea->count() > 0) {
    HighlightAreaRow(0);
    lstArea->setFocus();
  }
}

void MainWindow::chkAreaClick() {
  const Qt::CheckState state = chkArea->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int row = 0; row < lstArea->count(); ++row) lstArea->item(row)->setCheckState(state);
}

void MainWindow::HighlightAreaRow(int row) {
  lstArea->setCurrentRow(row);
  lstArea->scrollToItem(lstArea->item(row));
}

}  // namespace korvel::app
