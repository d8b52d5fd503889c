/*
 * Lets the user choose a submission kind, countries and languages and exports the matching search
 * engines to a text file. The constructor fills both lists from the engine table with every entry
 * ticked, and UpdateActions enables Export while the target path is usable. Pressing Export goes
 * through accept to the method Export, which gathers the filter, gets the lines from
 * EngineExportLines and saves them with SaveEngineExport. A vx::Error on the way becomes a warning
 * there, and the dialog stays open.
 */
#include "ranking/ztExportEngines.h"

#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "platform/Errors.h"
#include "ranking/ztEngineReport.h"
#include "ranking/ztKeywordMessages.h"
#include "ui_ztExportEngines.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// Collects the displayed names and not IDs. FormShow took them from IDToCountryName and
// IDToLanguageName, and Export hands the same two lookups on with the filter, so both sides use
// the same names.
QSet<QString> ticked(const QListWidget *AList)
{
    QSet<QString> out;
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->checkState() == Qt::Checked)
            out.insert(AList->item(i)->text());
    return out;
}

void addChecked(QListWidget *AList, const QString &AText)
{
    // Passing the list as parent appends the item and gives the list ownership, so nothing has to
    // delete it.
    auto *item = new QListWidgetItem(AText, AList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

} // namespace

TfrmExportEngines::TfrmExportEngines(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmExportEngines)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmExportEngines"));
    m_lang->Apply();
    for (QListWidget *list : {ui->clbCountry, ui->clbLanguage}) {
        // Three columns of names.
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        list->setUniformItemSizes(true);
        // The fixed cell sets the column width: three columns of 172 pixels need a list about 516
        // pixels wide.
        list->setGridSize(QSize(172, 20));
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &APos) { showListMenu(list, APos); });
        connect(list, &QListWidget::itemChanged, this, &TfrmExportEngines::UpdateActions);
    }
    connect(ui->btnBrowse, &QToolButton::clicked, this, &TfrmExportEngines::btnBrowseClick);
    connect(ui->edtSaveAs, &QLineEdit::textChanged, this, &TfrmExportEngines::UpdateActions);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmExportEngines::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmExportEngines::reject);
    FormShow();
}

TfrmExportEngines::~TfrmExportEngines()
{
    // The struct only holds pointers; the widgets belong to the dialog and go with it.
    delete ui;
}

void TfrmExportEngines::FormShow()
{
    // Export casts the selected index straight to TSubmission, so the order of these three entries
    // has to match that enum.
    ui->cbSubmission->clear();
    ui->cbSubmission->addItems({m_lang->Tr(QStringLiteral("IDS_All"), QStringLiteral("All")),
                                m_lang->Tr(QStringLiteral("IDS_Automatic"), QStringLiteral("Automatic")),
                                m_lang->Tr(QStringLiteral("IDS_Manual"), QStringLiteral("Manual"))});
    ui->cbSubmission->setCurrentIndex(0);
    ui->clbCountry->clear();
    ui->clbLanguage->clear();
    if (DM) {
        QStringList countries, languages;
        vx::ClientDataSet &table = *DM->cdSearchEngine;
        // Offers only names that some engine uses, each once and in order of first appearance:
        // engines from Germany, France and Germany give Germany, France. The check compares names,
        // so two IDs with the same name share one entry.
        for (table.First(); !table.Eof(); table.Next()) {
            const QString c = DM->IDToCountryName(table.FieldByName(QStringLiteral("Country_ID")).AsInteger());
            const QString l = DM->IDToLanguageName(table.FieldByName(QStringLiteral("Language_ID")).AsInteger());
            if (!countries.contains(c))
                countries << c;
            if (!languages.contains(l))
                languages << l;
        }
        for (const QString &c : countries)
            addChecked(ui->clbCountry, c);
        for (const QString &l : languages)
            addChecked(ui->clbLanguage, l);
    }
    UpdateActions();
}

void TfrmExportEngines::btnBrowseClick()
{
    const QString current = ui->edtSaveAs->text();
    // Only an existing file is passed as the starting point. A cancelled dialog gives an empty
    // name and leaves the box as it was.
    const QString file = KeywordFileDialog(this, windowTitle(), QFileInfo::exists(current) ? current : QString(),
                                           QStringLiteral("CSV Files (*.csv);;All Files (*)"), true);
    if (!file.isEmpty())
        ui->edtSaveAs->setText(QDir::toNativeSeparators(file));
}

void TfrmExportEngines::setChecks(QListWidget *AList, bool AChecked)
{
    for (int i = 0; i < AList->count(); ++i)
        AList->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

void TfrmExportEngines::showListMenu(QListWidget *AList, const QPoint &APos)
{
    AList->setFocus();
    QMenu menu(this);
    menu.addAction(m_lang->Tr(QStringLiteral("CheckAll1"), QStringLiteral("Check All")), this,
                   [this, AList] { setChecks(AList, true); });
    menu.addAction(m_lang->Tr(QStringLiteral("UncheckAll1"), QStringLiteral("Uncheck All")), this,
                   [this, AList] { setChecks(AList, false); });
    // The requested position is in viewport coordinates for a scroll area, so it is mapped through
    // the viewport and not through the list. exec blocks until the menu closes, so the menu can
    // live on the stack.
    menu.exec(AList->viewport()->mapToGlobal(APos));
}

void TfrmExportEngines::UpdateActions()
{
    const QString path = ui->edtSaveAs->text().trimmed();
    ui->btnExport->setEnabled(!path.isEmpty() && QFileInfo(path).absoluteDir().exists()
                              && !QFileInfo(path).fileName().isEmpty());
}

bool TfrmExportEngines::Export()
{
    try {
        if (!DM)
            throw vx::Error(m_lang->Tr(QStringLiteral("IDS_NoDatabase"), QStringLiteral("The engine database is not loaded.")));
        TEngineExportFilter filter;
        // qMax turns the -1 of a box without a selection into 0, the All entry.
        filter.Submission = TEngineExportFilter::TSubmission(qMax(0, ui->cbSubmission->currentIndex()));
        filter.Countries = ticked(ui->clbCountry);
        filter.Languages = ticked(ui->clbLanguage);
        static const char *const titles[][2] = {{"IDS_35", "Name"},    {"IDS_36", "URL"},
                                                {"IDS_37", "Submission URL"}, {"IDS_38", "Country"},
                                                {"IDS_39", "Language"}, {"IDS_40", "PageRank"}};
        QStringList captions;
        for (const auto &t : titles)
            captions << m_lang->Tr(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
        const QStringList lines = EngineExportLines(
            *DM->cdSearchEngine, filter, captions, [](int AID) { return DM->IDToCountryName(AID); },
            [](int AID) { return DM->IDToLanguageName(AID); });
        // Trimmed in the same way as in UpdateActions, so the path checked there is the one
        // written.
        SaveEngineExport(lines, ui->edtSaveAs->text().trimmed());
        return true;
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
        return false;
    }
}

void TfrmExportEngines::accept()
{
    // A failed export has already shown its warning; the dialog stays open with its choices, so
    // the user can correct the path and press Export again.
    if (Export())
        QDialog::accept();
}

bool ShowExportEngines(QWidget *AParent)
{
    TfrmExportEngines dialog(AParent);
    return dialog.exec() == QDialog::Accepted;
}
