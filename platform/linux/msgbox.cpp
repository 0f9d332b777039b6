// Application->MessageBox as a QMessageBox.
#include "platform/msgbox.h"

#include <QMessageBox>

#include "platform/winconst.h"

// Builds a parentless QMessageBox from the low byte of flags, blocks until it is closed and turns
// the pressed button into an ID code. The window handle and any higher flag bits are ignored.
int MessageBox(HWND, const std::string& text, const std::string& caption, std::uint32_t flags) {
  QMessageBox box;
  box.setText(QString::fromStdString(text));
  box.setWindowTitle(QString::fromStdString(caption));
  // The high nibble picks the icon and the low one the buttons: 0x24 splits into 0x20 here and
  // 0x04 below.
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (flags & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel); break;
    // An unlisted button set still gets an Ok button.
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // exec runs a nested event loop, so posted messages and wake-ups are still delivered while the
  // box is open.
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}
