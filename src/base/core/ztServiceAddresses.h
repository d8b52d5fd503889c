#pragma once
// The outside services the program ships without an address. The user sets
// them on the options dialog's "Service Addresses" page; a tool that needs an
// address that is empty names it, and that page, before it starts its work.
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

struct TServiceAddress
{
    const char *Name;    // the options page's field ("edt" + Name) and label ("lbl" + Name)
    const char *English; // the label's English text, which names the service
    QString *Setting;
};

// Every such address, in the page's order.
const std::vector<TServiceAddress> &ServiceAddresses();

// The names (the options page's labels, without their colon) of those
// settings among ASettings that are empty, in the page's order.
QStringList MissingServiceAddresses(std::initializer_list<const QString *> ASettings);

// Says which addresses are missing and where they are set; empty when
// ANames is.
QString MissingAddressText(const QStringList &ANames);
