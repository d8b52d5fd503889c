#pragma once
// Values the options dialog keeps apart from the global settings: the list of
// every offered web-file extension, the proxy list file and the backlinks limit.
#include <QString>
#include <QStringList>

// The maximum number of backlinks the backlinks view retrieves; 100 at start,
// changed by the options dialog for the rest of the run, never stored.
extern int MaxBacklinks;

// The trimmed text has at least two characters and begins with ".".
bool IsValidFileExtension(const QString &Text);

// Every extension the web-file list offers (settings value
// "g_KnownHTMLExtensions" of section "Settings", one a line); the lines of
// g_ValidHTMLExtensions when the value is missing.
QStringList LoadKnownHTMLExtensions();
// Writes that value at once. vx::Error when the settings cannot be written.
void SaveKnownHTMLExtensions(const QStringList &AExtensions);

// "proxies.cfg" in the data folder, one proxy a line.
QString ProxyListFileName();
// The list from the file; empty when there is none. vx::Error when it cannot be read.
QStringList LoadProxyListFile(const QString &AFileName);
// Writes the lines (UTF-8, one a line) through a temporary file; vx::Error on failure.
void SaveProxyListFile(const QString &AFileName, const QStringList &ALines);
