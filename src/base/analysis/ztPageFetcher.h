#pragma once
// The hidden browser of the website analysis as the run sees it: the view
// supplies one over QtWebEngine, tests a fake. All calls run on the GUI
// thread; waits go through the caller's wait step, which raises the silent
// abort on a stop request.
#include <QImage>
#include <QString>

#include <functional>

using TWaitStep = std::function<void()>;

class TPageFetcher
{
public:
    virtual ~TPageFetcher() = default;

    // Navigates and calls waitStep until the document is complete or
    // timeoutSec have passed; then stops the browser. Raises vx::Error
    // (text "Timeout" of the view's table) when the document did not even
    // become interactive in time; what waitStep raises passes through.
    virtual void LoadPage(const QString &AURL, int ATimeoutSec, const TWaitStep &AWaitStep) = 0;
    // The document's HTML; empty on any failure.
    virtual QString GetBrowserSource(const TWaitStep &AWaitStep) = 0;
    // The address the browser shows (after redirects).
    virtual QString LocationURL() const = 0;
    // The loaded document is an HTML document (not an image, text or PDF).
    virtual bool IsHTMLDocument() const = 0;
    virtual bool Busy() const = 0;
    virtual void Stop() = 0;
    // The loaded page as the browser draws it in a window of AWidth x
    // AHeight pixels; a null picture when the browser cannot draw it.
    virtual QImage PageImage(int AWidth, int AHeight, const TWaitStep &AWaitStep)
    {
        Q_UNUSED(AWidth);
        Q_UNUSED(AHeight);
        Q_UNUSED(AWaitStep);
        return {};
    }
};
