#pragma once
// The social bookmarks browser: a web view of its own profile in which the
// user visits bookmarking sites. A script on every frame reports the submit
// of a form with a password field; the view offers to keep the login as an
// account (or to update the changed password of an account of the same
// origin), and fills the login forms of a site it keeps an account for: of
// the same origin only, asking which account when there are several, and
// only on the user's own click when several forms could take it.
#include "core/ztBaseForm.h"
#include "offpage/ztFavorites.h"
#include "offpage/ztSocialLogin.h"
#include "offpage/ztSelectAccount.h"
#include "offpage/ztSocialStorage.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVariantList>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTimer;
class QToolBar;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class TFormLang;

// The object the page script talks to (through the web channel, in the
// script's own world, which the page's scripts cannot reach).
class TSocialLoginBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void formSubmitted(const QString &url, const QString &title, const QString &description,
                                   const QVariantList &inputs);
    Q_INVOKABLE void loginFormsFound(const QString &token, const QString &url, const QString &origin,
                                     const QVariantList &forms);
signals:
    void submitted(const QString &url, const QString &title, const QString &description,
                   const QList<TFormInput> &inputs);
    void formsFound(const QString &token, const QString &url, const QString &origin,
                    const QList<QList<TFormInput>> &forms);
    // To the page: the frame of that token and origin fills its forms.
    void fillForm(const QString &token, const QString &origin, const QVariantList &fills, bool onClick);
};

class TfrmSocialBookmarks : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;
    static constexpr int kView = 13;
    static constexpr int kPromptMs = 15000;
    static constexpr int kMaxAddresses = 50;
    static constexpr int kMaxHistory = 300;

    explicit TfrmSocialBookmarks(QWidget *parent = nullptr);
    ~TfrmSocialBookmarks() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override { return true; }

    void Navigate(const QString &AURL);
    // The login of a submitted form (the page script's report).
    void CaptureLogin(const QString &AURL, const QString &ATitle, const QString &ADescription,
                      const QList<TFormInput> &AInputs);
    // A frame with login forms was loaded: fill them from the store.
    void AutoFillLogin(const QString &AToken, const QString &AURL, const QString &AOrigin,
                       const QList<QList<TFormInput>> &AForms);
    void FillFormWithAccount(const QString &AToken, const QString &AURL, const QString &AOrigin,
                             const QList<QList<TFormInput>> &AForms, TSocialAccount *AAccount);
    void AskCreatePassword(TSocialAccount *AAccount);
    void AskUpdatePassword(TSocialAccount *AAccount, const QString &APassword);

    // State, for the window's tests.
    TSocialAccount *PendingAccount() const { return m_pending.get(); }
    TSocialAccount *PendingUpdate() const { return m_updateAccount; }
    int CaptureCount() const { return m_captures; }
    TfrmSelectAccount *Chooser() const { return m_chooser; }
    const QList<THistoryEntry> &History() const { return m_history; }
    QWebEngineView *Browser() const { return wbBrowser; }
    // The profile of this browser: cookies and logins of its own.
    static QWebEngineProfile *Profile();

    QToolBar *tbBrowser = nullptr;
    QComboBox *cbAddress = nullptr;
    QWebEngineView *wbBrowser = nullptr;
    QMainWindow *pnlBrowser = nullptr;
    TfrmFavorites *frmFavorites = nullptr;
    QFrame *pnlCreate = nullptr, *pnlUpdate = nullptr;
    QLabel *lblCreate = nullptr, *lblUpdate = nullptr, *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *btnNever = nullptr, *btnCreate = nullptr, *btnNotNow = nullptr;
    QPushButton *btnUpdate = nullptr, *btnNotNowUpdate = nullptr;
    QTimer *tmrCreate = nullptr, *tmrUpdate = nullptr;
    QAction *acBack, *acForward, *acRefresh, *acGo, *acStop, *acViewAccounts;

private:
    void createActions();
    void buildWidgets();
    void setUpPage();
    void updateActions();
    void discardPending();
    void hideCreateBar();
    void hideUpdateBar();
    void saveStore();
    void rememberAddress(const QString &AURL);
    void addHistory(const QString &AURL, const QString &ATitle);
    void reportUnreadablePasswords();

    std::unique_ptr<TFormLang> m_lang;
    TSocialLoginBridge *m_bridge;
    QWebChannel *m_channel = nullptr;
    std::unique_ptr<TSocialAccount> m_pending;
    QPointer<TSocialAccount> m_updateAccount;
    QString m_updatePassword;
    QPointer<TfrmSelectAccount> m_chooser;
    QList<THistoryEntry> m_history;
    QString m_lastCapture;
    QElapsedTimer m_lastCaptureTime;
    int m_captures = 0;
    bool m_loading = false;
    bool m_unreadableReported = false;
};

// The one view, made by the main window's view factory; null before.
extern TfrmSocialBookmarks *frmSocialBookmarks;
