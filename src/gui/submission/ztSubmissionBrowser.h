#pragma once
// The hidden browser the automatic submission sends its requests through: a
// web view that is never shown, in a profile of its own with the program's
// user agent; pages that ask for new windows get none.
#include "submission/ztSubmissionRun.h"

#include <QObject>
#include <QPointer>

class QWebEngineView;
class QWidget;

class TSubmissionBrowser : public QObject, public TSubmissionSender
{
    Q_OBJECT
public:
    // The view is made on first use, as a hidden child of AOwner.
    explicit TSubmissionBrowser(QWidget *AOwner);
    ~TSubmissionBrowser() override;

    TSubmissionReply Send(const TSubmissionRequest &ARequest, int ATimeoutSec,
                          const std::function<void()> &ACheckAbort) override;

    QWebEngineView *View();

private:
    QWidget *m_owner;
    QPointer<QWebEngineView> m_view;
};
