#pragma once
// Runs a script in a web page and waits for its answer (an invalid value when
// the page does not answer in time).
#include "platform/Wait.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <utility>

namespace vx::test {

inline QVariant evaluateInPage(QWebEnginePage *APage, const QString &AScript,
                               quint32 AWorld = QWebEngineScript::MainWorld, int ATimeoutMs = 5000)
{
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    APage->runJavaScript(AScript, AWorld, [answer](const QVariant &AValue) {
        answer->second = AValue;
        answer->first = true;
    });
    vx::waitUntil([answer] { return answer->first; }, ATimeoutMs);
    return answer->second;
}

} // namespace vx::test
