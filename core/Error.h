#pragma once

#include <QString>
#include <stdexcept>

namespace notara {

// An operation that fails raises an error carrying its message text; the
// window layer shows that text in the standard error box.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A resource name that the executable does not hold.
class ResourceNotFound : public Error {
public:
    explicit ResourceNotFound(const QString& name);
};

// The text of the standard error box: a full stop is appended unless the
// message already ends in one.
QString errorBoxText(const QString& message);

} // namespace notara
