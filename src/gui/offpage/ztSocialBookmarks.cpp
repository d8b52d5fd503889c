/*
 * Runs a web browser view that offers to store the logins typed into pages and fills them in
 * again. A script injected into the pages reports over the web channel to the bridge, whose
 * signals reach CaptureLogin for a submitted form and AutoFillLogin for login forms found. A
 * captured login waits behind a timed bar and does not enter the store until the user agrees.
 * Filling goes back through the bridge's fillForm signal with the token and origin of the
 * reporting document. SocialStorage may be null, so the code that uses it tests it first.
 */
#include "offpage/ztSocialBookmarks.h"

#include "core/ztFormLang.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUserPrompts.h"
#include "offpage/ztSelectAccount.h"
#include "offpage/ztSocialIcons.h"
#include "offpage/ztSocialStorage.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/SilentWebPage.h"
#include "web/ThisAndThat.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Points to the view created last; the destructor clears it, but leaves it alone if another view
// has taken its place.
TfrmSocialBookmarks *frmSocialBookmarks = nullptr;

namespace {

const QString kSocialBookmarksSection = QStringLiteral("Tools\\Social Bookmarks");
// The script's world: apart from the page's own scripts, which never see the
// channel, the values it carries or the listeners it sets.
constexpr int kScriptWorld = QWebEngineScript::ApplicationWorld;

// Runs once per document in every frame; where the channel is at hand (the
// top frame) it looks after its own document and those of its frames of the
// same origin, also frames loaded later. Reports the submit of a form that has
// a password input (one listener per document, so one report per submit) and
// the forms a document can log in with; fills the forms when the view answers
// for that document's token and origin. Values arrive as channel data, never
// as script text. Frames of other origins are left alone.
const char *const kLoginScript = R"JS(
(function () {
  if (window.__vxSocialLogin || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  window.__vxSocialLogin = true;
  function inputElements(form) {
    var list = [];
    for (var i = 0; i < form.elements.length; i++)
      if (form.elements[i].tagName === 'INPUT') list.push(form.elements[i]);
    return list;
  }
  function describe(form, withValues) {
    return inputElements(form).map(function (e) {
      return {type: (e.type || 'text'), name: (e.getAttribute('name') || ''), id: (e.id || ''),
              value: withValues ? (e.value || '') : ''};
    });
  }
  function hasPassword(form) {
    return inputElements(form).some(function (e) { return (e.type || '').toLowerCase() === 'password'; });
  }
  function passwordForms(doc) {
    return Array.prototype.filter.call(doc.forms, hasPassword);
  }
  function metaDescription(doc) {
    var metas = doc.getElementsByTagName('meta');
    for (var i = 0; i < metas.length; i++)
      if ((metas[i].getAttribute('name') || '').toLowerCase() === 'description')
        return metas[i].getAttribute('content') || '';
    return '';
  }
  function newToken() {
    return Math.random().toString(36).slice(2) + '-' + Date.now().toString(36);
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.socialLogin;
    var documents = [];
    function attach(win) {
      var doc;
      try {
        if (!win || win.location.origin !== location.origin) return;
        doc = win.document;
      } catch (e) {
        return;
      }
      if (!doc || documents.some(function (d) { return d.doc === doc; })) return;
      var entry = {doc: doc, win: win, token: newToken()};
      documents.push(entry);
      win.addEventListener('submit', function (ev) {
        var form = ev.target;
        if (form && form.tagName === 'FORM' && hasPassword(form))
          bridge.formSubmitted(win.location.href, doc.title, metaDescription(doc), describe(form, true));
      }, true);
      doc.addEventListener('load', function (ev) {
        var t = ev.target;
        if (t && (t.tagName === 'IFRAME' || t.tagName === 'FRAME')) attach(t.contentWindow);
      }, true);
      var frames = doc.querySelectorAll('iframe, frame');
      for (var i = 0; i < frames.length; i++) {
        try {
          if (frames[i].contentDocument && frames[i].contentDocument.readyState === 'complete')
            attach(frames[i].contentWindow);
        } catch (e) {}
      }
      var forms = passwordForms(doc);
      if (forms.length)
        bridge.loginFormsFound(entry.token, win.location.href, win.location.origin,
                               forms.map(function (f) { return describe(f, false); }));
    }
    bridge.fillForm.connect(function (tok, origin, fills, onClick) {
      var entry = documents.filter(function (d) { return d.token === tok; })[0];
      if (!entry) return;
      try {
        if (entry.win.location.origin !== origin || entry.win.document !== entry.doc) return;
      } catch (e) {
        return;
      }
      var forms = passwordForms(entry.doc);
      fills.forEach(function (fill) {
        var form = forms[fill.form];
        if (!form) return;
        var inputs = inputElements(form);
        var apply = function () {
          fill.values.forEach(function (pair) {
            var el = inputs[pair[0]];
            if (!el) return;
            el.value = pair[1];
            el.dispatchEvent(new Event('input', {bubbles: true}));
            el.dispatchEvent(new Event('change', {bubbles: true}));
          });
        };
        if (!onClick) {
          apply();
          return;
        }
        // Only the user's own click: one that a script of the page makes
        // (element.click(), dispatchEvent) is not trusted, and this world's
        // view of the event cannot be forged from the page's.
        var onUserClick = function (ev) {
          if (!ev.isTrusted) return;
          form.removeEventListener('click', onUserClick, true);
          apply();
        };
        form.addEventListener('click', onUserClick, true);
      });
    });
    attach(window);
  });
})();
)JS";

