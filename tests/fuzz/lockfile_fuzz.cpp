// The lock-file record another program (or machine) wrote next to a project:
// any bytes read without a crash, through the file as the main window reads
// it; the record read writes and reads back unchanged, and its time shows.
#include "FuzzSupport.h"

#include "core/ztProjectLock.h"
#include "platform/LockFile.h"
#include "platform/TempFiles.h"

#include <QLocale>

#include <cstring>

namespace {

bool sameRecord(const TLockFileRec &a, const TLockFileRec &b)
{
    return a.Owner == b.Owner && a.Address == b.Address
           && std::memcmp(&a.Opened, &b.Opened, sizeof a.Opened) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const auto rec = TLockFileRec::fromBytes(input);
    FUZZ_CHECK(rec.has_value() == (input.size() >= TLockFileRec::Size), QString::number(size));
    if (rec) {
        FUZZ_CHECK(rec->Owner.size() <= TLockFileRec::OwnerChars, rec->Owner);
        FUZZ_CHECK(rec->Address.size() <= TLockFileRec::AddressChars, rec->Address);
        const QByteArray written = rec->toBytes();
        FUZZ_CHECK(written.size() == TLockFileRec::Size, QString::number(written.size()));
        const auto back = TLockFileRec::fromBytes(written);
        FUZZ_CHECK(back && sameRecord(*back, *rec), rec->Owner + "\n" + rec->Address);
    }

    // The record as another holder left it in the lock file of a project.
    const QString project = vx::privateTempFolder() + QStringLiteral("fuzz.sit");
    vx::LockFile other(GetLockFileName(project));
    if (!other.tryLock() || !other.writeContent(input, false))
        vx::fuzz::fail("the lock file can be written", other.errorString());
    TLockFileRec read;
    bool byOther = false;
    FUZZ_CHECK(ReadLockFile(project, read, byOther) == rec.has_value(), QString::number(size));
    if (rec) {
        FUZZ_CHECK(sameRecord(read, *rec), read.Owner);
        QLocale().toString(vx::toQDateTime(read.Opened), QLocale::ShortFormat);
    }
    return 0;
}
