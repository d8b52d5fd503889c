#include "offpage/ztBackLinksImportWizard.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztGlobals.h"
#include "core/ztClasses.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "offpage/ztBackLinksList.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

QTreeView *listView(const QString &name, QStandardItemModel *model, QWidget *parent)
{
    auto *v = new QTreeView(parent);
    v->setObjectName(name);
    v->setRootIsDecorated(false);
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    return v;
}
} // namespace

std::function<QString(QWidget *, bool &, const QString &)> TfrmImportWizard::AskFile =
    [](QWidget *parent, bool &csv, const QString &current) {
        const QString txt = QObject::tr("Text Files (*.txt)"), csvFilter = QObject::tr("CSV Files (*.csv)");
        QString selected = csv ? csvFilter : txt;
        const QString file = QFileDialog::getOpenFileName(parent, QObject::tr("Import links..."), current,
                                                          txt + QStringLiteral(";;") + csvFilter, &selected);
        if (!file.isEmpty())
            csv = selected == csvFilter;
        return file;
    };

std::function<bool(QWidget *, const QString &)> TfrmImportWizard::AskLoad = [](QWidget *parent, const QString &text) {
    return AskViewConfirm(parent, text);
};

TfrmImportWizard::TfrmImportWizard(TLinkCheckManager *AManager, QWidget *parent)
    : TfrmWizardTemplate(parent), m_manager(AManager),
      m_import(std::make_unique<TBacklinkImport>(
          [AManager](const QString &url) { return AManager && AManager->IndexOfURL(url) >= 0; }))
{
    setObjectName(QStringLiteral("frmImportWizard"));
    setWindowTitle(tr("Import wizard"));

    // Welcome.
    auto *p0 = new QWidget;
    auto *v0 = new QVBoxLayout(p0);
    v0->addWidget(heading(tr("Welcome to the import wizard"), p0));
    v0->addWidget(new QLabel(tr("This Wizard helps you to import data from an external file."), p0));
    v0->addSpacing(12);
    v0->addWidget(new QLabel(tr("Import format:"), p0));
    cbFormat = new QComboBox(p0);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    cbFormat->addItems({tr("Plain Text Files (*.txt)"), tr("Comma Separated Values format (*.csv)")});
    v0->addWidget(cbFormat);
    v0->addWidget(new QLabel(tr("Source file:"), p0));
    auto *fileRow = new QHBoxLayout;
    edFile = new QLineEdit(p0);
    edFile->setObjectName(QStringLiteral("edFile"));
    auto *browse = new QPushButton(tr("Browse..."), p0);
    browse->setObjectName(QStringLiteral("btBrowse"));
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(browse);
    v0->addLayout(fileRow);
    lbHint0 = new QLabel(p0);
    lbHint0->setObjectName(QStringLiteral("lbHint0"));
    v0->addWidget(lbHint0);
    v0->addStretch(1);
    AddPage(p0);

    // CSV: parameters and the field assignment in a splitter of its own.
    auto *p1 = new QWidget;
    auto *v1 = new QVBoxLayout(p1);
    v1->addWidget(heading(tr("Import CSV file"), p1));
    v1->addWidget(new QLabel(tr("Specify import parameters for the selected CSV file"), p1));
    auto *params = new QHBoxLayout;
    params->addWidget(new QLabel(tr("Delimiter:"), p1));
    edDelimiter = new QLineEdit(QStringLiteral(";"), p1);
    edDelimiter->setObjectName(QStringLiteral("edDelimiter"));
    edDelimiter->setMaxLength(1);
    edDelimiter->setMaximumWidth(40);
    params->addWidget(edDelimiter);
    params->addWidget(new QLabel(tr("Text qualifier:"), p1));
    edQualifier = new QLineEdit(QStringLiteral("\""), p1);
    edQualifier->setObjectName(QStringLiteral("edQualifier"));
    edQualifier->setMaxLength(1);
    edQualifier->setMaximumWidth(40);
    params->addWidget(edQualifier);
    cbFieldNames = new QCheckBox(tr("First line contains field names."), p1);
    cbFieldNames->setObjectName(QStringLiteral("cbFieldNames"));
    params->addWidget(cbFieldNames);
    params->addStretch(1);
    v1->addLayout(params);
    auto *splitter = new QSplitter(Qt::Horizontal, p1);
    splitter->setObjectName(QStringLiteral("spFields"));
    m_source = new QStandardItemModel(0, 1, this);
    m_source->setHorizontalHeaderLabels({tr("Source Field:")});
    m_correspond = new QStandardItemModel(0, 2, this);
    m_correspond->setHorizontalHeaderLabels({tr("Target Field:"), tr("Assigned Source Field:")});
    auto *left = new QWidget(splitter);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(new QLabel(tr("Available Fields:"), left));
    lvSource = listView(QStringLiteral("lvSource"), m_source, left);
    lv->addWidget(lvSource);
    auto *middle = new QWidget(splitter);
    auto *mv = new QVBoxLayout(middle);
    mv->addStretch(1);
    auto *assign = new QPushButton(QStringLiteral(">>"), middle);
    assign->setObjectName(QStringLiteral("btAssign"));
    auto *unassign = new QPushButton(QStringLiteral("<<"), middle);
    unassign->setObjectName(QStringLiteral("btUnassign"));
    auto *clear = new QPushButton(tr("Clear assignments"), middle);
    clear->setObjectName(QStringLiteral("btClear"));
    mv->addWidget(assign);
    mv->addWidget(unassign);
    mv->addWidget(clear);
    mv->addStretch(1);
    auto *right = new QWidget(splitter);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(new QLabel(tr("Assign target and source fields:"), right));
    lvCorrespond = listView(QStringLiteral("lvCorrespond"), m_correspond, right);
    lvCorrespond->header()->resizeSection(0, 150);
    rv->addWidget(lvCorrespond);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(2, 2);
    v1->addWidget(splitter, 1);
    lbHint1 = new QLabel(tr("Click Next to start the import."), p1);
    lbHint1->setObjectName(QStringLiteral("lbHint1"));
    v1->addWidget(lbHint1);
    AddPage(p1);

    // Finish.
    auto *p2 = new QWidget;
    auto *v2 = new QVBoxLayout(p2);
    v2->addWidget(heading(tr("Wizard completed"), p2));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Import Result:"), p2), 0, 0);
    lbResult = new QLabel(p2);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    grid->addWidget(lbResult, 0, 1);
    grid->addWidget(new QLabel(tr("Processed entries:"), p2), 1, 0);
    lbCount = new QLabel(p2);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    grid->addWidget(lbCount, 1, 1);
    grid->setColumnStretch(1, 1);
    v2->addLayout(grid);
    auto *finishHint = new QLabel(tr("Click Finish to add the imported backlinks to the list."), p2);
    finishHint->setObjectName(QStringLiteral("lbFinishHint"));
    v2->addWidget(finishHint);
    v2->addWidget(new QLabel(tr("Click Cancel to quit the wizard."), p2));
    v2->addStretch(1);
    AddPage(p2);

    connect(browse, &QPushButton::clicked, this, [this] {
        bool isCsv = csv();
        const QString file = AskFile(this, isCsv, QFileInfo::exists(edFile->text()) ? edFile->text() : QString());
        if (file.isEmpty())
            return;
        edFile->setText(file);
        cbFormat->setCurrentIndex(isCsv ? 1 : 0);
    });
    connect(edFile, &QLineEdit::textChanged, this, &TfrmImportWizard::UpdateState);
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TfrmImportWizard::UpdateState);
    connect(edDelimiter, &QLineEdit::textChanged, this, [this] { rebuildSource(false); });
    connect(edQualifier, &QLineEdit::textChanged, this, [this] { rebuildSource(false); });
    connect(cbFieldNames, &QCheckBox::toggled, this, [this] { rebuildSource(true); });
    connect(clear, &QPushButton::clicked, this, &TfrmImportWizard::ClearAssignments);
    connect(assign, &QPushButton::clicked, this, [this] {
        const QModelIndex s = lvSource->currentIndex(), t = lvCorrespond->currentIndex();
        if (s.isValid() && t.isValid())
            AssignField(t.row(), s.row());
    });
    connect(unassign, &QPushButton::clicked, this, [this] {
        if (lvCorrespond->currentIndex().isValid())
            AssignField(lvCorrespond->currentIndex().row(), -1);
    });
    connect(PageControl(), &QStackedWidget::currentChanged, this, &TfrmImportWizard::UpdateState);
    resize(640, 460);
    UpdateState();
}

