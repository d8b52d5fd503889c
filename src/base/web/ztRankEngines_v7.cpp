/*
 * Moves search-engine templates between a database table and a collection of objects.
 * LoadFromDataSet rebuilds the collection and ties it to the table; SaveToDataSet, UpdateDataSet
 * and Delete then find each record by matching its ID to the item's DBID. The table's current
 * record is shared state: these routines move it and do not put it back. Apart from DBID, each
 * item gets a number from its collection in childEvent, which Find(int) searches for.
 */
#include "web/ztRankEngines_v7.h"

#include "core/ClientDataSet.h"
#include "platform/StringLists.h"

#include <QChildEvent>
#include <QFileInfo>

namespace {
// Stored files may name the class of a whole engine list.
const bool registered = (RegisterClass<TRankEngines>(), true);
}

TEngineInfo::TEngineInfo(QObject *parent) : TCollectionItem(parent), m_params(new TStrings(this)) {}

void TEngineInfo::SetParams(TStrings *list)
{
    // Without this test, passing the current list would delete it and then keep the dangling
    // pointer.
    if (list == m_params)
        return;
    delete m_params;
    // Null is replaced by an empty list, so code that uses Params() without a check, such as
    // writeCommonFields, keeps working.
    m_params = list ? list : new TStrings;
    m_params->setParent(this);
}

namespace {

using vx::ClientDataSet;

// The fields both SaveToDataSet and UpdateDataSet write; the record is in
// edit mode.
void writeCommonFields(ClientDataSet &ds, const TEngineInfo &e)
{
    // The name, home URL, end-of-title marker, country, language and importance are loaded from
    // the table but not written here, so changes to them stay in memory.
    ds.FieldByName(QStringLiteral("RanStartURL")).SetAsString(e.URL);
    ds.FieldByName(QStringLiteral("RanNextURL")).SetAsString(e.URLNext);
    ds.FieldByName(QStringLiteral("RanFoundTitleBegin")).SetAsString(e.TitleBegin);
    ds.FieldByName(QStringLiteral("RanMatchesStart")).SetAsString(e.MatchesStart);
    ds.FieldByName(QStringLiteral("RanMatchesEnd")).SetAsString(e.MatchesEnd);
    ds.FieldByName(QStringLiteral("RanParameterMark")).SetAsString(e.ParamMark);
    // The list is folded into one comma text, which LoadFromDataSet unfolds with fromCommaText.
    ds.FieldByName(QStringLiteral("RanAdditParams")).SetAsString(vx::commaText(e.Params()->List()));
    ds.FieldByName(QStringLiteral("RanResultsPerPage")).SetAsInteger(e.ResultsPerPage);
    ds.FieldByName(QStringLiteral("RanNextPageStarts")).SetAsFloat(e.StartNextMatches);
    ds.FieldByName(QStringLiteral("RanResetCounter")).SetAsBoolean(e.ResetCounter);
    ds.FieldByName(QStringLiteral("RanNumberStart")).SetAsString(e.NumberStart);
    ds.FieldByName(QStringLiteral("RanNumberEnd")).SetAsString(e.NumberEnd);
    ds.FieldByName(QStringLiteral("Logo_ID")).SetAsInteger(e.LogoID);
}

bool locateEngine(ClientDataSet &ds, int dbID)
{
    return ds.Locate(QStringLiteral("ID"), dbID);
}

} // namespace

void TEngineInfo::UpdateDataSet()
{
    TEnginesCollection *engines = Engines();
    ClientDataSet *ds = engines ? engines->DataSet() : nullptr;
    if (!ds)
        return;
    if (!ds->Active())
        ds->Open();
    ds->First();
    if (!locateEngine(*ds, DBID))
        return;
    ds->Edit();
    // Post is inside the try as well, so a failed field write or a failed post both cancel the
    // edit before the error goes on to the caller.
    try {
        writeCommonFields(*ds, *this);
        ds->Post();
    } catch (...) {
        ds->Cancel();
        throw;
    }
}

TEnginesCollection *TEngineInfo::Engines() const
{
    // Null for an item outside a collection or in one of another kind; UpdateDataSet then does
    // nothing.
    return qobject_cast<TEnginesCollection *>(Collection());
}

TEnginesCollection::TEnginesCollection(QObject *parent)
    : TCollection(itemClass<TEngineInfo>(), parent)
{
}