QList<TFormInput> inputsOf(const QVariantList &AList)
{
    // The order of the list is kept, because the script later finds an input by its position in
    // the form. A missing key yields an empty string.
    QList<TFormInput> inputs;
    for (const QVariant &v : AList) {
        const QVariantMap m = v.toMap();
        inputs.append({m.value(QStringLiteral("type")).toString(), m.value(QStringLiteral("name")).toString(),
                       m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("value")).toString()});
    }
    return inputs;
}

QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// --- the bridge ------------------------------------------------------------

void TSocialLoginBridge::formSubmitted(const QString &url, const QString &title, const QString &description,
                                       const QVariantList &inputs)
{
    emit submitted(url, title, description, inputsOf(inputs));
}

void TSocialLoginBridge::loginFormsFound(const QString &token, const QString &url, const QString &origin,
                                         const QVariantList &forms)
{
    // The outer index is the form's number among the password forms of the document; the script
    // looks a form up by such a number when it fills.
    QList<QList<TFormInput>> list;
    for (const QVariant &form : forms)
        list.append(inputsOf(form.toList()));
    emit formsFound(token, url, origin, list);
}

// --- the view --------------------------------------------------------------

QWebEngineProfile *TfrmSocialBookmarks::Profile()
{
    return vx::web::namedProfile(QStringLiteral("SocialBookmarks"));
}

TfrmSocialBookmarks::TfrmSocialBookmarks(QWidget *parent)
    : TZTCustomForm(parent), m_bridge(new TSocialLoginBridge(this))
{
    setObjectName(QStringLiteral("frmSocialBookmarks"));
    setWindowTitle(QStringLiteral("Tools: Social Websites"));
    frmSocialBookmarks = this;
    // The order matters: the toolbar made by buildWidgets takes the actions, and setUpPage needs
    // the web view that buildWidgets creates. The bridge is connected after m_lang exists, since
    // the prompts its signals lead to ask m_lang for their texts.
    createActions();
    buildWidgets();
    setUpPage();
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmSocialBookmarks"));
    m_lang->Apply();
    connect(m_bridge, &TSocialLoginBridge::submitted, this, &TfrmSocialBookmarks::CaptureLogin);
    connect(m_bridge, &TSocialLoginBridge::formsFound, this, &TfrmSocialBookmarks::AutoFillLogin);
    updateActions();
}

TfrmSocialBookmarks::~TfrmSocialBookmarks()
{
    // The chooser's callback holds this view, so the chooser goes first rather than later with the
    // other child widgets.
    if (m_chooser)
        delete m_chooser.data();
    if (frmSocialBookmarks == this)
        frmSocialBookmarks = nullptr;
}

