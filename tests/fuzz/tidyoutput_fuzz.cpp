// The HTML checker's findings file (tidy's report on a page from any site,
// quoting that page): any bytes read without a crash; every finding is one
// line of the file and counts as an error or a warning.
#include "FuzzSupport.h"

#include "web/ztHTMLValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TValidationInfo info;
    int lines = -1;
    FUZZ_CHECK(ReadValidatorErrorFile(vx::fuzz::tempFile(vx::fuzz::bytes(data, size)), info, lines),
               QString());
    const TValidDetails *details = info.Details();
    FUZZ_CHECK(lines >= details->Count(), QString::number(lines));
    FUZZ_CHECK(info.ErrorCount() + info.WarningCount() == details->Count(), QString());
    for (int i = 0; i < details->Count(); ++i) {
        const TValidationDetail *d = details->Items(i);
        FUZZ_CHECK(d->ErrorText == d->ErrorText.trimmed(), d->ErrorText);
        FUZZ_CHECK(!d->ErrorText.contains(QLatin1Char('\n')), d->ErrorText);
    }
    return 0;
}
