#pragma once
// A robots.txt document read line by line: exclusion groups ("User-agent:"
// and "Disallow:" lines), "Sitemap:" lines, comments and other "name: value"
// lines, with the number of lines it could not read.
#include <QList>
#include <QString>
#include <QStringList>

enum TRobotsElementType { reExclusion, reSitemap, reComment, reCustom };

struct TZTRobotsElement
{
    TRobotsElementType ElementType = reCustom;
    // reSitemap: the sitemap address; reComment: the comment line; reCustom:
    // the line's value.
    QString Value;
    QString Name;    // reCustom: the line's name
    QString Comment; // what followed a "#" on the line
    // reExclusion: its "User-agent:" and "Disallow:" lines as read.
    QStringList Records;
};

class TZTRobotsFile
{
public:
    // Empties the document, then reads the lines in order.
    void Parse(const QStringList &ALines);

    int ErrorCount() const { return m_errorCount; }
    int Count() const { return int(m_items.size()); }
    const TZTRobotsElement &Items(int AIndex) const { return m_items.at(AIndex); }

private:
    QList<TZTRobotsElement> m_items;
    int m_errorCount = 0;
};

// The text of a robots.txt file: UTF-8 when the bytes are UTF-8 (a leading
// byte-order mark dropped), else Latin-1.
QString DecodeRobotsText(const QByteArray &ABytes);