void TfrmSocialBookmarks::createActions()
{
    // Adding the action to the widget itself makes its shortcut work, and the context limits it to
    // the focus being within this view. The reference parameter lets the helper set the member
    // pointer.
    auto make = [this](QAction *&AAction, const char *AName, const char *ACaption, QStyle::StandardPixmap AIcon) {
        AAction = new QAction(style()->standardIcon(AIcon), QLatin1String(ACaption), this);
        AAction->setObjectName(QLatin1String(AName));
        AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(AAction);
    };
    make(acBack, "acBack", "Back", QStyle::SP_ArrowBack);
    acBack->setShortcut(QKeySequence::Back);
    make(acForward, "acForward", "Forward", QStyle::SP_ArrowForward);
    acForward->setShortcut(QKeySequence::Forward);
    make(acRefresh, "acRefresh", "Refresh", QStyle::SP_BrowserReload);
    acRefresh->setShortcut(QKeySequence::Refresh);
    make(acGo, "acGo", "Go", QStyle::SP_DialogOkButton);
    make(acStop, "acStop", "Stop", QStyle::SP_BrowserStop);
    acStop->setShortcut(QKeySequence(Qt::Key_Escape));
    make(acViewAccounts, "acViewAccounts", "Favorites", QStyle::SP_DirHomeIcon);
    acViewAccounts->setCheckable(true);

    // Browser commands fail quietly on a page that is gone.
    connect(acBack, &QAction::triggered, this, [this] { wbBrowser->back(); });
    connect(acForward, &QAction::triggered, this, [this] { wbBrowser->forward(); });
    connect(acRefresh, &QAction::triggered, this, [this] { wbBrowser->reload(); });
    connect(acStop, &QAction::triggered, this, [this] { wbBrowser->stop(); });
    connect(acGo, &QAction::triggered, this, [this] { Navigate(cbAddress->currentText()); });
    // Runs for a click and also when the dock's own visibility change or LoadSettings alters the
    // check mark. The account list is reloaded at each showing.
    connect(acViewAccounts, &QAction::toggled, this, [this](bool AOn) {
        frmFavorites->setVisible(AOn);
        if (AOn) {
            // A dock 250 pixels wide is asked to grow to 380, while one of 500 keeps its width.
            pnlBrowser->resizeDocks({frmFavorites}, {qMax(frmFavorites->width(), 380)}, Qt::Horizontal);
            frmFavorites->LoadAccounts();
            frmFavorites->raise();
        }
    });
}

