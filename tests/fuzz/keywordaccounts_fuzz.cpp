// The keyword services' account file ("google.bin"): any bytes read without
// a crash into accounts with an e-mail each, no e-mail twice; what was read
// writes and reads back to the same e-mails and passwords (plain ones
// protected on the way), and writing that again changes nothing more.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "ranking/ztKeywordAccounts.h"

namespace {

// Each account as "e-mail", a NUL and its password: plain where it opens,
// else the value as stored.
QStringList contentOf(const TKeywordAccounts &AAccounts)
{
    QStringList lines;
    for (const TKeywordAccount &a : AAccounts.Items)
        lines << a.Email + QChar(0) + (a.Password.unreadable() ? a.Password.stored() : a.Password.plain());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TKeywordAccounts read;
    read.LoadFromBytes(vx::fuzz::bytes(data, size));
    for (int i = 0; i < read.Items.size(); ++i) {
        const QString &email = read.Items[i].Email;
        FUZZ_CHECK(!email.isEmpty() && email == email.trimmed(), email);
        FUZZ_CHECK(read.IndexOf(email) == i, email);
    }
    QByteArray written;
    try {
        written = read.SaveToBytes();
    } catch (const vx::Error &e) {
        vx::fuzz::fail("the accounts read can be written", e.message());
    }
    TKeywordAccounts back;
    back.LoadFromBytes(written);
    FUZZ_CHECK(contentOf(back) == contentOf(read), QString::fromUtf8(written));
    // Protected once, written as it stands from then on.
    FUZZ_CHECK(back.SaveToBytes() == written, vx::fuzz::difference(back.SaveToBytes(), written));
    return 0;
}
