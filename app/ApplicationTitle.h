#pragma once

#include <QString>

namespace notara::app {

// The application's title: the caption of its error and message boxes and,
// after start-up, of the main window. Kept apart from Qt's display name,
// which some platforms append to every window title.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace notara::app
