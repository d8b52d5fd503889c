#include "pagetools/ztPageToolsCommon.h"

#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"

#include <QAction>

namespace vx::pagetools {

QString Text(const TFormLang *ALang, const char *AKey, const char *AFallback)
{
    const QString fallback = QString::fromUtf8(AFallback);
    return ALang ? ALang->Tr(QString::fromLatin1(AKey), fallback) : fallback;
}

QAction *FindAction(const QWidget *AWindow, const QString &AName)
{
    return AWindow->findChild<QAction *>(AName);
}

void Warn(QWidget *AOwner, const QString &AText)
{
    if (DMUserPrompts::Warning) {
        DMUserPrompts::Warning(AText);
        return;
    }
    vx::gui::showWarning(AOwner, AText);
}

} // namespace vx::pagetools
