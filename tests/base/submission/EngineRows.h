#pragma once
// Adds a submission engine of the test's own to the data module's tables
// (in memory; Save() on the tables writes them to the user's database).
#include "core/ClientDataSet.h"
#include "core/ztDataModule.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vx::test {

struct TestEngine
{
    // AFields: (input name, reference field number) in the older layout, the
    // input name in a reference-field row of its own and the number as
    // Field_ID. AShipped: (input name, project value name), the shipped layout.
    TestEngine(QString AName, QString ASubURL = {}, QString AMethod = QStringLiteral("GET"), QString AAdditParams = {},
               QList<QPair<QString, int>> AFields = {}, QList<QPair<QString, QString>> AShipped = {},
               int AStatusID = 0, bool AManual = false, QString AManualURL = {})
        : Name(std::move(AName)), SubURL(std::move(ASubURL)), Method(std::move(AMethod)),
          AdditParams(std::move(AAdditParams)), Fields(std::move(AFields)), ShippedFields(std::move(AShipped)),
          StatusID(AStatusID), Manual(AManual), ManualURL(std::move(AManualURL))
    {
    }
    QString Name;
    QString SubURL;
    QString Method;
    QString AdditParams;
    QList<QPair<QString, int>> Fields;
    QList<QPair<QString, QString>> ShippedFields;
    int StatusID;
    bool Manual;
    QString ManualURL;
};

inline int refFieldID(TDM &dm, const QString &name)
{
    ClientDataSet &ref = *dm.cdRefFields;
    if (ref.Locate(QStringLiteral("Name"), name))
        return ref.FieldByName(QStringLiteral("ID")).AsInteger();
    ref.Append();
    ref.FieldByName(QStringLiteral("Name")).SetAsString(name);
    ref.Post();
    return ref.FieldByName(QStringLiteral("ID")).AsInteger();
}

// The new engine's ID.
inline int addTestEngine(TDM &dm, const TestEngine &e)
{
    ClientDataSet &se = *dm.cdSearchEngine;
    se.Append();
    auto set = [&se](const char *field, const QVariant &v) { se.FieldByName(QLatin1String(field)).SetAsVariant(v); };
    set("Name", e.Name);
    set("URL", !e.SubURL.isEmpty() ? e.SubURL : !e.ManualURL.isEmpty() ? e.ManualURL : QStringLiteral("https://engine.example/"));
    set("Country_ID", 0);
    set("Language_ID", 0);
    set("EngineType_ID", 1);
    set("EncodeURL", true);
    set("SubManual", e.Manual);
    set("SubURL", e.SubURL);
    set("SubMethod", e.Method);
    set("SubAdditParams", e.AdditParams);
    set("SubManualURL", e.ManualURL);
    set("Importance_ID", 1);
    set("Status_ID", e.StatusID);
    se.Post();
    const int id = se.FieldByName(QStringLiteral("ID")).AsInteger();
    ClientDataSet &af = *dm.cdAcceptedFields;
    auto add = [&](int fieldID, int refID, const QString &value) {
        se.Locate(QStringLiteral("ID"), id);
        af.Append();
        af.FieldByName(QStringLiteral("Engine_ID")).SetAsInteger(id);
        af.FieldByName(QStringLiteral("Field_ID")).SetAsInteger(fieldID);
        af.FieldByName(QStringLiteral("RefField_ID")).SetAsInteger(refID);
        af.FieldByName(QStringLiteral("Value")).SetAsString(value);
        af.Post();
    };
    for (const auto &[input, number] : e.Fields)
        add(number, refFieldID(dm, input), QString());
    for (const auto &[input, value] : e.ShippedFields)
        add(1, refFieldID(dm, value), input);
    se.Locate(QStringLiteral("ID"), id);
    return id;
}

} // namespace vx::test