void TfrmSocialBookmarks::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbBrowser = new QToolBar(this);
    tbBrowser->setObjectName(QStringLiteral("tbBrowser"));
    tbBrowser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbBrowser->addAction(acBack);
    tbBrowser->addAction(acForward);
    tbBrowser->addAction(acRefresh);
    cbAddress = new QComboBox(tbBrowser);
    cbAddress->setObjectName(QStringLiteral("cbAddress"));
    cbAddress->setEditable(true);
    // The box does not insert typed text by itself; rememberAddress maintains the list, so its
    // order and limit hold.
    cbAddress->setInsertPolicy(QComboBox::NoInsert);
    cbAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbAddress->setMinimumContentsLength(30);
    tbBrowser->addWidget(cbAddress);
    tbBrowser->addAction(acGo);
    tbBrowser->addAction(acStop);
    tbBrowser->addSeparator();
    tbBrowser->addAction(acViewAccounts);
    layout->addWidget(tbBrowser);
    connect(cbAddress->lineEdit(), &QLineEdit::returnPressed, acGo, &QAction::trigger);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so the index changes
    // in rememberAddress do not start a load.
    connect(cbAddress, &QComboBox::activated, this, [this](int AIndex) { Navigate(cbAddress->itemText(AIndex)); });

    // Builds one of the two prompt bars, hidden at first, and returns its row so that the caller
    // can append fields and buttons after the label.
    auto bar = [this, layout](QFrame *&AFrame, const char *AName, QLabel *&ALabel, const char *ALabelName) {
        AFrame = new QFrame(this);
        AFrame->setObjectName(QLatin1String(AName));
        AFrame->setFrameShape(QFrame::StyledPanel);
        AFrame->setAutoFillBackground(true);
        AFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        QPalette pal = AFrame->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
        AFrame->setPalette(pal);
        auto *row = new QHBoxLayout(AFrame);
        row->setContentsMargins(8, 4, 8, 4);
        ALabel = new QLabel(AFrame);
        ALabel->setObjectName(QLatin1String(ALabelName));
        ALabel->setTextFormat(Qt::PlainText); // the user name comes from the page
        row->addWidget(ALabel, 1);
        AFrame->hide();
        layout->addWidget(AFrame);
        return row;
    };
    auto button = [](QWidget *AParent, QPushButton *&AButton, const char *AName, const char *AText) {
        AButton = new QPushButton(QLatin1String(AText), AParent);
        AButton->setObjectName(QLatin1String(AName));
        return AButton;
    };
    QHBoxLayout *create = bar(pnlCreate, "pnlCreate", lblCreate, "lblCreate");
    lblName = new QLabel(QStringLiteral("&Name:"), pnlCreate);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(pnlCreate);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(180);
    lblName->setBuddy(edtName);
    create->addWidget(lblName);
    create->addWidget(edtName);
    create->addWidget(button(pnlCreate, btnNever, "btnNever", "Never for this site"));
    create->addWidget(button(pnlCreate, btnCreate, "btnCreate", "Create password"));
    create->addWidget(button(pnlCreate, btnNotNow, "btnNotNow", "Not now"));
    btnCreate->setDefault(true);
    QHBoxLayout *update = bar(pnlUpdate, "pnlUpdate", lblUpdate, "lblUpdate");
    update->addWidget(button(pnlUpdate, btnUpdate, "btnUpdate", "Update password"));
    update->addWidget(button(pnlUpdate, btnNotNowUpdate, "btnNotNowUpdate", "Not now"));

    // The page, with the favorites docked beside it.
    pnlBrowser = new QMainWindow(this);
    pnlBrowser->setWindowFlags(Qt::Widget); // a panel inside the view, not a window of its own
    pnlBrowser->setObjectName(QStringLiteral("pnlBrowser"));
    wbBrowser = new QWebEngineView(pnlBrowser);
    wbBrowser->setObjectName(QStringLiteral("wbBrowser"));
    pnlBrowser->setCentralWidget(wbBrowser);
    frmFavorites = new TfrmFavorites(pnlBrowser);
    pnlBrowser->addDockWidget(Qt::RightDockWidgetArea, frmFavorites);
    frmFavorites->hide();
    layout->addWidget(pnlBrowser, 1);
    // isHidden tells whether the dock itself was hidden, while AVisible also turns false when the
    // whole view disappears. In that case isHidden is still false, so the check mark stays on;
    // closing the dock makes it true and clears the mark.
    connect(frmFavorites, &QDockWidget::visibilityChanged, this, [this](bool AVisible) {
        if (!frmFavorites->isHidden() || !AVisible)
            acViewAccounts->setChecked(!frmFavorites->isHidden());
    });
    connect(frmFavorites, &TfrmFavorites::NavigateRequested, this, &TfrmSocialBookmarks::Navigate);

    tmrCreate = new QTimer(this);
    tmrCreate->setObjectName(QStringLiteral("tmrCreate"));
    // Single shot: an unanswered bar counts as Not now once, and start on a running timer begins
    // the period anew for a later prompt.
    tmrCreate->setSingleShot(true);
    tmrCreate->setInterval(kPromptMs);
    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setSingleShot(true);
    tmrUpdate->setInterval(kPromptMs);

    connect(btnCreate, &QPushButton::clicked, this, [this] {
        hideCreateBar();
        if (!m_pending || !SocialStorage) {
            discardPending();
            return;
        }
        const QString name = edtName->text().trimmed();
        // An emptied name field leaves the page title that CaptureLogin gave the account.
        if (!name.isEmpty())
            m_pending->Name = name;
        // release gives up ownership before the account joins the collection; otherwise the next
        // discardPending would delete an account that is in the store.
        m_pending.release()->SetCollection(SocialStorage->SocialAccounts());
        frmFavorites->LoadAccounts();
        saveStore();
    });
    connect(btnNever, &QPushButton::clicked, this, [this] {
        hideCreateBar();
        if (m_pending && SocialStorage) {
            // The host is read before discardPending deletes the account that holds the address.
            // Later captures and fills ask the store through IsIgnored.
            const QString host = ExtractHostName(m_pending->URL());
            if (!host.isEmpty())
                SocialStorage->IgnoredSites()->Add(host);
            saveStore();
        }
        discardPending();
    });
    connect(btnNotNow, &QPushButton::clicked, this, [this] {
        hideCreateBar();
        discardPending();
    });
    connect(tmrCreate, &QTimer::timeout, this, [this] {
        hideCreateBar();
        discardPending();
    });
    connect(btnUpdate, &QPushButton::clicked, this, [this] {
        hideUpdateBar();
        // The bar does not block the view, so the account may have left the collection while it
        // was shown; then the new password is dropped.
        if (m_updateAccount && SocialStorage && SocialStorage->SocialAccounts()->IndexOf(m_updateAccount) >= 0) {
            m_updateAccount->SetPassword(m_updatePassword);
            saveStore();
        }
        // The password is forgotten on each way out of the bar, be it stored, declined or timed
        // out.
        m_updateAccount.clear();
        m_updatePassword.clear();
    });
    auto forgetUpdate = [this] {
        hideUpdateBar();
        m_updateAccount.clear();
        m_updatePassword.clear();
    };
    connect(btnNotNowUpdate, &QPushButton::clicked, this, forgetUpdate);
    connect(tmrUpdate, &QTimer::timeout, this, forgetUpdate);
}

