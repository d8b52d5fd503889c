// Report templates (user template files from other machines): any template
// fills without a crash; text outside "<#...>" passes through unchanged, and
// answers that name tags again stay bounded.
#include "FuzzSupport.h"

#include "core/rprtr.h"
#include "platform/Errors.h"

#include <QFile>

namespace {

// Answers as the report pages give them: the tag's text escaped, or a
// sub-template with tags of its own, one of which names itself.
void answer(TReporter *, const QByteArray &tag, QByteArray &out)
{
    const QByteArray name = tag.trimmed().toUpper();
    if (name == "SELF")
        out = "x<#SELF>";
    else if (name == "TWO")
        out = "a<#TWO><#TWO>";
    else if (name == "ROWS")
        out = "<tr><td><#NAME></td><td><#VALUE></td></tr>";
    else if (!name.isEmpty())
        out = '[' + QByteArray(tag).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;") + ']';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    TReporter r;
    r.SetOnTag(answer);
    const QByteArray filled = r.Fill(input);
    if (!input.contains("<#"))
        FUZZ_CHECK(filled == input, QString::fromLatin1(input.toHex()));
    // Escaped tag texts grow at most fivefold; each placeholder adds at most a
    // doubling answer nested kMaxTagDepth deep.
    const qsizetype tags = input.count("<#");
    FUZZ_CHECK(filled.size() <= 6 * input.size() + tags * ((qsizetype(1) << (TReporter::kMaxTagDepth + 5)) + 1024),
               QString::number(filled.size()));

    r.SetUseTemplateFile(true);
    r.SetResName(vx::fuzz::tempFile(input, QStringLiteral("template.html")));
    r.SetOutFileName(vx::fuzz::tempFile({}, QStringLiteral("report.html")));
    try {
        r.Generate();
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a readable template fills its report", e.message());
    }
    QFile out(r.OutFileName());
    FUZZ_CHECK(out.open(QIODevice::ReadOnly) && out.readAll() == filled, QString());
    QStringList list;
    r.GenerateToList(&list);
    FUZZ_CHECK(list.size() == 1, QString());
    return 0;
}
