/*
 * Implements the dialog toolkit with Qt widgets. The list dialog is a TAnchoredDialog: each
 * control is placed from its design bounds and re-laid from the design size on every resize, and
 * each button ends exec with its modal result. File dialogs turn the toolkit's bar-separated
 * filter into Qt name filters and write back the chosen path, with native separators, and the
 * 1-based filter index.
 */
#include "qt/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <utility>
#include <vector>

namespace {

// Copies the UTF-16 units together with their count, so no terminating null is needed.
QString Q(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }

// A dialog whose controls keep their distance to the anchored sides as the client area grows.
class TAnchoredDialog : public QDialog {
public:
  // The design size is kept because resizeEvent measures growth from it rather than from the
  // previous size, so repeated resizes do not add up.
  TAnchoredDialog(int32_t ClientWidth, int32_t ClientHeight)
      : FDesignWidth(ClientWidth), FDesignHeight(ClientHeight) {
    resize(ClientWidth, ClientHeight);
  }

  void Place(QWidget* W, const TControlBounds& B) {
    FControls.emplace_back(W, B);
    W->setGeometry(B.Left, B.Top, B.Width, B.Height);
  }

protected:
  void resizeEvent(QResizeEvent* E) override {
    QDialog::resizeEvent(E);
    // Example: a design width of 300 shown at 340 gives dw 40; a control anchored left and right
    // grows by 40, one anchored right only moves 40 to the right, and the others stay put.
    const int dw = width() - FDesignWidth, dh = height() - FDesignHeight;
    for (auto& [W, B] : FControls) {
      int Left = B.Left, Top = B.Top, Width = B.Width, Height = B.Height;
      if (B.Anchors & akRight) (B.Anchors & akLeft) ? Width += dw : Left += dw;
      if (B.Anchors & akBottom) (B.Anchors & akTop) ? Height += dh : Top += dh;
      W->setGeometry(Left, Top, Width, Height);
    }
  }

private:
  int32_t FDesignWidth, FDesignHeight;
  std::vector<std::pair<QWidget*, TControlBounds>> FControls;
};

QPushButton* AddButton(TAnchoredDialog& D, const TDialogButton& B) {
  // Parented to the dialog, so Qt deletes it together with the dialog.
  auto* Button = new QPushButton(Q(B.Caption), &D);
  D.Place(Button, B.Bounds);
  Button->setDefault(B.Default);
  // Without this, Qt would make whichever button has focus the default for Enter; this way only
  // the flagged button reacts.
  Button->setAutoDefault(false);
  const TModalResult Result = B.ModalResult;
  // The connection's context is the dialog, so the lambda's reference to it never outlives it;
  // Result is captured by value.
  QObject::connect(Button, &QPushButton::clicked, &D, [&D, Result] { D.done(Result); });
  return Button;
}

}  // namespace

TListDialogAnswer TQtDialogs::ShowListDialog(const TListDialogForm& F) {
  TAnchoredDialog D(F.ClientWidth, F.ClientHeight);
  D.setWindowTitle(Q(F.Caption));
  // Without a primary screen, the dialog keeps Qt's own placement.
  if (QScreen* Screen = QGuiApplication::primaryScreen())
    D.move(Screen->availableGeometry().center() - D.rect().center());

  auto* List = new QListWidget(&D);
  D.Place(List, F.ListBox);
  List->setSelectionMode(F.MultiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
  for (const String& Item : F.Items) List->addItem(Q(Item));
  // Only the items that both lists cover are touched; extra Selected flags are ignored.
  for (size_t i = 0; i < F.Selected.size() && i < F.Items.size(); ++i)
    List->item(int(i))->setSelected(F.Selected[i]);
  // NoUpdate makes the row current without changing the selection set just above; an out-of-range
  // index leaves no current row.
  if (F.ItemIndex >= 0 && size_t(F.ItemIndex) < F.Items.size())
    List->selectionModel()->setCurrentIndex(List->model()->index(F.ItemIndex, 0),
                                            QItemSelectionModel::NoUpdate);
  if (F.FontSize > 0) {
    QFont Font = List->font();
    Font.setPointSize(F.FontSize);
    List->setFont(Font);
  }
  List->setEnabled(F.Enabled);
  AddButton(D, F.OkButton);
  AddButton(D, F.CancelButton);  // Escape closes the dialog as rejected, the same as Cancel

  const int Result = D.exec();
  TListDialogAnswer Answer;
  // exec returns a button's result, or QDialog::Rejected when the dialog is closed by Escape or
  // the frame; anything but mrOk counts as Cancel.
  Answer.ModalResult = Result == mrOk ? mrOk : mrCancel;
  // A disabled list reports -1, and an enabled one with no current row gives -1 too.
  Answer.ItemIndex = F.Enabled ? List->currentRow() : -1;
  for (int i = 0; i < List->count(); ++i) Answer.Selected.push_back(List->item(i)->isSelected());
  return Answer;
}

TModalResult TQtDialogs::ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                        int32_t /*HelpCtx*/) {
  QMessageBox Box;
  Box.setWindowTitle(QApplication::applicationName());
  Box.setText(Q(Msg));
  switch (Type) {
    case mtWarning: Box.setIcon(QMessageBox::Warning); break;
    case mtError: Box.setIcon(QMessageBox::Critical); break;
    case mtInformation: Box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
  }
  const std::pair<TMsgDlgButtons, QMessageBox::StandardButton> Map[] = {
      {mbYes, QMessageBox::Yes}, {mbNo, QMessageBox::No}, {mbOK, QMessageBox::Ok},
      {mbCancel, QMessageBox::Cancel}};
  QMessageBox::StandardButtons Shown;
  for (auto [Flag, Button] : Map)
    if (Buttons & Flag) Shown |= Button;
  // When no flag is recognised, a lone OK button is still shown.
  Box.setStandardButtons(Shown ? Shown : QMessageBox::StandardButtons(QMessageBox::Ok));
  switch (Box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    // Fallback for any other answer: Cancel if it was offered, else No, else OK; Yes plus No thus
    // gives mrNo.
    default: return (Buttons & mbCancel) ? mrCancel : (Buttons & mbNo) ? mrNo : mrOk;
  }
}