// Numbers only count up and are not reused: after 0, 1, 2 and the removal of 1, the next item gets
// 3. An item that already has a number keeps it. The cast needs a fully constructed item, since
// one given its parent in its constructor is still a plain QObject when this event arrives.
void TEnginesCollection::childEvent(QChildEvent *event)
{
    // Every way into the collection (Add, a stream read, Assign) ends in the
    // item being parented here, so this is where it gets its number.
    if (event->added())
        if (auto item = qobject_cast<TEngineInfo *>(event->child()); item && item->m_id < 0)
            item->m_id = m_nextID++;
    TCollection::childEvent(event);
}

void TEnginesCollection::Delete(int Index)
{
    // The record goes first, while the item can still supply its DBID. A closed dataset is not
    // opened for this; then only the item is removed.
    if (FDataSet && FDataSet->Active() && locateEngine(*FDataSet, Items(Index)->DBID))
        FDataSet->Delete();
    TCollection::Delete(Index);
}

int TEnginesCollection::Find(int ID) const
{
    // An ID is not an index: when the items with IDs 0 and 2 are left, Find(2) returns 1.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID() == ID)
            return i;
    return -1;
}

int TEnginesCollection::Find(const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Text.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TEnginesCollection::Find(const TEngineInfo *AItem) const
{
    return IndexOf(AItem);
}

TRankEngines::TRankEngines(QObject *parent)
    : TBaseComponentStorage(parent), m_engines(new TEnginesCollection(this))
{
}

void TRankEngines::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    try {
        TBaseComponentStorage::LoadFromFile(fileName);
    } catch (...) {
    }
}

void TRankEngines::LoadFromDataSet(vx::ClientDataSet *dataSet)
{
    m_engines->Clear();
    // From here on, Delete and UpdateDataSet on this collection act on this table.
    m_engines->SetDataSet(dataSet);
    if (!dataSet->Active())
        dataSet->Open();
    // Has to be matched by EnableControls on both ways out, hence the catch that rethrows. Items
    // added before an error stay in the collection.
    dataSet->DisableControls();
    try {
        ClientDataSet &ds = *dataSet;
        auto text = [&ds](const char *name) { return ds.FieldByName(QLatin1String(name)).AsString(); };
        auto number = [&ds](const char *name) { return ds.FieldByName(QLatin1String(name)).AsInteger(); };
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (UseValidOnly && text("RanStartURL").isEmpty())
                continue;
            TEngineInfo *e = m_engines->Add();
            e->DBID = number("ID");
            e->Text = text("Name");
            e->URL = text("RanStartURL");
            e->URLNext = text("RanNextURL");
            e->TitleBegin = text("RanFoundTitleBegin");
            e->MatchesStart = text("RanMatchesStart");
            e->MatchesEnd = text("RanMatchesEnd");
            e->ParamMark = text("RanParameterMark");
            e->Params()->SetList(vx::fromCommaText(text("RanAdditParams")));
            e->ResultsPerPage = number("RanResultsPerPage");
            e->StartNextMatches = ds.FieldByName(QStringLiteral("RanNextPageStarts")).AsFloat();
            e->ResetCounter = ds.FieldByName(QStringLiteral("RanResetCounter")).AsBoolean();
            e->CountryID = number("Country_ID");
            e->MaxAllowedMatches = number("RanMaxAllowedMatches");
            e->NumberStart = text("RanNumberStart");
            e->NumberEnd = text("RanNumberEnd");
            const vx::CdsField &logo = ds.FieldByName(QStringLiteral("Logo_ID"));
            // The -1 keeps an empty field apart from a stored number.
            e->LogoID = logo.IsNull() ? -1 : logo.AsInteger();
            e->LanguageID = number("Language_ID");
            e->Importance = number("Importance_ID");
            e->HomeURL = text("URL");
            e->TitleEnd = text("RanFoundTitleEnd");
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

void TRankEngines::SaveToDataSet(vx::ClientDataSet *dataSet)
{
    // Ties the collection to this table even if it was loaded from another one.
    m_engines->SetDataSet(dataSet);
    if (!dataSet->Active())
        dataSet->Open();
    dataSet->First();
    for (int i = 0; i < m_engines->Count(); ++i) {
        const TEngineInfo &e = *m_engines->Items(i);
        if (!locateEngine(*dataSet, e.DBID))
            continue;
        // Each engine is edited and posted on its own. If the third of five fails, the first two
        // stay posted, the third is cancelled and the rest are not reached.
        dataSet->Edit();
        try {
            writeCommonFields(*dataSet, e);
            // Written only here, because writeCommonFields also serves UpdateDataSet, which leaves
            // this field alone.
            dataSet->FieldByName(QStringLiteral("RanMaxAllowedMatches")).SetAsInteger(e.MaxAllowedMatches);
            dataSet->Post();
        } catch (...) {
            dataSet->Cancel();
            throw;
        }
    }
}
