/*
 * Edits the global SiteMap options in a modal dialog. The constructor copies them into the
 * controls, UpdateControls keeps dependent controls in step while the user works, and accept
 * writes everything back, so Cancel leaves the options as they were. The window placement is
 * loaded and saved under one key, whichever way the dialog ends.
 */
#include "sitetools/ztSiteMapCustomize.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "ui_ztSiteMapCustomize.h"

#include <QFileDialog>
#include <QFileInfo>

std::function<QString(QWidget *, const QString &, const QString &)> TfrmSiteMapSettings::AskOpenFile =
    [](QWidget *AParent, const QString &AStart, const QString &AFilter) {
        return QFileDialog::getOpenFileName(AParent, QString(), AStart, AFilter);
    };

TfrmSiteMapSettings::TfrmSiteMapSettings(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSiteMapSettings>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmSiteMapSettings"));
    FLang->Apply();
    LoadFormPlacement(this, QStringLiteral("Tools\\Site Map\\Customize"));

    ui->edTemplate->setText(SiteMapTemplateFile);
    ui->edCSS->setText(SiteMapCSSFile);
    ui->chbRelativeURLs->setChecked(SiteMapRelativeURLs);
    ui->chbShowTitle->setChecked(SiteMapShowTitle);
    ui->chbShowDescription->setChecked(SiteMapShowDescription);
    ui->chbShowURL->setChecked(SiteMapShowURL);
    ui->chbShowContent->setChecked(SiteMapShowContent);
    ui->seContentLength->setValue(SiteMapContentLength);
    ui->chbLinkTitle->setChecked(SiteMapLinkTitle);
    ui->chbLinkDescription->setChecked(SiteMapLinkDescription);
    ui->chbLinkURL->setChecked(SiteMapLinkURL);
    ui->chbLinkContent->setChecked(SiteMapLinkContent);
    // Called directly because the toggled signals are connected only below, and setChecked emits
    // nothing when the state stays the same.
    UpdateControls();

    for (QCheckBox *box : {ui->chbShowTitle, ui->chbShowDescription, ui->chbShowURL, ui->chbShowContent})
        connect(box, &QCheckBox::toggled, this, &TfrmSiteMapSettings::UpdateControls);
    connect(ui->btnTemplate, &QPushButton::clicked, this, [this] { Choose(true); });
    connect(ui->btnCSS, &QPushButton::clicked, this, [this] { Choose(false); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSiteMapSettings::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSiteMapSettings::~TfrmSiteMapSettings()
{
    // Done in the destructor body, while the dialog and its controls still exist, so it covers
    // both OK and Cancel.
    SaveFormPlacement(this, QStringLiteral("Tools\\Site Map\\Customize"));
}

void TfrmSiteMapSettings::UpdateControls()
{
    const std::pair<QCheckBox *, QCheckBox *> pairs[] = {{ui->chbShowTitle, ui->chbLinkTitle},
                                                          {ui->chbShowDescription, ui->chbLinkDescription},
                                                          {ui->chbShowURL, ui->chbLinkURL},
                                                          {ui->chbShowContent, ui->chbLinkContent}};
    // Works one way: clearing ShowURL clears LinkURL, and ticking ShowURL again leaves LinkURL
    // clear until the user sets it. This also applies on loading, so a stored link whose part is
    // not shown opens unticked.
    for (const auto &[shown, linked] : pairs)
        if (!shown->isChecked())
            linked->setChecked(false);
    const bool sample = ui->chbShowContent->isChecked();
    ui->seContentLength->setEnabled(sample);
    ui->lblContentLength->setEnabled(sample);
}

void TfrmSiteMapSettings::Choose(bool ATemplate)
{
    QLineEdit *edit = ATemplate ? ui->edTemplate : ui->edCSS;
    const QString filter = ATemplate ? FLang->Tr(QStringLiteral("IDS_HTMLFilter"),
                                                 QStringLiteral("HTML Files (*.htm *.html);;All Files (*)"))
                                     : FLang->Tr(QStringLiteral("IDS_CSSFilter"),
                                                 QStringLiteral("CSS Files (*.css);;All Files (*)"));
    // A path that does not exist is not offered as the start; the dialog then picks its own
    // folder.
    const QString start = QFileInfo::exists(edit->text()) ? edit->text() : QString();
    const QString file = AskOpenFile(this, start, filter);
    // Cancelling gives an empty name and keeps the path already in the field. A chosen file
    // changes only the field; the option waits for accept.
    if (!file.isEmpty())
        edit->setText(file);
}

void TfrmSiteMapSettings::accept()
{
    // Trimmed, so a field holding only spaces is stored as empty. The base accept comes last, so
    // the options are complete before the dialog closes.
    SiteMapTemplateFile = ui->edTemplate->text().trimmed();
    SiteMapCSSFile = ui->edCSS->text().trimmed();
    SiteMapRelativeURLs = ui->chbRelativeURLs->isChecked();
    SiteMapShowTitle = ui->chbShowTitle->isChecked();
    SiteMapShowDescription = ui->chbShowDescription->isChecked();
    SiteMapShowURL = ui->chbShowURL->isChecked();
    SiteMapShowContent = ui->chbShowContent->isChecked();
    SiteMapContentLength = ui->seContentLength->value();
    SiteMapLinkTitle = ui->chbLinkTitle->isChecked();
    SiteMapLinkDescription = ui->chbLinkDescription->isChecked();
    SiteMapLinkURL = ui->chbLinkURL->isChecked();
    SiteMapLinkContent = ui->chbLinkContent->isChecked();
    QDialog::accept();
}

bool ShowSiteMapSettings(QWidget *AParent)
{
    TfrmSiteMapSettings dialog(AParent);
    // Accepted is reached through accept, so true means the globals hold the new values; Esc or
    // closing the window gives false.
    return dialog.exec() == QDialog::Accepted;
}
