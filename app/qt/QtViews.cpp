#include "Views.h"

#include "qt/QtDialogs.h"

#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<QApplication> App;
TQtDialogs Dialogs;

}  // namespace

void InitViewToolkit(int& argc, char** argv) {
  if (!QApplication::instance()) App = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendrick"));
  SetDialogToolkit(&Dialogs);
}

void DoneViewToolkit() {
  SetDialogToolkit(nullptr);
  App.reset();
}