void TfrmSocialBookmarks::setUpPage()
{
    auto *page = new vx::web::SilentWebPage(Profile(), wbBrowser);
    wbBrowser->setPage(page);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // Pages from local files get neither other local files nor remote addresses.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    m_channel = new QWebChannel(page);
    // The script looks the bridge up under this very name, as channel.objects.socialLogin, and
    // finds it because channel and script share one world.
    m_channel->registerObject(QStringLiteral("socialLogin"), m_bridge);
    page->setWebChannel(m_channel, kScriptWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("vxSocialLogin"));
    // At this point the document's elements exist, so the script can search its forms at once
    // without waiting for images to load.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(kScriptWorld);
    script.setRunsOnSubFrames(true);
    // The library text has to come first, because the login script creates a QWebChannel from it
    // as soon as it runs.
    script.setSourceCode(webChannelScript() + QLatin1String(kLoginScript));
    page->scripts().insert(script);

    // Redirects and links pass here too, so the address box follows the page and not just what was
    // typed.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &AUrl) {
        rememberAddress(AUrl.toString());
        updateActions();
    });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        updateActions();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool AOk) {
        m_loading = false;
        if (AOk)
            addHistory(wbBrowser->url().toString(), wbBrowser->title());
        updateActions();
    });
    // Links that ask for a window of their own open here: the view is the browser.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [page](QWebEngineNewWindowRequest &ARequest) { ARequest.openIn(page); });
    connect(page, &QWebEnginePage::linkHovered, this, [](const QString &AUrl) {
        if (frmMain)
            frmMain->SetStatusText(0, AUrl);
    });
}

void TfrmSocialBookmarks::updateActions()
{
    // Refresh needs a page with an address that is not loading, and Stop is enabled exactly while
    // m_loading is true. The load signals set that flag before they call this.
    QWebEngineHistory *history = wbBrowser->history();
    acBack->setEnabled(history->canGoBack());
    acForward->setEnabled(history->canGoForward());
    acRefresh->setEnabled(!wbBrowser->url().isEmpty() && !m_loading);
    acStop->setEnabled(m_loading);
}

void TfrmSocialBookmarks::Navigate(const QString &AURL)
{
    const QString text = AURL.trimmed();
    if (text.isEmpty())
        return;
    // fromUserInput completes what was typed: a bare host name gets the http scheme. A path to a
    // local file turns into a file address, which the scheme test below drops without a message.
    const QUrl url = QUrl::fromUserInput(text);
    // Pages only: no local files, no scripts typed as an address.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    wbBrowser->load(url);
}