TfrmImportWizard::~TfrmImportWizard() = default;

bool TfrmImportWizard::csv() const
{
    return cbFormat->currentIndex() == 1;
}

QChar TfrmImportWizard::delimiter() const
{
    return BacklinkSplitChar(edDelimiter->text(), QLatin1Char(';'));
}

QChar TfrmImportWizard::qualifier() const
{
    return BacklinkSplitChar(edQualifier->text(), QLatin1Char('"'));
}

void TfrmImportWizard::UpdateState()
{
    const int page = ActivePageIndex();
    bool next = true;
    if (page == 0) {
        next = QFileInfo(edFile->text()).isFile();
        lbHint0->setVisible(next);
        lbHint0->setText(QFileInfo(edFile->text()).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                             ? tr("Click Next to start the import.")
                             : tr("Click Next to continue."));
    } else if (page == 1) {
        next = !Mapping().isEmpty() && Mapping().first() >= 0;
        lbHint1->setVisible(next);
    }
    NextButton()->setEnabled(next);
    BackButton()->setEnabled(page > 0);
}

void TfrmImportWizard::SetFile(const QString &AFileName, bool ACSV)
{
    edFile->setText(AFileName);
    cbFormat->setCurrentIndex(ACSV ? 1 : 0);
}

QList<int> TfrmImportWizard::Mapping() const
{
    QList<int> mapping;
    for (int r = 0; r < m_correspond->rowCount(); ++r)
        mapping << m_correspond->item(r, 0)->data(Qt::UserRole).toInt();
    return mapping;
}

