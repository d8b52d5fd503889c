// The HTML checker and its findings, on bytes from any site. As findings
// (the checker's report quoting such a page): read without a crash; every
// finding is one line and counts as an error or a warning. As a page: the
// checker reads it in either encoding, and its findings read the same way.
#include "FuzzSupport.h"

#include "core/ztUtilsExt.h"
#include "web/ztHTMLValidator.h"

namespace {
void checkFindings(const TValidationInfo &info, int lines)
{
    const TValidDetails *details = info.Details();
    FUZZ_CHECK(lines >= details->Count(), QString::number(lines));
    FUZZ_CHECK(info.ErrorCount() + info.WarningCount() == details->Count(), QString());
    for (int i = 0; i < details->Count(); ++i) {
        const TValidationDetail *d = details->Items(i);
        FUZZ_CHECK(d->ErrorText == d->ErrorText.trimmed(), d->ErrorText);
        FUZZ_CHECK(!d->ErrorText.contains(QLatin1Char('\n')), d->ErrorText);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    TValidationInfo info;
    int lines = -1;
    FUZZ_CHECK(ReadValidatorErrorFile(vx::fuzz::tempFile(input), info, lines), QString());
    checkFindings(info, lines);

    for (const char *encoding : {"utf8", "latin1"}) {
        QByteArray findings;
        FUZZ_CHECK(vx::checkHtml(input, QString::fromLatin1(encoding), findings) == 0, QString::fromLatin1(encoding));
        TValidationInfo page;
        int pageLines = -1;
        ReadValidatorFindings(findings, page, pageLines);
        checkFindings(page, pageLines);
    }
    return 0;
}