void TfrmSocialBookmarks::rememberAddress(const QString &AURL)
{
    if (AURL.isEmpty() || AURL == QLatin1String("about:blank"))
        return;
    // An address already in the list moves to the top instead of appearing twice: with A, B, C in
    // the box, a visit to C gives C, A, B.
    const int old = cbAddress->findText(AURL);
    if (old >= 0)
        cbAddress->removeItem(old);
    cbAddress->insertItem(0, AURL);
    while (cbAddress->count() > kMaxAddresses)
        cbAddress->removeItem(cbAddress->count() - 1);
    cbAddress->setCurrentIndex(0);
}

void TfrmSocialBookmarks::addHistory(const QString &AURL, const QString &ATitle)
{
    if (AURL.isEmpty() || AURL == QLatin1String("about:blank"))
        return;
    // One entry per address, newest first: a repeated visit drops the old entry and puts one with
    // the present time and title in front.
    m_history.removeIf([&](const THistoryEntry &e) { return e.URL == AURL; });
    m_history.prepend({AURL, ATitle, QDateTime::currentDateTime()});
    while (m_history.size() > kMaxHistory)
        m_history.removeLast();
    frmFavorites->SetHistory(m_history);
}

bool TfrmSocialBookmarks::Attach(int AView)
{
    Q_UNUSED(AView);
    frmFavorites->LoadAccounts();
    reportUnreadablePasswords();
    return true;
}

void TfrmSocialBookmarks::reportUnreadablePasswords()
{
    // The warning appears once per view, though Attach may run again. With no unreadable passwords
    // the flag stays unset, so a later call counts anew.
    if (m_unreadableReported || !SocialStorage)
        return;
    const int n = SocialStorage->UnreadablePasswords();
    if (n == 0)
        return;
    m_unreadableReported = true;
    ShowViewWarning(this, m_lang->Tr(QStringLiteral("IDS_Unreadable"),
                                     QStringLiteral("%1 stored password(s) cannot be decrypted with your key; they "
                                                    "are not filled into forms. Enter them again in the account's "
                                                    "properties."))
                              .arg(n));
}

void TfrmSocialBookmarks::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kSocialBookmarksSection);
    const QStringList addresses = settings->value(QStringLiteral("Addresses")).toStringList();
    // rememberAddress puts each address in front, so reading backwards restores the order: saved
    // as A, B, C they are added as C, B, A.
    for (auto it = addresses.crbegin(); it != addresses.crend(); ++it)
        rememberAddress(*it);
    // Each insertion selected its entry; clearing the selection empties the box, so it does not
    // show an address that was not loaded.
    cbAddress->setCurrentIndex(-1);
    const int n = settings->beginReadArray(QStringLiteral("History"));
    for (int i = 0; i < qMin(n, int(kMaxHistory)); ++i) {
        settings->setArrayIndex(i);
        const QString url = settings->value(QStringLiteral("URL")).toString();
        if (!url.isEmpty())
            m_history.append({url, settings->value(QStringLiteral("Title")).toString(),
                              settings->value(QStringLiteral("Visited")).toDateTime()});
    }
    settings->endArray();
    frmFavorites->SetHistory(m_history);
    const QByteArray state = settings->value(QStringLiteral("Layout")).toByteArray();
    if (!state.isEmpty())
        pnlBrowser->restoreState(state);
    // restoreState may show or hide the dock, so the check mark is matched to it afterwards.
    acViewAccounts->setChecked(!frmFavorites->isHidden());
}