void TfrmImportWizard::AssignField(int ARow, int AField)
{
    if (ARow < 0 || ARow >= m_correspond->rowCount())
        return;
    m_correspond->item(ARow, 0)->setData(AField, Qt::UserRole);
    m_correspond->item(ARow, 1)->setText(AField >= 0 && AField < m_source->rowCount() ? m_source->item(AField)->text()
                                                                                      : QString());
    UpdateState();
}

void TfrmImportWizard::rebuildSource(bool AKeepAssignments)
{
    const QList<int> kept = AKeepAssignments ? Mapping() : QList<int>();
    m_source->removeRows(0, m_source->rowCount());
    const int sample = cbFieldNames->isChecked() ? 1 : 0;
    if (sample < m_lines.size())
        for (const QString &f : SplitBacklinkFields(m_lines[sample], delimiter(), qualifier()))
            m_source->appendRow(new QStandardItem(f));
    if (m_source->rowCount() > 0)
        lvSource->setCurrentIndex(m_source->index(0, 0));
    if (!AKeepAssignments) {
        m_correspond->removeRows(0, m_correspond->rowCount());
        for (const QString &caption : BacklinkColumnCaptions()) {
            auto *target = new QStandardItem(caption);
            target->setData(-1, Qt::UserRole);
            m_correspond->appendRow({target, new QStandardItem});
        }
        lvCorrespond->setCurrentIndex(m_correspond->index(0, 0));
    } else {
        for (int r = 0; r < kept.size(); ++r)
            AssignField(r, kept[r]);
    }
    UpdateState();
}

void TfrmImportWizard::ClearAssignments()
{
    rebuildSource(false);
}

void TfrmImportWizard::finishImport(int ATaken, const QString &AFailure)
{
    lbResult->setText(AFailure.isEmpty() ? tr("Links successfully imported!")
                                         : tr("Not all links imported!") + QLatin1Char(' ') + AFailure);
    lbCount->setText(QString::number(ATaken));
}

