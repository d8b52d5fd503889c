#pragma once
// The about box: program and database version, logo, rights notice and the
// links to the product's web site and support page.
#include <QDialog>
#include <QString>

namespace Ui {
class TfrmAbout;
}
class TFormLang;

// The logo resource for a window's pixel density (dots per inch) and the
// density factor it is drawn for.
struct TAboutLogo
{
    QString Resource;
    qreal Scale;
};
TAboutLogo AboutLogoFor(qreal ADotsPerInch);

// The installed engine database's version: the value "DB" of the settings,
// empty when missing.
QString InstalledDatabaseVersion();

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    Ui::TfrmAbout *ui;
    // The resource of the logo shown.
    QString LogoResource() const { return m_logo; }

protected:
    void showEvent(QShowEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void setLink(class QLabel *label, const QString &text, bool visited);
    void openLink(class QLabel *label, const QString &addressKey);
    void keepInsideWorkArea();
    void loadLogo();

    TFormLang *m_lang;
    QString m_logo;
    QString m_versionText, m_copyrightText, m_visitText, m_supportText;
    bool m_visitedWebsite = false, m_visitedSupport = false;
    bool m_placing = false;
};

// Shows the about box modally over AParent.
void ShowAboutBox(QWidget *AParent);

// A frame kept at least AMargin pixels inside the work area on every side
// (a frame larger than the area keeps its top left corner inside).
QRect KeepInside(const QRect &AFrame, const QRect &AWorkArea, int AMargin = 10);