std::vector<String> detail::QtNameFilters(const String& Filter) {
  std::vector<String> Parts;
  for (size_t From = 0;;) {
    const size_t Bar = Filter.find(u'|', From);
    // Example: "A|*.a|B" splits into A, *.a and B, and the pairing loop below takes only (A, *.a),
    // so B is dropped; an empty filter yields one empty part and no filters.
    Parts.push_back(Filter.substr(From, Bar == String::npos ? String::npos : Bar - From));
    if (Bar == String::npos) break;
    From = Bar + 1;
  }
  std::vector<String> Filters;
  for (size_t i = 0; i + 1 < Parts.size(); i += 2) {
    String Patterns = Parts[i + 1];
    for (char16_t& C : Patterns)
      if (C == u';') C = u' ';
    Filters.push_back(Parts[i] + u" (" + Patterns + u")");
  }
  return Filters;
}

// The dialogs are Qt's own widgets rather than the platform's: the same everywhere, and modal
// in the way the rest of the application is.
bool TQtDialogs::ShowFileDialog(TFileDialogForm& F) {
  QFileDialog D(nullptr, Q(F.Title), Q(F.InitialDir));
  D.setOption(QFileDialog::DontUseNativeDialog);
  D.setAcceptMode(F.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  D.setFileMode(F.Save ? QFileDialog::AnyFile : F.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!F.DefaultExt.empty()) D.setDefaultSuffix(Q(F.DefaultExt));
  QStringList Filters;
  for (const String& Filter : detail::QtNameFilters(F.Filter)) Filters << Q(Filter);
  if (!Filters.isEmpty()) {
    D.setNameFilters(Filters);
    // FilterIndex is 1-based; a value outside 1..count leaves Qt's first filter selected.
    if (F.FilterIndex >= 1 && F.FilterIndex <= Filters.size()) D.selectNameFilter(Filters[F.FilterIndex - 1]);
  }
  if (!F.FileName.empty()) D.selectFile(Q(F.FileName));
  // On cancel, F is left unchanged.
  if (D.exec() != QDialog::Accepted || D.selectedFiles().isEmpty()) return false;
  const QString Chosen = QDir::toNativeSeparators(D.selectedFiles().first());
  F.FileName = String(reinterpret_cast<const char16_t*>(Chosen.utf16()), size_t(Chosen.size()));
  const qsizetype Index = Filters.indexOf(D.selectedNameFilter());
  // FilterIndex is written back only when the chosen filter is found in the list.
  if (Index >= 0) F.FilterIndex = int32_t(Index + 1);
  return true;
}

bool TQtDialogs::ShowFolderDialog(TFolderDialogForm& F) {
  QFileDialog D(nullptr, Q(F.Title), Q(F.Folder));
  D.setOption(QFileDialog::DontUseNativeDialog);
  D.setFileMode(QFileDialog::Directory);
  D.setOption(QFileDialog::ShowDirsOnly);
  if (D.exec() != QDialog::Accepted || D.selectedFiles().isEmpty()) return false;
  const QString Chosen = QDir::toNativeSeparators(D.selectedFiles().first());
  F.Folder = String(reinterpret_cast<const char16_t*>(Chosen.utf16()), size_t(Chosen.size()));
  return true;
}
