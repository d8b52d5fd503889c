#pragma once
// The text rules of desktop entries (the session's autostart entries): the
// escapes of a string value and the quoting of the Exec key, written and
// read back.
#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// The user's autostart folder, $XDG_CONFIG_HOME/autostart (no trailing "/").
QString autostartFolder();

// A string value as it stands in the file: "\", line break, tab and carriage
// return escaped. vx::Error for any other control character, which an entry
// cannot hold.
QString desktopEntryString(const QString &text);
// The text of a string value as it stands in the file; nullopt for an
// escape the type does not have.
std::optional<QString> desktopEntryText(const QString &value);

// The Exec value starting program with arguments: every word in double
// quotes with " ` $ \ escaped, "%" doubled (no field code), then escaped as a
// string value. vx::Error when the program's path holds "=" or a word holds
// a control character the entry cannot hold.
QString desktopExecValue(const QString &program, const QStringList &arguments);
// The words of an Exec value as it stands in the file, read by the same
// rules (a word may also stand unquoted when it holds no reserved
// character); nullopt for a value those rules do not allow or one with a
// field code ("%f", "%U" ...).
std::optional<QStringList> desktopExecWords(const QString &value);

} // namespace vx
