/*
 * Writes an object's stored properties to an XML file and reads such a file back into an object
 * that already exists. Export walks the property table recursively, builds the document in memory
 * and then hands it to the file saver. Import scans the nesting depth, builds a DOM, then matches
 * elements to properties by their name attribute. Both directions share one layout: scalars sit in
 * a value attribute, while string lists, collections and nested objects become child elements.
 * Import goes by name and value alone; the type, kind and class attributes are written but not
 * read back.
 */
#include "generalutils/ComponentXml.h"

#include "generalutils/StoredProperties.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vx::stored {

namespace {

// Counts nested objects, not elements: a collection level costs two elements (property and item)
// but one step here. 64 such levels under the root make 1 + 2 * 64 = 129 elements, so data that
// follows the object tree meets this limit before MaxElementDepth.
constexpr int MaxXmlDepth = 64;
// Elements nested deeper than this are refused before the DOM is built: the
// DOM slows down badly on deep documents, and no stored object nests so deep.
constexpr int MaxElementDepth = 256;

void checkElementDepth(const QByteArray &xml, const QString &fileName)
{
    // Malformed XML also ends this loop, because atEnd() turns true on an error. It passes without
    // a throw here and is reported by setContent() in importFromXml.
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root element counts as 1, so 256 levels pass and the 257th throws.
            if (++depth > MaxElementDepth)
                throw vx::Error(QStringLiteral("\"%1\" is nested too deeply.")
                                    .arg(QDir::toNativeSeparators(fileName)));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
}

void writeXmlProperties(QXmlStreamWriter &w, const TPersistent *obj)
{
    for (const PropInfo &p : classProperties(obj->metaObject())) {
        // A property left out here keeps whatever value the target object has when the file is
        // imported.
        if (!shouldStore(obj, p))
            continue;
        // The start tag stays open for attributes only until a child is written, so these come
        // first; scalar kinds then add value, object kinds add children.
        w.writeStartElement(QStringLiteral("property"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        w.writeAttribute(QStringLiteral("type"), p.typeName);
        w.writeAttribute(QStringLiteral("kind"), QString::number(p.typeKind));
        const QString value = QStringLiteral("value");
        switch (p.kind) {
        case PropKind::Object: {
            const TPersistent *o = readObject(obj, p);
            if (auto s = qobject_cast<const TStrings *>(o)) {
                for (const QString &line : *s)
                    w.writeTextElement(QStringLiteral("line"), line);
            } else if (auto c = qobject_cast<const TCollection *>(o)) {
                c->ForEachStoredItem([&](const TCollectionItem *item) {
                    w.writeStartElement(QStringLiteral("item"));
                    // Informational: on import the collection's Add() decides the class of the new
                    // item.
                    w.writeAttribute(QStringLiteral("type"),
                                     QString::fromLatin1(item->metaObject()->className()));
                    writeXmlProperties(w, item);
                    w.writeEndElement();
                });
            } else {
                writeXmlProperties(w, o);
            }
            break;
        }
        case PropKind::Integer:
        case PropKind::Int64:
            w.writeAttribute(value, QString::number(readOrdinal(obj, p)));
            break;
        case PropKind::Boolean:
            w.writeAttribute(value, readOrdinal(obj, p) ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case PropKind::Enum:
            w.writeAttribute(value, enumName(p.enumerator, readOrdinal(obj, p)));
            break;
        case PropKind::Set:
            w.writeAttribute(value, setNames(p.enumerator, quint64(readOrdinal(obj, p))).join(QLatin1Char(',')));
            break;
        case PropKind::Float:
        case PropKind::Single:
        case PropKind::Date:
            w.writeAttribute(value, formatXmlFloat(readFloat(obj, p)));
            break;
        case PropKind::String:
            w.writeAttribute(value, readString(obj, p));
            break;
        case PropKind::Unsupported:
            break;
        }
        w.writeEndElement();
    }
}

// Direct children only; text and comments between them are passed over. Tag names are not
// compared, so position alone tells a line from an item or a property.
QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> result;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        result.append(e);
    return result;
}

[[noreturn]] void badValue(const PropInfo &p, const QString &text)
{
    throw vx::Error(QStringLiteral("\"%1\" is not a valid value for %2.").arg(text, p.name));
}

// Strictness depends on the kind: bad Integer and floating-point text throws, bad Int64 text
// becomes 0, and unknown Boolean or Enum names leave the property as it was.
void importScalar(TPersistent *obj, const PropInfo &p, const QString &text)
{
    bool ok = false;
    switch (p.kind) {
    case PropKind::Integer: {
        const qint64 v = text.trimmed().toLongLong(&ok);
        // Parsing is done in 64 bits, so a number can parse and still be refused by writeOrdinal;
        // both cases end in the same error.
        if (!ok || !writeOrdinal(obj, p, v))
            badValue(p, text);
        break;
    }
    case PropKind::Int64: {
        const qint64 v = text.trimmed().toLongLong(&ok);
        writeOrdinal(obj, p, ok ? v : 0);
        break;
    }
    case PropKind::Boolean:
    case PropKind::Enum: {
        // A name the type lacks sets nothing.
        const qint64 v = p.kind == PropKind::Boolean
            ? (text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1
               : text.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ? 0 : -1)
            : enumValue(p.enumerator, text.trimmed());
        if (v >= 0)
            writeOrdinal(obj, p, v);
        break;
    }
    case PropKind::Set: {
        QString body = text.trimmed();
        // Brackets are optional: "[a,b]" has 5 characters, and mid(1, 3) leaves "a,b", the form
        // export writes. An empty body splits into no names at all, not into one empty name.
        if (body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']')))
            body = body.mid(1, body.size() - 2);
        quint64 bits = 0;
        if (setFromNames(p.enumerator, body.split(QLatin1Char(','), Qt::SkipEmptyParts), &bits))
            writeOrdinal(obj, p, qint64(bits));
        break;
    }
    case PropKind::Float:
    case PropKind::Single:
    case PropKind::Date: {
        double v = 0;
        if (!parseXmlFloat(text, &v))
            badValue(p, text);
        writeFloat(obj, p, v);
        break;
    }
    case PropKind::String:
        writeString(obj, p, text);
        break;
    case PropKind::Object:
    case PropKind::Unsupported:
        break;
    }
}

// Recursion goes one level deeper per nested object or collection item. Values are set as elements
// are met, so those applied before a throw stay applied.
void importXmlProperties(TPersistent *obj, const QDomElement &parent, int depth)
{
    if (depth > MaxXmlDepth)
        throw vx::Error(QStringLiteral("The XML file is nested too deeply."));
    for (const QDomElement &e : childElements(parent)) {
        const PropInfo *p = findProperty(obj->metaObject(), e.attribute(QStringLiteral("name")));
        if (!p)
            continue;
        if (p->kind != PropKind::Object) {
            // A missing value attribute leaves the property alone, but an empty one is imported:
            // it gives a string property empty text and makes an Integer throw.
            if (p->writable && e.hasAttribute(QStringLiteral("value")))
                importScalar(obj, *p, e.attribute(QStringLiteral("value")));
            continue;
        }
        // Nested objects are filled in place, never replaced, so the writable flag is not
        // consulted for them.
        TPersistent *o = readObject(obj, *p);
        if (auto s = qobject_cast<TStrings *>(o)) {
            QStringList lines;
            for (const QDomElement &line : childElements(e))
                lines.append(line.text());
            s->SetList(lines);
        } else if (auto c = qobject_cast<TCollection *>(o)) {
            // The file's items replace the present ones; without this they would be appended. A
            // collection the file doesn't mention is left untouched.
            c->Clear();
            for (const QDomElement &item : childElements(e))
                importXmlProperties(c->Add(), item, depth + 1);
        } else if (o) {
            importXmlProperties(o, e, depth + 1);
        }
    }
}

} // namespace

