/*
 * Shows message boxes through Qt, and gives errors and plain messages their common caption, the
 * application title, before passing them to whichever Dialogs they are given.
 */
#include "app/Dialogs.h"

#include "app/ApplicationTitle.h"
#include "core/Error.h"

#include <QMessageBox>

namespace notara::app {

void QtDialogs::show(QWidget* owner, const QString& caption, const QString& text, DialogIcon icon)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    if (icon == DialogIcon::Information)
        boxIcon = QMessageBox::Information;
    else if (icon == DialogIcon::Error)
        boxIcon = QMessageBox::Critical;
    // The box can live on the stack because exec() blocks until it is closed.
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void showErrorBox(Dialogs& dialogs, QWidget* owner, const QString& message)
{
    dialogs.show(owner, applicationTitle(), errorBoxText(message), DialogIcon::Error);
}

void showPlainMessage(Dialogs& dialogs, const QString& text)
{
    dialogs.show(nullptr, applicationTitle(), text, DialogIcon::None);
}

} // namespace notara::app
