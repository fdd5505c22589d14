#pragma once

class QMessageBox;
class QWidget;

namespace zaz {

// The About box, not yet shown: the application's icon, its name and version, what it
// is in one line, its copyright and licence. Deletes itself once closed.
QMessageBox *createAboutBox(QWidget *parent);

} // namespace zaz
