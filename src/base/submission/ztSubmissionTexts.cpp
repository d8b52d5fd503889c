/*
 * Looks up a text by key in a table that is loaded once, on the first call, and kept for later
 * ones. An empty result gives way to the fallback, and without a fallback to the key itself.
 */
#include "submission/ztSubmissionTexts.h"

#include "core/ztDataModule.h"
#include "core/ztLocalization.h"
#include "platform/Errors.h"

#include <QCoreApplication>

QString SubmissionText(const QString &AKey, const QString &AFallback)
{
    static TsiLang *table = [] {
        auto *t = new TsiLang(QCoreApplication::instance());
        try {
            t->LoadFromFile(QStringLiteral(":/lang/frmSubmission.tsv"));
        } catch (const vx::Error &) {
            // Without its table the view shows the English fallbacks.
        }
        return t;
    }();
    // Checked on each call, since the data module may not exist yet at the first one.
    if (DM && table->CommonContainer() != DM->siLang) {
        table->SetCommonContainer(DM->siLang);
        table->SetDispatcher(DM->siLangDispatcher1);
    }
    const QString text = table->GetText(AKey);
    return text.isEmpty() ? (AFallback.isEmpty() ? AKey : AFallback) : text;
}
