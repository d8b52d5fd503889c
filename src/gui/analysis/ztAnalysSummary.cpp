/*
 * Fills a modal dialog with the outcome of a site analysis and turns the button pressed into a
 * result code. The constructor does nearly all the work: it chooses rating text and picture from
 * the analysis status, lists the completed and checked groups with their checks, and fixes the
 * window size at the end. The analysis is read during construction and no pointer to it is kept.
 * ShowAnalysisSummary wraps construction and the modal loop for callers.
 */
#include "analysis/ztAnalysSummary.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztUtilsText.h"

#include "ui_ztAnalysSummary.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

const QColor kDarkRed(139, 0, 0);

// Appends one read-only row of title and percentage; the model takes ownership of both items.
void addRow(QStandardItemModel *AModel, const QString &AText, int AValue, bool ABold)
{
    auto *text = new QStandardItem(AText);
    auto *value = new QStandardItem(vx::formatMessage(QStringLiteral("%d %%"), {QString::number(AValue)}));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (ABold) {
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);
        value->setFont(bold);
    }
    text->setEditable(false);
    value->setEditable(false);
    AModel->appendRow({text, value});
}

} // namespace

TfrmAnalysSummary::TfrmAnalysSummary(QWidget *AParent, const QString &AInstruction,
                                     const TSiteAnalysisItem *AAnalysis)
    : QDialog(AParent), ui(new Ui::frmAnalysSummary), m_results(new QStandardItemModel(this))
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmAnalysSummary"));
    QFont captionFont = ui->lblCaption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.3);
    ui->lblCaption->setFont(captionFont);
    ui->lvResults->setModel(m_results);
    ui->lvResults->hide();
    ui->btnOptimization->setDescription(m_lang->Tr(QStringLiteral("btnOptimization.Note"),
                                                   ui->btnOptimization->description()));
    ui->btnReport->setDescription(m_lang->Tr(QStringLiteral("btnReport.Note"), ui->btnReport->description()));

    ui->lblSecondInstruction->setText(AInstruction);
    QFont ratingFont = ui->Label1->font();
    ratingFont.setBold(true);
    // These starting values serve an incomplete analysis: list shown, error picture. The completed
    // branch below changes them.
    bool showList = true;
    QString picture = QStringLiteral(":/html/ERROR.PNG");
    if (AAnalysis->Status == visCompleted) {
        ui->Label1->setText(vx::formatFloat(QStringLiteral("#0.00 %"), AAnalysis->Rating));
        ratingFont.setPointSize(28);
        // A completed analysis with AllChecked set shows the rating without the list.
        showList = !AAnalysis->AllChecked;
        // A rating of 75 gets the OK picture, 74.9 the warning, and 49.9 keeps the error picture
        // set above.
        if (AAnalysis->Rating >= 75)
            picture = QStringLiteral(":/html/OK.PNG");
        else if (AAnalysis->Rating >= 50)
            picture = QStringLiteral(":/html/WARNING.PNG");
    } else {
        QPalette red = ui->Label2->palette();
        red.setColor(QPalette::WindowText, kDarkRed);
        ui->Label2->setPalette(red);
        ui->Label2->setText(m_lang->Tr(QStringLiteral("IDS_1"),
                                       QStringLiteral("The overall rating is not available as not all elements "
                                                      "have been analyzed.")));
        ui->Label1->setPalette(red);
        ui->Label1->setText(m_lang->Tr(QStringLiteral("IDS_2"), QStringLiteral("Not available!")));
        ratingFont.setPointSize(24);
    }
    ui->Label1->setFont(ratingFont);
    ui->Image1->setPixmap(QPixmap(picture).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    if (showList) {
        const TsviValueItems *groups = AAnalysis->Items();
        for (int g = 0; g < groups->Count(); ++g) {
            const TsviValueItem *group = groups->Items(g);
            // Skipping a group skips its checks too, even those that are completed.
            if (group->Status != visCompleted || !group->Checked)
                continue;
            addRow(m_results, group->Title, group->Value(), true);
            const TsviValueItems *checks = group->SubItems();
            for (int c = 0; c < checks->Count(); ++c) {
                const TsviValueItem *check = checks->Items(c);
                // The list is flat, so leading spaces in the title set a check apart from its bold
                // group row.
                if (check->Status == visCompleted && check->Checked)
                    addRow(m_results, QStringLiteral("     ") + check->Title, check->Value(), false);
            }
        }
        ui->lvResults->show();
        ui->lvResults->header()->setStretchLastSection(false);
        ui->lvResults->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        ui->lvResults->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        if (m_results->rowCount() > 0)
            ui->lvResults->scrollTo(m_results->index(0, 0));
    }

    connect(ui->btnOptimization, &QAbstractButton::clicked, this, &QDialog::accept);
    // done() closes the dialog with a code of its own, so callers can tell the report button from
    // accept and reject.
    connect(ui->btnReport, &QAbstractButton::clicked, this, [this] { done(mrIgnore); });
    connect(ui->btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    // Keeps the Enter key from closing the dialog through this button.
    ui->btnClose->setDefault(false);
    ui->btnClose->setAutoDefault(false);
    if (!showList)
        adjustSize();
    // Comes last because the size depends on whether the list is visible: the current size with
    // it, the size hint without it.
    setFixedSize(showList ? size() : sizeHint());
}

TfrmAnalysSummary::~TfrmAnalysSummary()
{
    delete ui;
}

bool TfrmAnalysSummary::ResultsShown() const
{
    // isHidden() reflects the explicit hide() and show() calls, so the answer is right even before
    // the dialog itself is on screen.
    return !ui->lvResults->isHidden();
}

int ShowAnalysisSummary(QWidget *AParent, const QString &AInstruction, const TSiteAnalysisItem *AAnalysis)
{
    TfrmAnalysSummary dialog(AParent, AInstruction, AAnalysis);
    return dialog.exec();
}
