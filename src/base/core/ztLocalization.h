#pragma once
// Texts of the user interface by key in the four interface languages
// (1 English, 2 German, 3 French, 4 Spanish). Every window has a table of its
// own and names the common table as its fallback; one dispatcher holds the
// active language of all of them, so switching it switches every window.
//
// Key tables are UTF-8 text files, one key a line:
//   key <TAB> English <TAB> German <TAB> French <TAB> Spanish
// Lines starting with '#' and empty lines are skipped; in a text "\n", "\t"
// and "\\" stand for a line break, a tab and a backslash.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TsiLangDispatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int LanguageCount = 4;

    explicit TsiLangDispatcher(QObject *parent = nullptr) : QObject(parent) {}

    int ActiveLanguage() const { return m_language; }
    // vx::Error for a number outside 1..LanguageCount (the language stays).
    void SetActiveLanguage(int language);

signals:
    void LanguageChanged(int language);

private:
    int m_language = 1;
};

class TsiLang : public QObject
{
    Q_OBJECT
public:
    explicit TsiLang(QObject *parent = nullptr) : QObject(parent) {}

    // Replaces the table. vx::Error when the file cannot be read or a line
    // has no key; the old table stays then.
    void LoadFromFile(const QString &fileName);
    void LoadFromText(const QString &text, const QString &source = QString());

    // Where a key missing here is looked up next.
    void SetCommonContainer(TsiLang *common) { m_common = common; }
    TsiLang *CommonContainer() const { return m_common; }
    // The active language comes from the dispatcher (1 without one).
    void SetDispatcher(TsiLangDispatcher *dispatcher);
    TsiLangDispatcher *Dispatcher() const { return m_dispatcher; }
    int Language() const;

    // The key's text in the active language, from this table, else from the
    // common one. A key whose text in that language is empty gives its
    // English text from the same table. Empty when no table has the key.
    QString GetText(const QString &key) const;
    QString GetText(const QString &key, int language) const;
    bool HasKey(const QString &key) const;
    QStringList Keys() const { return m_texts.keys(); }

signals:
    // After the dispatcher switched the language.
    void ChangeLanguage();

private:
    bool ownText(const QString &key, int language, QString &out) const;

    QHash<QString, QStringList> m_texts; // key -> texts of languages 1..4
    QPointer<TsiLang> m_common;
    QPointer<TsiLangDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
};

// The key table of a window or feature (":/lang/<AName>.tsv"), made once,
// with the data module's common table as fallback in the active language.
// Without its file the table is empty and callers show their keys.
TsiLang &FormKeyTable(const QString &AName);
// The key's text from that table; AFallback (the key itself when empty) when
// no table has it, so that a missing text shows up instead of an empty cell.
QString FormKeyText(const QString &AName, const QString &AKey, const QString &AFallback = QString());
