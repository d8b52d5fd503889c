#pragma once
// The two exception kinds every layer shares.
#include <QString>
#include <stdexcept>

namespace vx {

// A failure with a text for the user (file cannot be opened, malformed input...).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Ends the current operation without any message: raised after a stop request,
// when the program closes, or after the operation already told the user.
// Error handlers let it pass and never show it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

} // namespace vx
