#pragma once
// Requests that cross from one feature to another's tool. Named fields, so a
// caller can never swap two of the tool's many same-typed arguments.
#include <QString>

class TsviValueItem;

// What the HTML editor is opened with (its argument list in the order the
// editor takes it).
struct THTMLEditorRequest
{
    QString LocalFile;
    QString RemoteFile;
    TsviValueItem *Item = nullptr;
    bool IsRemote = true;
    int FixAction = 0; // the editor's working mode
    int Column = 0;
    int Line = 0;
    QString ExtraData;
    QString BaseURL;
};
