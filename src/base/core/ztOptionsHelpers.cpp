/*
 * Keeps two lists of lines in different places: the extensions as one newline-joined settings
 * value, the proxies as a file in the data folder. Both loaders trim each line and drop blank
 * ones, so a list that held such lines comes back shorter than it was saved. A missing store is no
 * error for either, while a failed write leaves as vx::Error.
 */
#include "core/ztOptionsHelpers.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"

#include <QFile>
#include <QIODevice>

int MaxBacklinks = 100;

namespace {
const QString kKnownExtensions = QStringLiteral("Settings/g_KnownHTMLExtensions");
}

bool IsValidFileExtension(const QString &Text)
{
    // Only a trimmed copy is tested: " .a " passes and "." fails, but the caller still holds the
    // untrimmed text.
    const QString t = Text.trimmed();
    return t.size() >= 2 && t.startsWith(QLatin1Char('.'));
}

QStringList LoadKnownHTMLExtensions()
{
    const auto settings = vx::openSettings();
    const QVariant value = settings->value(kKnownExtensions);
    // A value stored as empty text is still valid, so a list the user emptied stays empty and does
    // not turn back into the defaults.
    if (!value.isValid())
        return g_ValidHTMLExtensions;
    // An INI file gives a text with commas back as a list.
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

void SaveKnownHTMLExtensions(const QStringList &AExtensions)
{
    auto settings = vx::openSettings();
    settings->setValue(kKnownExtensions, AExtensions.join(QLatin1Char('\n')));
    // setValue alone reports nothing; only after sync does status tell whether the file could be
    // written.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw vx::Error(QStringLiteral("The settings file \"%1\" cannot be written.").arg(settings->fileName()));
}

QString ProxyListFileName()
{
    return DataFolder + QStringLiteral("proxies.cfg");
}

QStringList LoadProxyListFile(const QString &AFileName)
{
    QFile file(AFileName);
    // A missing file means no proxies yet. One that exists but cannot be opened throws, so the
    // caller can't take it for an empty list and save over it.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("\"%1\" cannot be read: %2").arg(AFileName, file.errorString()));
    // One proxy a line; blank lines name no proxy.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

void SaveProxyListFile(const QString &AFileName, const QStringList &ALines)
{
    vx::saveFileSafely(AFileName, [&ALines](QIODevice &device) {
        QByteArray data;
        for (const QString &line : ALines)
            data += line.toUtf8() + '\n';
        // A short write, such as 10 of 12 bytes, counts as a failure too; the exception leaves the
        // callback before it can return normally.
        if (device.write(data) != data.size())
            throw vx::Error(device.errorString());
    });
}
