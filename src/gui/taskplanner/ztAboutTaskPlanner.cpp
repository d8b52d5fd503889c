/*
 * Fills the about box with icon, version and maker link, and sets its translated texts again when
 * the planner's language changes.
 */
#include "taskplanner/ztAboutTaskPlanner.h"
#include "ui_ztAboutTaskPlanner.h"

#include "core/AppInfo.h"
#include "core/ztFormLang.h"
#include "taskplanner/TaskPlannerLang.h"

#include <QIcon>

namespace taskplanner {

QIcon PlannerIcon()
{
    return QIcon(QStringLiteral(":/taskplanner/vantrix_tp.svg"));
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent), ui(new Ui::AboutTaskPlannerForm)
{
    ui->setupUi(this);
    TFormLang *lang = AttachPlannerLang(this, QStringLiteral("TaskPlannerAbout"));
    ui->imgIcon->setPixmap(PlannerIcon().pixmap(256, 256));
    QFont big = ui->lblProduct->font();
    // Three times the form's own size, so 10 points become 30.
    big.setPointSizeF(big.pointSizeF() * 3);
    big.setBold(true);
    ui->lblProduct->setFont(big);
    const QString version = vx::programVersion();
    auto texts = [this, lang, version] {
        ui->lblVersion->setText(lang->Tr(QStringLiteral("lblVersion"), QStringLiteral("Version %1, %2")).arg(version, version));
        const QString url = lang->Tr(QStringLiteral("MakerURL"), QStringLiteral("https://www.orvanta.com/"));
        // One arg call takes both values, so a %20 in the address is not read as a placeholder.
        ui->lblMaker->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(url.toHtmlEscaped(),
                                       lang->Tr(QStringLiteral("lblMaker"), QStringLiteral("Orvanta")).toHtmlEscaped()));
    };
    // AttachPlannerLang applied the language before the connection below exists, so the first fill
    // is done by hand.
    texts();
    connect(lang, &TFormLang::LanguageApplied, this, texts);
}

TfrmAbout::~TfrmAbout() = default;

} // namespace taskplanner
