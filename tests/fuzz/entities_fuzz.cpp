// Entity and percent coding of page text, URLs and form values: decoding any
// text must not crash, and decoding what the encoders wrote gives back the
// original.
#include "FuzzSupport.h"

#include "web/ThisAndThat.h"
#include "web/htmlmisc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vx::fuzz::bytes(data, size);
    for (const QString &text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        DecodeEntities(text);
        DecodeHTMLEntities(text, false);
        DecodeHTMLEntities(text, true);
        DecodeNumericEntities(text);
        URLDecodeText(text, false);
        URLDecodeText(text, true);
        vx::percentDecode(text);
        EscapeXML(text);

        const QString encoded = EncodeEntities(text);
        FUZZ_CHECK(DecodeEntities(encoded) == text, text + "\n" + encoded);
        const QByteArray form = URLEncode(text, true);
        if (QString::fromUtf8(text.toUtf8()) == text) // no lone surrogate halves
            FUZZ_CHECK(URLDecodeString(form, true) == text, text + "\n" + QString::fromLatin1(form));
    }
    FUZZ_CHECK(URLDecodeAnsi(URLEncodeAnsi(bytes)) == bytes, QString::fromLatin1(bytes.toHex()));
    URLDecodeString(bytes, true);
    URLDecodeString(bytes, false);
    vx::decodeUtf8OrSystem(bytes);
    IsUTF8Text(bytes);
    IsUTF8Header(bytes);
    return 0;
}
