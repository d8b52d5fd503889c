// Feeds arbitrary bytes to the component-stream reader: it must never crash,
// hang or allocate by a length field, whatever the input.
//   componentstream_fuzz -max_len=4096 corpus/
#include "core/ztTypes.h"
#include "generalutils/muClasses.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// A component the stream can create by class name. Its children are its own Components, so the
// input can nest them inside one another.
class TFuzzChild : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER Value)
public:
    explicit TFuzzChild(QObject *parent = nullptr) : TComponent(parent) {}
    int Value = 0;
    QList<TComponent *> GetChildren() const override { return Components(); }
};

// A stored object inside the document that holds a list itself, which takes the reader two levels
// down.
class TFuzzSummary : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int PageRank MEMBER PageRank)
    Q_PROPERTY(TStrings *Lines READ Lines)
public:
    explicit TFuzzSummary(QObject *parent = nullptr) : TPersistent(parent) {}
    int PageRank = 0;
    TStrings *Lines() const { return m_lines; }

private:
    TStrings *m_lines = new TStrings(this);
};

// A value of every kind the stored classes use.
class TFuzzDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(TChangeFrequency Frequency MEMBER Frequency)
    Q_PROPERTY(TLinkTags Tags MEMBER Tags)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(TDateTime Created MEMBER Created)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(TStrings *Keywords READ Keywords)
    Q_PROPERTY(TLinkItems *Links READ Links)
    Q_PROPERTY(TFuzzSummary *Summary READ Summary)
    Q_PROPERTY(TPicture *Logo READ Logo)
    Q_CLASSINFO("Defaults", "Number=0 Flag=False Frequency=cfNone")
    Q_CLASSINFO("Dates", "Created")
public:
    // Number, Flag and Frequency start at the values named in the Defaults class info above;
    // change both together.
    int Number = 0;
    qint64 Big = 0;
    bool Flag = false;
    TChangeFrequency Frequency = cfNone;
    TLinkTags Tags;
    double Ratio = 0;
    float Scale = 0;
    TDateTime Created = 0;
    QString Text;
    TStrings *Keywords() const { return m_keywords; }
    TLinkItems *Links() const { return m_links; }
    TFuzzSummary *Summary() const { return m_summary; }
    TPicture *Logo() const { return m_logo; }
    QList<TComponent *> GetChildren() const override { return Components(); }

private:
    // The object properties have a getter but no setter, so a reader can only fill these existing
    // objects, not replace them. They must therefore exist as soon as the document does.
    TStrings *m_keywords = new TStrings(this);
    TLinkItems *m_links = new TLinkItems(this);
    TFuzzSummary *m_summary = new TFuzzSummary(this);
    TPicture *m_logo = new TPicture(this);
};

// Nothing is caught here: an exception that leaves the load or the save ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The comma expression registers the class once, on the first input. It must come before the
    // load, or the stream's class name could not be matched to TFuzzChild.
    static const bool registered = (RegisterClass<TFuzzChild>(), true);
    (void)registered;
    QBuffer buffer;
    // QBuffer copies the bytes here, and takes them only while it is closed, so open has to
    // follow.
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    // A new document for each input, so a finding depends on that input alone and can be replayed.
    TFuzzDoc doc;
    doc.LoadFromStream(buffer);
    // Whatever was read must write again.
    QBuffer out;
    // The written bytes are not compared with anything; the check is that saving completes.
    out.open(QIODevice::WriteOnly);
    doc.SaveToStream(out);
    return 0;
}

#include "componentstream_fuzz.moc"
