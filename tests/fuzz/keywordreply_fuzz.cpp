// What keyword research reads from outside: a suggestion service's reply, a
// result page's count, a page's words and its keywords meta tag. Any bytes
// give an answer without a crash: suggestions from the reply only, a count
// never below 0, candidates that pass the keyword test.
#include "FuzzSupport.h"

#include "core/ztClasses.h"
#include "ranking/ztKeywordResearch.h"
#include "web/ztRankEngines_v7.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);

    for (const QString &s : ParseSuggestions(input))
        FUZZ_CHECK(s.size() <= text.size(), s);

    TEngineInfo engine;
    engine.NumberStart = QStringLiteral("<div id=\"count\">");
    engine.NumberEnd = QStringLiteral("</div>");
    FUZZ_CHECK(GetResultsCount(text, &engine, QStringLiteral("seo")) >= 0, QString());

    TStrings stop;
    const QMap<QString, int> words = ExtractKeywordsFromHTML(text, &stop);
    for (auto it = words.begin(); it != words.end(); ++it)
        FUZZ_CHECK(it.value() > 0 && IsKeywordCandidate(it.key(), &stop), it.key());
    for (const QString &k : MetaKeywordsOf(text))
        FUZZ_CHECK(k.trimmed().size() >= 3, k);
    return 0;
}
