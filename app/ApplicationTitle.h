#pragma once

#include <QString>

namespace notara::app {

// The application's title: the caption of its error and message boxes and
// of the main window. Kept apart from Qt's display name, which some
// platforms append to every window title.
QString applicationTitle();

} // namespace notara::app