QString formatXmlFloat(double v)
{
    // Independent of locale, with a point as separator. Digits past the 15th are dropped: 0.1 +
    // 0.2 is written as 0.3.
    return QString::number(v, 'g', 15);
}

bool parseXmlFloat(const QString &text, double *v)
{
    QString t = text.trimmed();
    // Accepts a decimal comma: "3,5" reads as 3.5, and "1,234" as 1.234, not as a thousand.
    // "1.234,5" and "1,234,567" stay unchanged and fail to parse.
    if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    // On failure the caller's variable keeps its value.
    if (ok)
        *v = d;
    return ok;
}

void exportToXml(const TPersistent *obj, const QString &fileName)
{
    QByteArray body;
    {
        QXmlStreamWriter w(&body);
        w.setAutoFormatting(true);
        w.writeStartElement(QStringLiteral("object"));
        w.writeAttribute(QStringLiteral("class"), QString::fromLatin1(obj->metaObject()->className()));
        writeXmlProperties(w, obj);
        w.writeEndElement();
        // The writer leaves out the control characters XML cannot hold; it
        // writes to memory, so that is the only error it can meet.
    }
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body + '\n';
    saveFileSafely(fileName, [&xml](QIODevice &device) {
        // A short write counts as failure too; throwing inside the callback carries the device's
        // message out through saveFileSafely.
        if (device.write(xml) != xml.size())
            throw vx::Error(device.errorString());
    });
}

void importFromXml(TPersistent *obj, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray xml = file.readAll();
    // Has to run before setContent(), which builds the DOM this check guards.
    checkElementDepth(xml, fileName);
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(xml, &message, &line, &column))
        throw vx::Error(QStringLiteral("\"%1\" is not a valid XML file: %2 (line %3, column %4).")
                            .arg(QDir::toNativeSeparators(fileName), message)
                            .arg(line).arg(column));
    // Reached only once the whole file has parsed, so a syntax error leaves obj unchanged. The
    // root's tag and class are not compared with obj.
    importXmlProperties(obj, doc.documentElement(), 0);
}

} // namespace vx::stored
