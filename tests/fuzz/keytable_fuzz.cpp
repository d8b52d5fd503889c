// Key tables (the interface texts per window, which translators edit): any
// bytes either load or raise vx::Error and leave the table loaded before;
// every key then answers in every language, with the English text standing
// in for an empty one.
#include "FuzzSupport.h"

#include "core/ztLocalization.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TsiLang *common = [] {
        auto *t = new TsiLang;
        t->LoadFromFile(QStringLiteral(":/lang/common.tsv"));
        return t;
    }();
    TsiLangDispatcher dispatcher;
    TsiLang table;
    table.SetCommonContainer(common);
    table.SetDispatcher(&dispatcher);
    table.LoadFromText(QStringLiteral("fuzz.before\tEnglish\tDeutsch"));
    try {
        table.LoadFromFile(vx::fuzz::tempFile(vx::fuzz::bytes(data, size)));
    } catch (const vx::Error &) {
        FUZZ_CHECK(table.Keys() == QStringList{QStringLiteral("fuzz.before")}, table.Keys().join(u','));
        FUZZ_CHECK(table.GetText(QStringLiteral("fuzz.before"), 2) == QStringLiteral("Deutsch"), QString());
        return 0;
    }
    for (const QString &key : table.Keys()) {
        FUZZ_CHECK(!key.isEmpty() && key == key.trimmed(), key);
        FUZZ_CHECK(table.HasKey(key), key);
        const QString english = table.GetText(key, 1);
        for (int language = 1; language <= TsiLangDispatcher::LanguageCount; ++language) {
            dispatcher.SetActiveLanguage(language);
            const QString text = table.GetText(key);
            FUZZ_CHECK(text == table.GetText(key, language), key);
            FUZZ_CHECK(!text.isEmpty() || english.isEmpty(), key);
        }
        table.GetText(key, 0);
        table.GetText(key, 99);
    }
    return 0;
}
