// The social bookmark store's file: any bytes must load without a crash, the
// look-ups the browser makes must work on what was read, and what was read
// saves to bytes that read back to the same save (passwords that do not open
// stay as they were read; plain ones are protected once).
#include "FuzzSupport.h"

#include "offpage/ztSocialLogin.h"
#include "offpage/ztSocialStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QByteArray first = vx::fuzz::resaved<TSocialWebSiteStorage>(input, [](TSocialWebSiteStorage &s) {
        s.WebSites();
        s.UnreadablePasswords();
        for (int i = 0; i < s.SocialAccounts()->Count(); ++i) {
            const TSocialAccount *a = s.SocialAccounts()->Items(i);
            FindAccount(&s, a->URL(), a->UserName);
            AccountsOfSite(&s, a->URL());
            FavIconCacheFile(a->URL());
            PlanFormFill({{{QStringLiteral("password"), a->PasswordField, QString(), QString()}}}, *a);
            FUZZ_CHECK(a->FavIcon()->IsEmpty() || a->FavIcon()->Image().size() == QSize(16, 16),
                       a->URL());
        }
    });
    const QByteArray second = vx::fuzz::resaved<TSocialWebSiteStorage>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
