/*
 * Holds the title as one fixed, untranslated string that callers share.
 */
#include "app/ApplicationTitle.h"

namespace notara::app {

QString applicationTitle() { return QStringLiteral("Notarav1.0 Beta"); }

} // namespace notara::app
