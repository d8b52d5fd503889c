#pragma once
// Report template engine: copies a template and replaces every "<#TAG>" by the
// bytes the owner's handler answers for TAG. The engine knows no tag names.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TReporter;

// (Sender, TagString, ReplaceText): TagString holds the bytes between "<#" and
// ">" exactly as written (case and blanks kept); the answer goes into ReplaceText.
using TReportTagEvent =
    std::function<void(TReporter *sender, const QByteArray &tagString, QByteArray &replaceText)>;

class TReporter : public QObject
{
    Q_OBJECT
public:
    // The standard HTML resource type; the program's templates live under this.
    static constexpr int kHtmlResourceType = 23;
    // How deep "<#" inside answers is expanded; deeper answers are inserted as
    // they stand, so an answer that names its own tag cannot recurse without end.
    static constexpr int kMaxTagDepth = 8;

    explicit TReporter(QObject *owner = nullptr);

    QString ResName() const { return m_resName; }
    void SetResName(const QString &value) { m_resName = value; }
    int ResType() const { return m_resType; }
    void SetResType(int value) { m_resType = value; }
    QString ResTypeName() const { return m_resTypeName; }
    void SetResTypeName(const QString &value) { m_resTypeName = value; }
    bool UseTemplateFile() const { return m_useTemplateFile; }
    void SetUseTemplateFile(bool value) { m_useTemplateFile = value; }
    QString OutFileName() const { return m_outFileName; }
    void SetOutFileName(const QString &value) { m_outFileName = value; }
    const TReportTagEvent &OnTag() const { return m_onTag; }
    void SetOnTag(TReportTagEvent handler) { m_onTag = std::move(handler); }

    // Fills the template into OutFileName. Does nothing when OutFileName or
    // ResName is empty, or when a template file is asked for and does not exist.
    // Raises vx::Error when the template or the output cannot be read or written;
    // an existing output file is then left as it was.
    void Generate();

    // Fills the template in memory and appends the result, decoded as UTF-8, to
    // list as one item. Does nothing when list is null or ResName is empty.
    void GenerateToList(QStringList *list);

    // The filling itself, for a template already in memory.
    QByteArray Fill(const QByteArray &templateBytes);

private:
    QByteArray readTemplate() const;
    QString resourcePath() const;
    void expand(const QByteArray &text, int from, int depth, QByteArray &out);

    QString m_resName;
    int m_resType = kHtmlResourceType;
    QString m_resTypeName;
    bool m_useTemplateFile = false;
    QString m_outFileName;
    TReportTagEvent m_onTag;
};
