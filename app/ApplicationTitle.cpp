#include "app/ApplicationTitle.h"

namespace notara::app {

namespace {
QString& title()
{
    // cppcheck-suppress unassignedVariable ; assigned through the returned reference
    static QString value;
    return value;
}
} // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& value) { title() = value; }

} // namespace notara::app
