#pragma once
// The keyword dialogs of the ranking tools that the project editors use:
// the clipboard import, the pick from the keyword collection and the
// keywords of a page. The ranking feature sets them when it is built in;
// until then they are empty and the editors' buttons for them are off.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TKeywordServices
{
    // Splits the clipboard's text into keywords (ImportKeywordsFromClipboard).
    static std::function<bool(QWidget *AParent, QStringList &AKeywords)> ImportFromClipboard;
    // The first fifteen parts of the clipboard's text as the import dialog
    // shows them (TfrmClipImport's preview fields); empty parts stay empty.
    static std::function<bool(QWidget *AParent, QStringList &AFifteen)> ClipboardPreview;
    // The keywords picked from the collection (SelectKeywordsFromBox).
    static std::function<bool(QStringList &AKeywords)> SelectFromBox;
    // The keywords of the page at AURL (GetKeywordsFromURL).
    static std::function<bool(const QString &AURL, QStringList &AKeywords)> FromURL;
};