int TfrmImportWizard::GoForward()
{
    const int page = ActivePageIndex();
    if (page == 0) {
        const QString file = edFile->text();
        if (!IsTextFile(file)) {
            ShowViewWarning(this, tr("Could not import data. File is invalid."));
            return 0;
        }
        const qint64 size = GetFileSizeByName(file);
        if (size > 512000
            && !AskLoad(this, tr("The file size is %1 KBytes. Are you sure you want to load it?")
                                  .arg(QLocale().toString(size / 1024.0, 'f', 2))))
            return 0;
        QString failure;
        try {
            m_lines = LoadBacklinkFileLines(file);
        } catch (const vx::Error &e) {
            if (csv()) {
                ShowViewWarning(this, e.message());
                return 0;
            }
            failure = e.message();
            m_lines.clear();
        }
        if (!csv()) {
            finishImport(m_import->ImportText(m_lines), failure);
            return 2;
        }
        rebuildSource(false);
        const QList<int> mapping = Mapping();
        for (int i = 0; i < std::min(m_source->rowCount(), int(mapping.size())); ++i)
            AssignField(i, i);
        return 1;
    }
    if (page == 1) {
        finishImport(m_import->ImportCSV(m_lines, cbFieldNames->isChecked(), delimiter(), qualifier(), Mapping()),
                     QString());
        return 1;
    }
    return TfrmWizardTemplate::GoForward();
}

int TfrmImportWizard::GoBack()
{
    if (ActivePageIndex() == 2)
        return csv() ? 1 : 2;
    return TfrmWizardTemplate::GoBack();
}

bool ImportBacklinks(TLinkCheckManager *AManager, QWidget *AParent)
{
    auto wizard = std::make_unique<TfrmImportWizard>(AManager, AParent);
    if (wizard->exec() != QDialog::Accepted || wizard->Import().Count() == 0)
        return false;
    // The items join the list in the order they were taken.
    for (std::unique_ptr<TXMLUrlItem> &taken : wizard->Import().Take()) {
        TXMLUrlItem *item = AManager->NewNode(taken->Loc);
        if (!item)
            continue;
        const QString loc = item->Loc;
        item->Assign(taken.get());
        item->Loc = loc;
    }
    return true;
}

// ---- webmaster console ------------------------------------------------------

std::function<QString(QWidget *)> TfrmGoogleWebToolsImport::AskFile = [](QWidget *parent) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Select backlinks data"), QString(),
                                        QObject::tr("CSV Files (*.csv)"));
};

QString TfrmGoogleWebToolsImport::SignInURL()
{
    auto s = vx::openSettings();
    return s->value(QStringLiteral("Tools/Back Links/WebmasterSignInURL"), QStringLiteral("https://accounts.google.com"))
        .toString();
}

QString TfrmGoogleWebToolsImport::ConsoleURL()
{
    auto s = vx::openSettings();
    return s->value(QStringLiteral("Tools/Back Links/WebmasterConsoleURL"), QStringLiteral("https://www.google.com"))
        .toString();
}

