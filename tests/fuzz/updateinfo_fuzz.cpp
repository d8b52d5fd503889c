// The update information file as any server (or a man in the middle, before
// its signature is checked) may serve it, through the small XML reader: any
// bytes read to a tree without a crash, however deep; the text the reader
// keeps reads again to the same entries; every entry read has a kind, an
// importance from the table (or unknown) and a digest that is either a whole
// SHA-256 or none.
#include "FuzzSupport.h"

#include "generalutils/muXML.h"
#include "updater/kdSignature.h"
#include "updater/kdUpdateEngine.h"

#include <QBuffer>

namespace {

QString describe(const std::vector<TUpdateEntry> &entries)
{
    QStringList lines;
    for (const TUpdateEntry &e : entries)
        lines << QStringLiteral("%1 %2 [%3] %4 [%5] %6")
                     .arg(int(e.Kind)).arg(e.Number, e.Name).arg(e.Importance)
                     .arg(e.SetupFile, QString::fromLatin1(e.Digest.toHex()));
    return lines.join(QLatin1Char('\n'));
}

// Counts the nodes without recursing (the reader promises any depth).
int nodes(const TXmlNode *root)
{
    int n = 0;
    std::vector<const TXmlNode *> todo{root};
    while (!todo.empty()) {
        const TXmlNode *node = todo.back();
        todo.pop_back();
        ++n;
        for (int i = 0; i < node->ChildNodes().Count(); ++i)
            todo.push_back(node->ChildNodes()[i]);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TXmlParser doc;
    doc.LoadFromFile(vx::fuzz::tempFile(vx::fuzz::bytes(data, size), QStringLiteral("vantrix11.info")));
    const std::vector<TUpdateEntry> entries = ReadUpdateEntries(*doc.Root());
    for (const TUpdateEntry &e : entries) {
        FUZZ_CHECK(e.Kind == TUpdateRow::ukProgram || e.Kind == TUpdateRow::ukDatabase, describe(entries));
        FUZZ_CHECK(e.Importance >= -1 && e.Importance <= 3, describe(entries));
        FUZZ_CHECK(e.Digest.isEmpty() || e.Digest.size() == vx::kUpdateDigestBytes, describe(entries));
    }

    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    doc.SaveToStream(saved);
    saved.close();
    saved.open(QIODevice::ReadOnly);
    TXmlParser again;
    again.LoadFromStream(saved);
    const std::vector<TUpdateEntry> reread = ReadUpdateEntries(*again.Root());
    FUZZ_CHECK(describe(reread) == describe(entries), describe(entries) + QStringLiteral("\n----\n") + describe(reread));
    FUZZ_CHECK(nodes(again.Root()) == nodes(doc.Root()), QString::number(nodes(doc.Root())));
    return 0;
}
