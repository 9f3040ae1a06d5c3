#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace notara {

// Where a subsystem sends the text of an error that a handler raised; the
// window shows it in the standard error box and the program carries on.
using ErrorReporter = std::function<void(const QString& message)>;

// Runs a handler and reports what it raises. Returns whether it ran without
// an error.
template <typename Handler>
bool runReporting(const ErrorReporter& report, Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        if (report)
            report(QString::fromStdString(error.what()));
        return false;
    }
}

} // namespace notara
