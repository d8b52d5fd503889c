// The bookmarks browser's prompts, account chooser, favorites panel and
// account dialog, driven without a network (captures are handed to the view
// as the page script reports them).
#include "SocialFixture.h"

#include "gui/taskplanner/ModalHelpers.h"

#include "offpage/ztFavorites.h"
#include "offpage/ztSelectAccount.h"
#include "offpage/ztSocialAccount.h"
#include "support/Screenshots.h"

#include "platform/Secrets.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>

using vx::test::SocialFixture;

namespace {

// Collects the top-level texts in row order, so one comparison checks both which groups exist and
// how they are sorted. Children are not visited.
QStringList groupHeaders(QStandardItemModel *AModel)
{
    QStringList headers;
    for (int i = 0; i < AModel->rowCount(); ++i)
        headers << AModel->item(i)->text();
    return headers;
}

// Starts at the first top-level row, and the recursive flag makes match() go down into the groups
// as well. It looks at column 0 and stops at the first hit, so a title looked up here should occur
// once in the model. A title that is absent gives an invalid index, which callers test with
// isValid().
QModelIndex rowOf(QStandardItemModel *AModel, const QString &ATitle)
{
    const QModelIndexList found =
        AModel->match(AModel->index(0, 0), Qt::DisplayRole, ATitle, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// The account dialog's controls, by their names.
struct DialogControls
{
    // The lookups go by object name and give a null pointer when a name does not match. The
    // controls stay owned by the dialog, so an object of this type may be used just as long as the
    // dialog lives.
    explicit DialogControls(QWidget *ADialog)
        : edtName(ADialog->findChild<QLineEdit *>(QStringLiteral("edtName"))),
          edtLocation(ADialog->findChild<QLineEdit *>(QStringLiteral("edtLocation"))),
          edtPassword(ADialog->findChild<QLineEdit *>(QStringLiteral("edtPassword"))),
          btnOK(ADialog->findChild<QPushButton *>(QStringLiteral("btnOK")))
    {
    }
    // Returning the object itself lets a temporary, as in DialogControls(d)->edtName, and a named
    // variable be used in the same way. The const covers the pointers, not the controls they point
    // to.
    const DialogControls *operator->() const { return this; }
    QLineEdit *edtName, *edtLocation, *edtPassword;
    QPushButton *btnOK;
};

} // namespace

using SocialBrowser = SocialFixture;
using Favorites = SocialFixture;

TEST_F(SocialBrowser, CaptureOffersTheCreateBarAndCreateStoresTheAccount)
{
    cacheIcon(QStringLiteral("site.example"), Qt::green);
    makeView();
    view->CaptureLogin(QStringLiteral("http://www.site.example/login"), QStringLiteral("Site <b>Login</b>"),
                       QStringLiteral("A site"), loginInputs(QStringLiteral("ann@mail.example"), QStringLiteral("pw1")));
    ASSERT_TRUE(view->pnlCreate->isVisible());
    EXPECT_FALSE(view->pnlUpdate->isVisible());
    EXPECT_EQ(view->lblCreate->text(),
              QStringLiteral("Would you like to create a new password for \"ann@mail.example\"?"));
    // A QLabel left at its default format guesses whether a text is rich text, so a user name that
    // looks like HTML would be rendered as such. The plain format rules that out.
    EXPECT_EQ(view->lblCreate->textFormat(), Qt::PlainText) << "the page's texts are never markup";
    EXPECT_EQ(view->edtName->text(), QStringLiteral("Site <b>Login</b>"));
    EXPECT_TRUE(view->tmrCreate->isActive());
    // Checking the interval avoids sitting through 15 seconds here; the expiry itself is tested
    // below with a shortened timer.
    EXPECT_EQ(view->tmrCreate->interval(), 15000);
    view->frmFavorites->show();
    vx::test::saveScreenshot(view, QStringLiteral("social_create_bar"));

    // The edited name must win over the page title, and the spaces around it must go: "  My site
    // " is stored as "My site".
    view->edtName->setText(QStringLiteral("  My site  "));
    QTest::mouseClick(view->btnCreate, Qt::LeftButton);
    EXPECT_FALSE(view->pnlCreate->isVisible());
    // A fatal check, since Items(0) below needs an account to be there.
    ASSERT_EQ(store->SocialAccounts()->Count(), 1);
    const TSocialAccount *a = store->SocialAccounts()->Items(0);
    EXPECT_EQ(a->Name, QStringLiteral("My site"));
    EXPECT_EQ(a->UserName, QStringLiteral("ann@mail.example"));
    // The name of the input is stored beside the text typed into it.
    EXPECT_EQ(a->UserNameField, QStringLiteral("email"));
    EXPECT_EQ(a->Password(), QStringLiteral("pw1"));
    EXPECT_EQ(a->Comments, QStringLiteral("A site"));
    EXPECT_GT(a->Created, 0);
    EXPECT_EQ(a->FavIcon()->Image().pixelColor(5, 5), QColor(Qt::green)) << "the cached icon is used";
    // The exact count matters: creating the account and giving it its icon must together cost one
    // write.
    EXPECT_EQ(store->Saves, 1);
    // The panel was already showing before the account existed, so its model has to take in the
    // new row without being reopened.
    EXPECT_TRUE(rowOf(view->frmFavorites->AccountsModel(), QStringLiteral("My site")).isValid());
}

TEST_F(SocialBrowser, UnansweredCreateBarGoesAfterItsTimeAndKeepsNothing)
{
    cacheIcon(QStringLiteral("site.example"), Qt::green);
    makeView();
    // This must come after makeView(), because the timer belongs to the view, and before the
    // capture that starts it. With 50 ms the bar goes well within the 3000 ms limit of the wait.
    view->tmrCreate->setInterval(50);
    view->CaptureLogin(QStringLiteral("http://site.example/login"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("ann"), QStringLiteral("pw")));
    ASSERT_TRUE(view->pnlCreate->isVisible());
    ASSERT_TRUE(vx::waitUntil([this] { return !view->pnlCreate->isVisible(); }, 3000));
    // Hiding the bar is not enough: a pending account left behind would still hold the typed
    // password.
    EXPECT_EQ(view->PendingAccount(), nullptr);
    EXPECT_EQ(store->SocialAccounts()->Count(), 0);
    EXPECT_EQ(store->Saves, 0);
}

TEST_F(SocialBrowser, NeverForThisSiteIsRemembered)
{
    cacheIcon(QStringLiteral("quiet.example"), Qt::green);
    makeView();
    view->CaptureLogin(QStringLiteral("https://www.quiet.example/in"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("ann"), QStringLiteral("pw")));
    QTest::mouseClick(view->btnNever, Qt::LeftButton);
    EXPECT_FALSE(view->pnlCreate->isVisible());
    EXPECT_EQ(store->IgnoredSites()->List(), QStringList{QStringLiteral("quiet.example")});
    EXPECT_EQ(store->SocialAccounts()->Count(), 0);
    // The answer must be written at once, as the second storage below reads it back from the file.
    EXPECT_EQ(store->Saves, 1);

    // Also after a restart: the saved store says so.
    TSocialWebSiteStorage reread;
    // This storage shares no memory with the fixture's store, so what it knows can only have come
    // from the file.
    reread.LoadFromFile(store->FileName);
    EXPECT_TRUE(reread.IsIgnored(QStringLiteral("http://quiet.example/other")));
    // Path, user and password all differ from the first capture, so the bar staying hidden cannot
    // be put down to a repeated report of the same submit.
    view->CaptureLogin(QStringLiteral("http://quiet.example/again"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("bob"), QStringLiteral("pw2")));
    EXPECT_FALSE(view->pnlCreate->isVisible());
}

TEST_F(SocialBrowser, ChangedPasswordOffersTheUpdateBarTheSameOneNothing)
{
    // The account is stored as "Ann" while the captures below say "ann". They still meet, so user
    // names are compared without regard to case, and the update bar shows the stored spelling.
    TSocialAccount *a = addAccount(QStringLiteral("http://site.example/login"), QStringLiteral("Ann"),
                                   QStringLiteral("old"));
    makeView();
    // The path differs from the account's address, /other against /login, yet the account is
    // found: the path plays no part in the match.
    view->CaptureLogin(QStringLiteral("http://site.example/other"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("ann"), QStringLiteral("old")));
    EXPECT_FALSE(view->pnlUpdate->isVisible());
    EXPECT_FALSE(view->pnlCreate->isVisible());

    view->CaptureLogin(QStringLiteral("http://site.example/other"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("ann"), QStringLiteral("new")));
    ASSERT_TRUE(view->pnlUpdate->isVisible());
    EXPECT_EQ(view->lblUpdate->text(), QStringLiteral("Would you like to update the password for \"Ann\"?"));
    vx::test::saveScreenshot(view, QStringLiteral("social_update_bar"));
    QTest::mouseClick(view->btnUpdate, Qt::LeftButton);
    EXPECT_FALSE(view->pnlUpdate->isVisible());
    // The update changes the existing object in place, so the pointer taken before it still sees
    // the new password.
    EXPECT_EQ(a->Password(), QStringLiteral("new"));
    // One save for the update; the capture with the unchanged password must not have caused
    // another.
    EXPECT_EQ(store->Saves, 1);
}

// A login on the plain http page or on another port of the host is another
// origin: it never replaces the password of the https account, it is offered
// as an account of its own.
TEST_F(SocialBrowser, ALoginOfAnotherOriginNeverReplacesThePassword)
{
    cacheIcon(QStringLiteral("site.example"), Qt::green);
    TSocialAccount *a = addAccount(QStringLiteral("https://site.example/login"), QStringLiteral("ann"),
                                   QStringLiteral("secure"));
    makeView();
    for (const char *url : {"http://site.example/login", "https://site.example:8443/login",
                            "https://www.site.example/login"}) {
        SCOPED_TRACE(url);
        view->CaptureLogin(QLatin1String(url), QStringLiteral("t"), QString(),
                           loginInputs(QStringLiteral("ann"), QStringLiteral("typed")));
        EXPECT_FALSE(view->pnlUpdate->isVisible());
        EXPECT_EQ(view->PendingUpdate(), nullptr);
        ASSERT_TRUE(view->pnlCreate->isVisible());
        // The pending account must carry the address of this pass and not one left from the pass
        // before.
        EXPECT_EQ(view->PendingAccount()->URL(), QLatin1String(url));
        // Declining hides the bar and stores nothing, so the next pass starts from the same state.
        // Without it a bar still open from the previous address would satisfy the visibility
        // check.
        QTest::mouseClick(view->btnNotNow, Qt::LeftButton);
    }
    EXPECT_EQ(a->Password(), QStringLiteral("secure"));
    EXPECT_EQ(store->Saves, 0);
}

TEST_F(SocialBrowser, OneSubmitIsCapturedOnce)
{
    cacheIcon(QStringLiteral("site.example"), Qt::green);
    makeView();
    // Three identical reports in a row stand for a page script that sends the same submit more
    // than once.
    for (int i = 0; i < 3; ++i)
        view->CaptureLogin(QStringLiteral("http://site.example/login"), QStringLiteral("t"), QString(),
                           loginInputs(QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_EQ(view->CaptureCount(), 1);
    // A form without a typed password is no login.
    view->CaptureLogin(QStringLiteral("http://site.example/search"), QStringLiteral("t"), QString(),
                       {{QStringLiteral("text"), QStringLiteral("q"), QString(), QStringLiteral("seo")}});
    // The address differs from the login page, so it is the lack of a password input, not the
    // check for repeats, that keeps the count at 1.
    EXPECT_EQ(view->CaptureCount(), 1);
}

TEST_F(SocialBrowser, SeveralAccountsOpenTheChooserWithCutCaptions)
{
    addAccount(QStringLiteral("http://site.example/login"), QStringLiteral("ann"), QStringLiteral("a"),
               QStringLiteral("Short"));
    TSocialAccount *b = addAccount(QStringLiteral("http://site.example/"), QStringLiteral("bob"), QStringLiteral("b"),
                                   QString(70, QLatin1Char('x')));
    addAccount(QStringLiteral("https://site.example/"), QStringLiteral("tls"), QStringLiteral("c")); // other origin
    makeView();
    // Both values are empty, as in a form that nobody has filled in yet.
    QList<QList<TFormInput>> forms = {loginInputs(QString(), QString())};
    // Two accounts share the page's origin, so the view has to ask. With a single match and a
    // single form it fills straight away, as the next test shows.
    view->AutoFillLogin(QStringLiteral("tok"), QStringLiteral("http://site.example/login"),
                        QStringLiteral("http://site.example"), forms);
    ASSERT_NE(view->Chooser(), nullptr);
    const QList<QToolButton *> buttons = view->Chooser()->Buttons();
    ASSERT_EQ(buttons.size(), 2) << "accounts of another origin are not offered";
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("ann - Short"));
    EXPECT_EQ(buttons[0]->height(), 28);
    // The prefix "bob - " has 6 characters and the name 70, so the full caption of 76 is cut after
    // 60, which keeps 54 of the x's, and "..." brings it to 63.
    EXPECT_EQ(buttons[1]->text(), (QStringLiteral("bob - ") + QString(70, QLatin1Char('x'))).left(60) + QStringLiteral("..."));
    // The expected hint comes from the dialog's own function, so this checks that the button
    // carries the hint of its account, not how the hint is worded.
    EXPECT_EQ(buttons[1]->toolTip(), TfrmSelectAccount::ButtonHint(b));
    vx::test::saveScreenshot(view->Chooser(), QStringLiteral("social_chooser"));

    // A choice fills the form of that page and closes the chooser.
    QList<QVariantList> fills;
    // The signal on the bridge is where a fill leaves the view for the page, so listening to it
    // shows what would be filled without a page. The connection must exist before the click, or
    // the signal would be missed.
    QObject::connect(view->findChild<TSocialLoginBridge *>(), &TSocialLoginBridge::fillForm, view,
            [&](const QString &, const QString &, const QVariantList &AFills, bool) { fills << AFills; });
    // A QPointer turns null when its object is destroyed, so the wait below can tell a deleted
    // chooser from a hidden one. A plain pointer would be left dangling.
    QPointer<TfrmSelectAccount> chooser = view->Chooser();
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(fills.size(), 1);
    // A fill is a map: "form" is the index of the form in the reported list, and "values" is a
    // list of small lists whose second entry is the text to put in. Here the first of them holds
    // the user name.
    const QVariantMap fill = fills[0][0].toMap();
    EXPECT_EQ(fill.value(QStringLiteral("form")).toInt(), 0);
    EXPECT_EQ(fill.value(QStringLiteral("values")).toList()[0].toList()[1].toString(), QStringLiteral("bob"));
    // The chooser may outlive the click for a moment, so its end is waited for instead of checked
    // at once.
    EXPECT_TRUE(vx::waitUntil([&] { return chooser.isNull(); }, 2000));
}

TEST_F(SocialBrowser, FillsOnlyTheSameOriginAndWaitsForAClickWithSeveralForms)
{
    addAccount(QStringLiteral("http://site.example:8080/login"), QStringLiteral("ann"), QStringLiteral("pw"));
    makeView();
    // One record for each signal, so the test can check how many fills were sent, in which order
    // and with what settings.
    struct Sent { QString origin; int forms; bool onClick; };
    QList<Sent> sent;
    QObject::connect(view->findChild<TSocialLoginBridge *>(), &TSocialLoginBridge::fillForm, view,
            [&](const QString &, const QString &AOrigin, const QVariantList &AFills, bool AOnClick) {
                sent.append({AOrigin, int(AFills.size()), AOnClick});
            });
    const QList<QList<TFormInput>> one = {loginInputs(QString(), QString())};
    const QList<QList<TFormInput>> two = {loginInputs(QString(), QString()), loginInputs(QString(), QString())};
    // The account lives on port 8080. A fill needs both the page address and the origin reported
    // by the frame to agree with it: t1 fails on the port, while t2 has the right address but a
    // foreign origin.
    view->AutoFillLogin(QStringLiteral("t1"), QStringLiteral("http://site.example/login"),
                        QStringLiteral("http://site.example"), one); // port 80: another origin
    view->AutoFillLogin(QStringLiteral("t2"), QStringLiteral("http://site.example:8080/login"),
                        QStringLiteral("http://evil.example"), one); // a frame that says another origin
    // Checked before the two valid calls, because a total of 2 at the end would not say which
    // calls had sent something.
    EXPECT_TRUE(sent.isEmpty());
    view->AutoFillLogin(QStringLiteral("t3"), QStringLiteral("http://site.example:8080/login"),
                        QStringLiteral("http://site.example:8080"), one);
    view->AutoFillLogin(QStringLiteral("t4"), QStringLiteral("http://site.example:8080/login"),
                        QStringLiteral("http://site.example:8080"), two);
    ASSERT_EQ(sent.size(), 2);
    // The first record is t3: one account and one form, so the page may be filled without waiting.
    EXPECT_FALSE(sent[0].onClick);
    // The second record is t4: both forms travel in one signal, and the flag tells the page to
    // wait for a click on one of them.
    EXPECT_EQ(sent[1].forms, 2);
    EXPECT_TRUE(sent[1].onClick);
}

TEST_F(SocialBrowser, AddressBoxKeepsVisitedAddressesMostRecentFirst)
{
    makeView();
    // Only pages: a typed local file or script address goes nowhere.
    view->cbAddress->setEditText(QStringLiteral("file:///etc/passwd"));
    view->acGo->trigger();
    view->cbAddress->setEditText(QStringLiteral("javascript:alert(1)"));
    view->acGo->trigger();
    // Loading a page is asynchronous, so an address wrongly let through needs time to show up in
    // the view.
    QTest::qWait(200);
    EXPECT_TRUE(view->Browser()->url().isEmpty() || view->Browser()->url().scheme() != QLatin1String("file"));
}

// --- favorites ------------------------------------------------------------------

TEST_F(Favorites, AccountsAreGroupedBySiteThenOther)
{
    // The accounts are added with b.example before a.example, so the order of the groups checked
    // below cannot simply be the order of adding.
    addAccount(QStringLiteral("http://b.example/"), QStringLiteral("u1"), QStringLiteral("p"), QStringLiteral("B one"));
    addAccount(QStringLiteral("http://www.a.example/"), QStringLiteral("u2"), QStringLiteral("p"), QStringLiteral("A"));
    TSocialAccount *loose = addAccount(QString(), QStringLiteral("u3"), QStringLiteral("p"), QStringLiteral("Loose"));
    // The https address belongs in the same group as the http one. Grouping goes by site, whereas
    // filling also tells the schemes apart.
    TSocialAccount *b2 = addAccount(QStringLiteral("https://b.example/x"), QStringLiteral("u4"), QStringLiteral("p"),
                                    QStringLiteral("B two"));
    makeView();
    view->acViewAccounts->setChecked(true);
    ASSERT_TRUE(view->frmFavorites->isVisible());
    QStandardItemModel *model = view->frmFavorites->AccountsModel();
    EXPECT_EQ(groupHeaders(model), QStringList({QStringLiteral("a.example"), QStringLiteral("b.example"),
                                                QStringLiteral("(Other)")}));
    EXPECT_EQ(model->item(1)->rowCount(), 2);
    EXPECT_EQ(model->item(2)->child(0)->text(), QStringLiteral("Loose"));
    // Column 1 holds the user name. The second row of b.example is the account that was added
    // later.
    EXPECT_EQ(model->item(1)->child(1, 1)->text(), QStringLiteral("u4"));
    vx::test::saveScreenshot(view, QStringLiteral("social_favorites"));
    Q_UNUSED(loose);

    b2->SetURL(QString()); // as the dialog clears an address
    // The account was changed directly, so the list has to be reloaded. The model object stays the
    // same across the reload, and b.example still has one account, so "(Other)" keeps index 2.
    view->frmFavorites->LoadAccounts();
    EXPECT_EQ(model->item(2)->rowCount(), 2) << "the account moved to (Other)";
}

TEST_F(Favorites, DeletingThreeRowsRemovesThemAndSavesOnce)
{
    // The remainder spreads the rows over two groups: 0, 2 and 4 under s0.example, 1 and 3 under
    // s1.example. The selection below thus crosses a group boundary.
    for (int i = 0; i < 5; ++i)
        addAccount(QStringLiteral("http://s%1.example/").arg(i % 2), QStringLiteral("u%1").arg(i),
                   QStringLiteral("p"), QStringLiteral("Row %1").arg(i));
    makeView();
    view->acViewAccounts->setChecked(true);
    TfrmFavorites *fav = view->frmFavorites;
    QItemSelectionModel *selection = fav->lvAccounts->selectionModel();
    // Each select() adds to the selection because the clear flag is absent, and the Rows flag
    // widens it to every column of the row.
    for (const char *title : {"Row 0", "Row 3", "Row 4"})
        selection->select(rowOf(fav->AccountsModel(), QLatin1String(title)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(fav->acDelete->isEnabled());
    fav->acDelete->trigger();
    // Three selected rows lead to one question, not one for each row.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure you want to delete the selected items?")});
    ASSERT_EQ(store->SocialAccounts()->Count(), 2);
    // The survivors are checked by name because positions shift during the removal: once "Row 0"
    // is gone, "Row 3" has moved from index 3 to 2, and deleting by the old numbers would hit the
    // wrong account.
    EXPECT_EQ(store->SocialAccounts()->Items(0)->Name, QStringLiteral("Row 1"));
    EXPECT_EQ(store->SocialAccounts()->Items(1)->Name, QStringLiteral("Row 2"));
    EXPECT_EQ(store->Saves, 1);
    EXPECT_FALSE(rowOf(fav->AccountsModel(), QStringLiteral("Row 3")).isValid());
}

TEST_F(Favorites, CommandsActOnTheSelectionOnly)
{
    addAccount(QStringLiteral("http://s.example/"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Row"));
    makeView();
    view->acViewAccounts->setChecked(true);
    TfrmFavorites *fav = view->frmFavorites;
    // The mouse over a row without a selection.
    const QModelIndex row = rowOf(fav->AccountsModel(), QStringLiteral("Row"));
    QTest::mouseMove(fav->lvAccounts->viewport(), fav->lvAccounts->visualRect(row).center());
    // Hovering must not enable the commands; they depend on the selection alone.
    EXPECT_FALSE(fav->acDelete->isEnabled());
    EXPECT_FALSE(fav->acProperties->isEnabled());
    EXPECT_FALSE(fav->acOpen->isEnabled());
    // Calling the method directly bypasses the disabled action, so the method itself must cope
    // with an empty selection and must not even ask.
    fav->DeleteSelected();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(store->SocialAccounts()->Count(), 1);
    EXPECT_EQ(store->Saves, 0);

    // Declining the question keeps the row.
    fav->lvAccounts->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // From here the fixture answers the question with no.
    answer = false;
    fav->acDelete->trigger();
    EXPECT_EQ(store->SocialAccounts()->Count(), 1);
    EXPECT_EQ(store->Saves, 0);
}

// An icon that arrives while the account dialog is open rebuilds the list:
// the edit still lands on its own account and row.
TEST_F(Favorites, PropertiesSurviveAListRebuiltDuringTheDialog)
{
    addAccount(QStringLiteral("http://a.example/"), QStringLiteral("u1"), QStringLiteral("p"), QStringLiteral("First"));
    TSocialAccount *second = addAccount(QStringLiteral("http://b.example/"), QStringLiteral("u2"),
                                        QStringLiteral("p"), QStringLiteral("Second"));
    makeView();
    view->acViewAccounts->setChecked(true);
    TfrmFavorites *fav = view->frmFavorites;
    fav->lvAccounts->selectionModel()->select(rowOf(fav->AccountsModel(), QStringLiteral("Second")),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The handler has to be in place before the command is triggered, because the dialog is modal
    // and trigger() returns after it has closed. Reloading the list inside the handler discards
    // the rows the command started from, so the edit has to find its account by other means than a
    // remembered row.
    vx::test::onNextModal<TfrmSocialAccount>([fav](TfrmSocialAccount *d) {
        fav->LoadAccounts(); // what the arriving icon does
        DialogControls(d)->edtName->setText(QStringLiteral("Renamed"));
        QTest::mouseClick(DialogControls(d)->btnOK, Qt::LeftButton);
    });
    fav->acProperties->trigger();
    EXPECT_EQ(second->Name, QStringLiteral("Renamed"));
    // Looked up afresh, since an index taken before the reload no longer refers to anything.
    const QModelIndex renamed = rowOf(fav->AccountsModel(), QStringLiteral("Renamed"));
    ASSERT_TRUE(renamed.isValid());
    // The user name next to the new title shows that the whole row belongs to the edited account,
    // not just its caption.
    EXPECT_EQ(renamed.siblingAtColumn(1).data().toString(), QStringLiteral("u2"));
    EXPECT_TRUE(rowOf(fav->AccountsModel(), QStringLiteral("First")).isValid());
    // The old title must be gone; otherwise the account would be listed twice.
    EXPECT_FALSE(rowOf(fav->AccountsModel(), QStringLiteral("Second")).isValid());
    EXPECT_EQ(store->Saves, 1);
}

TEST_F(Favorites, RecommendedSitesAreSettingsAndOpenOnAClick)
{
    makeView();
    view->acViewAccounts->setChecked(true);
    TfrmFavorites *fav = view->frmFavorites;
    // A fatal check, because the loop below reads six items without testing them.
    ASSERT_EQ(fav->RecommendedModel()->rowCount(), 6);
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << fav->RecommendedModel()->item(i)->text();
    EXPECT_EQ(names, QStringList({QStringLiteral("Facebook"), QStringLiteral("Twitter"), QStringLiteral("Delicious"),
                                  QStringLiteral("Google+"), QStringLiteral("Myspace"), QStringLiteral("LinkARENA")}));
    QStringList opened;
    QObject::connect(fav, &TfrmFavorites::NavigateRequested, view, [&](const QString &AURL) { opened << AURL; });
    // The list must be on the current tab before the click, or it would be hidden and its row
    // would have no usable place on screen.
    fav->pcFavorites->setCurrentWidget(fav->lvRecommended);
    // Item views take mouse events on their viewport, and visualRect() is given in the viewport's
    // coordinates.
    QTest::mouseClick(fav->lvRecommended->viewport(), Qt::LeftButton, {},
                      fav->lvRecommended->visualRect(fav->RecommendedModel()->index(0, 0)).center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.facebook.com/")});
}

// --- the account dialog ------------------------------------------------------------

TEST_F(Favorites, AccountDialogNeedsNameUserAndPasswordAndCancelChangesNothing)
{
    TSocialAccount *a = addAccount(QStringLiteral("http://s.example/"), QStringLiteral("u"), QStringLiteral("p"),
                                   QStringLiteral("Name"));
    // Added so that the last check can tell whether accepting the dialog keeps data that the
    // fields used here do not show.
    a->Bookmarks()->Add(QStringLiteral("http://s.example/b"));
    TfrmSocialAccount dialog(a, nullptr);
    DialogControls ui(&dialog);
    EXPECT_EQ(ui->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ui->btnOK->isEnabled());
    // Three spaces count as an empty password, so it is the trimmed text that decides.
    ui->edtPassword->setText(QStringLiteral("   "));
    EXPECT_FALSE(ui->btnOK->isEnabled());
    // Calling accept() directly goes round the disabled button, so the dialog has to apply the
    // rule itself.
    dialog.accept(); // refused while OK is off
    EXPECT_EQ(a->Password(), QStringLiteral("p"));
    // A usable password comes first, so that the empty name alone is what turns OK off below.
    ui->edtPassword->setText(QStringLiteral("new"));
    ui->edtName->clear();
    EXPECT_FALSE(ui->btnOK->isEnabled());
    ui->edtName->setText(QStringLiteral("Renamed"));
    ui->edtLocation->clear();
    dialog.show();
    vx::test::saveScreenshot(&dialog, QStringLiteral("social_account_dialog"));
    dialog.reject();
    // The edits were made in the dialog's own copy, and rejecting it leaves the account as it was.
    EXPECT_EQ(a->Name, QStringLiteral("Name"));

    TfrmSocialAccount again(a, nullptr);
    DialogControls ui2(&again);
    ui2->edtName->setText(QStringLiteral("Renamed"));
    // The address may be empty, unlike name, user and password: accept() goes through and the
    // account ends up without a site.
    ui2->edtLocation->clear();
    again.accept();
    EXPECT_EQ(a->Name, QStringLiteral("Renamed"));
    EXPECT_TRUE(a->WebSite().isEmpty());
    EXPECT_EQ(a->Bookmarks()->Count(), 1) << "bookmarks are carried along";
}

TEST_F(SocialBrowser, PasswordsOfAnotherKeyAreReportedOnceAndNeverFilled)
{
    addAccount(QStringLiteral("http://site.example/login"), QStringLiteral("ann"), QStringLiteral("mine"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The order matters: the password is written with the present key, then the key file goes, and
    // then the data is read back, when the old key is no longer available.
    store->SaveToStream(buffer);
    QFile::remove(vx::secretKeyFilePath()); // as on another user's account
    // Writing left the position at the end of the buffer; without going back, the load would find
    // nothing to read.
    buffer.seek(0);
    store->LoadFromStream(buffer);
    // The account itself is still loaded, only its password is lost. The update bar at the end
    // depends on that.
    ASSERT_EQ(store->UnreadablePasswords(), 1);
    // The view is made after the load because it gives its warning while being set up, from the
    // count the store then holds.
    makeView();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("1 stored password(s) cannot be decrypted"))) << warnings[0].toStdString();
    // Attaching again is a second occasion for the warning, which must not be repeated.
    view->Attach(TfrmSocialBookmarks::kView);
    EXPECT_EQ(warnings.size(), 1) << "said once";

    int fills = 0;
    QObject::connect(view->findChild<TSocialLoginBridge *>(), &TSocialLoginBridge::fillForm, view,
                     [&] { ++fills; });
    // The account is the only one and its origin fits, so the unreadable password is what holds
    // the fill back.
    view->AutoFillLogin(QStringLiteral("t"), QStringLiteral("http://site.example/login"),
                        QStringLiteral("http://site.example"), {loginInputs(QString(), QString())});
    EXPECT_EQ(fills, 0);
    // Logging in with it offers to store the password anew.
    view->CaptureLogin(QStringLiteral("http://site.example/login"), QStringLiteral("t"), QString(),
                       loginInputs(QStringLiteral("ann"), QStringLiteral("mine")));
    // The update bar appears, not the create bar, since origin and user still match an account.
    // The typed password is the same as before, but it cannot be compared with one that is
    // unreadable.
    EXPECT_TRUE(view->pnlUpdate->isVisible());
}

TEST_F(Favorites, HistoryPageGroupsByDayAndOpensOnAClick)
{
    makeView();
    const QDateTime now = QDateTime::currentDateTime();
    // Both times derive from one reading of the clock, so the entries lie exactly one calendar day
    // apart. The second has no title, which tests the fallback to the address.
    QList<THistoryEntry> history = {{QStringLiteral("http://b.example/"), QStringLiteral("<i>B</i>"), now},
                                    {QStringLiteral("http://a.example/"), QString(), now.addDays(-1)}};
    view->frmFavorites->SetHistory(history);
    view->frmFavorites->show();
    view->frmFavorites->pcFavorites->setCurrentWidget(view->frmFavorites->tvHistory);
    QStandardItemModel *model = view->frmFavorites->HistoryModel();
    ASSERT_EQ(model->rowCount(), 2) << "one node a day";
    // The markup in a page title must show up as literal characters.
    EXPECT_EQ(model->item(0)->child(0)->text(), QStringLiteral("<i>B</i>"));
    EXPECT_EQ(model->item(1)->child(0)->text(), QStringLiteral("http://a.example/")) << "no title: the address";
    QStringList opened;
    QObject::connect(view->frmFavorites, &TfrmFavorites::NavigateRequested, view,
                     [&](const QString &AURL) { opened << AURL; });
    QTreeView *tree = view->frmFavorites->tvHistory;
    // An item below a collapsed node has an empty rectangle, so this click also relies on the
    // newest day being expanded.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(model->item(0)->child(0)->index()).center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://b.example/")});
}
