#pragma once
// The connection test wizard: the proxy to use (from the settings or the
// system), one request to the connection-check address with its events in a
// log (base core/ztConnectionTest.h), and, after a failure, the log mailed to
// the support address.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmConnectTest;
}
class TFormLang;

class TfrmConnectTest : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConnectTest(QWidget *parent = nullptr);
    ~TfrmConnectTest() override;
    void done(int result) override;

    bool Success() const { return FSuccess; }
    QString LogText() const;
    int ProxyType() const { return FProxyType; }

    // The buttons' work.
    void SystemSettings();
    void RunTest();
    void Next();
    void Back();
    void CopyLog();

private:
    void ShowPage(int page);
    void EnableProxyFields();

    std::unique_ptr<Ui::TfrmConnectTest> ui;
    TFormLang *FLang;
    bool FSuccess = false;
    int FProxyType = 1; // the kind of the proxy in the fields (HTTP, SOCKS...)
};

// Shows the wizard modally; true when it closed with OK.
bool ShowConnectTest(QWidget *AParent);
