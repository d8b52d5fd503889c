// The view base: settings read and written once, posted messages reach the
// view, and a window's texts follow the language dispatcher.
#include "core/ztBaseForm.h"
#include "core/ztFormLang.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Writes each settings call and each message it gets into a string list, so that a test can
// compare both the number and the order of the calls. Views made with CreateView and released with
// FreeView get the load and save calls; posted messages arrive when events are processed. The
// language test further down uses a plain widget instead of a view.
struct CountingView : TZTCustomForm
{
    // Belongs to the test and must outlive the view, because FreeView still writes "save" to it.
    QStringList *log;
    explicit CountingView(QStringList *l) : log(l) {}
    void LoadSettings() override { *log << QStringLiteral("load"); }
    void SaveSettings() override { *log << QStringLiteral("save"); }
    void WindowMessage(int msg, qintptr w, qintptr) override
    {
        *log << QStringLiteral("%1:%2").arg(msg, 0, 16).arg(w);
    }
};
} // namespace

TEST(ViewBase, SettingsOnceAndViewList)
{
    QStringList log;
    // "load" can only be logged after construction: a virtual call made in the base constructor
    // would not reach the override.
    CountingView *v = TZTCustomForm::CreateView<CountingView>(&log);
    EXPECT_EQ(log, QStringList{QStringLiteral("load")});
    EXPECT_TRUE(TZTCustomForm::AllViews().contains(v));
    EXPECT_EQ(v->ActiveView(), 0);
    EXPECT_TRUE(v->Attach(3));
    // Saves the settings and takes the view off the list. The null call below has to be accepted
    // too.
    TZTCustomForm::FreeView(v);
    EXPECT_EQ(log, (QStringList{QStringLiteral("load"), QStringLiteral("save")}));
    EXPECT_TRUE(TZTCustomForm::AllViews().isEmpty());
    TZTCustomForm::FreeView(nullptr);
}

TEST(ViewBase, PostedMessagesArriveInOrderAndDieWithTheView)
{
    QStringList log;
    // Made with plain new, so no "load" entry comes before the messages in the log.
    auto *v = new CountingView(&log);
    PostWindowMessage(v, WM_ANALYSISCONTROL, 1);
    PostWindowMessage(v, WM_ANALYSISCONTROL, 0);
    PostWindowMessage(v, WM_CANCELTASK);
    PostWindowMessage(nullptr, WM_CANCELTASK);
    EXPECT_TRUE(log.isEmpty()); // posted, not sent
    QCoreApplication::processEvents();
    // The message number is logged in hex and the parameter in decimal. The post to a null view
    // leaves no entry, and a parameter that is left out arrives as 0.
    EXPECT_EQ(log, (QStringList{QStringLiteral("b0e8:1"), QStringLiteral("b0e8:0"), QStringLiteral("b0e9:0")}));

    PostWindowMessage(v, WM_CANCELTASK);
    delete v; // a pending message of a deleted view is dropped
    QCoreApplication::processEvents();
    EXPECT_EQ(log.size(), 3);
}

TEST(FormLang, TextsByObjectNameFollowTheLanguage)
{
    // Declared before the text containers that refer to it, so it is destroyed after them.
    TsiLangDispatcher dispatcher;
    TsiLang common;
    common.SetDispatcher(&dispatcher);
    // Each row is a key and then one text per language, separated by tabs. Language 4 takes the
    // fourth text, so IDS_1 becomes "Pausa".
    common.LoadFromText(QStringLiteral("btnOK\tOK\tOK\tOK\tAceptar\nIDS_1\tPause\tPause\tPause\tPausa\n"));

    QWidget form;
    form.setWindowTitle(QStringLiteral("from ui"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *other = new QPushButton(QStringLiteral("Kept"), &form);
    other->setObjectName(QStringLiteral("btnOther"));

    TFormLang lang(&form, QStringLiteral("NoSuchWindowTable"));
    lang.SetCommonContainer(&common);
    lang.SetDispatcher(&dispatcher);
    // "Caption" sets the window title and "btnOther.Hint" the tooltip. No row names the text of
    // btnOther itself, so "Kept" stays.
    lang.LoadFromText(QStringLiteral("Caption\tOptions\tOptionen\tOptions\tOpciones\n"
                                     "btnOther.Hint\tTip\tTipp\t\t\n"));
    lang.Apply();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(other->text(), QStringLiteral("Kept"));
    EXPECT_EQ(other->toolTip(), QStringLiteral("Tip"));

    // Changing the language updates the window without another Apply. The OK button takes its text
    // from the common container, as the form's own table has no row for it.
    dispatcher.SetActiveLanguage(4);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Opciones"));
    EXPECT_EQ(ok->text(), QStringLiteral("Aceptar"));
    // An empty Spanish text falls back to English.
    EXPECT_EQ(other->toolTip(), QStringLiteral("Tip"));
    // The key is found in the common container. An unknown key gives the fallback passed by the
    // caller.
    EXPECT_EQ(lang.Tr(QStringLiteral("IDS_1")), QStringLiteral("Pausa"));
    EXPECT_EQ(lang.Tr(QStringLiteral("IDS_missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));
}
