/* Builds "ip2country.dat" from Debian's packaged country database
 * (geoip-database, read through libgeoip): the IPv4 space is walked block
 * by block, neighbouring blocks of one country are joined, and each range
 * becomes a 12-byte record (first and last address little-endian, code
 * length, code). Blocks without a country are left out.
 *   mkip2country GeoIP.dat ip2country.dat */
#include <GeoIP.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int write_record(FILE *out, uint32_t first, uint32_t last, const char *code)
{
    /* The zero fill matters for codes under three letters: a two-letter code is stored as length
       2, the letters, then a 0 byte. */
    unsigned char rec[12] = {0};
    size_t len = strlen(code);
    if (len > 3)
        len = 3;
    /* Shifting the bytes out fixes the order whatever the host's own is: 0x01020304 is stored as
       04 03 02 01. */
    for (int i = 0; i < 4; ++i) {
        rec[i] = (unsigned char)(first >> (8 * i));
        rec[4 + i] = (unsigned char)(last >> (8 * i));
    }
    rec[8] = (unsigned char)len;
    memcpy(rec + 9, code, len);
    return fwrite(rec, sizeof rec, 1, out) == 1;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s GeoIP.dat ip2country.dat\n", argv[0]);
        return 2;
    }
    GeoIP *gi = GeoIP_open(argv[1], GEOIP_MEMORY_CACHE);
    if (!gi) {
        fprintf(stderr, "mkip2country: cannot open %s\n", argv[1]);
        return 1;
    }
    char *info = GeoIP_database_info(gi);
    printf("mkip2country: %s\n", info ? info : "(no database info)");
    free(info);

    /* Records go to a side file that takes the final name only after every write and the close
       succeeded, so a failed write leaves an existing output untouched. */
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.temp", argv[2]);
    FILE *out = fopen(tmp, "wb");
    if (!out) {
        fprintf(stderr, "mkip2country: cannot write %s\n", tmp);
        GeoIP_delete(gi);
        return 1;
    }
    uint64_t ip = 0;
    int runId = 0;
    uint32_t runFirst = 0, runLast = 0;
    long records = 0;
    int ok = 1;
    while (ip <= 0xFFFFFFFFu && ok) {
        GeoIPLookup gl = {0};
        const int id = GeoIP_id_by_ipnum_gl(gi, (unsigned long)ip, &gl);
        int mask = gl.netmask;
        /* An unusable prefix length counts as a single address, which keeps the shift below in
           range and the walk moving forward. */
        if (mask < 1 || mask > 32)
            mask = 32;
        const uint64_t size = (uint64_t)1 << (32 - mask);
        const uint64_t blockFirst = ip & ~(size - 1);
        const uint64_t blockLast = blockFirst + size - 1;
        if (id == runId && runId > 0 && (uint64_t)runLast + 1 == ip) {
            runLast = (uint32_t)blockLast;
        } else {
            if (runId > 0) {
                ok = write_record(out, runFirst, runLast, GeoIP_code_by_id(runId));
                ++records;
            }
            runId = id;
            runFirst = (uint32_t)ip;
            runLast = (uint32_t)blockLast;
        }
        ip = blockLast + 1;
    }
    /* The loop writes a run only when the next one starts, so the last run is still pending here. */
    if (ok && runId > 0) {
        ok = write_record(out, runFirst, runLast, GeoIP_code_by_id(runId));
        ++records;
    }
    GeoIP_delete(gi);
    /* Buffered records may reach the disk only now, so a failed close counts as a failed write. */
    if (fclose(out) != 0)
        ok = 0;
    if (!ok || rename(tmp, argv[2]) != 0) {
        fprintf(stderr, "mkip2country: cannot write %s\n", argv[2]);
        remove(tmp);
        return 1;
    }
    printf("mkip2country: %ld ranges written to %s\n", records, argv[2]);
    return 0;
}
