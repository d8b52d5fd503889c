#pragma once
// What the project editors and wizards decide without a window: project
// names proposed from an address, safe file names from host names, the local
// folder of a "file://" address, the histories of typed values, and the
// splitting of keyword and value lists.
#include <QString>
#include <QStringList>

namespace vx {

// A name that can serve as a file name: characters that a path or a shell
// treats specially ('/', '\\', control characters, ":*?\"<>|") become '_',
// leading and trailing blanks and dots go; fallback when nothing is left.
QString SafeFileName(const QString &text, const QString &fallback = QStringLiteral("project"));

// The local file a "file://" address names, percent-decoded; empty for any
// other address.
QString LocalFileOfURL(const QString &url);
// The folder holding that file; empty for any other address.
QString LocalFolderOfURL(const QString &url);

// The name a new project for url is proposed under: its host without
// "www." (for a "file://" address the name of the folder that holds the
// file), as a safe file name.
QString ProjectBaseName(const QString &url);

// The first of base, "base (2)", "base (3)" ... for which no base + ".sit"
// exists in folder; without the extension.
QString ProposeProjectName(const QString &folder, const QString &base);
// folder + "/" + that name + ".sit".
QString FreeProjectFile(const QString &folder, const QString &base);

// The histories of the prompts (most recent first): text moves to the top,
// earlier entries equal to it go, at most 20 stay.
inline constexpr int kInputHistoryMax = 20;
void AddToInputHistory(QStringList &history, const QString &text);
// The history of the new-project wizard's address box: at most 10.
inline constexpr int kURLHistoryMax = 10;

// A keyword file's text as keyword lines: split at "," when it holds one,
// else at ";", else at line breaks; each line trimmed, empty ones dropped.
QStringList KeywordFileLines(const QString &text);

// A ";"-separated value as lines: trimmed, empty parts dropped.
QStringList DelimitedListLines(const QString &value);
// The lines joined with ";", each trimmed, empty ones dropped.
QString JoinDelimitedList(const QStringList &lines);

// Whether list holds text, ignoring letter case.
bool ContainsText(const QStringList &list, const QString &text);

// The engine preselected for an interface language: 1 "Google", 2 "Google
// (DE)", 3 "Google (FR)", 4 "Google (ES)"; empty for any other.
QString LanguageEngineName(int language);

// A line of the multiple-projects wizard: trimmed, every ';' and ',' removed.
QString CleanBulkURLLine(const QString &line);
// The addresses a list file adds to the editor's lines: valid addresses,
// canonicalised (escapes decoded), neither already a line of the editor nor
// of a host already added from this file.
QStringList BulkURLsFromFile(const QStringList &fileLines, const QStringList &editorLines);

} // namespace vx
