#pragma once
// The options dialog: the global settings on eleven pages (the last, the
// addresses of outside services the program ships without), the default weights
// and importances of the check items, the proxy list, the event sounds and
// the projects folder, which it can move with its contents. The controls get
// their values when the dialog opens; the values are stored only on OK.
#include <QDialog>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QLineEdit;
class QStringListModel;
class TFormLang;
class TSiteAnalysisItem;
class TsviValueItem;

// Opens the dialog on page APage, stores the values on OK.
// True when it was closed with OK. A failure while storing the defaults tree
// or the proxy list raises vx::Error (the settings before it are stored).
bool ShowOptionsDialog(int APage);

// How the "Ratings" page names a check item: the analysis catalogue sets its
// title, its category and its factory importance (and must leave the
// defaults tree's values alone). The analysis feature registers it; without
// one an item shows its stored title, or its number.
using TRatingItemInitializer = std::function<void(TsviValueItem *AItem)>;
void SetRatingItemInitializer(TRatingItemInitializer AProc);

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    enum TPage {
        pgGeneral, pgProjects, pgAdvanced, pgNetwork, pgRatings,
        pgBacklinks, pgSound, pgProxies, pgExternal, pgReports, pgServices, PageCount
    };
    enum class TMoveAnswer { Move, DontMove, Cancel };

    explicit TfrmOptions(QWidget *parent = nullptr);
    ~TfrmOptions() override;

    // Each control from its setting.
    void FillControls();
    // The controls into the settings, in the order the settings depend on
    // each other; the projects folder last (it may move the folder).
    // vx::Error when a file of the settings cannot be written.
    void StoreValues();
    // "Restore default settings": the controls only.
    void RestoreDefaults();

    int ActivePage() const;
    void SetActivePage(int APage);

    TSiteAnalysisItem *TempRating() const { return FTempRating.get(); }
    QAbstractItemModel *RatingsModel() const;

    // What the dialog asks the user; tests replace them and put the defaults back.
    static std::function<QString(QWidget *AParent, const QString &AStart)> ChooseFolder;
    // ASave: a file to write; AFilter in QFileDialog's form.
    static std::function<QString(QWidget *AParent, const QString &AStart, const QString &AFilter,
                                 bool ASave)> ChooseFile;
    static std::function<TMoveAnswer(QWidget *AParent, const QString &ATitle, const QString &AText,
                                     const QString &AMove, const QString &ADontMove)> AskMoveFolder;
    static std::function<void(QWidget *AParent, const QString &AText)> ShowWarning;
    static void RestoreDefaultPrompts();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    struct Pages;
    class TRatingsModel;

    QString Tr(const char *key, const QString &fallback) const;
    void RetranslatePageList();
    void UpdateControls();
    // The "Service Addresses" page's field of a service.
    QLineEdit *serviceField(const char *AName) const;
    void FillWebFiles(const QStringList &AKnown, const QStringList &AValid);
    QStringList WebFiles(bool ACheckedOnly) const;
    void FillRatings(bool AKeepValues);
    void RatingSelected();
    void RatingEdited();
    void FillSoundList();
    void SoundChosen();
    void StoreProjectsFolder();
    void MoveProjectsFolder(const QString &ATarget);

    void btnOKClick();
    void btnOpenClick();
    void btnAddClick();
    void btnReplaceClick();
    void btnDeleteClick();
    void btnWinEinlesenClick();
    void btnBrowseSoundClick();
    void btnTestSoundClick();
    void btnSaveProxiesClick();
    void btnLoadProxiesClick();
    void SelectProgram(bool AEditor);

    std::unique_ptr<Pages> ui;
    TFormLang *FLang;
    QStringListModel *FPageList = nullptr;
    TRatingsModel *FRatings = nullptr;
    QStringListModel *FEvents = nullptr;
    std::unique_ptr<TSiteAnalysisItem> FTempRating;
    QStringList FTempSounds;
    QString FTempSoundDir;
    bool FLoadingSound = false;
    bool FUpdatingRating = false;
};