TfrmGoogleWebToolsImport::TfrmGoogleWebToolsImport(QWidget *parent) : TfrmWizardTemplate(parent)
{
    setObjectName(QStringLiteral("frmGoogleWebToolsImport"));
    setWindowTitle(tr("Import from Google Webmaster Tools"));
    auto *p0 = new QWidget;
    auto *v0 = new QVBoxLayout(p0);
    v0->addWidget(heading(tr("Import from Google Webmaster Tools Wizard!"), p0));
    auto *explain = new QLabel(tr("To download the backlinks of your site you must sign in to Google Webmaster Tools "
                                  "and be a confirmed owner of the site."),
                               p0);
    explain->setWordWrap(true);
    v0->addWidget(explain);
    const QString home = ConsoleURL() + QStringLiteral("/webmasters/tools/home");
    auto *signUp = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg((SignInURL() + QStringLiteral("/SignUp")).toHtmlEscaped(), tr("Create an account")),
                              p0);
    auto *english = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg((home + QStringLiteral("?hl=en")).toHtmlEscaped(), tr("Webmaster Tools")),
        p0);
    for (QLabel *l : {signUp, english}) {
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(l, &QLabel::linkActivated, this, [](const QString &url) { OpenInHTMLBrowser(url); });
        v0->addWidget(l);
    }
    const auto step = [&](const char *name, const QString &caption, const QString &note) {
        auto *b = new QPushButton(caption, p0);
        b->setObjectName(QString::fromLatin1(name));
        v0->addWidget(b);
        auto *n = new QLabel(note, p0);
        n->setIndent(20);
        v0->addWidget(n);
        return b;
    };
    auto *b1 = step("btStep1", tr("Step 1. Sign In to Google Webmaster Tools"), tr("Opens the sign-in page in your web browser."));
    auto *b2 = step("btStep2", tr("Step 2. Download backlinks data"), tr("Download the sample links as a CSV file."));
    auto *b3 = step("btStep3", tr("Step 3. Select backlinks data"), tr("Choose the downloaded file."));
    lblFile = new QLabel(p0);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    v0->addWidget(lblFile);
    v0->addWidget(new QLabel(tr("To continue, click Next."), p0));
    v0->addStretch(1);
    AddPage(p0);

    auto *p1 = new QWidget;
    auto *v1 = new QVBoxLayout(p1);
    v1->addWidget(heading(tr("Import results"), p1));
    v1->addWidget(new QLabel(tr("The following links were extracted. To add them to your project's backlinks, click "
                                "Finish."),
                             p1));
    meFile = new QPlainTextEdit(p1);
    meFile->setObjectName(QStringLiteral("meFile"));
    v1->addWidget(meFile, 1);
    cbAnalyze = new QCheckBox(tr("Start backlinks analysis automatically."), p1);
    cbAnalyze->setObjectName(QStringLiteral("cbAnalyze"));
    cbAnalyze->setChecked(true);
    v1->addWidget(cbAnalyze);
    AddPage(p1);

    connect(b1, &QPushButton::clicked, this, [home] {
        OpenInHTMLBrowser(SignInURL() + QStringLiteral("/ServiceLogin?sacu=1&continue=%1&followup=%1").arg(home));
    });
    connect(b2, &QPushButton::clicked, this, [home] {
        const QString hl = g_Language == 2 ? QStringLiteral("de") : g_Language == 3 ? QStringLiteral("fr")
                                         : g_Language == 4 ? QStringLiteral("es") : QStringLiteral("en");
        const QString root = CurrentProject ? ExtractRootURL(CurrentProject->URL) : QString();
        OpenInHTMLBrowser(ConsoleURL() + QStringLiteral("/webmasters/tools/external-links-domain?hl=%1&siteUrl=%2")
                                             .arg(hl, root));
    });
    connect(b3, &QPushButton::clicked, this, [this] {
        const QString file = AskFile(this);
        if (!file.isEmpty())
            lblFile->setText(file);
    });
    resize(600, 480);
}

bool TfrmGoogleWebToolsImport::ReadFile()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    NextButton()->setEnabled(false);
    bool ok = false;
    try {
        if (lblFile->text().isEmpty())
            throw vx::Error(tr("Choose the downloaded backlinks file first (Step 3)."));
        // The first field of each line after the header: several fields are
        // never taken as one address.
        for (const QString &url : WebmasterConsoleURLs(LoadBacklinkFileLines(lblFile->text())))
            meFile->appendPlainText(url);
        ok = true;
    } catch (const vx::Error &e) {
        QApplication::restoreOverrideCursor();
        NextButton()->setEnabled(true);
        ShowViewWarning(this, e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    NextButton()->setEnabled(true);
    return ok;
}

int TfrmGoogleWebToolsImport::GoForward()
{
    if (ActivePageIndex() == 0)
        return ReadFile() ? 1 : 0;
    return TfrmWizardTemplate::GoForward();
}

bool ImportWebmasterToolsLinks(QStringList &ALines, bool &AAnalyse, QWidget *AParent)
{
    auto wizard = std::make_unique<TfrmGoogleWebToolsImport>(AParent);
    if (wizard->exec() != QDialog::Accepted)
        return false;
    ALines = wizard->meFile->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    AAnalyse = wizard->cbAnalyze->isChecked();
    return true;
}