void TfrmSocialBookmarks::SaveSettings()
{
    QStringList addresses;
    for (int i = 0; i < cbAddress->count(); ++i)
        addresses << cbAddress->itemText(i);
    try {
        vx::updateSettings([&](QSettings &s) {
            s.beginGroup(kSocialBookmarksSection);
            s.setValue(QStringLiteral("Addresses"), addresses);
            // The old array is removed first, since a shorter one would leave the surplus entries
            // of the former in the settings.
            s.remove(QStringLiteral("History"));
            s.beginWriteArray(QStringLiteral("History"), int(m_history.size()));
            for (int i = 0; i < m_history.size(); ++i) {
                s.setArrayIndex(i);
                s.setValue(QStringLiteral("URL"), m_history[i].URL);
                s.setValue(QStringLiteral("Title"), m_history[i].Title);
                s.setValue(QStringLiteral("Visited"), m_history[i].Visited);
            }
            s.endArray();
            s.setValue(QStringLiteral("Layout"), pnlBrowser->saveState());
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // settings that cannot be written stay as they were
    }
}

void TfrmSocialBookmarks::saveStore()
{
    if (!SocialStorage)
        return;
    // A failed save is shown to the user and goes no further, so the callers carry on; the change
    // stays in memory.
    try {
        SocialStorage->SaveToFile();
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
    }
}

// --- capture -----------------------------------------------------------------

void TfrmSocialBookmarks::CaptureLogin(const QString &AURL, const QString &ATitle, const QString &ADescription,
                                       const QList<TFormInput> &AInputs)
{
    if (!SocialStorage)
        return;
    const auto login = CaptureLoginFields(AInputs);
    if (!login)
        return;
    // One submit, one capture: a page that sends its submit event twice
    // (a double click) is asked once.
    const QString key = AURL + QLatin1Char('\n') + login->UserName + QLatin1Char('\n') + login->Password;
    // Address, user name and password together identify a capture. The same three again after 500
    // ms are ignored, after 3 seconds they count as a new submit; a changed password passes at
    // once.
    if (key == m_lastCapture && m_lastCaptureTime.isValid() && m_lastCaptureTime.elapsed() < 2000)
        return;
    m_lastCapture = key;
    m_lastCaptureTime.start();
    ++m_captures;

    // A known account is handled before the ignore list is asked, so a site set to Never still
    // gets its stored accounts updated.
    if (TSocialAccount *account = FindAccount(SocialStorage, AURL, login->UserName)) {
        // An unreadable password cannot be compared, so it counts as changed. If the password is
        // the same, nothing is asked.
        if (account->PasswordUnreadable() || account->Password() != login->Password)
            AskUpdatePassword(account, login->Password);
        return;
    }
    if (SocialStorage->IsIgnored(AURL))
        return;
    // The account has no owner until AskCreatePassword puts it into m_pending at the end; a return
    // added in between would leak it.
    auto *account = new TSocialAccount;
    account->SetURL(AURL);
    account->Name = ATitle;
    account->UserName = login->UserName;
    account->UserNameField = login->UserNameField;
    account->SetPassword(login->Password);
    account->PasswordField = login->PasswordField;
    account->Created = vx::Now();
    account->Comments = ADescription;
    if (const auto cached = CachedFavIcon(AURL)) {
        account->FavIcon()->SetImage(*cached);
    } else {
        // The reply may come after the account was declined and deleted; the guarded pointer is
        // then null and the icon is dropped. While the account is still pending only its image
        // changes, and the save happens when Create password is pressed. An account already in the
        // collection needs the list reloaded and the store saved again.
        QPointer<TSocialAccount> target(account);
        FetchFavIconAsync(this, AURL, [this, target](const std::optional<QImage> &AIcon) {
            if (!target || !AIcon)
                return;
            target->FavIcon()->SetImage(*AIcon);
            if (SocialStorage && SocialStorage->SocialAccounts()->IndexOf(target) >= 0) {
                frmFavorites->LoadAccounts();
                saveStore();
            }
        });
    }
    AskCreatePassword(account);
}

void TfrmSocialBookmarks::AskCreatePassword(TSocialAccount *AAccount)
{
    // One account waits at a time: a newer capture deletes an unanswered one and takes over the
    // bar.
    discardPending();
    m_pending.reset(AAccount);
    // The text marks the name's place with %s, which arg does not know, so replace puts the user
    // name in.
    lblCreate->setText(m_lang->Tr(QStringLiteral("IDS_10"),
                                  QStringLiteral("Would you like to create a new password for \"%s\"?"))
                           .replace(QLatin1String("%s"), AAccount->UserName));
    edtName->setText(AAccount->Name);
    tmrCreate->start();
    pnlCreate->show();
}

void TfrmSocialBookmarks::AskUpdatePassword(TSocialAccount *AAccount, const QString &APassword)
{
    // The new password is kept beside the account and not written to it until Update password is
    // pressed. A later prompt overwrites both values and restarts the timer.
    m_updateAccount = AAccount;
    m_updatePassword = APassword;
    lblUpdate->setText(m_lang->Tr(QStringLiteral("IDS_11"),
                                  QStringLiteral("Would you like to update the password for \"%s\"?"))
                           .replace(QLatin1String("%s"), AAccount->UserName));
    tmrUpdate->start();
    pnlUpdate->show();
}

void TfrmSocialBookmarks::discardPending()
{
    m_pending.reset();
}

void TfrmSocialBookmarks::hideCreateBar()
{
    // The timer stops with the bar, so a prompt that was answered cannot time out afterwards.
    tmrCreate->stop();
    pnlCreate->hide();
}

void TfrmSocialBookmarks::hideUpdateBar()
{
    tmrUpdate->stop();
    pnlUpdate->hide();
}

// --- filling -------------------------------------------------------------------

void TfrmSocialBookmarks::AutoFillLogin(const QString &AToken, const QString &AURL, const QString &AOrigin,
                                        const QList<QList<TFormInput>> &AForms)
{
    if (!SocialStorage || SocialStorage->IsIgnored(AURL))
        return;
    TSocialAccountsArray accounts;
    // Accounts of the site are narrowed to those whose own address has the page's origin, since
    // FillFormWithAccount would refuse the others.
    for (TSocialAccount *account : AccountsOfSite(SocialStorage, AURL))
        if (SameOrigin(AURL, account->URL()))
            accounts << account;
    if (accounts.size() == 1) {
        FillFormWithAccount(AToken, AURL, AOrigin, AForms, accounts.first());
    } else if (accounts.size() > 1) {
        // An open chooser belongs to an earlier report, whose token it carries; it is closed so
        // that one chooser is left.
        if (m_chooser)
            m_chooser->close();
        m_chooser = SelectAccount(
            accounts,
            [this, AToken, AURL, AOrigin, AForms](TSocialAccount *AAccount) {
                // The chooser is not modal, so the account may have been removed before the click;
                // IndexOf is asked before the pointer is followed.
                if (SocialStorage && SocialStorage->SocialAccounts()->IndexOf(AAccount) >= 0)
                    FillFormWithAccount(AToken, AURL, AOrigin, AForms, AAccount);
            },
            wbBrowser);
    }
}

void TfrmSocialBookmarks::FillFormWithAccount(const QString &AToken, const QString &AURL, const QString &AOrigin,
                                              const QList<QList<TFormInput>> &AForms, TSocialAccount *AAccount)
{
    // Both the stored account and the origin reported by the script must match the page's address.
    // The script compares token and origin once more, so values are not filled after the frame has
    // moved to another document.
    if (!AAccount || !SameOrigin(AURL, AAccount->URL()) || !SameOrigin(AURL, AOrigin))
        return;
    const QList<TFormFill> plans = PlanFormFill(AForms, *AAccount);
    if (plans.isEmpty())
        return;
    // Each fill carries the number of the form and a list of pairs, position of the input and its
    // text. A pair of 2 and a name makes the script set the third input of that form.
    QVariantList fills;
    for (const TFormFill &plan : plans) {
        QVariantList values;
        for (const auto &value : plan.Values)
            values.append(QVariant(QVariantList{value.first, value.second}));
        fills.append(QVariantMap{{QStringLiteral("form"), plan.Form}, {QStringLiteral("values"), values}});
    }
    // The last argument decides the moment: with a single plan the script fills at once, with two
    // or more each form waits for the user's click inside it. The token picks the document that
    // answers; a script that does not know it ignores the signal.
    emit m_bridge->fillForm(AToken, AOrigin, fills, plans.size() > 1);
}
